// The developer's views over the scene, drawn through a recording canvas and debug drawing and
// grid objects that write one shared log: which views draw what, in their fixed order, the
// noise ripples and their ages, the doors' points and the seek points of the AI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/app/KTMessenger.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/level/KTDoor.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTPatch.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/level/KTSectorScript.h"
#include "game/level/KTSightObstacle.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldOverlayCanvas.h"
#include "game/world/KTWorldPathActor.h"
#include "support/HeadlessScreen.h"
#include "support/SilentDebugDraw.h"
#include "support/SurfacePixels.h"

namespace {

using Log = std::vector<std::string>;

// Whole units: the views draw at whole points, but for the seek points' slanted corners.
std::string At(const QFGeoPoint2D& p)
{
    return "(" + std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + ")";
}
std::string Box(const QFGeoBoundingBox2D& b) { return At(b.min) + "-" + At(b.max); }
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

class LogCanvas : public KTWorldOverlayCanvas {
public:
    explicit LogCanvas(Log& into) : log(into) {}
    void DrawLine(int32_t, const QFGeoPoint2D& from, const QFGeoPoint2D& to, uint16_t colour) override
    {
        log.push_back("line " + Hex(colour) + " " + At(from) + "-" + At(to));
    }
    void DrawFrame(int32_t, const QFGeoBoundingBox2D& box, uint16_t colour) override
    {
        log.push_back("frame " + Hex(colour) + " " + Box(box));
    }
    void DrawText(const QFGeoPoint2D& at, const std::string& text) override
    {
        log.push_back("text " + At(at) + " " + text);
    }
    void DrawTitbitText(const std::string& text, const QFGeoBoundingBox2D& box, uint32_t style) override
    {
        log.push_back("titbit " + text + " " + Box(box) + " style " + std::to_string(style));
    }
    Log& log;
};

class LogDebugDraw : public testsupport::SilentDebugDraw {
public:
    explicit LogDebugDraw(Log& into) : log(into) { SetCurrent(this); }
    ~LogDebugDraw() override { SetCurrent(nullptr); }
    bool LockTarget() override
    {
        if (!lockable) log.push_back("lock refused");
        return lockable;
    }
    void DrawCircle(const QFGeoPoint2D& centre, float radius, uint16_t colour) override
    {
        log.push_back("circle " + Hex(colour) + " " + At(centre) + " r " +
                      std::to_string(static_cast<int>(radius)));
    }
    void DrawArc(const QFGeoPoint2D& centre, float radius, const QFGeoVector2D& from, const QFGeoVector2D& to,
                 uint16_t colour) override
    {
        log.push_back("arc " + Hex(colour) + " " + At(centre) + " r " +
                      std::to_string(static_cast<int>(radius)) + " " + At(QFGeoPoint2D(from.x, from.y)) +
                      " " + At(QFGeoPoint2D(to.x, to.y)));
    }
    void FillRect(const QFGeoBoundingBox2D& box, uint16_t colour) override
    {
        log.push_back("fill " + Hex(colour) + " " + Box(box));
    }
    Log& log;
    bool lockable = true;
};

// A script zone of the grid whose own debug drawing writes the log.
class LogZone : public KTSectorScript {
public:
    LogZone(Log& into, std::string label) : log(into), name(std::move(label)) {}
    void Draw(QFDrawManager&, int32_t, const QFGeoBoundingBox2D&, uint16_t colour) override
    {
        log.push_back("zone " + name + " " + Hex(colour));
    }
    Log& log;
    std::string name;
};

class LogSector : public KTSector {
public:
    LogSector(Log& into, std::string label, uint32_t sectorKind)
        : KTSector(sectorKind), log(into), name(std::move(label))
    {
    }
    void Draw(QFDrawManager&, int32_t, const QFGeoBoundingBox2D&, uint16_t colour) override
    {
        log.push_back("sector " + name + " " + Hex(colour));
    }
    Log& log;
    std::string name;
};

class LogLine : public KTGridLine {
public:
    LogLine(Log& into, std::string label) : log(into), name(std::move(label)) {}
    void Draw(QFDrawManager&, const QFGeoBoundingBox2D&, uint16_t colour) override
    {
        log.push_back("grid line " + name + " " + Hex(colour));
    }
    Log& log;
    std::string name;
};

// A placed element with what the views read; as an actor it answers the path hand-over too.
class Probe : public KTElement, public KTWorldPathActor {
public:
    Probe(Log& into, uint32_t kind, QFVector3 world, bool actor_)
        : KTElement(kind, true), sprite(m_placement), log(into), actor(actor_)
    {
        m_placement.layer = 0;
        m_placement.worldPosition = world;
        m_placement.footprintBox = QFGeoBoundingBox2D(-5, -3, 5, 3);
        m_placement.SetMapPoint(QFGeoPoint2D(world.x, world.y - world.z));
        m_placement.previousMapPosition = QFGeoPoint2D(world.x - 10, world.y - world.z);
        m_placement.direction = 4;  // facing +x
        m_placement.material = 2;
        lightLevel = 0.75f;
    }
    KTWorldPathActor* AsPathActor() override { return actor ? this : nullptr; }
    bool GetBodyPoints(QFVector3& target, QFVector3& eye, QFVector3& anchor) const override
    {
        if (!KTElementKind::IsHuman(Kind())) return false;
        const QFVector3& p = m_placement.worldPosition;
        target = QFVector3(p.x, p.y, p.z + 45);
        eye = QFVector3(p.x + 2, p.y, p.z + 40);
        anchor = QFVector3(p.x + 4, p.y, p.z + 30);
        return true;
    }
    bool GetNoiseSource(QFGeoPoint2D& point, uint16_t& radius) const override
    {
        point = m_placement.mapPosition;
        radius = noise;
        return KTElementKind::IsHuman(Kind());
    }
    bool HasGateFlag() const override { return gate; }
    void DrawAILog() override { log.push_back("ai log " + std::to_string(Id())); }
    void CollectShape(KTGridList<KTRepulsivePoint>& points, KTGridList<KTSectorLine>&,
                      const KTPlacementElement& mover) override
    {
        EXPECT_EQ(&mover, static_cast<KTPlacementElement*>(this));
        for (const auto& shape : shapes) points.Append(shape.get());
    }
    // The path hand-over's part, which these tests never reach.
    void TakePath(const KTPathRequest&, const std::vector<QFGeoPoint2D>&) override {}
    void GiveUpPath(const KTPathRequest&) override {}
    uint16_t PathLayer() const override { return 0; }
    const KTSector* PathSector() const override { return nullptr; }
    QFGeoBoundingBox2D PathFootprint() const override { return QFGeoBoundingBox2D(); }
    void RestartSuspendedAction() override {}
    void SetSteppingAside() override {}

    KTSprite* GetSprite() override { return &sprite; }
    KTSprite sprite;
    Log& log;
    bool actor;
    bool gate = false;
    uint16_t noise = 0;
    std::vector<std::unique_ptr<KTRepulsivePoint>> shapes;
};

class KTEngineOverlaysTest : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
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
        KTLevelAI::ClearForLevel();
        world.reset();
        KTMessenger::DeleteInstance();
        HeadlessScreenTest::TearDown();
    }
    Probe& Add(uint32_t kind, QFVector3 at, bool actor = false)
    {
        auto* probe = new Probe(log, kind, at, actor);
        world->AddElement(probe, false, true, -1);
        return *probe;
    }
    template <class Sector>
    Sector* Zone(Sector* sector, QFGeoPoint2D corner)
    {
        for (const QFGeoPoint2D& p :
             {corner, QFGeoPoint2D(corner.x + 30, corner.y), QFGeoPoint2D(corner.x, corner.y + 30)})
            sector->AddPoint(p);
        sector->layer = 0;
        world->Grid().RegisterSector(sector, 0, true);
        return sector;
    }
    LogLine* Line(const std::string& name, uint32_t kind, QFGeoPoint2D a, QFGeoPoint2D b)
    {
        auto* line = new LogLine(log, name);
        line->Set(a, b, nullptr);
        line->kind = kind;
        world->Grid().RegisterLine(line, 0, true);
        return line;
    }
    KTDoor* Door(QFGeoPoint2D first, QFGeoPoint2D second, QFGeoPoint2D third, KTPatch* patch)
    {
        auto* door = new KTDoor;
        door->endA = KTMapPosition(first.x, first.y);
        door->endB = KTMapPosition(second.x, second.y);
        door->doorPoint = third;
        door->patch = patch;
        world->Grid().Gates().Add(door);
        return door;
    }
    // One of everything the views show: zones and lines of every mask, an open door, an NPC that
    // is inspected, makes a noise and has a shape, an object, a recorded cry and the teleport
    // warning.
    Probe& Populate()
    {
        auto* script = Zone(new LogZone(log, "numbered"), QFGeoPoint2D(150, 250));
        script->recordValue = 7;
        Zone(new LogZone(log, "plain"), QFGeoPoint2D(200, 250));
        Zone(new LogSector(log, "material", KTSectorKind::MaterialZone), QFGeoPoint2D(250, 250));
        Zone(new LogSector(log, "motion", KTSectorKind::ZoneFamily), QFGeoPoint2D(300, 250));
        Zone(new LogSector(log, "sight", KTSectorKind::SightArea), QFGeoPoint2D(150, 300));
        Zone(new LogSector(log, "railroad", KTSectorKind::LightZone), QFGeoPoint2D(200, 300));
        Line("raised", 4, QFGeoPoint2D(120, 220), QFGeoPoint2D(140, 220));
        Line("blocking", 2, QFGeoPoint2D(120, 230), QFGeoPoint2D(140, 230));
        world->Grid().CompileCellTables();
        Door(QFGeoPoint2D(110, 210), QFGeoPoint2D(130, 210), QFGeoPoint2D(120, 205), nullptr);  // open

        Probe& npc = Add(KTElementKind::Civilian, QFVector3(200, 300, 20), true);
        // The map rectangle its frame covered when the scene last drew it.
        npc.sprite.screenBox = QFGeoBoundingBox2D(188, 220, 212, 284);
        npc.noise = 30;
        npc.shapes.push_back(std::make_unique<KTRepulsivePoint>());
        npc.shapes.back()->Set(QFGeoPoint2D(200, 280), 8, 4, nullptr);
        npc.shapes.back()->kind |= KTRepulsivePoint::AllDirections;
        Add(KTElementKind::Object, QFVector3(250, 300, 0));
        world->View().SetInspectedElement(npc.Id());
        world->developerSwitches |= KTEngine::TeleportSwitch;
        // Only a stimulus sent while the noise view is on is kept for it.
        world->DispatchStimulus(KTStimulusKind::Cry, KTMapPosition(400, 350, 0), 0, nullptr, 0);
        world->noiseDisplay = 1;
        world->DispatchStimulus(KTStimulusKind::Cry, KTMapPosition(300, 350, 0), 0, nullptr, 0);
        world->noiseDisplay = 0;
        return npc;
    }
    Log Frame()
    {
        log.clear();
        world->DrawOverlays(0);
        return log;
    }
    void AllSwitches(uint8_t on)
    {
        for (uint8_t* s : {&world->scriptZoneDisplay, &world->noiseDisplay, &world->elevationDisplay,
                           &world->actorInfoDisplay, &world->aiDisplay, &world->obstacle3DDisplay,
                           &world->motionDisplay, &world->pathGraphDisplay, &world->projectionDisplay,
                           &world->companyDisplay, &world->railroadDisplay})
            *s = on;
    }

    Log log;
    LogCanvas canvas{log};
    LogDebugDraw debug{log};
    KTElementsPlayerControl control;  // the screen boxes the box selection tests
    std::unique_ptr<KTEngine> world;
};

}  // namespace

TEST_F(KTEngineOverlaysTest, EverySwitchedOnViewDrawsInItsOrder)
{
    Probe& npc = Populate();
    AllSwitches(1);
    const std::string npcId = std::to_string(npc.Id());

    const Log expected = {
        // 1: the script zones, a numbered one in its own colour, each with its number.
        "zone numbered F000",
        "titbit 7 (50,50)-(90,70) style 2",
        "zone plain FFFF",
        "titbit 0 (100,50)-(140,70) style 2",
        // 2: the material zones, the NPC's ground and noise, then the recorded cry.
        "sector material 00AF",
        "text (110,120) stone",
        "circle FFFF (200,280) r 0",
        "circle FFFF (200,280) r 20",
        "circle FFFF (300,350) r 0",
        "circle FFFF (300,350) r 20",
        "circle FFFF (300,350) r 40",
        "circle FFFF (300,350) r 60",
        "circle FFFF (300,350) r 80",
        // 3: the raised lines; the NPC's map point, its ground point and the height between.
        "grid line raised DFF0",
        "fill F800 (197,277)-(203,283)",
        "fill 0000 (198,298)-(202,302)",
        "line 00FF (100,100)-(100,80)",
        // 4: the NPC's body points shown at their heights, its last step, its footprint, its
        // shape, its screen point and its facing; the object's footprint and facing.
        "fill AFFA (198,233)-(202,237)",
        "fill FC00 (201,239)-(203,241)",
        "fill FFFF (202,248)-(206,252)",
        "line FFFF (100,80)-(90,80)",
        "line FFFF (95,77)-(105,77)",
        "line FFFF (105,77)-(105,83)",
        "line FFFF (105,83)-(95,83)",
        "line FFFF (95,83)-(95,77)",
        "arc FFFF (200,280) r 8 (1,0) (1,0)",
        "arc DDDD (200,280) r 12 (1,0) (1,0)",
        "fill FFFF (198,278)-(202,282)",
        "line 0000 (100,80)-(110,80)",
        "line FFFF (145,97)-(155,97)",
        "line FFFF (155,97)-(155,103)",
        "line FFFF (155,103)-(145,103)",
        "line FFFF (145,103)-(145,97)",
        "line 0000 (150,100)-(160,100)",
        // 5: the inspected NPC's AI log and its screen box.
        "ai log " + npcId,
        "line FA00 (88,20)-(112,20)",
        "line FA00 (112,20)-(112,84)",
        "line FA00 (112,84)-(88,84)",
        "line FA00 (88,84)-(88,20)",
        // 6: the teleport warning.
        "titbit Warning: The teleport cheat may mess up scripts! (0,0)-(800,30) style 2",
        // 8: the blocking zones and lines, then the open door's points.
        "sector motion FFFF",
        "grid line blocking DFF0",
        "line 00FF (30,10)-(20,5)",
        "line 00FF (20,5)-(10,10)",
        "fill 0CC0 (128,208)-(132,212)",
        "fill FFFF (118,203)-(122,207)",
        "fill FA00 (108,208)-(112,212)",
        // 10: the projection zones.
        "sector sight 07D0",
        // 12: the light zones, the human's light and the object's.
        "sector railroad FFFF",
        "titbit 0.75 (80,80)-(140,100) style 2",
        "titbit 0.75 (130,100)-(190,120) style 2",
    };
    EXPECT_EQ(Frame(), expected);
}

TEST_F(KTEngineOverlaysTest, WithNoSwitchOnOnlyTheTeleportWarningCanShow)
{
    Populate();
    world->View().SetSeekPointsSwitch(0);
    EXPECT_EQ(Frame(),
              (Log{"titbit Warning: The teleport cheat may mess up scripts! (0,0)-(800,30) style 2"}));
    world->developerSwitches &= ~KTEngine::TeleportSwitch;
    EXPECT_EQ(Frame(), Log{});
    // The company numbers change nothing on the screen.
    world->companyDisplay = 1;
    EXPECT_EQ(Frame(), Log{});
}

TEST_F(KTEngineOverlaysTest, ANoiseIsDrawnWhileItsAgeIsWithinItsRadius)
{
    world->noiseDisplay = 1;
    world->DispatchStimulus(KTStimulusKind::Cry, KTMapPosition(300, 350, 0), 0, nullptr, 0);  // radius 100
    ASSERT_EQ(world->NoiseEvents().size(), 1u);
    EXPECT_EQ(world->NoiseEvents()[0].stimulus.range, 100);
    auto circles = [](std::initializer_list<int> radii) {
        Log out;
        for (int r : radii) out.push_back("circle FFFF (300,350) r " + std::to_string(r));
        return out;
    };
    EXPECT_EQ(Frame(), circles({0, 20, 40, 60, 80}));  // age 0
    EXPECT_EQ(Frame(), circles({67, 87}));             // age 67
    EXPECT_EQ(Frame(), Log{});                         // age 134: gone
    EXPECT_TRUE(world->NoiseEvents().empty());
    // With the view switched off the noise is neither drawn nor aged.
    world->DispatchStimulus(KTStimulusKind::Cry, KTMapPosition(300, 350, 0), 0, nullptr, 0);
    world->noiseDisplay = 0;
    EXPECT_EQ(Frame(), Log{});
    world->noiseDisplay = 1;
    EXPECT_EQ(Frame(), circles({0, 20, 40, 60, 80}));
}

TEST_F(KTEngineOverlaysTest, ANoiseWhoseNextAgeWouldPassSixteenBitsIsDrawnOnceMoreAndGoes)
{
    world->noiseDisplay = 1;
    world->DispatchStimulus(KTStimulusKind::Cry, KTMapPosition(300, 350, 0), 0, nullptr, 0);
    world->NoiseEvents()[0].stimulus.range = UINT16_MAX;
    world->NoiseEvents()[0].age = UINT16_MAX - 66;  // plus 67 would wrap to 0 and start again
    EXPECT_EQ(Frame(), (Log{"circle FFFF (300,350) r 65469", "circle FFFF (300,350) r 65489",
                            "circle FFFF (300,350) r 65509", "circle FFFF (300,350) r 65529"}));
    EXPECT_TRUE(world->NoiseEvents().empty());
}

TEST_F(KTEngineOverlaysTest, TheNoisePhaseStepsBySevenBelowTwenty)
{
    Probe& pc = Add(KTElementKind::PlayerCharacter, QFVector3(150, 260, 0), true);
    pc.noise = 30;
    Add(KTElementKind::Soldier, QFVector3(180, 260, 0), true);  // makes no noise: radius 0
    world->noiseDisplay = 1;
    std::vector<int> starts;
    for (int frame = 0; frame < 7; ++frame) {
        const Log drawn = Frame();
        // The player character's ground and ripples come before the soldier's ground.
        ASSERT_GE(drawn.size(), 3u);
        EXPECT_EQ(drawn.front(), "text (60,100) stone");
        EXPECT_EQ(drawn.back(), "text (90,100) stone");
        const std::string& first = drawn[1];
        starts.push_back(std::stoi(first.substr(first.rfind(' ') + 1)));
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 7, 14, 1, 8, 15, 2}));
    EXPECT_EQ(KTEngine::noisePhase, 9);
}

TEST_F(KTEngineOverlaysTest, ADoorShowsItsEndsAndWhenOpenItsDoorPoint)
{
    KTPatch patch;
    Door(QFGeoPoint2D(110, 210), QFGeoPoint2D(130, 210), QFGeoPoint2D(120, 205), &patch);
    // Another gate is no door.
    auto* gate = new KTGateBase;
    gate->endA = KTMapPosition(150, 250);
    gate->endB = KTMapPosition(160, 250);
    world->Grid().Gates().Add(gate);
    const struct {
        uint32_t patchState;
        Log drawn;
    } rows[] = {
        {0, {"line 00FF (30,10)-(10,10)", "fill 0CC0 (128,208)-(132,212)", "fill FA00 (108,208)-(112,212)"}},
        {1,
         {"line 00FF (30,10)-(20,5)", "line 00FF (20,5)-(10,10)", "fill 0CC0 (128,208)-(132,212)",
          "fill FFFF (118,203)-(122,207)", "fill FA00 (108,208)-(112,212)"}},
    };
    for (const auto& row : rows) {
        patch.currentState = row.patchState;
        log.clear();
        world->DrawDoors(0, world->ViewBox());
        EXPECT_EQ(log, row.drawn) << row.patchState;
    }
    // Lines are cut to the view.
    patch.currentState = 0;
    log.clear();
    world->DrawDoors(0, QFGeoBoundingBox2D(120, 200, 420, 440));
    EXPECT_EQ(log.front(), "line 00FF (10,10)-(0,10)");
}

TEST_F(KTEngineOverlaysTest, ALockedOutDebugDrawingEndsTheActorViewForTheFrame)
{
    Probe& npc = Populate();
    world->actorInfoDisplay = 1;
    world->developerSwitches = 0;
    debug.lockable = false;
    const Log drawn = Frame();
    // The NPC's points, last step and footprint, then its shape cannot be drawn: the object
    // after it is not reached.
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn.back(), "lock refused");
    // An actor lying on a gate shows no shape, and needs no lock.
    npc.gate = true;
    const Log onGate = Frame();
    EXPECT_EQ(std::count(onGate.begin(), onGate.end(), "lock refused"), 0);
    EXPECT_EQ(onGate.size(), 15u);
}

TEST_F(KTEngineOverlaysTest, TheSeekPointViewShowsEveryPointInViewWithATrianglePerDirection)
{
    auto seek = [](float x, float y, std::initializer_list<uint32_t> directions) {
        auto point = std::make_unique<KTSeekPoint>();
        point->x = x;
        point->y = y;
        for (uint32_t d : directions) point->AddDirection(d);
        KTLevelAI::SeekPoints().push_back(std::move(point));
    };
    seek(150, 250, {0, 4});
    seek(96, 196, {});    // its frame reaches into the view
    seek(500, 600, {8});  // beyond the view
    log.clear();
    world->DrawScreenExtras();
    EXPECT_EQ(log, Log{}) << "the switch is off";
    world->View().SetSeekPointsSwitch(1);
    world->DrawScreenExtras();
    const Log expected = {
        "frame F456 (45,45)-(55,55)",
        // Towards -y, the corners 7 and 9 steps round.
        "line 07FF (50,40)-(54,59)",
        "line 07FF (54,59)-(46,59)",
        "line 07FF (46,59)-(50,40)",
        // Towards +x.
        "line 07FF (60,50)-(41,54)",
        "line 07FF (41,54)-(41,46)",
        "line 07FF (41,46)-(60,50)",
        "frame F456 (-9,-9)-(1,1)",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(KTEngineOverlaysTest, TheObstacleViewsDrawTheSightObstaclesOfTheirFlags)
{
    auto obstacle = [&](float x0, uint32_t flags) {
        auto* o = new KTSightObstacle;
        for (const QFGeoPoint2D& p : {QFGeoPoint2D(x0, 250), QFGeoPoint2D(x0 + 50, 250),
                                      QFGeoPoint2D(x0 + 50, 300), QFGeoPoint2D(x0, 300)})
            o->AddVertex(QFVector3(p.x, p.y, 20), 0);
        o->flags = flags;
        world->Grid().RegisterSightObstacle(o, 0, true);
        return o;
    };
    obstacle(150, 3);                                // a 3-D obstacle: on the screen at x 50 to 100
    KTSightObstacle* projection = obstacle(300, 4);  // a projection area: at x 200 to 250
    world->Grid().CompileCellTables();
    Probe& inspected = Add(KTElementKind::Civilian, QFVector3(320, 280, 0), true);
    inspected.Placement().projectionArea = projection;

    // The pixels of each colour on the screen over the first and over the second obstacle.
    auto drawn = [&](uint16_t colour) {
        const QFGeoBoundingBox2D screen(0, 0, 320, 240);
        draw->Fill(0, &screen, 0, 0);
        world->DrawOverlays(0);
        std::pair<int, int> counts;
        for (auto [box, count] : {std::pair{QFGeoBoundingBox2D(40, 20, 110, 110), &counts.first},
                                  std::pair{QFGeoBoundingBox2D(190, 20, 260, 110), &counts.second}})
            for (uint16_t pixel : testsupport::ReadSurfacePixels(*draw, 0, box)) *count += pixel == colour;
        return counts;
    };
    world->obstacle3DDisplay = 1;
    const auto obstacles3D = drawn(0xFFFF);
    EXPECT_GT(obstacles3D.first, 0);
    EXPECT_EQ(obstacles3D.second, 0);
    world->obstacle3DDisplay = 0;
    world->projectionDisplay = 1;
    const auto projections = drawn(0xFFFF);
    EXPECT_EQ(projections.first, 0);
    EXPECT_GT(projections.second, 0);
    // The inspected character's own projection area over it.
    world->View().SetInspectedElement(inspected.Id());
    EXPECT_GT(drawn(0xFA00).second, 0);
}
