#pragma once
// The demo tree's campaign map: the night city the map screen stands on, its eight districts in
// the colours of the three owners, the place buttons, the establishments' and the fixed icons,
// the labels' frame, the row's button, and the words the screen shows.

#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// The map screen's pictures, into the interface's resource file.
void AddMapPictures(fixtures::ResFileBuilder& interface);
// The map screen's menu texts, which grow to hold them.
void AddMapTexts(std::vector<std::u16string>& menu);

}  // namespace demo
