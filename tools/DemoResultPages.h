#pragma once
// The demo tree's pieces of the pages after a mission: the newspaper of a won mission (the
// paper, a photo per demo mission, the headline font and each mission's spoken newspaper line)
// and the result page of a lost one (its panel, its OK, restart and load buttons, its title and
// body fonts and its words).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// A 48 x 40 button's four looks (disabled, normal, lit, pressed) in the face colour, its mark
// in the upper left corner, clear of a label.
enum class IconMark { Tick, Arrow, Folder, Cross };
std::vector<std::string> IconButtonStates(IconMark mark, uint16_t face);

// Pictures 293 (the paper), 294 (the photos, state = the missions table's newspaper number),
// 295 (the result panel), 282, 296 and 297 (its OK, load and restart buttons).
void AddResultPagePictures(fixtures::ResFileBuilder& interface);
// Menu texts 10, 29, 211 and 215, into the menu texts, which grow to hold them.
void AddResultPageTexts(std::vector<std::u16string>& menu);
// The font table's lines of "Newspaper", "MissionTitle" and "PopupScroll".
std::string ResultPageFontLines();
// The fonts those lines name, beside the demo's other fonts.
bool WriteResultPageFonts(const std::filesystem::path& root, std::string& error);
// "Data\Sounds\<id>_newspaper.wav" of each demo mission: a short spoken-like line.
bool WriteNewspaperVoices(const std::filesystem::path& root, std::string& error);

}  // namespace demo
