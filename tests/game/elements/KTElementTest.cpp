/*
 * Exercises the base element alone and inside a small world: kind tests, saved records, postures,
 * the seen counter, the dotted trajectory line, taking over another element's place, deferred
 * positions and speaker lookup by id. The save tests share a fixture that writes one file and
 * reads it back; where the saved and the loaded element must agree on their id, the id counter is
 * reset before each is created. Table tests build a fresh element for each row, so no row depends
 * on the one before. Where sectors, walls or lookups matter, an engine or a grid is created first
 * and stays alive while the elements use it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QFLibNG/QFFile.h"
#include "RecordingAI.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementsFactory.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sound/KTSound.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformAudioFake.h"
#include "support/TestSupport.h"
#include "tools/LevelGridBuilder.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/SaveGameFiles.h"

namespace {

// The rows fill this by position, so changing the order of the fields would silently move
// expectations from one flag to another.
struct KindRow {
    uint32_t kind;
    KTElementCategory category;
    bool human, npc, pc, civilian, soldier, target, masked;
};

TEST(KTElementKinds, EachTestTakesItsMask)
{
    using C = KTElementCategory;
    // The kinds overlap on purpose: civilian and soldier answer to human and NPC besides their own
    // test, a player character to human but not NPC. Target and masked effect keep the Effect
    // category, and a bullet is an Object with no flag of its own.
    const KindRow rows[] = {
        {KTElementKind::Effect, C::Effect, false, false, false, false, false, false, false},
        {KTElementKind::Mobile, C::Mobile, false, false, false, false, false, false, false},
        {KTElementKind::Object, C::Object, false, false, false, false, false, false, false},
        {KTElementKind::Civilian, C::Human, true, true, false, true, false, false, false},
        {KTElementKind::MaskedEffect, C::Effect, false, false, false, false, false, false, true},
        {KTElementKind::Bullet, C::Object, false, false, false, false, false, false, false},
        {KTElementKind::Target, C::Effect, false, false, false, false, false, true, false},
        {KTElementKind::PlayerCharacter, C::Human, true, false, true, false, false, false, false},
        {KTElementKind::Soldier, C::Human, true, true, false, false, true, false, false},
    };
    for (const KindRow& r : rows) {
        EXPECT_EQ(KTElementKind::CategoryOf(r.kind), r.category) << r.kind;
        EXPECT_EQ(KTElementKind::IsHuman(r.kind), r.human) << r.kind;
        EXPECT_EQ(KTElementKind::IsNpc(r.kind), r.npc) << r.kind;
        EXPECT_EQ(KTElementKind::IsPlayerCharacter(r.kind), r.pc) << r.kind;
        EXPECT_EQ(KTElementKind::IsCivilian(r.kind), r.civilian) << r.kind;
        EXPECT_EQ(KTElementKind::IsSoldier(r.kind), r.soldier) << r.kind;
        EXPECT_EQ(KTElementKind::IsTarget(r.kind), r.target) << r.kind;
        EXPECT_EQ(KTElementKind::IsMaskedEffect(r.kind), r.masked) << r.kind;
    }
}

// Write and Read meet in one file of the scratch directory, so Read sees what the latest Write
// left there. gtest builds a new fixture for each test, which keeps files and collected warnings
// from carrying over.
class KTElementSaved : public ::testing::Test {
protected:
    // Writes the element at the archive version and returns the byte count.
    uint32_t Write(KTElement& element, uint32_t version)
    {
        QFFile file;
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_EQ(file.Open(dir / "element", QFFile::ModeWrite), 0);
        // The version goes onto the open file before Serialize, since the element picks its record
        // layout by it.
        file.SetVersion(version);
        EXPECT_TRUE(element.Serialize(file));
        return file.Position();
    }
    bool Read(KTElement& element, uint32_t version)
    {
        QFFile file;
        EXPECT_EQ(file.Open(dir / "element", QFFile::ModeRead), 0);
        file.SetVersion(version);
        // The result goes back unchecked, as the test of the shortened record wants a failure
        // here.
        return element.Serialize(file);
    }
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    // The placement at the record's end names its sectors and areas through the level's grid.
    std::unique_ptr<KTFastFindGrid> grid = fixtures::LevelGridBuilder::RoomWithDoor();
};

TEST_F(KTElementSaved, TailRoundTripsAtVersion15AndVersion14HasNoSeenOnceByte)
{
    // The next element gets id 0, and so does the one that loads it further down; different ids
    // would raise the creation order warning.
    KTWorldElement::ResetIds(0);
    KTElement element(KTElementKind::Civilian, false);
    element.SetClassCode(KTElementClassCode::Civilian);
    element.PushSeen();
    element.PushHeard();
    element.outlineWidth = 3;
    element.pending2D = 1;
    element.pendingPosition = QFGeoPoint2D(12.5f, 7.0f);
    element.pendingPosition3D = QFVector3(1, 2, 3);
    element.crushed = 1;
    const uint32_t at15 = Write(element, 15);
    const uint32_t at14 = Write(element, 14);
    // The two layouts differ by the single seen-once byte.
    EXPECT_EQ(at15, at14 + 1);

    KTWorldElement::ResetIds(0);
    KTElement back(KTElementKind::Civilian, false);
    // The version 14 record was written last, so the version 15 one has to be written again before
    // it is read.
    Write(element, 15);
    ASSERT_TRUE(Read(back, 15));
    EXPECT_TRUE(back.SeenOnce());
    EXPECT_EQ(back.SeenCount(), 1);
    EXPECT_EQ(back.HeardCount(), 1);
    EXPECT_EQ(back.outlineWidth, 3);
    EXPECT_EQ(back.pending2D, 1);
    EXPECT_EQ(back.pendingPosition.x, 12.5f);
    EXPECT_EQ(back.pendingPosition3D.z, 3.0f);
    EXPECT_EQ(back.crushed, 1);
    EXPECT_FALSE(warnings.Saw("Creation order"));

    KTWorldElement::ResetIds(0);
    KTElement old(KTElementKind::Civilian, false);
    Write(element, 14);
    ASSERT_TRUE(Read(old, 14));
    // A version 14 record has no byte for this, so the flag keeps its creation value of false. It
    // is not worked out from the seen count, which does come back as 1.
    EXPECT_FALSE(old.SeenOnce());
    EXPECT_EQ(old.SeenCount(), 1);
}

TEST_F(KTElementSaved, ADifferentIdWarnsAndKeepsTheCreationId)
{
    KTWorldElement::ResetIds(0);
    KTElement saved(KTElementKind::Effect, true);
    Write(saved, 18);
    // The saved element took id 0 and this one takes 5, so the record and the element disagree.
    // That is only a warning: the load still succeeds.
    KTWorldElement::ResetIds(5);
    KTElement other(KTElementKind::Effect, true);
    EXPECT_TRUE(Read(other, 18));
    EXPECT_TRUE(warnings.Saw("STRENG VERBOTEN ! Creation order error !"));
    EXPECT_EQ(other.Id(), 5);
}

TEST_F(KTElementSaved, ARecordCutShortFailsWithTheReason)
{
    KTElement saved(KTElementKind::Effect, true);
    Write(saved, 18);
    const std::string bytes = testsupport::ReadFile(dir.Path() / "element");
    // The signature and the seen-once byte take the first 17 bytes, so a cut at 30 leaves 13 of
    // the 52 bytes of items that follow. The record breaks off in the middle of them, long before
    // the sprite.
    testsupport::WriteFile(dir.Path() / "element", bytes.substr(0, 30));
    KTElement other(KTElementKind::Effect, true);
    EXPECT_FALSE(Read(other, 18));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

TEST(KTElementBase, IdsFollowTheCounterThatAWorldResets)
{
    KTElement a(KTElementKind::Effect, true), b(KTElementKind::Effect, true);
    // Only the difference is checked, because the counter is shared and its value here depends on
    // the tests that ran earlier in the process.
    EXPECT_EQ(b.Id(), a.Id() + 1);
    // Creating the engine sets the id counter back to 0, which is why the next element made has id
    // 0 although two others exist already.
    KTEngine world(nullptr, 800, 600);
    KTElementsFactory factory;
    elementstest::RecordingAIScope recordingAI;
    KTWorldElement* made = factory.Create(KTElementKind::Target, KTElementClassCode::Target, true);
    EXPECT_EQ(made->Id(), 0);
    EXPECT_EQ(made->ClassCode(), KTElementClassCode::Target);
    // The raw pointer is handed to the world, and nothing in the test deletes it.
    world.AddElement(made, true, true, -1);
    EXPECT_EQ(KTElement::FindById(0, world.Elements()), made);
    EXPECT_EQ(KTElement::FindById(1, world.Elements()), nullptr);
}

TEST(KTElementBase, DeadTakesOnlyCarriedDead)
{
    KTElement element(KTElementKind::Civilian, false);
    element.SetPosture(KTPosture::Dead);
    for (uint16_t posture : {1, 5, 9, 11}) {
        element.SetPosture(posture);
        EXPECT_EQ(element.Posture(), KTPosture::Dead) << posture;
    }
    // The one change a dead element accepts; the refused postures before it left Dead in place.
    element.SetPosture(KTPosture::CarriedDead);
    EXPECT_EQ(element.Posture(), KTPosture::CarriedDead);
    EXPECT_EQ(element.PreviousPosture(), KTPosture::Dead);
}

// The posture lives on the placement, where the human's shapes and the sprite read it.
TEST(KTElementBase, SetPostureReachesThePlacement)
{
    struct Row {
        int32_t from;
        uint16_t asked;
        bool changes;
    };
    // The lock belongs to Dead alone: it refuses even Dead again, while CarriedDead can go on to
    // another posture.
    const Row rows[] = {
        {KTPosture::Standing, 5, true},
        {2, 2, true},  // the same posture again still counts as a change
        {KTPosture::Dead, 5, false},
        {KTPosture::Dead, KTPosture::Dead, false},
        {KTPosture::Dead, KTPosture::CarriedDead, true},
        {KTPosture::CarriedDead, 5, true},
    };
    for (const Row& row : rows) {
        KTElement element(KTElementKind::Soldier, true);
        KTPositionInterface& p = element.Placement();
        p.footprintBox = QFGeoBoundingBox2D(-5, -4, 5, 4);
        element.SetMapPoint(QFGeoPoint2D(100, 200));
        // The starting posture is written directly to the placement, so SetPosture's own rules
        // play no part in the setup. The values for the previous posture, the flag and the shape
        // box are markers: an accepted change overwrites all three, a refused one must leave them
        // as they are.
        p.posture = row.from;
        p.previousPosture = 3;
        p.postureFlag = 1;
        p.shapeBox = QFGeoBoundingBox2D(0, 0, 1, 1);
        element.SetPosture(row.asked);
        const std::string name = std::to_string(row.from) + " -> " + std::to_string(row.asked);
        EXPECT_EQ(element.Posture(), row.changes ? row.asked : row.from) << name;
        EXPECT_EQ(p.previousPosture, row.changes ? row.from : 3) << name;
        EXPECT_EQ(p.postureFlag, row.changes ? 0 : 1) << name;
        // An accepted posture lays the footprint around the map point: 100 - 5 = 95 and 200 - 4 =
        // 196 up to 100 + 5 = 105 and 200 + 4 = 204.
        const QFGeoBoundingBox2D box =
            row.changes ? QFGeoBoundingBox2D(95, 196, 105, 204) : QFGeoBoundingBox2D(0, 0, 1, 1);
        EXPECT_EQ(p.shapeBox.min, box.min) << name;
        EXPECT_EQ(p.shapeBox.max, box.max) << name;
        EXPECT_EQ(element.IsDead(),
                  element.Posture() == KTPosture::Dead || element.Posture() == KTPosture::CarriedDead)
            << name;
    }
}

TEST(KTElementBase, SeenCounterShowsAndHides)
{
    KTElement element(KTElementKind::Civilian, false);
    EXPECT_FALSE(element.IsDisplayed());
    element.PushSeen();
    element.PushSeen();
    // Two pushes need two pops: after the first pop the count is still 1.
    element.PopSeen();
    EXPECT_EQ(element.SeenCount(), 1);
    element.PopSeen();
    EXPECT_EQ(element.SeenCount(), 0);
    // The flag outlives the counter, so it still tells that the element was seen after the count
    // is back at 0.
    EXPECT_TRUE(element.SeenOnce());
}

// Dots lit on row y of the surface, as their left columns.
std::vector<int> DotColumns(fixtures::MemorySurfaceHost& host, int32_t id, int y)
{
    // A dot can be more than one pixel wide, so a lit pixel counts only if its left neighbour is
    // dark. The id must name a surface of this host, and y must lie within its height.
    const auto* surface = host.Find(id);
    std::vector<int> columns;
    for (int x = 0; x < surface->width; ++x)
        if (surface->pixels[static_cast<size_t>(y) * surface->width + x] != 0 &&
            (x == 0 || surface->pixels[static_cast<size_t>(y) * surface->width + x - 1] == 0))
            columns.push_back(x);
    return columns;
}

TEST(KTElementBase, ProjectDotsEverySevenUnits)
{
    fixtures::MemorySurfaceHost host;
    const int32_t id = host.CreateSurface(100, 40, 0);
    const QFGeoBoundingBox2D visible(QFGeoPoint2D(0, 0), QFGeoPoint2D(100, 40));
    KTElement element(KTElementKind::Object, true);
    // The line starts at the world position and runs on through the kept records, so this is the
    // first end of the first segment.
    element.Placement().worldPosition = QFVector3(0, 20, 0);
    // Nothing kept: nothing drawn.
    element.Project(host, id, visible, QFGeoPoint2D(0, 0), 0xFFFF, 0);
    EXPECT_TRUE(DotColumns(host, id, 20).empty());
    // Two segments of 10 and 11: the remainder carries over, dots at 7, 14, 21.
    KTTrajectoryRecord a, b;
    a.x = 10, a.y = 20;
    b.x = 21, b.y = 20;
    element.Placement().trajectory = {a, b};
    element.Project(host, id, visible, QFGeoPoint2D(0, 0), 0xFFFF, 0);
    // After the dot at 7, 3 units of the first segment are left, so the next dot falls 4 units
    // into the second, at 14. A dot exactly on the end at 21 is still drawn. Each dot's left
    // column is one pixel before its position, hence 6, 13 and 20.
    EXPECT_EQ(DotColumns(host, id, 20), (std::vector<int>{6, 13, 20}));
    // A line shorter than the spacing draws nothing.
    fixtures::MemorySurfaceHost other;
    // A new surface is needed because the dots of the line before are still lit on the first one.
    const int32_t second = other.CreateSurface(100, 40, 0);
    element.Placement().trajectory = {a};
    // From x 5 to the record at x 10 is 5 units, less than the spacing of 7.
    element.Placement().worldPosition = QFVector3(5, 20, 0);
    element.Project(other, second, visible, QFGeoPoint2D(0, 0), 0xFFFF, 0);
    EXPECT_TRUE(DotColumns(other, second, 20).empty());
}

}  // namespace

namespace {

TEST(KTElementBase, OnlyStandingHumansOnCorneredAreasAreSeparated)
{
    KTSectorMotionArea cornered, plain;
    cornered.hasLooseCornerLines = 1;
    struct Row {
        uint32_t kind;
        uint16_t posture;
        KTSectorMotionArea* area;
        bool separates;
    };
    // The last three rows each break one condition: the posture, the area's corner lines, the
    // kind.
    const Row rows[] = {
        {KTElementKind::Civilian, KTPosture::Standing, &cornered, true},
        {KTElementKind::PlayerCharacter, KTPosture::Standing, &cornered, true},
        {KTElementKind::Soldier, 2, &cornered, false},
        {KTElementKind::Soldier, KTPosture::Standing, &plain, false},
        {KTElementKind::Object, KTPosture::Standing, &cornered, false},
    };
    for (const Row& row : rows) {
        KTElement element(row.kind, true);
        element.SetPosture(row.posture);
        element.Placement().sector = row.area;
        QFGeoBoundingBox2D box;
        // Only the answer is checked; what the call leaves in the box is not.
        EXPECT_EQ(element.SeparationBox(box), row.separates) << row.kind << " " << row.posture;
    }
}

}  // namespace

namespace {

TEST(KTElementBase, CreationValuesByKind)
{
    struct Row {
        uint32_t kind;
        float light;
    };
    // Actors start unlit; the others keep the ambient default until the light update.
    const Row rows[] = {
        {KTElementKind::Civilian, 0.0f},        {KTElementKind::Soldier, 0.0f},
        {KTElementKind::PlayerCharacter, 0.0f}, {KTElementKind::Effect, 0.5f},
        {KTElementKind::Object, 0.5f},
    };
    for (const Row& row : rows) {
        KTElement element(row.kind, true);
        // The save test below counts on this creation width when it expects 2 after loading.
        EXPECT_EQ(element.outlineWidth, 2) << row.kind;
        EXPECT_EQ(element.softBlit, 1) << row.kind;
        EXPECT_EQ(element.lightLevel, row.light) << row.kind;
        EXPECT_TRUE(element.InWorld()) << row.kind;
    }
}

TEST_F(KTElementSaved, TheCreationOutlineWidthAndInWorldFlagAreSavedInTheTail)
{
    KTWorldElement::ResetIds(0);
    KTElement saved(KTElementKind::Effect, true);
    Write(saved, 18);
    KTWorldElement::ResetIds(0);
    KTElement back(KTElementKind::Effect, true);
    // Both values are moved away from what creation gives, as otherwise the test would pass even
    // if the load wrote neither.
    back.outlineWidth = 7;
    back.SetInWorld(false);
    ASSERT_TRUE(Read(back, 18));
    EXPECT_EQ(back.outlineWidth, 2);
    EXPECT_TRUE(back.InWorld());
}

// The record ends with the sprite, whose own record ends with the placement: an element made
// again stands, faces and lies as the saved one, whether it draws a sprite or not.
TEST_F(KTElementSaved, TheTailEndsWithTheSpriteAndThePlacement)
{
    KTWorldElement::ResetIds(0);
    KTElement saved(KTElementKind::Soldier, true);
    KTPositionInterface& p = saved.Placement();
    p.mapPosition = QFGeoPoint2D(123.5f, 45.25f);
    // The two positions agree with each other: world y less the height is map y, 60.0 - 14.75 =
    // 45.25.
    p.worldPosition = QFVector3(123.5f, 60.0f, 14.75f);
    p.direction = 6;
    // Differs from the direction, so a load that mixed up the two would show.
    p.targetDirection = 9;
    p.layer = 0;
    saved.SetPosture(5);
    const uint32_t size = Write(saved, 18);

    const std::string bytes = testsupport::ReadFile(dir.Path() / "element");
    ASSERT_EQ(bytes.size(), size);
    // Signature, seen-once, the items from the id to the heard counter, the displayable part.
    constexpr size_t spriteAt = 16 + 1 + 52 + 8;
    // The sum above gives byte 77. An item added to the record before the sprite moves this
    // offset, and the sum must follow.
    EXPECT_EQ(bytes.substr(spriteAt, 16), fixtures::ClassSignatureBytes("KTSprite"));
    // The search starts past the sprite's own 16-byte signature. It proves that the placement
    // comes after it but leaves the exact offset open, so the sprite's part may change in length.
    EXPECT_NE(bytes.find(fixtures::ClassSignatureBytes("KTPositionInterface"), spriteAt + 16),
              std::string::npos);

    KTWorldElement::ResetIds(0);
    KTElement back(KTElementKind::Soldier, true);
    ASSERT_TRUE(Read(back, 18));
    const KTPositionInterface& q = back.Placement();
    EXPECT_EQ(q.mapPosition, QFGeoPoint2D(123.5f, 45.25f));
    EXPECT_EQ(q.worldPosition.z, 14.75f);
    EXPECT_EQ(q.direction, 6);
    EXPECT_EQ(q.targetDirection, 9);
    EXPECT_EQ(q.layer, 0);
    EXPECT_EQ(back.Posture(), 5);
    // 1 is the posture the saved element had from creation, before SetPosture(5) made it the
    // previous one.
    EXPECT_EQ(back.PreviousPosture(), 1);
}

}  // namespace

namespace {

// An element that notes when its height offset is reset and whether its placement was
// recomputed by then.
class OffsetElement : public KTElement {
public:
    using KTElement::KTElement;
    void ResetHeightOffset() override
    {
        ++resets;
        // The flags are sampled during the call. A reset that came before the recomputation would
        // leave false here, even if the placement were complete by the end. The base method is not
        // called, so the reset itself does not take place.
        placedBeforeReset = m_placement.placementFlags == KTPlacementValid::All;
    }
    int resets = 0;
    bool placedBeforeReset = false;
};

TEST(KTElementBase, MoveLikeTakesTheOthersPlaceAndLeavesTheWorldWithAnElementOutOfIt)
{
    struct Row {
        const char* name;
        bool otherInWorld, copyDirection;
        bool inWorld;
        int32_t direction;
        int resets;
    };
    const Row rows[] = {
        {"in the world, facing copied", true, true, true, 5, 1},
        {"in the world, own facing kept", true, false, true, 2, 1},
        // Out of the world: only the point comes along, the facing stays.
        {"out of the world", false, true, false, 2, 0},
    };
    KTEngine world(nullptr, 800, 600);
    auto* sector = new KTSector;
    world.Grid().Sectors().Add(sector);
    for (const Row& row : rows) {
        KTElement other(KTElementKind::Civilian, true);
        OffsetElement self(KTElementKind::Soldier, true);
        other.SetArea(3, sector);
        other.SetMapPoint(QFGeoPoint2D(120, 340));
        // 0x15 is 16 + 5, and the copied facing is expected as 5: the 16 is dropped on the way,
        // for the direction and for the target direction alike.
        other.Placement().direction = 0x15;
        other.SetInWorld(row.otherInWorld);
        self.Placement().direction = self.Placement().targetDirection = 2;
        self.SetMapPoint(QFGeoPoint2D(7, 30));
        // Brings the world position in line with the map point, so that both frames hold (7, 30)
        // when MoveLike stores them as the previous place.
        self.UpdatePlacement();
        // Starts as the opposite of the expected flag, so the check further down can pass only if
        // MoveLike changed it.
        self.SetInWorld(!row.inWorld);
        // The third argument turns on the free-place search, which the next test covers; here the
        // point is taken over exactly.
        self.MoveLike(other, true, false, row.copyDirection);
        // Where it stood is its previous place, in both frames.
        EXPECT_EQ(self.Placement().previousMapPosition, QFGeoPoint2D(7, 30)) << row.name;
        EXPECT_EQ(self.Placement().previousWorldPosition.x, 7.0f) << row.name;
        EXPECT_EQ(self.Placement().previousWorldPosition.y, 30.0f) << row.name;
        EXPECT_EQ(self.resets, row.resets) << row.name;
        if (row.resets) {
            EXPECT_TRUE(self.placedBeforeReset) << row.name;
        }
        EXPECT_EQ(self.InWorld(), row.inWorld) << row.name;
        EXPECT_EQ(self.Placement().mapPosition, QFGeoPoint2D(120, 340)) << row.name;
        // Layer and sector are expected in every row, also for the other element that is out of
        // the world.
        EXPECT_EQ(self.Placement().layer, 3) << row.name;
        EXPECT_EQ(self.Placement().sector, sector) << row.name;
        EXPECT_EQ(self.Placement().direction, row.direction) << row.name;
        EXPECT_EQ(self.Placement().targetDirection, row.direction) << row.name;
    }
}

// With the free-place search, the posture's box put at the other's frame anchor is pushed out
// of what blocks it, back to the other's side; when no place is free the anchor stays.
TEST(KTElementBase, MoveLikeFindsAFreePlaceForThePosturesBox)
{
    struct Anchored : KTElement {
        using KTElement::KTElement;
        // Lets a row choose the frame anchor freely, apart from the map point and without a sprite
        // frame.
        QFGeoPoint2D GetScreenPosition() const override { return anchor; }
        QFGeoPoint2D anchor;
    };
    struct Row {
        const char* name;
        bool corridor;
        QFGeoPoint2D other, anchor, placed;
    };
    // The box reaches 10 to each side. Around (110, 50) it hits the wall and is pushed down,
    // towards the other at y 100, until it fits at y 75. In the corridor, 10 high between y 100
    // and 110, a box 20 high fits nowhere, so the anchor itself is used.
    const Row rows[] = {
        {"a free place", false, {110, 100}, {110, 110}, {110, 110}},
        {"over the room's top wall", false, {110, 100}, {110, 50}, {110, 75}},
        {"wider than the corridor", true, {210, 105}, {210, 105}, {210, 105}},
    };
    for (const Row& row : rows) {
        // No element is given the grid; it only has to exist while MoveLike runs, so it is built
        // before the elements of each row.
        std::unique_ptr<KTFastFindGrid> grid;
        if (row.corridor) {
            fixtures::LevelGridBuilder b(10, 8, 1);
            b.Wall(0, QFGeoPoint2D(400, 100), QFGeoPoint2D(100, 100));
            b.Wall(0, QFGeoPoint2D(100, 110), QFGeoPoint2D(400, 110));
            grid = b.Compile();
        } else {
            grid = fixtures::LevelGridBuilder::RoomWithDoor();
        }
        Anchored other(KTElementKind::Civilian, true);
        other.SetArea(0, nullptr);
        other.SetMapPoint(row.other);
        other.anchor = row.anchor;
        KTElement self(KTElementKind::Soldier, true);
        // The footprint has to be there before SetPosture, since the posture change builds the
        // shape box from it.
        self.Placement().footprintBox = QFGeoBoundingBox2D(-10, -10, 10, 10);
        self.SetPosture(5);
        self.MoveLike(other, true, true, false);
        EXPECT_EQ(self.Placement().mapPosition, row.placed) << row.name;
    }
}

TEST(KTElementBase, SetSectorByIndexNamesTheGridsSector)
{
    testsupport::CollectWarnings warnings;
    KTEngine world(nullptr, 800, 600);
    auto* first = new KTSector;
    auto* second = new KTSector;
    world.Grid().Sectors().Add(first);
    world.Grid().Sectors().Add(second);
    KTElement element(KTElementKind::Civilian, true);
    // Indices count from 0 in the order of adding, so 1 is the second sector. The element is not
    // added to the world; it is enough that the world exists.
    element.SetSectorByIndex(1);
    EXPECT_EQ(element.Placement().sector, second);
    // An index beyond the table changes nothing.
    element.SetSectorByIndex(2);
    EXPECT_EQ(element.Placement().sector, second);
    EXPECT_TRUE(warnings.Saw("names no sector"));
}

TEST(KTElementBase, PendingPositionsAreAppliedAndTheirFlagsCleared)
{
    OffsetElement element(KTElementKind::Soldier, true);
    element.pending2D = 1;
    element.pendingPosition = QFGeoPoint2D(50, 60);
    element.ApplyPendingPosition();
    EXPECT_EQ(element.pending2D, 0);
    EXPECT_EQ(element.Placement().mapPosition, QFGeoPoint2D(50, 60));
    // The placement is complete again right after the call, so no separate UpdatePlacement is
    // needed.
    EXPECT_EQ(element.Placement().placementFlags, KTPlacementValid::All);
    EXPECT_EQ(element.resets, 1);
    EXPECT_TRUE(element.placedBeforeReset);

    element.pending3D = 1;
    element.pendingPosition3D = QFVector3(10, 20, 0);
    element.ApplyPendingPosition3D();
    EXPECT_EQ(element.pending3D, 0);
    EXPECT_EQ(element.Placement().worldPosition.x, 10.0f);
    // Here the data runs the other way: the world position is given and the map point follows from
    // it.
    EXPECT_EQ(element.Placement().mapPosition.x, 10.0f);
    EXPECT_EQ(element.Placement().placementFlags, KTPlacementValid::All);
    EXPECT_EQ(element.resets, 2);
    EXPECT_TRUE(element.placedBeforeReset);
}

}  // namespace

TEST(KTElementBase, TheSoundSystemFindsSpeakersByIdThroughTheWorld)
{
    platform::FakeAudioLibrary library;
    KTSound& sound = KTSound::Create(library);
    {
        // The inner block ends the world's life before the sound system's, so the check after it
        // sees what the world's end leaves behind.
        KTEngine world(nullptr, 800, 600);
        KTElementsFactory factory;
        elementstest::RecordingAIScope recordingAI;
        KTWorldElement* made = factory.Create(KTElementKind::Civilian, KTElementClassCode::Civilian, true);
        world.AddElement(made, false, true, -1);
        world.LinkSound(sound);
        ASSERT_NE(sound.World(), nullptr);
        KTSoundSpeaker* speaker = sound.World()->FindSpeaker(made->Id());
        ASSERT_NE(speaker, nullptr);
        EXPECT_EQ(speaker->SpeakerId(), made->Id());
        // The lookup returns the speaker part of the element. A base class may lie at another
        // address than the whole object, so the element is cast to the same base before the
        // pointers are compared.
        EXPECT_EQ(speaker, static_cast<KTSoundSpeaker*>(made->AsElement()));
        EXPECT_EQ(sound.World()->FindSpeaker(made->Id() + 1), nullptr);
    }
    // The link goes with the world.
    EXPECT_EQ(sound.World(), nullptr);
    // The sound system outlives the block above and needs this explicit call. It comes while the
    // library it was created with still exists.
    KTSound::Destroy();
}
