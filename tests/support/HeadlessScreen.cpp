/*
 * Brings the screen up from the pixel format through the draw manager to the surface host built
 * over it, and takes it down in reverse order.
 */
#include "support/HeadlessScreen.h"

namespace testsupport {

void HeadlessScreenTest::SetUp()
{
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    draw = std::make_unique<QFDrawManager>();
    ASSERT_TRUE(draw->Init(800, 600, 1));
    host = std::make_unique<QFDrawManagerSurfaces>(*draw);
    silentInterface.emplace();
}

void HeadlessScreenTest::TearDown()
{
    silentInterface.reset();
    host.reset();
    draw.reset();
    QFDrawManager::ClearPixelFormatSetting();
}

}  // namespace testsupport
