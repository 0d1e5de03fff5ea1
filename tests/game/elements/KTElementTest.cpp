#include <gtest/gtest.h>

#include <string>

#include "QFLibNG/QFFile.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTPlainElementFactory.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sound/KTSound.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformAudioFake.h"
#include "support/TestSupport.h"
#include "tools/MemorySurfaceHost.h"

namespace {

struct KindRow {
    uint32_t kind;
    KTElementKind::Category category;
    bool human, npc, pc, civilian, soldier, target, masked;
};

TEST(KTElementKinds, EachTestTakesItsMask)
{
    using C = KTElementKind::Category;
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

class KTElementSaved : public ::testing::Test {
protected:
    // Writes the element at the archive version and returns the byte count.
    uint32_t Write(KTElement& element, uint32_t version)
    {
        QFFile file;
        EXPECT_EQ(file.Open(dir / "element", QFFile::ModeWrite), 0);
        file.SetVersion(version);
        EXPECT_TRUE(element.Serialize(file));
        return file.Position();
    }
    bool Read(KTElement& element, uint32_t version)
    {
        QFFile file;
        EXPECT_EQ(file.Open(dir / "element", QFFile::ModeRead), 0);
        file.SetVersion(version);
        return element.Serialize(file);
    }
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
};

TEST_F(KTElementSaved, TailRoundTripsAtVersion15AndVersion14HasNoSeenOnceByte)
{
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
    EXPECT_EQ(at15, at14 + 1);

    KTWorldElement::ResetIds(0);
    KTElement back(KTElementKind::Civilian, false);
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
    EXPECT_FALSE(old.SeenOnce());
    EXPECT_EQ(old.SeenCount(), 1);
}

TEST_F(KTElementSaved, ADifferentIdWarnsAndKeepsTheCreationId)
{
    KTWorldElement::ResetIds(0);
    KTElement saved(KTElementKind::Effect, true);
    Write(saved, 18);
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
    testsupport::WriteFile(dir.Path() / "element", bytes.substr(0, 30));
    KTElement other(KTElementKind::Effect, true);
    EXPECT_FALSE(Read(other, 18));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

TEST(KTElementBase, IdsFollowTheCounterThatAWorldResets)
{
    KTElement a(KTElementKind::Effect, true), b(KTElementKind::Effect, true);
    EXPECT_EQ(b.Id(), a.Id() + 1);
    KTEngine world(nullptr, 800, 600);
    KTPlainElementFactory factory;
    KTWorldElement* made = factory.Create(KTElementKind::Target, KTElementClassCode::Target, true);
    EXPECT_EQ(made->Id(), 0);
    EXPECT_EQ(made->ClassCode(), KTElementClassCode::Target);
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
    element.SetPosture(KTPosture::CarriedDead);
    EXPECT_EQ(element.Posture(), KTPosture::CarriedDead);
    EXPECT_EQ(element.PreviousPosture(), KTPosture::Dead);
}

TEST(KTElementBase, SeenCounterShowsAndHides)
{
    KTElement element(KTElementKind::Civilian, false);
    EXPECT_FALSE(element.IsDisplayed());
    element.PushSeen();
    element.PushSeen();
    element.PopSeen();
    EXPECT_EQ(element.SeenCount(), 1);
    element.PopSeen();
    EXPECT_EQ(element.SeenCount(), 0);
    EXPECT_TRUE(element.SeenOnce());
}

// Dots lit on row y of the surface, as their left columns.
std::vector<int> DotColumns(fixtures::MemorySurfaceHost& host, int32_t id, int y)
{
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
    EXPECT_EQ(DotColumns(host, id, 20), (std::vector<int>{6, 13, 20}));
    // A line shorter than the spacing draws nothing.
    fixtures::MemorySurfaceHost other;
    const int32_t second = other.CreateSurface(100, 40, 0);
    element.Placement().trajectory = {a};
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
    back.outlineWidth = 7;
    back.SetInWorld(false);
    ASSERT_TRUE(Read(back, 18));
    EXPECT_EQ(back.outlineWidth, 2);
    EXPECT_TRUE(back.InWorld());
}

}  // namespace

namespace {

TEST(KTElementBase, MoveLikeTakesTheOthersPlaceAndLeavesTheWorldWithAnElementOutOfIt)
{
    struct Row {
        const char* name;
        bool otherInWorld, copyDirection;
        bool inWorld;
        int32_t direction;
    };
    const Row rows[] = {
        {"in the world, facing copied", true, true, true, 5},
        {"in the world, own facing kept", true, false, true, 2},
        // Out of the world: only the point comes along, the facing stays.
        {"out of the world", false, true, false, 2},
    };
    KTEngine world(nullptr, 800, 600);
    auto* sector = new KTSector;
    world.Grid().Sectors().Add(sector);
    for (const Row& row : rows) {
        KTElement other(KTElementKind::Civilian, true), self(KTElementKind::Soldier, true);
        other.SetArea(3, sector);
        other.SetMapPoint(QFGeoPoint2D(120, 340));
        other.Placement().direction = 0x15;
        other.SetInWorld(row.otherInWorld);
        self.Placement().direction = self.Placement().targetDirection = 2;
        self.SetInWorld(!row.inWorld);
        self.MoveLike(other, true, false, row.copyDirection);
        EXPECT_EQ(self.InWorld(), row.inWorld) << row.name;
        EXPECT_EQ(self.Placement().mapPosition, QFGeoPoint2D(120, 340)) << row.name;
        EXPECT_EQ(self.Placement().layer, 3) << row.name;
        EXPECT_EQ(self.Placement().sector, sector) << row.name;
        EXPECT_EQ(self.Placement().direction, row.direction) << row.name;
        EXPECT_EQ(self.Placement().targetDirection, row.direction) << row.name;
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
    element.SetSectorByIndex(1);
    EXPECT_EQ(element.Placement().sector, second);
    // An index beyond the table changes nothing.
    element.SetSectorByIndex(2);
    EXPECT_EQ(element.Placement().sector, second);
    EXPECT_TRUE(warnings.Saw("names no sector"));
}

TEST(KTElementBase, PendingPositionsAreAppliedAndTheirFlagsCleared)
{
    KTElement element(KTElementKind::Soldier, true);
    element.pending2D = 1;
    element.pendingPosition = QFGeoPoint2D(50, 60);
    element.ApplyPendingPosition();
    EXPECT_EQ(element.pending2D, 0);
    EXPECT_EQ(element.Placement().mapPosition, QFGeoPoint2D(50, 60));
    EXPECT_EQ(element.Placement().placementFlags, KTPlacementValid::All);

    element.pending3D = 1;
    element.pendingPosition3D = QFVector3(10, 20, 0);
    element.ApplyPendingPosition3D();
    EXPECT_EQ(element.pending3D, 0);
    EXPECT_EQ(element.Placement().worldPosition.x, 10.0f);
    EXPECT_EQ(element.Placement().mapPosition.x, 10.0f);
    EXPECT_EQ(element.Placement().placementFlags, KTPlacementValid::All);
}

}  // namespace

TEST(KTElementBase, TheSoundSystemFindsSpeakersByIdThroughTheWorld)
{
    platform::FakeAudioLibrary library;
    KTSound& sound = KTSound::Create(library);
    {
        KTEngine world(nullptr, 800, 600);
        KTPlainElementFactory factory;
        KTWorldElement* made = factory.Create(KTElementKind::Civilian, KTElementClassCode::Civilian, true);
        world.AddElement(made, false, true, -1);
        world.LinkSound(sound);
        ASSERT_NE(sound.World(), nullptr);
        KTSoundSpeaker* speaker = sound.World()->FindSpeaker(made->Id());
        ASSERT_NE(speaker, nullptr);
        EXPECT_EQ(speaker->SpeakerId(), made->Id());
        EXPECT_EQ(speaker, static_cast<KTSoundSpeaker*>(made->AsElement()));
        EXPECT_EQ(sound.World()->FindSpeaker(made->Id() + 1), nullptr);
    }
    // The link goes with the world.
    EXPECT_EQ(sound.World(), nullptr);
    KTSound::Destroy();
}
