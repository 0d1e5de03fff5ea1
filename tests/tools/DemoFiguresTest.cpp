// The demo's figures tell their side and kind apart by colour, keep a dark rim against the
// floor, and every profile of the demo humans plays frames of its own kind that the bank holds
// within its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"

namespace {

using fixtures::DemoFigureKind;
using fixtures::Picture565;

constexpr uint32_t kKinds = static_cast<uint32_t>(DemoFigureKind::Count);

// The colours of the figure's body rows (chest to waist), without its skin, its rim, the facing
// marker and the key.
std::set<uint16_t> BodyColours(const Picture565& p, DemoFigureKind kind)
{
    const fixtures::DemoFigureColours c = fixtures::DemoFigurePalette(kind);
    std::set<uint16_t> colours;
    for (uint32_t y = 20; y < 30; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint16_t v = p.pixels[size_t(y) * p.width + x];
            if (v != fixtures::kFrameKey && v != c.skin && v != fixtures::kDemoFigureOutline && v != 0xFFE0)
                colours.insert(v);
        }
    return colours;
}

TEST(DemoFigures, EveryKindWearsBodyColoursOfItsOwn)
{
    for (uint32_t d = 0; d < fixtures::kDemoDirections; ++d)
        for (uint32_t a = 0; a < kKinds; ++a)
            for (uint32_t b = a + 1; b < kKinds; ++b) {
                const auto ka = static_cast<DemoFigureKind>(a), kb = static_cast<DemoFigureKind>(b);
                const std::set<uint16_t> ca = BodyColours(fixtures::DemoFigure(d, -1, ka), ka),
                                         cb = BodyColours(fixtures::DemoFigure(d, -1, kb), kb);
                ASSERT_FALSE(ca.empty());
                for (uint16_t c : ca)
                    EXPECT_EQ(cb.count(c), 0u) << "kinds " << a << " and " << b << ", direction " << d;
            }
    // The two sides read apart: the gangsters' suit against the police's blue.
    EXPECT_NE(fixtures::DemoFigurePalette(DemoFigureKind::Gangster).coat,
              fixtures::DemoFigurePalette(DemoFigureKind::Police).coat);
}

TEST(DemoFigures, AFiguresPixelsNeverTouchTheFloorWithoutTheRim)
{
    for (bool crouched : {false, true})
        for (uint32_t k = 0; k < kKinds; ++k)
            for (uint32_t d = 0; d < fixtures::kDemoDirections; d += 3)
                for (int32_t step : {-1, 1, 3}) {
                    const auto kind = static_cast<DemoFigureKind>(k);
                    const Picture565 p = crouched ? fixtures::DemoCrouchedFigure(d, step, kind)
                                                  : fixtures::DemoFigure(d, step, kind);
                    const auto at = [&p](int32_t x, int32_t y) -> uint16_t {
                        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return fixtures::kFrameKey;
                        return p.pixels[size_t(y) * p.width + size_t(x)];
                    };
                    for (int32_t y = 0; y < p.height; ++y)
                        for (int32_t x = 0; x < p.width; ++x) {
                            const uint16_t v = at(x, y);
                            if (v == fixtures::kFrameKey || v == fixtures::kShadowMarker ||
                                v == fixtures::kDemoFigureOutline)
                                continue;
                            for (const auto& [nx, ny] :
                                 {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
                                const uint16_t n = at(nx, ny);
                                ASSERT_TRUE(n != fixtures::kFrameKey && n != fixtures::kShadowMarker)
                                    << (crouched ? "crouched " : "") << "kind " << k << " direction " << d
                                    << " step " << step << " at " << x << "," << y;
                            }
                        }
                }
}

// The first and last rows a picture draws anything but its shadow in.
std::pair<uint32_t, uint32_t> DrawnRows(const Picture565& p)
{
    uint32_t top = p.height, bottom = 0;
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint16_t v = p.pixels[size_t(y) * p.width + x];
            if (v == fixtures::kFrameKey || v == fixtures::kShadowMarker) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return {top, bottom};
}

// A crouching figure keeps its feet on the ground and its colours, its head lower by the drop.
TEST(DemoFigures, ACrouchingFigureStandsOnTheSameGroundWithItsHeadLower)
{
    for (uint32_t k = 0; k < kKinds; ++k)
        for (uint32_t d = 0; d < fixtures::kDemoDirections; ++d)
            for (int32_t step : {-1, 0, 1, 2, 3}) {
                const auto kind = static_cast<DemoFigureKind>(k);
                const auto [standingTop, standingFeet] = DrawnRows(fixtures::DemoFigure(d, step, kind));
                const auto [crouchedTop, crouchedFeet] =
                    DrawnRows(fixtures::DemoCrouchedFigure(d, step, kind));
                EXPECT_EQ(crouchedTop, standingTop + fixtures::kDemoCrouchDrop)
                    << "kind " << k << " direction " << d << " step " << step;
                EXPECT_NEAR(double(crouchedFeet), double(standingFeet), 2.0)
                    << "kind " << k << " direction " << d << " step " << step;
            }
}

TEST(DemoFigures, EachProfilePlaysItsKindsFramesWhichTheBankHoldsWithinItsLimits)
{
    const fixtures::SpriteBank bank = fixtures::DemoSpriteBank();
    for (const fixtures::BankFrame& f : bank.frames) {
        ASSERT_GT(f.width, 0u);
        ASSERT_GT(f.height, 0u);
        // A packed stream: one row record per row, its first and last columns inside the frame.
        size_t at = 0;
        for (uint32_t y = 0; y < f.height; ++y) {
            ASSERT_LE(at + 2, f.data.size());
            const uint16_t first = f.data[at], last = f.data[at + 1];
            at += 2;
            if (f.group != fixtures::kNoGroup) break;  // coded frames hold codes
            if (first == 0xFFFF) continue;
            ASSERT_LE(first, last);
            ASSERT_LT(last, f.width);
            at += size_t(last - first + 1);
        }
        if (f.group == fixtures::kNoGroup) {
            EXPECT_EQ(at, f.data.size());
        }
    }
    const fixtures::SpriteScript humans = fixtures::DemoHumansScript();
    std::set<DemoFigureKind> kinds;
    for (const fixtures::ScriptProfile& profile : humans.profiles) {
        const DemoFigureKind kind = fixtures::DemoHumanKind(profile.name);
        kinds.insert(kind);
        for (const fixtures::ScriptAnimation& a : profile.animations)
            for (const fixtures::ScriptFrame& f : a.frames)
                ASSERT_LT(f.number, bank.frames.size()) << profile.name;
        // Facing right, standing: the frame is its kind's figure.
        const fixtures::BankFrame& standing = bank.frames[fixtures::DemoStandingFrame(4, kind)];
        EXPECT_EQ(standing.data, fixtures::PackStream(fixtures::DemoFigure(4, -1, kind))) << profile.name;
        const fixtures::BankFrame& walking = bank.frames[fixtures::DemoWalkingFrame(4, 1, kind)];
        EXPECT_EQ(walking.data, fixtures::PackStream(fixtures::DemoFigure(4, 1, kind))) << profile.name;
        const fixtures::BankFrame& breath = bank.frames[fixtures::DemoIdleFrame(4, 2, kind)];
        EXPECT_EQ(breath.data, fixtures::PackStream(fixtures::DemoIdleFigure(4, 2, kind))) << profile.name;
        // The crouched rest and the crouched walk show the kind's crouching figure.
        const fixtures::BankFrame& crouched = bank.frames[fixtures::DemoCrouchedFrame(4, -1, kind)];
        EXPECT_EQ(crouched.data, fixtures::PackStream(fixtures::DemoCrouchedFigure(4, -1, kind)))
            << profile.name;
        const fixtures::BankFrame& step = bank.frames[fixtures::DemoCrouchedFrame(4, 1, kind)];
        EXPECT_EQ(step.data, fixtures::PackStream(fixtures::DemoCrouchedFigure(4, 1, kind))) << profile.name;
        const uint32_t first = fixtures::DemoCrouchedFrame(0, -1, kind);
        for (const fixtures::ScriptAnimation& a : profile.animations)
            if (fixtures::DemoCrouches(a.id))
                for (const fixtures::ScriptFrame& f : a.frames) {
                    EXPECT_GE(f.number, first) << profile.name << " animation " << a.id;
                    EXPECT_LT(f.number, first + fixtures::kDemoCrouchedFramesPerKind)
                        << profile.name << " animation " << a.id;
                }
    }
    // The tables' profiles name every kind: the gangsters, the police and the three civilians.
    EXPECT_EQ(kinds.size(), size_t(kKinds));
    EXPECT_EQ(fixtures::DemoHumanKind("gangster_3"), DemoFigureKind::Gangster);
    EXPECT_EQ(fixtures::DemoHumanKind("fed_2"), DemoFigureKind::Police);
    EXPECT_EQ(fixtures::DemoHumanKind("woman_1"), DemoFigureKind::Woman);
}

}  // namespace
