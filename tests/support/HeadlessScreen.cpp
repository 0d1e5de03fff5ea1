#include "support/HeadlessScreen.h"

namespace testsupport {

void HeadlessScreenTest::SetUp()
{
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    draw = std::make_unique<QFDrawManager>();
    ASSERT_TRUE(draw->Init(800, 600, 1));
    host = std::make_unique<QFDrawManagerSurfaces>(*draw);
}

void HeadlessScreenTest::TearDown()
{
    host.reset();
    draw.reset();
    QFDrawManager::ClearPixelFormatSetting();
}

}  // namespace testsupport
