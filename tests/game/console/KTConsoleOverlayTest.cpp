// The console on the draw manager's own overlay: the input line drawn at its foot, and the
// overlay hidden when an empty line closes the console.
#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "QFLibNG/QFViewport.h"
#include "support/HeadlessScreen.h"

namespace {

class ConsoleOverlayTest : public testsupport::HeadlessScreenTest {
protected:
    // White pixels in the overlay's rows [top, bottom).
    int Inked(int top, int bottom)
    {
        QFViewport v;
        int inked = 0;
        if (!draw->LockViewport(draw->GetConsoleSurfaceId(), v)) return -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < v.width; ++x) inked += v.PixelAt(x, y) == 0xFFFF;
        draw->UnlockViewport(v);
        return inked;
    }
    consoletest::ScratchSettings settings;
};

TEST_F(ConsoleOverlayTest, TheInputLineIsDrawnAndAnEmptyLineHidesTheOverlay)
{
    ASSERT_TRUE(draw->OpenConsole(QFGeoBoundingBox2D(0, 0, 800, 600)));
    draw->ShowConsole(true);
    KTCheatConsole console;
    const int line = draw->GetConsoleLineHeight();
    EXPECT_EQ(Inked(600 - line, 600), 0);
    EXPECT_TRUE(console.OnKey('w'));
    const int typed = Inked(600 - line, 600);
    EXPECT_GT(typed, 0);
    EXPECT_TRUE(console.OnKey(KTCheatConsole::kBackspace));
    EXPECT_LT(Inked(600 - line, 600), typed);  // the cursor mark alone
    EXPECT_TRUE(draw->IsConsoleShown());
    EXPECT_FALSE(console.OnKey(KTCheatConsole::kReturn));
    EXPECT_FALSE(draw->IsConsoleShown());
}

}  // namespace
