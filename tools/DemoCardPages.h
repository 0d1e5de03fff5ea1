#pragma once
// The demo tree's pieces of the character-card pages: their two backgrounds (the family's back
// room for side 0, the precinct's squad room for the other side), the menu interface layout
// "Data\Configuration\interface_configuration_menu.xml" with its four team slots, the words of
// a card the standing does not reach.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// Pictures 196 and 197, into the interface's resource file.
void AddCardPagePictures(fixtures::ResFileBuilder& interface);
// Text 351, into the menu texts, which grow to hold it.
void AddCardPageTexts(std::vector<std::u16string>& menu);
// The menu layout, over the in-game interface's pictures.
bool WriteDemoCardPages(const std::filesystem::path& root, std::string& error);

}  // namespace demo
