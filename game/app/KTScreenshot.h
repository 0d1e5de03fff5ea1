#pragma once
// The screenshot key's file: the screen (or a frame of the world's view) as "screen%03li.tga"
// under the first free number.

#include <string>

class QFPicture;

// "screen000.tga" .. "screen998.tga" in folder: the first that does not exist; when all do,
// the one of 998 (rewritten).
std::string NextScreenshotName(const std::string& folder = "");

// Copies surface 0 (the back buffer) of the draw manager, median-filtered 3 x 3 when smooth is
// set, and saves it under the next free name; the name, empty when nothing could be captured.
std::string SaveScreenshot(bool smooth, const std::string& folder = "");

// Saves a picture that something else drew under the next free name.
std::string SavePictureAsScreenshot(QFPicture& picture, const std::string& folder = "");
