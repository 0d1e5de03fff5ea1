#pragma once
// The demo tree's pictures, fonts and words of the savegame list, the player profiles page and
// the new-profile popup: the two page backgrounds with their list frames, the list's scroll bar,
// the thumbnail's frame, the popup's cancel and difficulty buttons (its confirm is the result
// page's OK), and the list and edit fonts.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// The pictures, into the interface's resource file.
void AddMenuPagePictures(fixtures::ResFileBuilder& interface);
// The pages' buttons, prompts and questions into the menu texts, which grow to hold them.
void AddMenuPageTexts(std::vector<std::u16string>& menu);
// The font table's lines of the pages' fonts (CRLF ends, as the rest of the table).
std::string MenuPageFontLines();
// The font files those lines name.
bool WriteMenuPageFonts(const std::filesystem::path& root, std::string& error);

}  // namespace demo
