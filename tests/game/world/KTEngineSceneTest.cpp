// The scene's frame over a headless draw manager, with elements, sectors, markers and the debug
// drawing as stand-ins that write one shared log: the order of its steps, what each step draws
// and for whom, and the conditions of the pointer highlight, the selection's turn towards the
// cursor and the throw line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "WorldFixture.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/level/KTDoor.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTLevelSprite.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorDoor.h"
#include "support/HeadlessScreen.h"
#include "support/SilentDebugDraw.h"
#include "support/TestSupport.h"

using namespace worldtest;

namespace {

using Log = std::vector<std::string>;

// The casts cut the fraction off towards zero, so a point at (160.7, 260.2) would read
// "(160,260)". The expected lines can therefore be written with whole map units.
std::string At(const QFGeoPoint2D& p)
{
    return "(" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + ")";
}

std::string Hex(uint32_t value)
{
    // Eight hex digits and the end mark fit in these 16 characters. The format pads to six digits
    // in upper case, so 0x101 becomes "000101" and a 16-bit colour such as 0xFDA0 becomes
    // "00FDA0".
    char text[16];
    std::snprintf(text, sizeof text, "%06X", value);
    return text;
}

// A marker's sprite: every frame rendered is a line of the log, with the map point it was put at.
class LogSprite : public KTLevelSprite {
public:
    LogSprite(Log& into, std::string label) : log(into), name(std::move(label)) {}
    void CreateAnimationTable(uint32_t) override {}
    void FillRow(uint32_t, uint32_t, uint32_t, uint16_t, uint16_t, const QFPointList2D&) override {}
    uint16_t GetFrameWidth() const override { return 8; }
    uint16_t GetFrameHeight() const override { return 8; }
    void SetFootprint(const QFGeoBoundingBox2D&) override {}
    QFGeoPoint2D GetHalfExtents() const override { return QFGeoPoint2D(0, 0); }
    void SetAnchor(const QFGeoPoint2D&) override {}
    // This setter and SetMapPoint store into the same field, so a logged line shows whichever
    // point was set last before Draw.
    void SetScreenPoint(const QFGeoPoint2D& p) override { map = p; }
    void SetMapPoint(const QFGeoPoint2D& p) override { map = p; }
    void SetLayer(int16_t) override {}
    void ApplyMapPosition() override {}
    void ApplyScreenPosition() override {}
    void ApplyHeight() override {}
    // Answering true here and in ClipToView keeps a marker from being dropped for its position, so
    // a missing line in the log comes from the scene's own conditions.
    bool IsInView(const QFGeoBoundingBox2D&) override { return true; }
    void SetFrame(uint16_t, uint16_t) override {}
    bool Draw(int32_t, bool) override
    {
        log.push_back(name + " " + At(map));
        return true;
    }
    bool ClipToView(const QFGeoBoundingBox2D&, QFGeoBoundingBox2D& source, QFGeoBoundingBox2D& destination,
                    const QFGeoPoint2D& offset) override
    {
        // The whole 8 by 8 frame is reported as visible and is placed at the offset without any
        // clipping. With an offset of (10,20) the destination runs from (10,20) to (18,28).
        source = QFGeoBoundingBox2D(0, 0, 8, 8);
        destination = QFGeoBoundingBox2D(offset.x, offset.y, offset.x + 8, offset.y + 8);
        return true;
    }
    Log& log;
    std::string name;
    QFGeoPoint2D map;
};

// Frame source for the markers: whatever resource is asked for, it answers with one frame on
// surface 1 and leaves the point list untouched.
class NoFrames : public KTLevelFrames {
public:
    uint32_t GetSurfaceFromResource(uint32_t, uint32_t& count, QFPointList2D&) override
    {
        count = 1;
        return 1;
    }
    uint16_t GetColourKey() const override { return 0; }
};

// The markers' blits: how each was blended.
class BlitCanvas : public KTLevelCanvas {
public:
    // The new surface gets number 50, which differs from the back buffer's 0. A blit that went to
    // it would be logged as "to 50" and fail the test's search for " to 0".
    int32_t CreateSurface(uint16_t, uint16_t) override { return 50; }
    bool DeleteSurface(int32_t) override { return true; }
    bool BlitSoftware(int32_t, const QFGeoBoundingBox2D&, int32_t target, const QFGeoBoundingBox2D&, uint16_t,
                      uint16_t, uint32_t) override
    {
        blits.push_back("software to " + std::to_string(target));
        return true;
    }
    bool AlphaBlit(int32_t, const QFGeoBoundingBox2D&, int32_t target, const QFGeoBoundingBox2D&, int32_t,
                   uint32_t flags) override
    {
        // The flags are logged in hex because they tell the marker looks apart: the tests expect
        // 000101 in some cases and 000201 in others.
        blits.push_back("alpha " + Hex(flags) + " to " + std::to_string(target));
        return true;
    }
    bool BlitTranslucent(int32_t, const QFGeoBoundingBox2D&, int32_t target, const QFGeoBoundingBox2D&,
                         uint16_t percent, uint32_t) override
    {
        blits.push_back("translucent " + std::to_string(percent) + " to " + std::to_string(target));
        return true;
    }
    std::vector<std::string> blits;
};

// The debug drawing: each outline by its colour, mode and first point.
class LogOverlay : public testsupport::SilentDebugDraw {
public:
    // Constructing the overlay makes it the current debug drawing, and the destructor takes it out
    // again, so no pointer to a dead overlay stays behind after a test.
    explicit LogOverlay(Log& into) : log(into) { SetCurrent(this); }
    ~LogOverlay() override { SetCurrent(nullptr); }
    void DrawPolygon(const QFGeoVectorPolygon2D& polygon, uint32_t colour, uint32_t opacity) override
    {
        // The first point identifies the outline, so the tests give each door or zone in a frame
        // its own corner. The polygon must have at least one point.
        log.push_back("outline " + Hex(colour) + " " + std::to_string(opacity) + " " + At(polygon.Point(0)));
    }
    // The target is remembered but not logged, so setting it adds no line to the expected order. A
    // test reads the last surface and clip box from the fields after the frame.
    void SetTarget(int32_t s, const QFGeoBoundingBox2D& clip) override
    {
        surface = s;
        clipBox = clip;
    }
    Log& log;
    int32_t surface = -1;
    QFGeoBoundingBox2D clipBox;
};

// A room (a building, or a part of one) whose draw operation writes the log.
class LogRoom : public KTSector {
public:
    LogRoom(Log& into, std::string label, uint32_t roomKind)
        : KTSector(roomKind), log(into), name(std::move(label))
    {
    }
    void DrawLinks(QFDrawManager&, int32_t surface, const QFGeoBoundingBox2D& view, uint16_t colour) override
    {
        // The line records all that the scene passes on except the draw manager and the far corner
        // of the view, so a wrong colour, surface or view origin shows up as a differing line.
        log.push_back("room " + name + " " + Hex(colour) + " on " + std::to_string(surface) + " view " +
                      At(view.min));
    }
    Log& log;
    std::string name;
};

// An element with what the scene asks of it; each of its draws and turns writes the log.
class SceneElement : public TestElement {
public:
    SceneElement(Log& into, std::string label, uint32_t kind, QFGeoPoint2D point, float z = 0.0f)
        : TestElement(kind, z), log(into), name(std::move(label)), at(point)
    {
        // Elements start out displayed. A test that wants one skipped must call
        // SetDisplayed(false, true) afterwards.
        SetDisplayed(true, true);
    }
    void Display() override { log.push_back("display " + name); }
    // The element stands on floor 0, the one floor the fixture's grid has, with an area built from
    // its point alone.
    bool Standing(QFGeoPoint2D& point, uint16_t& floor, QFGeoBoundingBox2D& area) const override
    {
        point = at;
        floor = 0;
        area = QFGeoBoundingBox2D(at);
        return true;
    }
    uint16_t GetMarkCountdown() override { return countdown; }
    uint16_t GetPosture() const override { return posture; }
    KTSector* GetCurrentSector() const override { return sector; }
    uint8_t GetStance() const override { return stance; }
    bool HasPendingTarget() const override { return pendingTarget; }
    void FaceTowards(const QFVector3& p) override
    {
        // The height of the point is dropped from the line: a turn towards (321,123,4) is logged
        // as (321,123).
        log.push_back("face " + name + " " + At(QFGeoPoint2D(p.x, p.y)));
    }
    void UpdateScreenBox(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& offset) override
    {
        log.push_back("screen box " + name + " " + At(view.min) + " " + At(offset));
    }
    void ProjectThrowLine(QFSurfaceHost&, int32_t surface, const QFGeoBoundingBox2D& view,
                          const QFGeoPoint2D& offset, uint16_t colour, uint16_t brightness) override
    {
        log.push_back("throw line " + name + " " + Hex(colour) + " " + std::to_string(brightness) + " on " +
                      std::to_string(surface) + " " + At(view.min) + " " + At(offset));
        // The hook runs after the line is logged and while the frame is still being drawn, so a
        // test can look at state that the scene resets before DrawScene returns.
        if (onProject) onProject();
    }

    Log& log;
    std::string name;
    QFGeoPoint2D at;
    // These fields are the answers the scene gets from the overrides above. A test changes them
    // between Add and the next frame; the defaults describe a character with no countdown, no room
    // and no target waiting.
    uint16_t countdown = 0;
    uint16_t posture = 1;
    KTSector* sector = nullptr;
    uint8_t stance = 0;
    bool pendingTarget = false;
    std::function<void()> onProject;
};

class SceneTest : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the engine is then built on its host.
        HeadlessScreenTest::SetUp();
        startup.SetCursorOn(true);
        world = std::make_unique<KTEngine>(host.get(), 320, 240);
        world->levelSize = QFGeoVector2D(1000, 1000);
        world->View().SetScreenOffset(QFGeoPoint2D(40, 30));
        // The view is 320 by 240, so from this position it covers the map from (100,200) to
        // (420,440). The tests rely on that box when they place things inside it or beyond it, and
        // on the offset (40,30) in the screen box and throw line entries.
        world->SetViewPosition(QFGeoPoint2D(100, 200));
        world->Grid().SetSize(16, 16);
        world->Grid().SetFloorCount(1);
    }
    void TearDown() override
    {
        world.reset();
        KTMessenger::DeleteInstance();
        HeadlessScreenTest::TearDown();
    }

    // The depth decides the place in the display order: a smaller value is drawn earlier, so 10
    // comes before 30 whatever the order of adding. The returned pointer stays usable for changing
    // the element's answers.
    SceneElement* Add(std::string name, uint32_t kind, QFGeoPoint2D at, float depth = 0.0f)
    {
        auto* element = new SceneElement(log, std::move(name), kind, at, depth);
        world->AddElement(element, false, true, -1);
        return element;
    }
    SceneElement* AddSelected(std::string name, QFGeoPoint2D at, float depth = 0.0f)
    {
        SceneElement* pc = Add(std::move(name), KTElementKind::PlayerCharacter, at, depth);
        // The id is appended to the selection, not put in place of it. Two calls select two
        // characters, and a loop that wants a single one has to clear the selection first.
        world->Selection().push_back(pc->Id());
        return pc;
    }
    void GiveMarkers()
    {
        world->View().SetWorldMarker(std::make_unique<KTWorldMarker3D>(
            std::make_unique<LogSprite>(log, "npc marker"), canvas, frames));
        world->View().SetBlinkMarker(
            std::make_unique<KTBlinkMarker>(std::make_unique<LogSprite>(log, "blink"), canvas, frames));
        world->View().SetGroundMarks(
            std::make_unique<KTGroundMark>(std::make_unique<LogSprite>(log, "ground mark"), canvas, frames));
    }
    // A door of that type whose door sector is a triangle at the corner, registered in the
    // grid with its sector; the grid owns both.
    KTDoor* AddDoor(int32_t type, QFGeoPoint2D corner, KTSector* endA = nullptr, KTSector* endB = nullptr,
                    int points = 3)
    {
        auto* door = new KTDoor;
        // The type is passed as a plain number and cast, so the test tables can name types by
        // their value.
        door->type = static_cast<KTDoorType>(type);
        door->endA.sector = endA;
        door->endB.sector = endB;
        auto* sector = new KTSectorDoor;
        sector->door = door;
        // The points run corner, 10 to the right, 10 down. For (130,230) and three points that
        // gives (130,230), (140,230) and (130,240); with two points only a line is left, which is
        // no outline to draw.
        for (int i = 0; i < points; ++i)
            sector->AddPoint(QFGeoPoint2D(corner.x + 10.0f * (i % 2), corner.y + 10.0f * (i / 2)));
        door->doorSector = sector;
        // Door and sector point at each other before either is handed to the grid. The sector goes
        // to floor 0.
        world->Grid().RegisterSector(sector, 0, false);
        world->Grid().Gates().Add(door);
        return door;
    }
    KTSector* AddZone(uint32_t kind, QFGeoPoint2D corner)
    {
        // The zone is a triangle with legs of 20 units whose first point is the corner, so the
        // corner is what appears in an outline's log line.
        auto* zone = new KTSector(kind);
        for (const QFGeoPoint2D& p :
             {corner, QFGeoPoint2D(corner.x + 20, corner.y), QFGeoPoint2D(corner.x, corner.y + 20)})
            zone->AddPoint(p);
        world->Grid().RegisterSector(zone, 0, false);
        return zone;
    }
    KTPatch* AddPatch()
    {
        auto* patch = new KTPatch;
        world->Grid().AddPatch(patch, 0, true);
        return patch;
    }
    Log Frame()
    {
        // Clearing first removes lines left by set-up or an earlier frame. The scene is drawn to
        // surface 0, the "on 0" of the expected lines, and the caller gets a copy that later
        // frames don't change.
        log.clear();
        world->DrawScene(0);
        return log;
    }
    // A frame's log without the display list's and the screen boxes' lines.
    Log Highlights()
    {
        Log drawn = Frame();
        // A search for the last match limited to position 0 is a test for a prefix, so lines that
        // merely contain these words further on are kept.
        std::erase_if(drawn, [](const std::string& line) {
            return line.rfind("display ", 0) == 0 || line.rfind("screen box ", 0) == 0;
        });
        return drawn;
    }
    KTMessenger& Bus() { return *KTMessenger::GetInstance(); }

    Log log;
    KTStartupStandIn startup;
    KTServiceScope services{KTServiceSet{&startup}};
    testsupport::FatalThrows fatal;
    NoFrames frames;
    BlitCanvas canvas;
    LogOverlay overlay{log};
    std::unique_ptr<KTEngine> world;
};

TEST_F(SceneTest, TheStepsRunInTheirOrder)
{
    GiveMarkers();
    auto* room = new LogRoom(log, "A", KTSectorBuilding::Kind);
    world->Grid().RegisterSector(room, 0, false);
    // The depths 30, 10, 20, 40 and 5 differ from the order of adding. The display lines must come
    // out as 10, 20, 30, 40, while the screen boxes keep the order of adding, with "inside" before
    // "walker".
    SceneElement* inside = AddSelected("inside", QFGeoPoint2D(150, 250), 30);
    inside->sector = room;
    AddSelected("walker", QFGeoPoint2D(160, 260), 10);
    Add("npc", KTElementKind::Civilian, QFGeoPoint2D(170, 270), 20)->countdown = 40;
    SceneElement* grenade = Add("grenade", KTElementKind::Object, QFGeoPoint2D(180, 280), 40);
    SceneElement* hidden = Add("hidden", KTElementKind::Effect, QFGeoPoint2D(190, 290), 5);
    hidden->SetDisplayed(false, true);
    world->View().GroundMarks()->AddMark(QFGeoPoint2D(200, 300), 0);
    AddDoor(0, QFGeoPoint2D(120, 220));
    KTPatch* patch = AddPatch();
    uint8_t highlightWhileDrawing = 0;
    // The throw line is drawn after the outlines set the patch highlight and before the end of the
    // frame clears it, so this hook sees the value 1 that can't be seen once Frame has returned.
    grenade->onProject = [&] { highlightWhileDrawing = patch->highlight; };
    world->View().SetPendingDrop(grenade->Id());
    // In hex 21983 is 55DF, the colour in the throw line's expected entry.
    world->View().SetThrowLineColour(21983);
    // With this flag set the door is outlined although no sector is hovered.
    Bus().alternateMode = true;

    const Log expected = {
        "room A 00FDA0 on 0 view (100,200)",  // 3: the room of the selected character inside it
        "npc marker (170,270)",               // 4
        "outline 0060D0 96 (120,220)",        // 5: the door, the add modifier being held
        "blink (160,260)",                    // 6: only the one outside a room
        "ground mark (200,300)",              // 7
        "display walker",                     // 9: back to front, the hidden one skipped
        "display npc",
        "display inside",
        "display grenade",
        "screen box inside (100,200) (40,30)",  // 10: the player characters, in the list's order
        "screen box walker (100,200) (40,30)",
        "throw line grenade 0055DF 0 on 0 (100,200) (40,30)",  // 11
    };
    EXPECT_EQ(Frame(), expected);
    EXPECT_EQ(highlightWhileDrawing, 1);
    EXPECT_EQ(patch->highlight, 0);              // 12
    EXPECT_EQ(world->DisplayList().size(), 5u);  // the hidden one stays in the list
    EXPECT_EQ(overlay.surface, 0);
    // The clip box is the view in map units: 100 + 320 = 420 and 200 + 240 = 440.
    EXPECT_EQ(overlay.clipBox, QFGeoBoundingBox2D(100, 200, 420, 440));
    EXPECT_TRUE(world->View().TakesPointer());  // 13
    // The markers and the marks go to the back buffer.
    for (const std::string& blit : canvas.blits) EXPECT_NE(blit.find(" to 0"), std::string::npos) << blit;
}

TEST_F(SceneTest, OnlyACountdownAboveZeroMarksANonPlayerCharacter)
{
    GiveMarkers();
    const struct {
        // The countdown is also the blend: 1 and 99 are drawn translucent at that many percent,
        // while 100 switches to a plain alpha blit. The rows sit on both edges of that range, and
        // 0 draws nothing.
        uint16_t countdown;
        const char* blit;  // none when empty
    } rows[] = {{0, ""}, {1, "translucent 1 to 0"}, {99, "translucent 99 to 0"}, {100, "alpha 000101 to 0"}};
    for (const auto& row : rows) {
        SceneElement* npc = Add("npc", KTElementKind::Soldier, QFGeoPoint2D(150, 250));
        npc->countdown = row.countdown;
        canvas.blits.clear();
        const Log drawn = Frame();
        const bool marked = std::string(row.blit).size() > 0;
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "npc marker (150,250)"), marked ? 1 : 0)
            << row.countdown;
        EXPECT_EQ(canvas.blits, marked ? std::vector<std::string>{row.blit} : std::vector<std::string>{})
            << row.countdown;
        // The element is taken out of the world and then deleted here, so the next row meets a
        // world with a single character and its own countdown.
        world->RemoveElement(npc, false, false);
        delete npc;
    }
}

TEST_F(SceneTest, ASelectedCharacterInARoomGetsTheRoomOutlineAndNoBlinkMarker)
{
    GiveMarkers();
    // Both sectors live on the stack and are not registered in the grid, which would take
    // ownership. The characters that point at them are deleted inside the loop, before the sectors
    // go.
    LogRoom room(log, "A", KTSectorBuildingPart::Kind);
    KTSector ground(KTSectorMotionArea::Kind);
    const struct {
        // The room is looked at before the posture: posture 4 suppresses the blink marker in the
        // open, but a character with that posture inside the room still gets the room's outline.
        KTSector* sector;
        uint16_t posture;
        bool displayToggle;
        Log drawn;
    } rows[] = {
        {&room, 1, false, {"room A 00FDA0 on 0 view (100,200)"}},
        {&ground, 1, false, {"blink (150,250)"}},
        {nullptr, 2, true, {"blink (150,250)"}},
        {&ground, 4, false, {}},  // falling
        {&room, 4, false, {"room A 00FDA0 on 0 view (100,200)"}},
    };
    for (const auto& row : rows) {
        // AddSelected appends, so without this the id of the previous row's deleted character
        // would still be in the selection.
        world->Selection().clear();
        SceneElement* pc = AddSelected("pc", QFGeoPoint2D(150, 250));
        pc->sector = row.sector;
        pc->posture = row.posture;
        Bus().displayToggle = row.displayToggle;
        canvas.blits.clear();
        EXPECT_EQ(Highlights(), row.drawn) << row.posture;
        // The marker's look follows the marker flag.
        if (!row.drawn.empty() && row.drawn[0].rfind("blink", 0) == 0) {
            EXPECT_EQ(canvas.blits, std::vector<std::string>{row.displayToggle ? "alpha 000101 to 0"
                                                                               : "alpha 000201 to 0"});
        }
        world->RemoveElement(pc, false, false);
        delete pc;
    }
}

TEST_F(SceneTest, APointedDoorHighlightsTheRoomBehindItUnlessABuildingHidesIt)
{
    auto* part = new LogRoom(log, "part", KTSectorBuildingPart::Kind);
    auto* building = new LogRoom(log, "building", KTSectorBuilding::Kind);
    auto* street = new KTSector(KTSectorMotionArea::Kind);
    for (KTSector* s : {static_cast<KTSector*>(part), static_cast<KTSector*>(building), street})
        world->Grid().RegisterSector(s, 0, false);
    const std::string partDrawn = "room part 00FDA0 on 0 view (100,200)";
    const std::string doorOutline = "outline 0060D0 96 (130,230)";
    const struct {
        const char* name;
        // Types 1 and 2 highlight the room and types 0 and 3 outline the door itself. If the grid
        // finds a building for the door, nothing is drawn for either kind, and a type 1 door with
        // no room at its ends draws nothing too.
        int32_t type;
        KTSector* endA;
        KTSector* endB;
        bool building;
        Log drawn;
    } rows[] = {
        {"type 1 into a part of a building", 1, part, street, false, {partDrawn}},
        {"type 2, the room on the second side", 2, street, part, false, {partDrawn}},
        {"type 1 into a building", 1, building, street, true, {}},
        {"type 1 with no room at either side", 1, street, street, false, {}},
        {"type 0 between streets", 0, street, street, false, {doorOutline}},
        {"type 3 into a part", 3, part, street, false, {doorOutline}},
        {"type 0 into a building", 0, street, building, true, {}},
    };
    for (const auto& row : rows) {
        // Doors of earlier rows stay in the grid at the same corner. They add no lines, because
        // without the add modifier the highlight follows the hovered sector, which is set to the
        // new door's.
        KTDoor* door = AddDoor(row.type, QFGeoPoint2D(130, 230), row.endA, row.endB);
        world->View().SetHoveredSector(door->doorSector);
        world->View().SetDoorHighlight(1);
        EXPECT_EQ(Frame(), row.drawn) << row.name;
        // This ties the empty rows to their cause: a building is found exactly in the two rows
        // where a building is one of the door's ends.
        EXPECT_EQ(world->Grid().FindBuildingOfRoom(door) != nullptr, row.building) << row.name;
        world->View().SetDoorHighlight(0);
        EXPECT_EQ(Frame(), Log{}) << row.name << ": the switch is off";
    }
}

TEST_F(SceneTest, ThePointerHighlightWaitsForARestingPointerOverTheScene)
{
    KTDoor* door = AddDoor(0, QFGeoPoint2D(130, 230));
    KTSector* plainZone = AddZone(KTSectorKind::Zone, QFGeoPoint2D(150, 250));
    const Log outline = {"outline 0060D0 96 (130,230)"};
    const struct {
        const char* name;
        // The first row meets all conditions and draws the outline. Each later row departs from it
        // in the pointer's state or in what is hovered, and that alone is enough to draw nothing.
        bool boxDrag, held, cursorOn, doorHovered, zoneHovered;
        Log drawn;
    } rows[] = {
        {"a door pointed at", false, false, true, true, false, outline},
        {"a box drag shown", true, false, true, true, false, {}},
        {"the left button held", false, true, true, true, false, {}},
        {"the software cursor off", false, false, false, true, false, {}},
        {"nothing hovered", false, false, true, false, false, {}},
        {"a zone that is no door", false, false, true, false, true, {}},
    };
    world->View().SetDoorHighlight(1);
    for (const auto& row : rows) {
        // Every condition is set anew in each row, so a drag, a held button or a hidden cursor
        // from one row can't explain the result of the next.
        world->View().SetBoxDrag(row.boxDrag);
        Bus().afterClick = row.held;
        startup.SetCursorOn(row.cursorOn);
        world->View().SetHoveredSector(row.doorHovered   ? door->doorSector
                                       : row.zoneHovered ? plainZone
                                                         : nullptr);
        EXPECT_EQ(Frame(), row.drawn) << row.name;
    }
}

TEST_F(SceneTest, TheAddModifierOutlinesEveryUsableDoorAndTheZonesInView)
{
    // No sector is hovered and the door highlight switch is not touched in this test; the outlines
    // come from the modifier alone.
    AddDoor(0, QFGeoPoint2D(110, 210));
    AddDoor(4, QFGeoPoint2D(120, 220));  // the door's type does not matter
    // Doors whose patch stands in state 4 or 5 are never outlined, one in state 1 is.
    for (const auto& [state, corner] : {std::pair{4u, QFGeoPoint2D(130, 230)},
                                        {5u, QFGeoPoint2D(140, 240)},
                                        {1u, QFGeoPoint2D(150, 250)}}) {
        KTPatch* patch = AddPatch();
        patch->currentState = state;
        AddDoor(5, corner)->patch = patch;
    }
    // Two points don't make a polygon, so this door is missing from the expected lines although it
    // lies in the view.
    AddDoor(1, QFGeoPoint2D(160, 260), nullptr, nullptr, 2);  // too few points
    AddZone(KTSectorKind::JumpZone | KTSectorKind::Zone, QFGeoPoint2D(200, 300));
    // The triangle starts at (410,430), inside the view that ends at (420,440), and reaches out to
    // x 430 and y 450. Partly inside is enough for an outline, here in the same colour and opacity
    // as a door's.
    AddZone(KTSectorKind::PatchSector, QFGeoPoint2D(410, 430));  // meets the view's corner
    AddZone(KTSectorKind::PatchSector, QFGeoPoint2D(600, 300));  // beyond the view
    AddZone(KTSectorKind::JumpZone, QFGeoPoint2D(20, 20));       // beyond the view
    AddZone(KTSectorKind::LightZone, QFGeoPoint2D(210, 310));    // no usable zone
    KTPatch* first = AddPatch();
    KTPatch* second = AddPatch();
    Bus().alternateMode = true;
    const Log expected = {
        "outline 0060D0 96 (110,210)", "outline 0060D0 96 (120,220)", "outline 0060D0 96 (150,250)",
        "outline A5FF50 64 (200,300)", "outline 0060D0 96 (410,430)",
    };
    // The direct call below doesn't go through Frame, so the log has to be cleared by hand.
    log.clear();
    world->DrawInteractiveOutlines(QFGeoBoundingBox2D(100, 200, 420, 440));
    EXPECT_EQ(log, expected);
    // Called on its own, the outline step leaves the patches highlighted. The reset belongs to
    // DrawScene, as the frame drawn next shows.
    EXPECT_EQ(first->highlight, 1);
    EXPECT_EQ(second->highlight, 1);
    // In the scene the highlight lasts the frame.
    EXPECT_EQ(Frame(), expected);
    EXPECT_EQ(first->highlight, 0);
    EXPECT_EQ(second->highlight, 0);
}

TEST_F(SceneTest, RaisedWeaponsTurnTowardsTheCursorOnlyWhenThePointerRests)
{
    const struct {
        const char* name;
        bool armed, selected;
        // One frame without pointer movement is enough for the turn, none is not. In the same way
        // stance 4 counts as raised and 2 does not.
        int32_t stillFrames;
        uint8_t stance;
        bool pendingTarget, takesPointer;
        bool turns;
    } rows[] = {
        {"raised, pointer at rest", false, true, 1, 4, false, true, true},
        {"the pointer moved this frame", false, true, 0, 4, false, true, false},
        {"targeting", true, true, 5, 4, false, true, false},
        {"no selection", false, false, 5, 4, false, true, false},
        {"weapon not raised", false, true, 5, 2, false, true, false},
        {"a target waits", false, true, 5, 4, true, true, false},
        {"pointer input released", false, true, 5, 4, false, false, false},
    };
    for (const auto& row : rows) {
        world->Selection().clear();
        SceneElement* pc = Add("pc", KTElementKind::PlayerCharacter, QFGeoPoint2D(150, 250));
        if (row.selected) world->Selection().push_back(pc->Id());
        pc->stance = row.stance;
        pc->pendingTarget = row.pendingTarget;
        Bus().actionArmed = row.armed;
        Bus().stillFrames = row.stillFrames;
        world->View().SetCursorPoint3D(QFVector3{321, 123, 4});
        if (!row.takesPointer) world->ReleasePointer();
        // The cursor is chosen for the frame while the world takes the pointer: over no area,
        // the plain pointer without a selection, the secondary default with one.
        world->SetPointerCursor(1);
        Log expected;
        if (row.turns) expected.push_back("face pc (321,123)");
        EXPECT_EQ(Highlights(), expected) << row.name;
        EXPECT_EQ(world->ShownCursor(), !row.takesPointer ? 1
                                        : row.selected    ? CursorId::OffLevel
                                                          : CursorId::Pointer)
            << row.name;
        // A release lasts for one frame: DrawScene takes the pointer back at its end, so the next
        // row starts with the pointer taken.
        EXPECT_TRUE(world->View().TakesPointer()) << row.name;
        world->RemoveElement(pc, false, false);
        delete pc;
    }
}

TEST_F(SceneTest, TheThrowLineIsDrawnOnlyWithTheTargetingFlagClear)
{
    SceneElement* grenade = Add("grenade", KTElementKind::Object, QFGeoPoint2D(150, 250));
    world->View().SetThrowLineColour(64051);
    const struct {
        // The line needs a pending drop and a clear flag together. The second row has the drop
        // with the flag set, the third has neither.
        bool pending, armed, drawn;
    } rows[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& row : rows) {
        // The pending drop is held as an element id, and -1 stands for none. The colour 64051 set
        // above is FA33 in hex.
        world->View().SetPendingDrop(row.pending ? grenade->Id() : -1);
        Bus().actionArmed = row.armed;
        const Log line = {"throw line grenade 00FA33 0 on 0 (100,200) (40,30)"};
        EXPECT_EQ(Highlights(), row.drawn ? line : Log{}) << row.pending << row.armed;
    }
}

// The developer's views come last: here the teleport warning, which needs no switch.
TEST_F(SceneTest, TheDevelopersViewsAreDrawnAfterEverythingElse)
{
    struct Banner : KTWorldOverlayCanvas {
        explicit Banner(Log& into) : log(into) {}
        void DrawLine(int32_t, const QFGeoPoint2D&, const QFGeoPoint2D&, uint16_t) override {}
        void DrawFrame(int32_t, const QFGeoBoundingBox2D&, uint16_t) override {}
        void DrawText(const QFGeoPoint2D&, const std::string&) override {}
        // This is the one call of the canvas that logs, so lines, frames and plain text drawn by
        // other views would leave no trace here.
        void DrawTitbitText(const std::string& text, const QFGeoBoundingBox2D&, uint32_t) override
        {
            log.push_back(text);
        }
        Log& log;
    } banner(log);
    world->SetOverlayCanvas(&banner);
    AddSelected("walker", QFGeoPoint2D(160, 260));
    world->developerSwitches |= KTEngine::TeleportSwitch;
    // The warning comes after the display list and the screen boxes, the last lines a frame
    // without markers or throw line writes for a selected character.
    EXPECT_EQ(Frame(),
              (Log{"display walker", "screen box walker (100,200) (40,30)", KTEngine::TeleportWarning}));
    world->developerSwitches = 0;
    EXPECT_EQ(Frame(), (Log{"display walker", "screen box walker (100,200) (40,30)"}));
    // The banner is a local object and the world lives on until TearDown, so the pointer to it is
    // withdrawn before it goes out of scope.
    world->SetOverlayCanvas(nullptr);
}

}  // namespace
