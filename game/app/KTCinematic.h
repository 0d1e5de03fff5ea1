#pragma once
// Full-screen videos: decoded frame by frame straight into the back surface, flipped, with
// their sound through the sound system's output. Escape or a click stops a video within a frame.

#include <cstdint>
#include <functional>
#include <string>

// Plays the video when the file exists as named or in a search path; otherwise returns at once,
// with no message.
void PlayCinematicFile(const std::string& path);
// False (after a warning) when the video cannot be opened; true after playing it.
bool PlayCinematic(const std::string& path);

// Called after each frame is flipped, with the frame's number (tests watch the frames and
// press keys through it).
void SetCinematicFrameObserver(std::function<void(uint32_t frame)> observer);
