// The demo mission played whole by the program as it runs (`KTRunProgram`): the window and its
// devices on SDL's dummy drivers, the campaign, the mission world with its pathfinder, the
// elements and their AI, the script host with the game's script machines, the pages and the
// in-game interface; only the menus are the road tests' own (the title
// menu plays once, the campaign map starts a new campaign in its first mission once). The
// clock is stepped, so a pass's wait costs no real time and five minutes of play take as many
// passes as the game makes in five minutes. The player acts between two steps of the world, on
// the world's own thread, through the world's pointer: the hover follows a map point and the
// left click is the world's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/KTProgram.h"
#include "game/app/KTGameMissionServices.h"
#include "game/app/RecordingServices.h"
#include "game/data/KTCampaignServices.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementTarget.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorScript.h"
#include "game/sound/KTSound.h"
#include "game/sound/KTSoundSourceManager.h"
#include "game/world/KTWorldServices.h"
#include "platform/PlatformClock.h"
#include "support/DemoProgram.h"
#include "support/DemoRoadMenus.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramRoad.h"
#include "tools/MissionFiles.h"

namespace {

// The program as it runs, with the road tests' menus and missions that keep their end codes.
class DemoRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(here.dir.Path(), error)) << error;
        testsupport::ResetProgramState();
        platform::SetClock(&clock);
    }
    void TearDown() override
    {
        platform::SetClock(nullptr);
        testsupport::EndProgramState();
    }

    int32_t Run()
    {
        testsupport::PagesReader reader;
        const int32_t code = KTRunProgram({}, world, KTProgramParts{&missions, &menus});
        openingPages = reader.popups.size() + size_t(reader.dialogues);
        newspapers = reader.newspapers;
        results = reader.results;
        return code;
    }

    apptest::ScratchWorld here;
    platform::SteppedClock clock{1000000};
    // The title plays once; the campaign map starts the mission once, then goes back.
    testsupport::DemoRoadMenus menus{1};
    testsupport::DemoEndedMissions missions;
    testsupport::DemoPlayedWorld world;
    size_t openingPages = 0;              // the popup and the dialogue the player left
    int32_t newspapers = 0, results = 0;  // the pages the mission's end showed
};

// The campaign the running program installed.
KTCampaignServices& Campaign() { return dynamic_cast<KTCampaignServices&>(KTGameDataServices::Get()); }

// The pointer on the map point, and the left click there.
void ClickAt(KTEngine& w, const QFGeoPoint2D& point)
{
    w.UpdateHover(point);
    w.OnLeftClick();
}

KTElementTarget* Lever(KTEngine& w)
{
    for (KTWorldElement* element : w.Elements())
        if (auto* target = dynamic_cast<KTElementTarget*>(element)) return target;
    return nullptr;
}

// Script ids of the level: room B's soldier and the group's first character.
constexpr size_t kSoldier = 4, kGroupLeader = 12;

// The view stands where it shows the actor of that script id.
bool ViewOn(KTEngine& w, size_t scriptId)
{
    if (scriptId >= w.ScriptObjects().size()) return false;
    auto* actor = dynamic_cast<KTElement*>(w.FindById(w.ScriptObjects()[scriptId]));
    return actor && w.View().Position() == w.View().OriginFor(actor->Placement().mapPosition);
}

int32_t LeverCount(KTElementTarget& lever)
{
    int32_t count = 0;
    std::memcpy(&count, lever.Machine()->Members().At(0), sizeof count);
    return count;
}

// Opening, locked door, lever, both characters of the group into the way out: the mission is
// accomplished (end code 2) within a second of the last one walking in, and the program ends.
TEST_F(DemoRun, WorkingTheLeverAndWalkingBothIntoTheWayOutWinsTheMission)
{
    struct Seen {
        bool openingOnRoomB = false, backOnTheGroup = false;
        bool lockedAtStart = false, leverClicked = false, unlockedByLever = false, soundOn = false;
        std::vector<KTShortBriefingList::Entry> briefingsAtStart, briefingsAfterLever;
        int32_t leverStep = 0, sentStep = 0, insideStep = 0;
    } seen;
    enum class Phase { Opening, ToLever, DoorOpening, ToExit, Inside } phase = Phase::Opening;
    constexpr int32_t kOpening = 50;
    world.player = [&](KTEngine& w, int32_t step) {
        KTPatch* door = w.Grid().Patches().At(0);
        KTElementTarget* lever = Lever(w);
        ASSERT_NE(lever, nullptr);
        switch (phase) {
            case Phase::Opening:
                if (step == 1) {
                    seen.openingOnRoomB = ViewOn(w, kSoldier);
                    seen.lockedAtStart = door->locked == 1;
                    seen.briefingsAtStart = Campaign().GetBriefingList().GetActive();
                }
                // The recorded opening shows room B, then gives the view back to the group.
                if (step < kOpening + 5) return;
                {
                    seen.backOnTheGroup = ViewOn(w, kGroupLeader);
                    const QFGeoPoint2D anchor = lever->Sprite().placement.screenPosition;
                    ClickAt(w, QFGeoPoint2D(anchor.x + 12, anchor.y + 12));
                    seen.leverClicked = w.ActedOnElement() == lever->Id();
                }
                phase = Phase::ToLever;
                return;
            case Phase::ToLever:
                if (LeverCount(*lever) == 0) return;
                seen.leverStep = step;
                seen.unlockedByLever = door->locked == 0;
                seen.briefingsAfterLever = Campaign().GetBriefingList().GetActive();
                if (KTSound* sound = KTSound::GetInstance())
                    if (KTSoundSource* source = sound->Sources().GetSource(1))
                        seen.soundOn = source->enabled != 0;
                phase = Phase::DoorOpening;
                return;
            case Phase::DoorOpening: {
                if (door->currentState != KTPatch::OpenState) return;
                // Each character of the group in turn: selected alone, and sent into the corner.
                const std::vector<int32_t> pcs = w.PlayerCharacters();
                ASSERT_EQ(pcs.size(), 3u);
                const QFGeoPoint2D corner[] = {QFGeoPoint2D(920, 380), QFGeoPoint2D(940, 420)};
                for (int i = 0; i < 2; ++i) {
                    KTWorldElement* pc = w.FindById(pcs[1 + i]);
                    ASSERT_NE(pc, nullptr);
                    w.Deselect(nullptr);
                    ASSERT_TRUE(w.Select(pc, false, false));
                    ClickAt(w, corner[i]);
                }
                seen.sentStep = step;
                phase = Phase::ToExit;
                return;
            }
            case Phase::ToExit: {
                const KTScriptObjectRef& wayOut =
                    w.Grid().ScriptObjects().At(fixtures::kDemoMissionExitLocation);
                ASSERT_NE(wayOut.sector, nullptr);
                if (wayOut.sector->occupants.Count() < 2) return;
                seen.insideStep = step;
                phase = Phase::Inside;
                return;
            }
            case Phase::Inside:
                return;
        }
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(openingPages, 2u);
    EXPECT_TRUE(seen.openingOnRoomB);
    EXPECT_TRUE(seen.backOnTheGroup);
    EXPECT_TRUE(seen.lockedAtStart);
    EXPECT_EQ(seen.briefingsAtStart,
              (std::vector<KTShortBriefingList::Entry>{{1, KTShortBriefingList::kOpen}}));
    EXPECT_TRUE(seen.leverClicked);
    ASSERT_GT(seen.leverStep, 0) << "the lever was never worked";
    EXPECT_TRUE(seen.unlockedByLever);
    EXPECT_EQ(seen.briefingsAfterLever,
              (std::vector<KTShortBriefingList::Entry>{{1, KTShortBriefingList::kDone},
                                                       {2, KTShortBriefingList::kOpen}}));
    EXPECT_TRUE(seen.soundOn);
    ASSERT_GT(seen.insideStep, 0) << "the group never stood in the way out; sent at step " << seen.sentStep;
    EXPECT_EQ(world.ends, std::vector<EndCode>{EndCode::Accomplished});
    // The debriefing's continue (the reader's Escape) goes on to the campaign map, which goes
    // back to the title, which quits.
    EXPECT_EQ(missions.codes, std::vector<EndCode>{EndCode::None});
    // The test asked for by the last one walking in comes at the next whole second.
    EXPECT_LE(world.steps - seen.insideStep, static_cast<int32_t>(KTEngine::EndTestEvery) + 1);
    EXPECT_EQ(menus.TitleMenuRuns(), 2);
    // The won mission's newspaper, and no result page.
    EXPECT_EQ(newspapers, 1);
    EXPECT_EQ(results, 0);
}

// Nobody does anything: after five minutes of play the mission is lost (end code 1); its result
// page's OK leaves for the title, and the program ends by itself.
TEST_F(DemoRun, FiveMinutesIdleLoseTheMission)
{
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(world.ends, std::vector<EndCode>{EndCode::FailedToTitle});
    ASSERT_EQ(missions.codes.size(), 1u);
    // 300 seconds of world steps, give or take the step that tested.
    EXPECT_GE(world.steps, 300 * static_cast<int32_t>(KTEngine::EndTestEvery));
    EXPECT_LE(world.steps, 300 * static_cast<int32_t>(KTEngine::EndTestEvery) + 2);
    EXPECT_EQ(results, 1);
    EXPECT_EQ(newspapers, 0);
}

}  // namespace
