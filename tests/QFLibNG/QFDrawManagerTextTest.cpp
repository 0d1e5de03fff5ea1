#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFViewport.h"
#include "ScreenFixture.h"

using screentest::Screen;
using screentest::Warnings;

namespace {

constexpr uint16_t kW = 160, kH = 120;

// The console over the whole screen, its surface painted with one value per row.
struct Console {
    Screen screen{kW, kH};
    int32_t id = -1;
    Console()
    {
        screen->OpenConsole(QFGeoBoundingBox2D(0, 0, kW, kH));
        id = screen->GetConsoleSurfaceId();
        QFViewport v;
        screen->LockViewport(id, v);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) v.Row(y)[x] = static_cast<uint16_t>(0x100 + y);
        screen->UnlockViewport(v);
    }
    std::vector<uint16_t> Pixels() { return screen.Pixels(id); }
    uint16_t At(const std::vector<uint16_t>& p, int x, int y) { return p[size_t(y) * kW + x]; }
    // The band of rows [top, bottom) holds something other than black in some column.
    bool Inked(const std::vector<uint16_t>& p, int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kW; ++x)
                if (At(p, x, y) == 0xFFFF) return true;
        return false;
    }
    // Rows above the band moved up by the step; rows below the band kept their values.
    void ExpectScrolled(const std::vector<uint16_t>& p, int step, const char* what)
    {
        for (int y = 0; y < kH - 3 * step; ++y)
            ASSERT_EQ(At(p, 5, y), 0x100 + y + step) << what << " row " << y;
        for (int y = kH - 3 * step; y < kH - 2 * step; ++y) EXPECT_NE(At(p, kW - 1, y), 0x100 + y) << what;
        for (int y = kH - 2 * step; y < kH; ++y) ASSERT_EQ(At(p, 5, y), 0x100 + y) << what << " row " << y;
    }
};

}  // namespace

// An output line scrolls the area up by the line height and is drawn, white on black, in the
// band that ends two lines above the bottom; a marked-up line scrolls by its tallest run.
TEST(ConsoleText, PrintScrollsByTheLineHeightAndMarkupByItsTallestRun)
{
    Console c;
    EXPECT_TRUE(c.screen->ConsolePrint("%s %d", "line", 1));
    auto p = c.Pixels();
    c.ExpectScrolled(p, 12, "plain");
    EXPECT_TRUE(c.Inked(p, kH - 36, kH - 24));

    Console m;
    EXPECT_TRUE(m.screen->ConsolePrintMarkup("<FONTSIZE=24>big<FONTSIZE=12><COLOR=FF0000>small"));
    p = m.Pixels();
    m.ExpectScrolled(p, 24, "markup");
    bool red = false;
    for (int y = kH - 72; y < kH - 48; ++y)
        for (int x = 0; x < kW; ++x) red = red || m.At(p, x, y) == 0xF800;
    EXPECT_TRUE(red);
    EXPECT_TRUE(m.Inked(p, kH - 72, kH - 48));
}

// The caret sits at the measured width of the characters before it: at the left edge for 0,
// after the last character at the end; the input line is cleared first.
TEST(ConsoleText, InputLineCaretAtTheMeasuredWidth)
{
    Console c;
    int32_t width = 0, height = 0;
    platform::GdiContext measure(nullptr, 0, 0, 0, platform::PixelFormat16::Rgb565);
    measure.SelectFont(c.screen->GetConsoleFixedFont());
    ASSERT_TRUE(measure.TextExtent("help", width, height));
    for (uint16_t caret : {uint16_t(0), uint16_t(4), uint16_t(40)}) {
        EXPECT_TRUE(c.screen->DrawConsoleInput(caret, "%s", "help"));
        const auto p = c.Pixels();
        const int x = caret == 0 ? 0 : width;
        for (int y = kH - 3; y < kH; ++y)
            for (int dx = 0; dx < 8; ++dx)
                EXPECT_EQ(c.At(p, x + dx, y), 0xFFFF) << caret << " " << dx << "," << y;
        EXPECT_EQ(c.At(p, x + 8, kH - 1), 0) << caret;
        EXPECT_EQ(c.At(p, kW - 1, kH - 12), 0);                // cleared
        EXPECT_EQ(c.At(p, kW - 1, kH - 13), 0x100 + kH - 13);  // above the input line: kept
    }
}

// Nothing is drawn while the console is closed; the back-surface calls draw on the back
// buffer in their colours, the line over its black shadow; a console line is shown at once
// only while the console is shown.
TEST(ConsoleText, ClosedShownAndBackSurface)
{
    Screen screen(kW, kH);
    EXPECT_FALSE(screen->ConsolePrint("x"));
    EXPECT_FALSE(screen->ConsolePrintMarkup("x"));
    EXPECT_FALSE(screen->DrawConsoleInput(0, "x"));

    // The fonts of the back-surface calls are set when the console is opened.
    ASSERT_TRUE(screen->OpenConsole(QFGeoBoundingBox2D(0, 0, kW, kH)));
    screen.Fill(0, 0x0001);
    EXPECT_TRUE(screen->DrawTextFormatted(10, 10, "%s", "MMMM"));
    EXPECT_TRUE(screen->DrawTextLine(10, 40, "%s", "MMMM"));
    EXPECT_TRUE(screen->DrawTextFormattedAt(0x00FF00, 10, 70, "%s", "MMMM"));
    auto p = screen.Pixels(0);
    int white = 0, black = 0, green = 0, whiteTop = kH;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint16_t v = screen.At(p, x, y);
            white += v == 0xFFFF, black += v == 0, green += v == 0x07E0;
            if (v == 0xFFFF) whiteTop = std::min(whiteTop, y);
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(black, 10);  // the shadow of the line
    EXPECT_GT(green, 10);
    EXPECT_GE(whiteTop, 10);
    EXPECT_LE(whiteTop, 13);

    screen->ClearConsole();
    const auto before = screen.Pixels(0, true);
    screen->ConsolePrint("hidden");
    EXPECT_EQ(screen.Pixels(0, true), before);
    screen->ShowConsole(true);
    screen->ConsolePrint("shown");
    EXPECT_NE(screen.Pixels(0, true), before);
}
