#pragma once
// The demo tree's debriefing: its buttons, the separators between the team's bands, the frame
// beside the portraits' column and the rank mark of each side (the side emblem and the skill
// pips are the diary's and the cards'), the figures' and counters' words, the promotion's font
// "InfoScroll" and each demo mission's spoken debriefing.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// Pictures 255, 336, 337 and 338 into the interface's resource file, and menu texts 357 to 364
// and 409 to 411 into the menu texts, which grow to hold them.
void AddDebriefingResources(fixtures::ResFileBuilder& interface, std::vector<std::u16string>& menu);

// The font table's line of "InfoScroll", and the font it names beside the demo's other fonts.
std::string DebriefingFontLines();
bool WriteDebriefingFont(const std::filesystem::path& root, std::string& error);

// "Data\Sounds\<id>_debriefing.wav" of each demo mission: a short spoken-like line.
bool WriteDebriefingVoices(const std::filesystem::path& root, std::string& error);

}  // namespace demo
