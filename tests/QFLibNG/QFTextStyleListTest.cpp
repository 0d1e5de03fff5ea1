#include "QFLibNG/QFTextStyleList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScreenFixture.h"

using screentest::Screen;
using screentest::Warnings;

namespace {

struct ExpectedRun {
    std::string text;
    std::string face;
    uint16_t flags;
    uint32_t colour;
    int32_t size;
};

constexpr const char* kLucida = "Lucida Sans Console";

}  // namespace

// Marked-up lines and the exact runs they give.
TEST(TextStyleList, LinesToRuns)
{
    struct Case {
        const char* line;
        std::vector<ExpectedRun> runs;
    } cases[] = {
        {"Shadow enabled on NPC ..... <COLOR=FF0000>no<COLOR=FFFFFF>",
         {{"Shadow enabled on NPC ..... ", kLucida, 0, 0xFFFFFF, 12},
          {"no", kLucida, 0, 0x0000FF, 12},
          {"", kLucida, 0, 0xFFFFFF, 12}}},
        {"plain text > still text", {{"plain text > still text", kLucida, 0, 0xFFFFFF, 12}}},
        {"", {{"", kLucida, 0, 0xFFFFFF, 12}}},
        {"<BOLD>", {{"", kLucida, 1, 0xFFFFFF, 12}}},
        {"<BOLD><BOLD>a</BOLD>b", {{"a", kLucida, 1, 0xFFFFFF, 12}, {"b", kLucida, 0, 0xFFFFFF, 12}}},
        {"<color=ff0000>red?", {{"red?", kLucida, 0, 0xFFFFFF, 12}}},
        {"<FONT=>x<FONT=Arial><ITALIC><UNDERLINE>y</ITALIC>z</UNDERLINE>",
         {{"x", "", 0, 0xFFFFFF, 12},
          {"y", "Arial", 6, 0xFFFFFF, 12},
          {"z", "Arial", 4, 0xFFFFFF, 12},
          {"", "Arial", 0, 0xFFFFFF, 12}}},
        {"<FONTSIZE=24>big<FONTSIZE= -3x>neg<FONTSIZE=>none",
         {{"big", kLucida, 0, 0xFFFFFF, 24},
          {"neg", kLucida, 0, 0xFFFFFF, -3},
          {"none", kLucida, 0, 0xFFFFFF, 0}}},
        {"a<WHATEVER>b<COLOR=12ab34>c",
         {{"a", kLucida, 0, 0xFFFFFF, 12}, {"b", kLucida, 0, 0xFFFFFF, 12}, {"c", kLucida, 0, 0x340012, 12}}},
        {"cut <BOLD", {{"cut ", kLucida, 0, 0xFFFFFF, 12}, {"", kLucida, 1, 0xFFFFFF, 12}}},
    };
    for (const Case& c : cases) {
        QFTextStyleList list;
        ASSERT_EQ(list.Parse(c.line), c.runs.size()) << c.line;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            const QFTextStyle& r = list.Runs().At(static_cast<int32_t>(i));
            const ExpectedRun& e = c.runs[i];
            EXPECT_EQ(r.text, e.text) << c.line << " run " << i;
            EXPECT_EQ(r.face, e.face) << c.line << " run " << i;
            EXPECT_EQ(r.flags, e.flags) << c.line << " run " << i;
            EXPECT_EQ(r.colour, e.colour) << c.line << " run " << i;
            EXPECT_EQ(r.size, e.size) << c.line << " run " << i;
            EXPECT_EQ(r.pitchAndFamily, 0u);
        }
    }
    QFTextStyleList list;
    list.Parse("<FONT=>x");
    EXPECT_EQ(list.FaceName(0), "Courrier New");
}

// Runs, faces and tags longer than their fields are cut, never overrun.
TEST(TextStyleList, LongPiecesAreCut)
{
    QFTextStyleList list;
    const std::string line =
        std::string(200, 'a') + "<FONT=" + std::string(50, 'f') + ">b<" + std::string(300, 'B') + ">";
    ASSERT_EQ(list.Parse(line), 3u);
    EXPECT_EQ(std::string(list.Runs().At(0).text), std::string(131, 'a'));
    EXPECT_EQ(std::string(list.Runs().At(1).face), std::string(31, 'f'));
    EXPECT_EQ(std::string(list.Runs().At(1).text), "b");
}

TEST(TextStyleList, HexColourDigits)
{
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {{"FF0000", 0xFF0000}, {"00ff00", 0x000000}, {"1A2B3C", 0x1A2B3C}, {"", 0},
                 {"G1", 0x01},         {"123", 0x123}};
    for (const Case& c : cases) EXPECT_EQ(ParseHexColour(c.text), c.value) << c.text;
}
