// The player character's dotted line to its pending target, through the debug drawing: the
// character's two points, its step, size and colour, and the phase it keeps between frames.
#include <gtest/gtest.h>

#include <vector>

#include "game/level/KTLevelDebugDraw.h"
#include "support/SilentDebugDraw.h"

#include "PcFixture.h"

namespace {

class LinePC : public pctest::TestPC {
public:
    using KTElementActorPC::DrawPendingTargetLine;
};

// Each line's ends and the phase it was handed; the phase comes back 1 further.
struct Lines : testsupport::SilentDebugDraw {
    void DrawDottedLine(const QFGeoPoint2D& from_, const QFGeoPoint2D& to_, float& phase, float step, float h,
                        uint16_t colour) override
    {
        EXPECT_EQ(step, 7.0f);
        EXPECT_EQ(h, 2.0f);
        EXPECT_EQ(colour, 0xF81F);
        from.push_back(from_);
        to.push_back(to_);
        phases.push_back(phase);
        phase += 1.0f;
    }
    std::vector<QFGeoPoint2D> from, to;
    std::vector<float> phases;
};

using KTElementActorPCLineTest = pctest::PcTest;

}  // namespace

TEST_F(KTElementActorPCLineTest, ThePendingTargetsLineKeepsItsPhaseFromFrameToFrame)
{
    auto* line = new LinePC;
    line->PlaceAt(level.Area(), QFVector3(100, 80, 0));
    level.world->AddElement(line, true, true, -1);
    pctest::Item& target = Add(pctest::Profile(KTObjectType::Stuff, KTObjectSubtype::Bribe), false);
    Lines lines;
    KTLevelDebugDraw::SetCurrent(&lines);

    line->DrawPendingTargetLine();  // no pending target
    EXPECT_TRUE(lines.phases.empty());
    line->pendingTargetId = target.Id();
    line->DrawPendingTargetLine();  // the target stands on the character's point
    EXPECT_TRUE(lines.phases.empty());

    target.Placement().SetMapPoint(QFGeoPoint2D(160, 120));
    line->DrawPendingTargetLine();
    line->DrawPendingTargetLine();
    KTLevelDebugDraw::SetCurrent(nullptr);
    EXPECT_EQ(lines.phases, (std::vector<float>{0, 1}));
    EXPECT_EQ(line->pendingLinePhase, 2.0f);
    ASSERT_EQ(lines.from.size(), 2u);
    EXPECT_EQ(lines.from[0], line->Placement().mapPosition);
    EXPECT_EQ(lines.to[0], target.Placement().mapPosition);
    EXPECT_NE(lines.to[0], lines.from[0]);
}
