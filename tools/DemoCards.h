#pragma once
// The demo tree's character cards: the card's two faces, the level slots, the marker of a
// character that sits out, the badge of a newly arrived one, and the card fonts.

#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// Pictures 199 and 200 (the faces, looks 0 to 3), 338 (the marker), 367 (the badge) and 8222
// (a slot: owned, pending, free, promoted), into the interface's resource file.
void AddCardPictures(fixtures::ResFileBuilder& interface);

// The card's words into the menu texts: the bonuses' and the skill rows' names and the demo
// characters' descriptions (2 * row + 232 of the soldiers' table).
void AddCardTexts(std::vector<std::u16string>& menu);

// The font table's lines of the cards' fonts.
std::string CardFontLines();

}  // namespace demo
