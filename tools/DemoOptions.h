#pragma once
// The demo tree's picture and words of the options pages: the backdrop of the graphics (and
// sound) options, and the texts of the options page, its information line and the graphics
// page.

#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// The options' backdrop, into the interface's resource file.
void AddOptionsPictures(fixtures::ResFileBuilder& interface);
// The options pages' words into the menu texts, which grow to hold them.
void AddOptionsTexts(std::vector<std::u16string>& menu);

}  // namespace demo
