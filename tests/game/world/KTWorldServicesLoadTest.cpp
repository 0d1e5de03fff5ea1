// A savegame of the running mission is read into a fresh world of the mission, which takes the
// running world's place only when the read went through.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>

#include "DemoMissionGame.h"
#include "QFLibNG/QFRandom.h"
#include "WorldFixture.h"
#include "game/app/IWorldFrameClock.h"
#include "game/app/KTGame.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerWorld.h"
#include "game/app/KTServices.h"
#include "game/app/SaveSlotFiles.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/elements/KTElementsFactory.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTMissionView.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPlacementWorld.h"
#include "game/navigation/KTPathFinder.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/sprites/KTSpriteWorld.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTAlertCounters.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/KTWorldServices.h"
#include "support/DemoTreeCopy.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"

using namespace worldtest;

namespace {

// The world's part can be made to fail after it changed what a read changes: globals of the
// world it reads into and that world's elements.
struct FailingWorldServices : KTWorldServices {
    // Writing always takes the real path, and so does reading while failRead is off, so one
    // services object can save a good slot first and refuse it later. The refusing branch reads
    // nothing from the file: it dirties the world it was given and the globals, then returns
    // false, leaving the caller to put everything back.
    bool SerializeWorldPart(KTEngine& world, QFFile& file) override
    {
        if (!file.IsReading() || !failRead) return KTWorldServices::SerializeWorldPart(world, file);
        readInto = &world;
        world.AddElement(new TestElement(KTElementKind::PlayerCharacter), true, true, -1);
        // This light and the voice pause of 7 below differ from the 0.2 and 9 the failing test
        // gives the running world, so a value left behind by the refused read shows up in the
        // comparison.
        KTSetAmbientLight(0.9f);
        KTLevelCounters::repulsivePointId += 100;
        KTEngine::voicePause = 7;
        return false;
    }
    bool failRead = false;
    // Set in the refusing branch alone, so it stays null when a read fails for another reason,
    // such as a file that ends early.
    KTEngine* readInto = nullptr;
};

// Every global that names the current world or belongs to it.
struct Globals {
    KTEngine* world;
    // The untyped pointers serve as identities to compare and are not followed, so a snapshot may
    // outlive the world it was taken from.
    const void* levelWorld;
    const void* placement;
    const void* view;
    const void* patchWorld;
    const void* spriteWorld;
    const void* clock;
    const void* grid;
    const void* ways;
    const void* titbits;
    const void* sequences;
    const void* messengerWorld;
    int32_t nextId;
    uint32_t sectorId, lineId, repulsiveId;
    uint16_t voicePause;
    float ambient;
    uint32_t random;
    const void* firstSeekPoint;
    size_t seekPoints;
    std::array<int16_t, 3> soldiersAtLevel;

    // The initialisers are matched to the fields by position. Most neighbours are plain const
    // void*, so two swapped entries would still compile and compare the wrong things; a new field
    // needs its value at the same place here and a line in ExpectSame.
    static Globals Now()
    {
        // Held by reference, as the list owns its points. The first point's address is taken along
        // with the size, so a list rebuilt with the same number of points still counts as changed.
        const auto& seeks = KTLevelAI::SeekPoints();
        return {KTEngine::Current(),
                KTLevelWorld::Current(),
                KTPlacementWorld::Current(),
                KTMissionView::Current(),
                KTPatchWorld::Current(),
                KTSpriteWorld::Current(),
                IWorldFrameClock::GetInstance(),
                KTFastFindGrid::GetInstance(),
                KTHikingGuide::Current(),
                KTTitbitManager::Current(),
                KTSequenceManager::Current(),
                KTMessengerWorld::Get(),
                KTWorldElement::NextId(),
                KTLevelCounters::sectorId,
                KTLevelCounters::lineId,
                KTLevelCounters::repulsivePointId,
                KTEngine::voicePause,
                KTAmbientLight(),
                QFRandomState(),
                seeks.empty() ? nullptr : seeks.front().get(),
                seeks.size(),
                KTAlertCounters::soldiersAtLevel};
    }
    // Each one names that world, or its member.
    void ExpectNames(KTEngine* expected, KTWorldServices& services) const
    {
        EXPECT_EQ(world, expected);
        // The cast has to come before the comparison with an untyped pointer: a base part of the
        // engine can lie at another address than the engine itself.
        EXPECT_EQ(levelWorld, static_cast<KTLevelWorld*>(expected));
        EXPECT_EQ(placement, static_cast<KTPlacementWorld*>(expected));
        EXPECT_EQ(view, static_cast<KTMissionView*>(expected));
        EXPECT_EQ(patchWorld, static_cast<KTPatchWorld*>(expected));
        EXPECT_EQ(spriteWorld, static_cast<KTSpriteWorld*>(expected));
        EXPECT_EQ(clock, static_cast<IWorldFrameClock*>(expected));
        // Grid, ways, titbits and sequences are reached through the world's accessors, so their
        // own addresses are compared, not a base part of the world.
        EXPECT_EQ(grid, &expected->Grid());
        EXPECT_EQ(ways, &expected->Ways());
        EXPECT_EQ(titbits, &expected->Titbits());
        EXPECT_EQ(sequences, &expected->SequenceManager());
        // The messenger's world is the services object, which stays the same whichever engine it
        // holds.
        EXPECT_EQ(messengerWorld, static_cast<KTMessengerWorld*>(&services));
    }
};

void ExpectSame(const Globals& a, const Globals& b)
{
    EXPECT_EQ(a.world, b.world);
    EXPECT_EQ(a.levelWorld, b.levelWorld);
    EXPECT_EQ(a.placement, b.placement);
    EXPECT_EQ(a.view, b.view);
    EXPECT_EQ(a.patchWorld, b.patchWorld);
    EXPECT_EQ(a.spriteWorld, b.spriteWorld);
    EXPECT_EQ(a.clock, b.clock);
    EXPECT_EQ(a.grid, b.grid);
    EXPECT_EQ(a.ways, b.ways);
    EXPECT_EQ(a.titbits, b.titbits);
    EXPECT_EQ(a.sequences, b.sequences);
    EXPECT_EQ(a.messengerWorld, b.messengerWorld);
    EXPECT_EQ(a.nextId, b.nextId);
    EXPECT_EQ(a.sectorId, b.sectorId);
    EXPECT_EQ(a.lineId, b.lineId);
    EXPECT_EQ(a.repulsiveId, b.repulsiveId);
    EXPECT_EQ(a.voicePause, b.voicePause);
    // Exact equality suits a float here, as the old value has to be put back, not computed again.
    EXPECT_EQ(a.ambient, b.ambient);
    EXPECT_EQ(a.random, b.random) << "the random generator goes on from where it stood";
    EXPECT_EQ(a.firstSeekPoint, b.firstSeekPoint);
    EXPECT_EQ(a.seekPoints, b.seekPoints);
    EXPECT_EQ(a.soldiersAtLevel, b.soldiersAtLevel);
}

// The demo mission run by a game, with its savegame slots as files.
class RunningMissionLoad : public DemoMissionGame<FailingWorldServices> {};

TEST_F(RunningMissionLoad, AReadThatWentThroughSwapsInTheFreshWorldAndTakesTheOldOneApart)
{
    KTEngine* running = services.World();
    // Taken before the first step and just before the save, so these are the numbers a newly
    // started level has.
    const Globals started = Globals::Now();
    const std::vector<std::u16string> savedLines = game->GetHistory().Lines();
    ASSERT_TRUE(Save());
    const std::string file = slots.File("QuickSave");
    // Together with the bytes, the time also reveals a slot rewritten with identical contents.
    const auto written = std::filesystem::last_write_time(slots.dir / "QuickSave");

    // The running world goes on: it steps, makes an element, and its globals move on.
    int deleted = 0;
    // Added after the save, so the file doesn't know it. Its counter ends at 1 only if the old
    // world deletes it exactly once.
    auto* marker = new TestElement(KTElementKind::Object);
    marker->deleted = &deleted;
    running->AddElement(marker, false, true, -1);
    for (int i = 0; i < 3; ++i) services.UpdateWorld();
    KTSetAmbientLight(0.2f);
    KTEngine::voicePause = 9;
    // A point left over from the old world would make the fresh count one higher than at the
    // start.
    KTLevelAI::SeekPoints().push_back(std::make_unique<KTSeekPoint>());
    KTAlertCounters::soldiersAtLevel = {0, 1, 2};
    game->AddToHistory(u"after the save");

    ASSERT_TRUE(Load());
    KTEngine* fresh = services.World();
    // The old world is gone by now, so its pointer may be compared but no longer followed.
    ASSERT_NE(fresh, running);
    EXPECT_EQ(deleted, 1) << "the old world's elements went with it";
    const Globals now = Globals::Now();
    now.ExpectNames(fresh, services);
    // The fresh level's own numbers, as the running world had them once started.
    EXPECT_EQ(now.nextId, started.nextId);
    EXPECT_EQ(now.sectorId, started.sectorId);
    EXPECT_EQ(now.voicePause, 0);
    EXPECT_FLOAT_EQ(now.ambient, 0.5f);
    EXPECT_EQ(now.seekPoints, started.seekPoints);
    EXPECT_EQ(now.soldiersAtLevel, started.soldiersAtLevel);
    // The running world had made three steps since the save; the fresh one starts from the saved
    // count of 0.
    EXPECT_EQ(fresh->TickCount(), 0u);
    EXPECT_EQ(fresh->Elements().size(), fresh->loadedElementCount);
    EXPECT_EQ(game->GetHistory().Lines(), savedLines) << "the savegame's history came back";
    // The fresh world runs the mission.
    services.UpdateWorld();
    EXPECT_EQ(fresh->TickCount(), 1u);
    // The thread may be idle or at work at this moment, so the check just rules out the stopped
    // state.
    EXPECT_NE(fresh->PathFinder().State(), KTPathFinder::Stopped);
    // The slot read is neither written nor removed.
    EXPECT_EQ(slots.File("QuickSave"), file);
    EXPECT_EQ(std::filesystem::last_write_time(slots.dir / "QuickSave"), written);
}

struct FailedRead {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    bool cutFile;    // the file ends inside the world's part
    bool failWorld;  // the world's part refuses after changing the fresh world
};

// The parameter comes in through WithParamInterface because the base fixture is already a test;
// TestWithParam would add a second Test base.
class RunningMissionFailedLoad : public RunningMissionLoad,
                                 public ::testing::WithParamInterface<FailedRead> {};

TEST_P(RunningMissionFailedLoad, KeepsTheRunningWorldItsGlobalsAndTheCampaign)
{
    KTEngine* running = services.World();
    game->AddToHistory(u"kept");
    ASSERT_TRUE(Save());
    std::string file = slots.File("QuickSave");
    if (GetParam().cutFile) {
        // The shortened text stays in the variable, so the comparison at the end is with the
        // damaged file as it lay on disk.
        file.resize(file.size() - 2);
        testsupport::WriteFile(slots.dir / "QuickSave", file);
    }
    const auto written = std::filesystem::last_write_time(slots.dir / "QuickSave");
    services.failRead = GetParam().failWorld;

    // The running world's globals have moved on from a fresh level's.
    for (int i = 0; i < 2; ++i) services.UpdateWorld();
    running->AddElement(new TestElement(KTElementKind::Object), false, true, -1);
    KTSetAmbientLight(0.2f);
    KTLevelCounters::repulsivePointId = 12345;
    KTEngine::voicePause = 9;
    KTLevelAI::SeekPoints().push_back(std::make_unique<KTSeekPoint>());
    KTAlertCounters::soldiersAtLevel = {0, 1, 2};
    // Seeded just ahead of the snapshot, so numbers drawn during the failed load are noticed
    // unless the state is put back.
    QFSeedRandom(4711);
    game->AddToHistory(u"later");
    slots.campaign = 2;
    // Has to follow the last change to the globals and precede the load, or the comparison would
    // blame the load for the test's own changes.
    const Globals before = Globals::Now();
    const std::string mirrored = slots.File("Continue");
    const size_t elements = running->Elements().size();

    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(Load());
    if (GetParam().failWorld) {
        ASSERT_NE(services.readInto, nullptr);
    }
    EXPECT_NE(services.readInto, running);
    EXPECT_EQ(services.World(), running);
    ExpectSame(Globals::Now(), before);
    Globals::Now().ExpectNames(running, services);
    EXPECT_EQ(running->Elements().size(), elements);
    EXPECT_EQ(slots.campaign, 2u);
    EXPECT_EQ(slots.pendingCampaign, 0u) << "the pending campaign is dropped";
    // Had the savegame's history been taken over, only "kept" would remain, as "later" was added
    // after the save.
    EXPECT_EQ(game->GetHistory().Lines(), (std::vector<std::u16string>{u"kept", u"later"}));
    EXPECT_EQ(slots.File("Continue"), mirrored) << "a failed load is not mirrored";

    // The running world goes on stepping, and its pathfinder runs.
    EXPECT_EQ(running->TickCount(), 2u);
    services.UpdateWorld();
    EXPECT_EQ(running->TickCount(), 3u);
    EXPECT_NE(running->PathFinder().State(), KTPathFinder::Stopped);
    EXPECT_EQ(slots.File("QuickSave"), file);
    EXPECT_EQ(std::filesystem::last_write_time(slots.dir / "QuickSave"), written);
}

// Each row switches on one kind of failure: the first lets the real world part run into the end of
// the file, the second leaves the file whole and has the world part refuse. The test names end in
// "/TruncatedFile" and "/WorldPartFails".
INSTANTIATE_TEST_SUITE_P(Reads, RunningMissionFailedLoad,
                         ::testing::Values(FailedRead{"TruncatedFile", true, false},
                                           FailedRead{"WorldPartFails", false, true}),
                         [](const ::testing::TestParamInfo<FailedRead>& read) {
                             return std::string(read.param.name);
                         });

}  // namespace
