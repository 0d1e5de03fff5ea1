#pragma once
// The demo tree's start picture "Data/Interface/Start.sxt" (the title screen, 800 x 600) and
// entry slide show "Data/Interface/Slideshow_in.pak" (three 640 x 480 slides telling the demo's
// story: the harbour town's speakeasy by night, the gang's hideout, the police at the hotel).

#include <filesystem>
#include <string>
#include <vector>

#include "tools/PictureFiles.h"

namespace demo {

fixtures::Picture565 StartPicture();
std::vector<fixtures::Picture565> EntrySlides();

bool WriteDemoSlideShows(const std::filesystem::path& root, std::string& error);

}  // namespace demo
