// The world's developer views with the debug drawing kit installed: a recording double in front
// of the kit notes every call it passes on, and the back buffer shows what those calls
// predict (each box filled at its screen place, each circle and arc on its curve), over a play
// ground 40 pixels down the screen, and nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/app/KTMessenger.h"
#include "game/console/KTDebugDraw.h"
#include "game/elements/KTElement.h"
#include "game/level/KTDoor.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/world/KTEngine.h"
#include "game/world/KTPerception.h"
#include "game/world/KTWorldOverlayCanvas.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"

namespace {

// Lines, frames and texts go elsewhere: only the kit draws on the screen here.
class QuietCanvas : public KTWorldOverlayCanvas {
public:
    void DrawLine(int32_t, const QFGeoPoint2D&, const QFGeoPoint2D&, uint16_t) override {}
    void DrawFrame(int32_t, const QFGeoBoundingBox2D&, uint16_t) override {}
    void DrawText(const QFGeoPoint2D&, const std::string&) override {}
    void DrawTitbitText(const std::string&, const QFGeoBoundingBox2D&, uint32_t) override {}
};

struct Call {
    enum Kind { Fill, Circle, Arc } kind;
    uint16_t colour;
    QFGeoBoundingBox2D box;  // a fill's, in map coordinates
    QFGeoPoint2D centre;
    float radius = 0.0f;
};

// Notes each call and hands it on to the kit.
class RecordingKit : public KTLevelDebugDraw {
public:
    explicit RecordingKit(KTDebugDraw& into) : kit(into) {}
    void SetTarget(int32_t surface, const QFGeoBoundingBox2D& view) override { kit.SetTarget(surface, view); }
    void DrawPolygon(const QFGeoVectorPolygon2D& p, uint32_t rgb, uint32_t strength) override
    {
        kit.DrawPolygon(p, rgb, strength);
    }
    void DrawPath(const std::vector<std::unique_ptr<KTWayPoint>>& way, uint32_t leg) override
    {
        kit.DrawPath(way, leg);
    }
    bool LockTarget() override { return kit.LockTarget(); }
    void UnlockTarget() override { kit.UnlockTarget(); }
    void DrawCircle(const QFGeoPoint2D& centre, float radius, uint16_t colour) override
    {
        calls.push_back({Call::Circle, colour, {}, centre, radius});
        kit.DrawCircle(centre, radius, colour);
    }
    void DrawArc(const QFGeoPoint2D& centre, float radius, const QFGeoVector2D& from, const QFGeoVector2D& to,
                 uint16_t colour) override
    {
        calls.push_back({Call::Arc, colour, {}, centre, radius});
        kit.DrawArc(centre, radius, from, to, colour);
    }
    void FillRect(const QFGeoBoundingBox2D& box, uint16_t colour) override
    {
        calls.push_back({Call::Fill, colour, box, {}, 0.0f});
        kit.FillRect(box, colour);
    }
    void DrawDottedLine(const QFGeoPoint2D& from, const QFGeoPoint2D& to, float& phase, float step, float h,
                        uint16_t colour) override
    {
        kit.DrawDottedLine(from, to, phase, step, h, colour);
    }
    void DrawTravellingDot(const QFGeoPoint2D& from, const QFGeoPoint2D& to, float& distance, float h,
                           uint16_t colour) override
    {
        kit.DrawTravellingDot(from, to, distance, h, colour);
    }
    KTDebugDraw& kit;
    std::vector<Call> calls;
};

// An object with a shape: a repulsive point that turns a quarter.
class Shaped : public KTElement {
public:
    explicit Shaped(QFVector3 world) : KTElement(KTElementKind::Object, true)
    {
        m_placement.layer = 0;
        m_placement.worldPosition = world;
        m_placement.footprintBox = QFGeoBoundingBox2D(-5, -3, 5, 3);
        m_placement.SetMapPoint(QFGeoPoint2D(world.x, world.y - world.z));
        m_placement.direction = 4;
        point.Set(QFGeoPoint2D(world.x, world.y), 8, 6, nullptr);
        point.directionA = QFGeoVector2D(1, 0);
        point.directionB = QFGeoVector2D(0, 1);
    }
    void CollectShape(KTGridList<KTRepulsivePoint>& points, KTGridList<KTSectorLine>&,
                      const KTPlacementElement&) override
    {
        points.Append(&point);
    }
    KTRepulsivePoint point;
};

float DistanceToEllipse(float x, float y, float a, float b)
{
    float best = 1e9f;
    for (int i = 0; i < 1440; ++i) {
        const float t = float(i) * 6.2831853f / 1440.0f;
        best = std::min(best, std::hypot(x - a * std::cos(t), y - b * std::sin(t)));
    }
    return best;
}

class KTEngineOverlaysWithKit : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        kit = std::make_unique<KTDebugDraw>(*draw);
        recorder = std::make_unique<RecordingKit>(*kit);
        KTLevelDebugDraw::SetCurrent(recorder.get());
        world = std::make_unique<KTEngine>(host.get(), 320, 240);
        world->levelSize = QFGeoVector2D(1024, 1024);
        world->SetViewPosition(QFGeoPoint2D(100, 200));
        world->Grid().SetSize(16, 16);
        world->Grid().SetFloorCount(1);
        world->SetOverlayCanvas(&canvas);
        KTEngine::noisePhase = 0;
    }
    void TearDown() override
    {
        world->View().SetScreenOffset(QFGeoPoint2D(0, 0));
        world->DrawScene(0);
        KTLevelDebugDraw::SetCurrent(nullptr);
        KTLevelAI::ClearForLevel();
        world.reset();
        KTMessenger::DeleteInstance();
        recorder.reset();
        kit.reset();
        HeadlessScreenTest::TearDown();
    }

    QuietCanvas canvas;
    std::unique_ptr<KTDebugDraw> kit;
    std::unique_ptr<RecordingKit> recorder;
    std::unique_ptr<KTEngine> world;
};

}  // namespace

TEST_F(KTEngineOverlaysWithKit, TheScreenShowsWhatTheRecordedCallsPredict)
{
    // The scene hands the kit its target and view, and places the play ground 40 lower.
    const QFGeoPoint2D offset(0, 40);
    world->View().SetScreenOffset(offset);
    world->DrawScene(0);
    const QFGeoBoundingBox2D screen(0, 0, 800, 600);
    draw->Fill(0, &screen, 0, 0);

    // A cry's ripples, an open door's three points, an object's body points and shape arcs.
    world->noiseDisplay = 1;
    world->DispatchStimulus(KTStimulusKind::Cry, KTMapPosition(300, 350, 0), 0, nullptr, 0);
    auto* door = new KTDoor;
    door->endA = KTMapPosition(110, 250);
    door->endB = KTMapPosition(130, 250);
    door->doorPoint = QFGeoPoint2D(120, 245);
    world->Grid().Gates().Add(door);
    world->AddElement(new Shaped(QFVector3(250, 300, 0)), false, true, -1);
    world->motionDisplay = world->elevationDisplay = world->actorInfoDisplay = 1;
    world->DrawOverlays(0);

    const std::vector<Call>& calls = recorder->calls;
    auto count = [&](Call::Kind kind) {
        return std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.kind == kind; });
    };
    ASSERT_EQ(count(Call::Circle), 5);  // radii 0 to 80
    ASSERT_EQ(count(Call::Arc), 2);     // inner and outer radius
    ASSERT_EQ(count(Call::Fill), 3);    // the door's points

    const QFGeoVector2D shift(offset.x - 100, offset.y - 200);
    const std::vector<uint16_t> pixels = testsupport::ReadSurfacePixels(*draw, 0, screen);
    auto at = [&](int x, int y) { return pixels[size_t(y) * 800 + size_t(x)]; };
    // Near a call's curve or inside its box, in its colour.
    auto explains = [&](const Call& c, int x, int y) {
        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
        if (c.kind == Call::Fill) {
            const QFGeoBoundingBox2D box = c.box.Offset(shift);
            return px >= box.min.x - 1 && px <= box.max.x + 1 && py >= box.min.y - 1 && py <= box.max.y + 1;
        }
        const QFGeoPoint2D centre = c.centre + shift;
        const float b = c.kind == Call::Circle ? c.radius * KTDebugDraw::Flattening : c.radius;
        return DistanceToEllipse(px - centre.x, py - centre.y, c.radius, b) <= 1.5f;
    };
    std::vector<int> shown(calls.size(), 0);
    int drawn = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const uint16_t pixel = at(x, y);
            if (pixel == 0) continue;
            ++drawn;
            bool explained = false;
            for (size_t i = 0; i < calls.size(); ++i)
                if (calls[i].colour == pixel && explains(calls[i], x, y)) {
                    explained = true;
                    ++shown[i];
                }
            EXPECT_TRUE(explained) << "pixel " << x << "," << y << " colour " << pixel;
        }
    EXPECT_GT(drawn, 0);
    // Every call shows: a box by its pixels, a circle or an arc along its length.
    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        if (c.colour == 0) continue;  // black on the black screen
        int least = 1;
        if (c.kind == Call::Circle) least = int(2.0f * c.radius);
        if (c.kind == Call::Arc) least = int(c.radius);  // a quarter of the round circle
        EXPECT_GE(shown[i], least) << "call " << i << " kind " << c.kind << " radius " << c.radius;
    }
    // The ripples' centre, 40 lower than the view's corner would put it.
    EXPECT_EQ(at(200, 190), 0xFFFF);
}
