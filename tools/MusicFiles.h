#pragma once
// The demo tree's music and jingles, as tones: the menu music, the quiet loops of both sides
// with their intros, each demo mission's alert and fight loops, the slowed world's track in
// Data/Musics, and the 18 jingles in Data/Sounds.

#include <string>

namespace fixtures {

// The demo missions' alert and fight music, as their mission rows name them.
std::string DemoAlertMusic(const std::string& missionId);
std::string DemoFightMusic(const std::string& missionId);

bool WriteDemoMusicFiles(const std::string& root, std::string& error);

}  // namespace fixtures
