#include <gtest/gtest.h>

#include "PatchTestSetup.h"
#include "QFLibNG/QFViewport.h"
#include "game/level/KTDoor.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTSectorLookZone.h"
#include "game/level/KTSectorMotionArea.h"
#include "support/TestSupport.h"
#include "tools/MemorySurfaceHost.h"

using namespace leveltest;

namespace {

class KTGreyZoneTest : public ::testing::Test {
protected:
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    RecordingPatchWorld patchWorld;
};

// A zone made from its record bytes on the demo level's grid.
struct LoadedZone {
    PatchedLevel level{fixtures::DemoPatchLevelFile()};
    KTGreyZone zone;
    bool ok = false;
    explicit LoadedZone(const fixtures::GreyZoneRecord& record)
    {
        RecordFile file(fixtures::GreyZoneRecordBytes(record));
        ok = zone.Load(file.File(), *level.grid);
    }
};

fixtures::GreyZoneRecord Plain(uint16_t x, uint16_t y, uint16_t w, uint16_t h)
{
    fixtures::GreyZoneRecord r;
    r.x = x, r.y = y, r.w = w, r.h = h;
    r.mask = fixtures::FullMask(w, h);
    r.areas = {0};
    return r;
}

// Reference tints, written out from the colour arithmetic of each layout.
uint16_t Tint565(uint16_t t, uint16_t c)
{
    const uint32_t u = (((t >> 11) & 0x1F) + (t & 0x1F) + ((t >> 6) & 0x1F)) / 3;
    // Green takes C & 0x7C0: the colour's lowest green bit plays no part.
    const uint32_t r = (u * ((c >> 11) & 0x1F)) << 6, g = u * ((c >> 5) & 0x3E), b = (u * (c & 0x1F)) >> 5;
    return static_cast<uint16_t>((r & 0xF800) | (g & 0x7C0) | (b & 0x1F));
}
uint16_t Tint555(uint16_t t, uint16_t c)
{
    const uint32_t u = (((t >> 10) & 0x1F) + (t & 0x1F) + ((t >> 5) & 0x1E)) / 3;
    const uint32_t r = (u * ((c >> 10) & 0x1F)) << 5, g = u * ((c >> 5) & 0x1E), b = (u * (c & 0x1F)) >> 5;
    return static_cast<uint16_t>((r & 0x7C00) | (g & 0x3C0) | (b & 0x1F));
}

struct Surfaces {
    fixtures::MemorySurfaceHost host;
    int32_t view, level;
    explicit Surfaces(uint16_t depth) : host(depth)
    {
        view = host.CreateSurface(64, 48, 1);
        level = host.CreateSurface(128, 96, 1);
        QFViewport v;
        host.LockViewport(level, v);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 128; ++x) v.Row(y)[x] = static_cast<uint16_t>(x * 517 + y * 3001 + 0x1234);
        host.Unlock(level);
        host.LockViewport(view, v);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) v.Row(y)[x] = 0xABCD;
        host.Unlock(view);
    }
    uint16_t Level(int x, int y) { return host.Find(level)->pixels[static_cast<size_t>(y) * 128 + x]; }
    uint16_t View(int x, int y) { return host.Find(view)->pixels[static_cast<size_t>(y) * 64 + x]; }
};

}  // namespace

TEST_F(KTGreyZoneTest, RecordFieldsAndMaskRows)
{
    struct Case {
        uint16_t w;
        uint32_t perRow;
    };
    for (const Case c : {Case{20, 3}, Case{16, 2}, Case{1, 1}}) {
        LoadedZone z(Plain(10, 10, c.w, 4));
        ASSERT_TRUE(z.ok);
        EXPECT_EQ(z.zone.BytesPerRow(), c.perRow) << c.w;
        EXPECT_EQ(z.level.grid->Sectors().At(0)->id, 0u);
        EXPECT_EQ(AsMotionArea(z.level.grid->Sectors().At(0))->greyZone, &z.zone);
    }
    fixtures::GreyZoneRecord far = Plain(0xFFFF, 0, 8, 1);
    LoadedZone z(far);
    ASSERT_TRUE(z.ok);
    EXPECT_EQ(z.zone.min.x, 65535.0f);  // unsigned, not -1
    AsMotionArea(z.level.grid->Sectors().At(0))->greyZone = nullptr;
}

TEST_F(KTGreyZoneTest, AMaskShortOfTheRectangleIsRefused)
{
    fixtures::GreyZoneRecord r = Plain(10, 10, 20, 4);
    r.mask.resize(3 * 4 - 1);  // one byte short of 4 rows of 3
    LoadedZone z(r);
    EXPECT_FALSE(z.ok);
    EXPECT_TRUE(warnings.Saw("the mask holds 11 bytes where the rectangle needs 12"));
    EXPECT_EQ(AsMotionArea(z.level.grid->Sectors().At(0))->greyZone, nullptr);

    // In a chunk, the refusal stops loading.
    fixtures::GreyZoneRecord bad = r;
    EXPECT_THROW(
        PatchedLevel(fixtures::ProtoLevelFile(fixtures::DemoLevel()) + fixtures::GreyZoneChunk({bad})),
        testsupport::FatalReport);
    ClearOpenChunks();
}

TEST_F(KTGreyZoneTest, PlainZoneOccupancyAndPendingFlags)
{
    LoadedZone z(Plain(10, 10, 8, 8));
    KTGreyZone& g = z.zone;
    AsMotionArea(z.level.grid->Sectors().At(0))->greyZone = nullptr;
    EXPECT_EQ(g.hidePending, 1);
    EXPECT_EQ(g.revealPending, 0);
    g.Enter();
    EXPECT_EQ(g.hidePending, 0);
    EXPECT_EQ(g.revealPending, 1);
    g.revealPending = 0;
    g.Enter();  // a second PC: nothing more
    EXPECT_EQ(g.revealPending, 0);
    g.Leave();  // one left: still revealed, but visited
    EXPECT_EQ(g.occupants, 1);
    EXPECT_EQ(g.visited, 1);
    EXPECT_EQ(g.hidePending, 0);
    g.Leave();
    EXPECT_EQ(g.hidePending, 1);
    g.hidePending = 0;
    g.ResetVisibility();
    EXPECT_EQ(g.hidePending, 1);

    // Off screen, the pass draws nothing and loses both flags.
    fixtures::MemorySurfaceHost host;
    EXPECT_FALSE(g.Draw(host, QFGeoPoint2D(500, 500), QFGeoPoint2D(64, 48)));
    EXPECT_EQ(g.hidePending, 0);
    EXPECT_EQ(g.revealPending, 0);
}

TEST_F(KTGreyZoneTest, MaskedClippedBlitIsBitExactInBothLayouts)
{
    for (uint16_t depth : {uint16_t(16), uint16_t(15)}) {
        Surfaces s(depth);
        // A zone 20 wide from map (35, 20), whose mask sets every other pixel of a row.
        fixtures::GreyZoneRecord r = Plain(35, 20, 20, 6);
        for (size_t i = 0; i < r.mask.size(); ++i) r.mask[i] = static_cast<char>(0xAA);
        LoadedZone z(r);
        ASSERT_TRUE(z.ok);
        AsMotionArea(z.level.grid->Sectors().At(0))->greyZone = nullptr;
        KTGreyZone& g = z.zone;
        g.SetSurfaces(s.view, s.level);
        // Only green, with its lowest bit set: a mask of 0x7E0 would tint 3 of the drawn pixels
        // differently.
        const uint16_t tint = 0x0060;
        KTGreyZone::SetTintColours(tint, 0x0000);

        // The view starts at map (40, 22): the zone is cut by 5 on the left and 2 at the top.
        const QFGeoPoint2D origin(40, 22);
        ASSERT_TRUE(g.Draw(s.host, origin, QFGeoPoint2D(64, 48)));
        for (int vy = 0; vy < 48; ++vy) {
            for (int vx = 0; vx < 64; ++vx) {
                const int mx = vx + 40, my = vy + 22;
                const bool inside = mx >= 35 && mx < 55 && my >= 20 && my < 26;
                // Bit m of the row is set for even m; skip.x = 5 makes view x 0 use bit 5.
                const bool set = inside && ((mx - 35) % 2 == 0);
                const uint16_t t = s.Level(mx, my);
                const uint16_t want = set ? (depth == 16 ? Tint565(t, tint) : Tint555(t, tint)) : 0xABCD;
                ASSERT_EQ(s.View(vx, vy), want) << depth << " at " << vx << "," << vy;
            }
        }
        EXPECT_EQ(g.hidePending, 0);

        // Revealing copies the level picture through the same bits.
        g.Enter();
        ASSERT_TRUE(g.Draw(s.host, origin, QFGeoPoint2D(64, 48)));
        EXPECT_EQ(s.View(1, 0), s.Level(41, 22));  // bit 6: set
        EXPECT_NE(s.View(0, 0), s.Level(40, 22));  // bit 5: clear, still the tint from before
    }
}

TEST_F(KTGreyZoneTest, SkipBitStartsInsideAMaskByte)
{
    Surfaces s(16);
    // Only bit 5 of the first byte of each row is set: pixel 5 of the zone.
    fixtures::GreyZoneRecord r = Plain(0, 0, 16, 2);
    r.mask = std::string("\x04\x00\x04\x00", 4);
    LoadedZone z(r);
    ASSERT_TRUE(z.ok);
    AsMotionArea(z.level.grid->Sectors().At(0))->greyZone = nullptr;
    z.zone.SetSurfaces(s.view, s.level);
    KTGreyZone::SetTintColours(0xFFFF, 0xFFFF);
    // With the zone at view x -5, the first pixel drawn is the one of bit 5.
    ASSERT_TRUE(z.zone.Draw(s.host, QFGeoPoint2D(5, 0), QFGeoPoint2D(64, 48)));
    EXPECT_EQ(s.View(0, 0), Tint565(s.Level(5, 0), 0xFFFF));
    EXPECT_EQ(s.View(0, 1), Tint565(s.Level(5, 1), 0xFFFF));
    EXPECT_EQ(s.View(1, 0), 0xABCD);
}

TEST_F(KTGreyZoneTest, DrawMaskRedrawsTheHiddenZoneInARegion)
{
    Surfaces s(16);
    LoadedZone z(Plain(10, 10, 16, 8));
    ASSERT_TRUE(z.ok);
    AsMotionArea(z.level.grid->Sectors().At(0))->greyZone = nullptr;
    z.zone.SetSurfaces(s.view, s.level);
    KTGreyZone::SetTintColours(0x8410, 0x8410);
    // View origin (8, 8); region (4, 4)-(8, 6) of the view is map (12, 12)-(16, 14).
    ASSERT_TRUE(z.zone.DrawMask(s.host, QFGeoPoint2D(8, 8), QFGeoBoundingBox2D(4, 4, 8, 6)));
    EXPECT_EQ(s.View(4, 4), Tint565(s.Level(12, 12), 0x8410));
    EXPECT_EQ(s.View(7, 5), Tint565(s.Level(15, 13), 0x8410));
    EXPECT_EQ(s.View(8, 5), 0xABCD);
    EXPECT_EQ(s.View(3, 4), 0xABCD);
    z.zone.Enter();
    EXPECT_FALSE(z.zone.DrawMask(s.host, QFGeoPoint2D(8, 8), QFGeoBoundingBox2D(4, 4, 8, 6)));
}

TEST_F(KTGreyZoneTest, DoorZoneFollowsItsDoorAndTheGoverningArea)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile());
    KTGreyZone* doorZone = l.grid->GreyZones().At(1);
    KTPatch& door = l.Patch(0);
    ASSERT_EQ(doorZone->patch, &door);
    EXPECT_EQ(door.greyZone, doorZone);
    EXPECT_EQ(door.greyZoneVisibility, 1);
    auto* gate = static_cast<KTDoor*>(door.doors.At(0));
    ASSERT_EQ(doorZone->endBArea, AsMotionArea(gate->endB.sector));
    ASSERT_EQ(doorZone->endAArea, AsMotionArea(gate->endA.sector));
    KTSectorMotionArea* roomB = doorZone->endBArea;
    ASSERT_NE(roomB->greyZone, nullptr);  // the demo's plain zone of room B

    // Closed: end B governs; a PC in room B reveals the door zone.
    roomB->greyZone->Enter();
    roomB->NotifyGreyZones();
    EXPECT_EQ(doorZone->occupants, 1);
    EXPECT_EQ(door.greyZoneVisibility, 0);
    // Opening makes end A govern at once: room A is empty.
    door.PlayAnimation(1, false);
    EXPECT_EQ(doorZone->doorOpen, 1);
    EXPECT_EQ(doorZone->occupants, 0);
    // Archive round trip of the zone's state, with and without the visited flag.
    testsupport::ScratchDir dir;
    for (uint32_t version : {14u, 13u}) {
        doorZone->visited = 1;
        KTGreyZone copy;
        ASSERT_TRUE(testsupport::RoundTrip(
            dir / "zone.bin", [&](QFFile& out) { return doorZone->Serialize(out); },
            [&](QFFile& in) { return copy.Serialize(in); }, version));
        EXPECT_EQ(copy.doorOpen, 1);
        EXPECT_EQ(copy.visited, version >= 14 ? 1 : 0) << version;
    }
}

TEST_F(KTGreyZoneTest, LookZoneCountsWatchersIntoItsAreasZone)
{
    ActorWorld world;
    PatchedLevel l(fixtures::DemoPatchLevelFile());
    KTPatch& door = l.Patch(0);
    KTSectorLookZone* look = door.lookZones.At(0);
    KTGreyZone* roomZone = look->lookArea->greyZone;
    ASSERT_NE(roomZone, nullptr);
    StandInActor a(1), b(2), soldier(3, kSoldier);
    look->OnElementCrossed(&soldier);
    EXPECT_FALSE(look->IsWatched(3));
    // Closed: the PCs wait; opening counts them in, closing counts them out and keeps them.
    look->OnElementCrossed(&a);
    look->OnElementCrossed(&b);
    EXPECT_EQ(roomZone->occupants, 0);
    door.PlayAnimation(1, false);
    l.Effect(0).EndOfAnimation();
    EXPECT_EQ(look->open, 1);
    EXPECT_EQ(roomZone->occupants, 2);
    door.PlayAnimation(0, false);
    l.Effect(0).EndOfAnimation();
    EXPECT_EQ(roomZone->occupants, 0);
    EXPECT_EQ(look->waiting.Count(), 2u);
    EXPECT_EQ(look->watching.Count(), 0u);
    // A crossing toggles a PC out.
    look->OnElementCrossed(&a);
    EXPECT_FALSE(look->IsWatched(1));
}

// Passing a gate into and out of a motion area counts only player characters into its grey
// zone, and the door zones hanging on that area follow at once.
TEST_F(KTGreyZoneTest, PlayersEnteringAndLeavingAnAreaCountIntoItsZone)
{
    ActorWorld world;
    PatchedLevel l(fixtures::DemoPatchLevelFile());
    KTGreyZone* doorZone = l.grid->GreyZones().At(1);
    KTSectorMotionArea* roomB = doorZone->endBArea;
    ASSERT_NE(roomB, nullptr);
    KTGreyZone* roomZone = roomB->greyZone;
    ASSERT_NE(roomZone, nullptr);
    StandInActor a(1), b(2), civilian(3, kCivilian), soldier(4, kSoldier);

    roomB->OnEnter(&civilian, nullptr);
    roomB->OnEnter(&soldier, nullptr);
    roomB->OnEnter(nullptr, nullptr);
    EXPECT_EQ(roomZone->occupants, 0);
    EXPECT_EQ(doorZone->occupants, 0);

    roomB->OnEnter(&a, nullptr);
    roomB->OnEnter(&b, nullptr);
    EXPECT_EQ(roomZone->occupants, 2);
    EXPECT_EQ(doorZone->occupants, 1);  // closed door: end B governs
    roomB->OnLeave(&civilian, nullptr);
    roomB->OnLeave(&a, nullptr);
    EXPECT_EQ(roomZone->occupants, 1);
    EXPECT_EQ(roomZone->visited, 1);
    EXPECT_EQ(doorZone->occupants, 1);
    roomB->OnLeave(&b, nullptr);
    EXPECT_EQ(roomZone->occupants, 0);
    EXPECT_EQ(roomZone->hidePending, 1);
    EXPECT_EQ(doorZone->occupants, 0);

    // An area without a zone of its own: nothing to count, nothing to tell.
    KTGreyZone* kept = roomB->greyZone;
    roomB->greyZone = nullptr;
    roomB->OnEnter(&a, nullptr);
    EXPECT_EQ(kept->occupants, 0);
    EXPECT_EQ(doorZone->occupants, 0);
    roomB->greyZone = kept;
}

// The grid's operations over all its zones: surfaces, reveal all, reset, and the drawing pass.
TEST_F(KTGreyZoneTest, GridRunsEveryZone)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile());
    QFVector<KTGreyZone*>& zones = l.grid->GreyZones();
    ASSERT_GE(zones.Count(), 2u);
    l.grid->SetGreyZonesSurface(7, 9);
    for (uint32_t i = 0; i < zones.Count(); ++i) {
        EXPECT_EQ(zones.At(i)->viewSurface, 7);
        EXPECT_EQ(zones.At(i)->levelSurface, 9);
    }
    // Reveal all counts an occupant into every zone; reset re-arms the hide only where empty.
    KTGreyZone* plain = zones.At(0);
    l.grid->RevealAllGreyZones();
    for (uint32_t i = 0; i < zones.Count(); ++i) {
        EXPECT_GE(zones.At(i)->occupants, 1) << i;
        EXPECT_EQ(zones.At(i)->revealPending, 1) << i;
    }
    plain->Leave();
    l.grid->ResetGreyZones();
    EXPECT_EQ(plain->hidePending, plain->occupants == 0 ? 1 : 0);
    EXPECT_EQ(zones.At(1)->hidePending, 0);
    for (uint32_t i = 0; i < zones.Count(); ++i) EXPECT_EQ(zones.At(i)->revealPending, 0) << i;
    // Far off the map the drawing passes draw nothing, and the pass still clears the flags.
    fixtures::MemorySurfaceHost host;
    l.grid->DrawGreyZoneMasks(host, QFGeoPoint2D(60000, 60000), QFGeoBoundingBox2D(0, 0, 64, 48));
    EXPECT_EQ(plain->hidePending, 1);
    l.grid->DrawGreyZones(host, QFGeoPoint2D(60000, 60000), QFGeoPoint2D(64, 48));
    for (uint32_t i = 0; i < zones.Count(); ++i) {
        EXPECT_EQ(zones.At(i)->hidePending, 0) << i;
        EXPECT_EQ(zones.At(i)->revealPending, 0) << i;
    }
}
