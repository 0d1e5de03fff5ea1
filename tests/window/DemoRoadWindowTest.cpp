// The won demo road in a real window on the real clock (support/DemoRoad.h): at each of its
// main screens the presented screen is read back and written beside the test as
// "demo-road-<screen>.ppm", for a person to look at; each differs from the one before and is
// no plain fill.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "QFLibNG/QFDrawManager.h"
#include "support/DemoRoad.h"
#include "support/SurfacePixels.h"

namespace {

using namespace demoroad;

bool WritePpm(const std::filesystem::path& path, const std::vector<uint16_t>& pixels, int width, int height)
{
    // Binary mode keeps the pixel bytes from being translated as line ends. If the file can't be
    // opened, the writes do nothing and the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (uint16_t c : pixels) {
        // Each channel is stretched to 0 to 255 so that full brightness stays full: 31 * 255 / 31
        // is 255, and a middle 16 becomes 131.
        const char rgb[3] = {char(((c >> 11) & 0x1F) * 255 / 31), char(((c >> 5) & 0x3F) * 255 / 63),
                             char((c & 0x1F) * 255 / 31)};
        out.write(rgb, 3);
    }
    return bool(out);
}

class DemoRoadWindow : public DemoRoad {
protected:
    void SetUp() override
    {
        // Both settings come before the base class's SetUp, so that they already hold while it
        // runs.
        stepped = false;
        setenv("MARROWGATE_WINDOWED", "1", 1);
        DemoRoad::SetUp();
        // The order list keeps every call while the map keeps one picture per name. A screen shot
        // twice would overwrite its pixels but still show as an extra name in the order.
        shot = [this](const std::string& screen) {
            QFDrawManager* dm = QFDrawManager::GetInstance();
            ASSERT_NE(dm, nullptr);
            const QFGeoVector2D size = dm->GetSurfaceSize(0);
            std::vector<uint16_t> pixels = testsupport::ReadSurfacePixels(
                *dm, 0, QFGeoBoundingBox2D(0, 0, size.x, size.y), QFBLIT_SOURCEPRIMARY);
            EXPECT_TRUE(WritePpm(kBesideTheTest / ("demo-road-" + screen + ".ppm"), pixels, int(size.x),
                                 int(size.y)));
            order.push_back(screen);
            screens[screen] = std::move(pixels);
        };
    }
    void TearDown() override
    {
        // The base class cleans up first, with the windowed setting still in place.
        DemoRoad::TearDown();
        unsetenv("MARROWGATE_WINDOWED");
    }

    std::vector<std::string> order;
    std::map<std::string, std::vector<uint16_t>> screens;
};

TEST_F(DemoRoadWindow, TheWonRoadsScreensShowInARealWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    WonRoad(false);
    const std::vector<std::string> expected = {"title",   "new-game", "map",       "preparation",
                                               "mission", "diary",    "newspaper", "debriefing"};
    EXPECT_EQ(order, expected);
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        const std::vector<uint16_t>& pixels = screens[order[i]];
        ASSERT_FALSE(pixels.empty());
        size_t same = 0;
        // Counts the pixels equal to the first one. On an 800 by 600 screen, 432000 or more of the
        // 480000 would fail as a plain fill.
        for (uint16_t c : pixels) same += c == pixels.front();
        EXPECT_LT(same, pixels.size() * 9 / 10) << "a plain fill";
        // The first screen has no predecessor, and i - 1 would wrap around for it.
        if (i > 0) {
            EXPECT_NE(pixels, screens[order[i - 1]]) << "the same as the screen before";
        }
    }
}

}  // namespace
