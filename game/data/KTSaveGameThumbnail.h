#pragma once
// The thumbnail file of a savegame slot: one packed picture record of the screen scaled to
// 160 x 120, 5-6-5 pixels compressed with bzip2. The mission world and the campaign map hand in
// the picture of their screen.

#include <cstdint>

class QFFile;
class QFPicture;

namespace KTSaveGameThumbnail {

constexpr uint16_t kWidth = 160;
constexpr uint16_t kHeight = 120;

// False with a warning when the picture holds no 16-bit pixels or cannot be written.
bool Write(QFFile& file, const QFPicture& screen);

}  // namespace KTSaveGameThumbnail
