#pragma once
// The demo tree's title menu, new game page, movies page and credits: the title's and the
// credits' backgrounds, the scrolling credits, the side buttons and pictures, the four movie
// labels, their words, and the campaign's four videos.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// The pictures, into the interface's resource file.
void AddTitleMenuPictures(fixtures::ResFileBuilder& interface);
// The buttons', the statistics' and the side choice's words into the menu texts.
void AddTitleMenuTexts(std::vector<std::u16string>& menu);
// "Data/Cinematics/Intro.vid", "Outro.vid", "Shortro1.vid" and "Shortro2.vid", a second each.
bool WriteTitleMenuClips(const std::filesystem::path& root, std::string& error);

}  // namespace demo
