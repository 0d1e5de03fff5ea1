#pragma once
// The headless screen the world's drawing tests share: an 800 x 600 draw manager in 5-6-5 and
// the surface host the world draws through. Fixtures that add to SetUp or TearDown call these
// first and last; the pixel format setting is cleared again when the screen goes. While no
// interface is installed, a silent one is, for the test's length.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "tools/SilentInterface.h"

namespace testsupport {

class HeadlessScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<QFDrawManager> draw;
    std::unique_ptr<QFDrawManagerSurfaces> host;
    std::optional<fixtures::SilentInterfaceScope> silentInterface;
};

}  // namespace testsupport
