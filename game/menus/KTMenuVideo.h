#pragma once
// The campaign's videos played full-screen from the menus: the sound paused and the software
// cursor off around them, the display at 640 x 480 while one plays and back at the current
// profile's size afterwards. Nothing plays while the launch settings' sound switch is off.

#include <functional>
#include <string>

class KTMenuManager;

// The cinematics folder's videos, by the name after the folder.
inline constexpr const char* kIntroVideo = "\\Intro.vid";
inline constexpr const char* kOutroVideo = "\\Outro.vid";
inline constexpr const char* kFirstShortVideo = "\\Shortro1.vid";
inline constexpr const char* kSecondShortVideo = "\\Shortro2.vid";

// The folder's path of a video name above.
std::string VideoPath(const char* name);
// Plays the file; with a manager, redraws it afterwards.
void PlayVideo(const std::string& path, KTMenuManager* manager);
// What plays the file between the display's changes: PlayCinematicFile unless replaced (tests
// record the videos played); null puts PlayCinematicFile back.
void SetVideoPlayer(std::function<void(const std::string&)> player);
