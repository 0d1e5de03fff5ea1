#pragma once
// The demo tree's diary: the menu buttons and the three view buttons (map, team, journal), the
// journal's sheet of each side, the short briefings' check boxes, the eight map markers and the
// side emblem, the diary's words, and the fonts of the journal and the short briefings.

#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// Pictures 298, 299, 300, 312, 363, 364, 365, 384 and 385 into the interface's resource file,
// and the diary's words into the menu texts, which grow to hold them.
void AddDiaryResources(fixtures::ResFileBuilder& interface, std::vector<std::u16string>& menu);

// The font table's lines of "Diary", "ActiveShortBriefing" and "InactiveShortBriefing".
std::string DiaryFontLines();

}  // namespace demo
