#pragma once
// The demo tree's pictures and words of the campaign map's announcements: the framed notice
// behind them, one emblem per kind of place conquered, and each kind's line of text.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// The notice's background and the five emblems, into the interface's resource file.
void AddAnnouncementPictures(fixtures::ResFileBuilder& interface);
// Each kind's line into the menu texts, which grow to hold them.
void AddAnnouncementTexts(std::vector<std::u16string>& menu);

}  // namespace demo
