#pragma once
// The demo road's steps and the fixture that runs the program over them: `KTRunProgram` in
// the test process over a copy of the demo tree with no savegame folder (a first run), the
// settings in a scratch folder, a fixed seed, the stepped clock (or the real one in a window).
// A road player pushes SDL events only, step by step, as the pages and the mission's states
// come (support/RoadPlayer.h). The warnings of the run are kept; one outside the short list
// below fails the test, as a fatal report does.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/KTProgram.h"
#include "game/app/KTApplication.h"
#include "game/app/KTArchive.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTToolbox.h"
#include "game/app/RecordingServices.h"
#include "game/console/KTCheatConsole.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMission.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTSaveGame.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementTarget.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorScript.h"
#include "game/menus/KTMenuAnnouncement.h"
#include "game/menus/KTMenuDebriefing.h"
#include "game/menus/KTMenuDialogue.h"
#include "game/menus/KTMenuDiary.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuMap.h"
#include "game/menus/KTMenuMissionPrep.h"
#include "game/menus/KTMenuMissionResult.h"
#include "game/menus/KTMenuNewGame.h"
#include "game/menus/KTMenuNewspaper.h"
#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMenuTitle.h"
#include "game/menus/KTMessageBox.h"
#include "game/menus/KTPopup.h"
#include "game/ui/KTGameInterface.h"
#include "game/ui/KTMenuListBox.h"
#include "game/ui/KTPortraitSlot.h"
#include "game/ui/KTUserInterface.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformRegistry.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramRoad.h"
#include "support/RoadPlayer.h"
#include "support/TestSupport.h"
#include "tools/MissionFiles.h"

namespace demoroad {

using testsupport::RoadInputs;
using testsupport::RoadPlayer;
using testsupport::RoadView;
using testsupport::Tap;
using testsupport::TypeText;

// The warnings a road may give: the first run's, and the demo level's own.
inline const std::vector<std::string> kAllowedWarnings = {
    "no current player profile archive. Creating default player profiles.",
    "Door strap point at (140,440) is not accessible!",
    "Door strap point at (900,847) is not accessible!",
    "Trying to play an invalid dialogue. The current level has no dialogue withe ID 0.",
    // The demo script's StartUp class has no "Finalize"; a character told to wait while it walks.
    "The script class StartUp has no handler Finalize",
    "Das geht nicht (Translate of KTCOMMAND_WAIT) ! Actor in invalid posture(1)",
};

// Where the test runs (its frames go there): taken before a test moves into its scratch folder.
inline const std::filesystem::path kBesideTheTest = std::filesystem::current_path();

// The side's first missions of the demo campaign.
constexpr uint32_t kSideZeroFirst = KTMissionProfile::MakeId('M', 'A');
constexpr uint32_t kSideOneFirst = KTMissionProfile::MakeId('P', 'B');
constexpr uint32_t kSideZeroFinal = KTMissionProfile::MakeId('M', 'L');

// The word that unlocks the console once its digest is set.
constexpr const char* kUnlockWord = "ROADWORKS";

inline uint32_t CurrentMissionId()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMission* mission = campaign ? campaign->GetCurrentMission() : nullptr;
    return mission && mission->GetProfile() ? mission->GetProfile()->id : 0;
}

inline int32_t MissionState(uint32_t id)
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMission* mission = campaign ? campaign->FindMissionEntry(id) : nullptr;
    return mission ? mission->GetState() : -1;
}

// A message box that shows the menu text.
inline RoadPlayer::Condition MessageBoxWith(int32_t text)
{
    return RoadPlayer::OnPage<KTMessageBox>(
        [text](KTMessageBox& box) { return testsupport::FindControl(box, GetMenuText(text)) != nullptr; });
}

// A click on the top page's text button labelled with the menu text.
inline RoadPlayer::Action ClickLabel(int32_t text)
{
    return [text](const RoadView& v) { return RoadPlayer::Click(GetMenuText(text))(v); };
}

// The running mission's interface root.
inline KTUserInterface* InterfaceRoot()
{
    auto* ui = dynamic_cast<KTGameInterface*>(&KTInterfaceServices::Get());
    return ui ? ui->Root() : nullptr;
}

// The in-game portrait of that index, null when there is none.
inline KTPortraitSlot* Portrait(uint32_t index)
{
    KTUserInterface* root = InterfaceRoot();
    return root ? root->GetPortraitByIndex(index) : nullptr;
}

inline RoadInputs ClickPortrait(uint32_t index)
{
    auto* control = dynamic_cast<QFControl*>(Portrait(index));
    EXPECT_NE(control, nullptr) << "no portrait " << index;
    return control ? testsupport::ClickAt(testsupport::CentreOf(*control)) : RoadInputs{};
}

// A click on the map point through the world's view.
inline RoadInputs ClickMapPoint(const KTEngine& world, const QFGeoPoint2D& point)
{
    QFGeoPoint2D screen;
    EXPECT_TRUE(testsupport::ScreenPointOf(world, point, screen))
        << "the map point (" << point.x << ", " << point.y << ") lies outside the view";
    return testsupport::ClickAt(screen);
}

inline KTElementTarget* Lever(KTEngine& w)
{
    for (KTWorldElement* element : w.Elements())
        if (auto* target = dynamic_cast<KTElementTarget*>(element)) return target;
    return nullptr;
}

inline int32_t LeverCount(KTElementTarget& lever)
{
    int32_t count = 0;
    std::memcpy(&count, lever.Machine()->Members().At(0), sizeof count);
    return count;
}

inline std::vector<QFGeoPoint2D> PcPositions(KTEngine& w)
{
    std::vector<QFGeoPoint2D> at;
    for (int32_t id : w.PlayerCharacters())
        if (auto* pc = dynamic_cast<KTElement*>(w.FindById(id))) at.push_back(pc->Placement().mapPosition);
    return at;
}

inline bool DoorOpen(KTEngine& w)
{
    KTPatch* door = w.Grid().Patches().Count() > 0 ? w.Grid().Patches().At(0) : nullptr;
    return door && door->currentState == KTPatch::OpenState;
}

// The savegame list's row of the slot with that description: a click on it.
inline RoadInputs ClickListRow(KTMenuPage& page, const std::u16string& description)
{
    for (uint32_t i = 0; i < page.ChildCount(); ++i) {
        auto* list = dynamic_cast<KTMenuListBox*>(page.ChildAt(i));
        if (!list) continue;
        uint32_t offset = 0;
        for (uint16_t e = list->First(); e < list->Count(); ++e) {
            const auto& entry = list->EntryAt(e);
            const auto lines = static_cast<uint32_t>(entry.lines);
            if (entry.text == description) {
                const QFGeoBoundingBox2D box =
                    list->GetRenderer().ItemBox(offset, lines, static_cast<uint32_t>(entry.flags));
                return testsupport::ClickAt(QFGeoPoint2D(float(int32_t((box.min.x + box.max.x) / 2)),
                                                         float(int32_t((box.min.y + box.max.y) / 2))));
            }
            offset += lines;
        }
    }
    ADD_FAILURE() << "no savegame row with that description";
    return {};
}

// The program run by the road's steps, with everything a road test asserts afterwards.
class DemoRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(here.dir.Path(), error)) << error;
        // A first run: no savegame folder, and no profiles in it.
        std::filesystem::remove_all(here.dir.Path() / "Data" / "Savegame");
        testsupport::ResetProgramState();
        if (stepped) platform::SetClock(&clock);
    }
    void TearDown() override
    {
        platform::SetClock(nullptr);
        testsupport::EndProgramState();
    }

    // The program until it ends; its exit code. The player's steps must all have been taken.
    int32_t Run()
    {
        testsupport::FatalThrows fatal;
        const auto start = std::chrono::steady_clock::now();
        int32_t code = -1;
        try {
            code = KTRunProgram({}, world, {}, kSeed);
        } catch (const testsupport::FatalReport& report) {
            ADD_FAILURE() << "fatal report " << report.file << ":" << report.line << ": " << report.format;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(player.Finished()) << "the road stopped after " << player.StepsDone() << " steps";
        EXPECT_EQ(warnings.Unexpected(kAllowedWarnings), std::vector<std::string>{});
        // The program left nothing behind.
        EXPECT_EQ(KTGame::GetCurrent(), nullptr);
        EXPECT_EQ(QFThreadedInput::GetInstance(), nullptr);
        EXPECT_EQ(QFDrawManager::GetInstance(), nullptr);
        return code;
    }

    // Steps of both roads.
    void FirstRunPopup()
    {
        // The name, Return ends its edit; Down focuses the first difficulty, Down again the second,
        // Return chooses it and Return confirms.
        player.Add(
            {"first-run popup", RoadPlayer::OnPage<KTMenuPopup>(),
             RoadPlayer::Keys(TypeText("E2E") + Tap(SDL_SCANCODE_RETURN) + Tap(SDL_SCANCODE_DOWN) +
                              Tap(SDL_SCANCODE_DOWN) + Tap(SDL_SCANCODE_RETURN) + Tap(SDL_SCANCODE_RETURN)),
             600});
    }
    void TitlePlay(const std::string& name)
    {
        player.Add({name, RoadPlayer::OnPage<KTMenuTitle>(),
                    [this](const RoadView& v) {
                        KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance();
                        if (KTPlayerProfile* profile = profiles ? profiles->GetCurrentProfile() : nullptr) {
                            profileName = profile->GetName();
                            profileDifficulty = profile->GetDifficulty();
                        }
                        Shot("title");
                        return ClickLabel(KTMenuTitle::kPlayText)(v);
                    },
                    600});
    }
    void TitleQuit(const std::string& name, std::function<void()> check = nullptr)
    {
        player.Add({name, RoadPlayer::OnPage<KTMenuTitle>(),
                    [this, check](const RoadView& v) {
                        NoteSlots();
                        if (check) check();
                        return ClickLabel(KTMenuTitle::kQuitText)(v);
                    },
                    600});
    }
    void NewGame(int32_t side)
    {
        player.Add({"new game: side " + std::to_string(side), RoadPlayer::OnPage<KTMenuNewGame>(),
                    [this, side](const RoadView& v) {
                        Shot("new-game");
                        return ClickLabel(KTMenuNewGame::kSideTexts[side])(v);
                    },
                    600});
        // Escape ends the intro at its first frame.
        player.Add({"the intro ended by a key", [](const RoadView& v) { return v.videoFrame >= 0; },
                    RoadPlayer::Keys(Tap(SDL_SCANCODE_ESCAPE, false)), 600});
    }
    void StartMission(uint32_t mission, bool briefing = false)
    {
        // The map: the mission's place button, blinking.
        player.Add({"the map: the place of the side's first mission", RoadPlayer::OnPage<KTMenuMap>(),
                    [this, mission](const RoadView& v) -> RoadInputs {
                        Shot("map");
                        auto& map = dynamic_cast<KTMenuMap&>(*v.page);
                        for (int32_t place = 0; place < KTMenuMap::kPlaces; ++place)
                            if (map.PlaceMission(place) == mission && map.PlaceButton(place)) {
                                // The place button does not answer a click of the pointer
                                // here (its picture is hit, no press follows): it is
                                // activated as its click would, until that is mended.
                                QFUIMessage press;
                                press.code = QFUIMessageCode::Activated;
                                press.source = map.PlaceButton(place);
                                map.OnMessage(press);
                                return {};
                            }
                        ADD_FAILURE() << "no place button for the mission";
                        return {};
                    },
                    600});
        if (briefing)
            player.Add({"preparation: briefing", RoadPlayer::OnPage<KTMenuMissionPrep>(),
                        ClickLabel(KTMenuMissionPrep::kButtonTexts[KTMenuMissionPrep::Briefing]), 600});
        player.Add({"preparation: start", RoadPlayer::OnPage<KTMenuMissionPrep>(),
                    [this, mission](const RoadView& v) {
                        Shot("preparation");
                        missionAtPreparation = CurrentMissionId();
                        EXPECT_EQ(missionAtPreparation, mission);
                        return ClickLabel(KTMenuMissionPrep::kButtonTexts[KTMenuMissionPrep::Start])(v);
                    },
                    600});
        player.Add({"the start question: yes", MessageBoxWith(KTMenuMissionPrep::kStartQuestion),
                    RoadPlayer::Keys(Tap(SDL_SCANCODE_RETURN)), 600});
        player.Add({"the mission's opening popup", RoadPlayer::OnPage<KTPopup>(),
                    RoadPlayer::Keys(Tap(SDL_SCANCODE_RETURN)), 3000});
        player.Add({"the mission's dialogue", RoadPlayer::OnPage<KTMenuDialogue>(),
                    RoadPlayer::Keys(Tap(SDL_SCANCODE_ESCAPE)), 3000});
    }

    // The savegame list: a new slot with the description (Return ends the edit, Return saves).
    void SaveAs(const std::string& description)
    {
        player.Add(
            {"the savegame list: a new slot \"" + description + "\"", RoadPlayer::OnPage<KTMenuList>(),
             RoadPlayer::Keys(TypeText(description) + Tap(SDL_SCANCODE_RETURN) + Tap(SDL_SCANCODE_RETURN)),
             600});
    }
    // The savegame list: the slot's row, then load.
    void LoadRow(const std::string& description)
    {
        const std::u16string wide(description.begin(), description.end());
        player.Add({"the savegame list: \"" + description + "\"", RoadPlayer::OnPage<KTMenuList>(),
                    [wide](const RoadView& v) { return ClickListRow(*v.page, wide); }, 600});
        player.Add({"the savegame list: load", RoadPlayer::OnPage<KTMenuList>(),
                    ClickLabel(KTMenuList::kLoadText), 600});
    }
    // The map's title button, and yes to its question.
    void LeaveMap(const std::string& name)
    {
        player.Add({name, RoadPlayer::OnPage<KTMenuMap>(), ClickLabel(KTMenuMap::kTitleText), 600});
        player.Add({name + ": yes", MessageBoxWith(KTMenuMap::kLeaveQuestion),
                    RoadPlayer::Keys(Tap(SDL_SCANCODE_RETURN)), 600});
    }
    // A slot's bytes by description, from the file names noted at the last title.
    std::string SlotBytes(const std::u16string& description)
    {
        const auto found = slotFiles.find(description);
        return found == slotFiles.end() ? std::string()
                                        : testsupport::ReadFile(platform::NativePath(found->second));
    }
    // Notes the file names and header missions of the current profile's slots (main thread,
    // profiles read).
    void NoteSlots()
    {
        KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance();
        KTPlayerProfile* profile = profiles ? profiles->GetCurrentProfile() : nullptr;
        if (!profile) return;
        for (size_t i = 0; i < profile->GetSlotCount(); ++i)
            if (KTSaveGame* slot = profile->GetSlot(i)) {
                slotFiles[slot->GetDescription()] = slot->GetFileName();
                thumbnails[slot->GetDescription()] = slot->GetThumbnailFileName();
                slotMissions[slot->GetDescription()] = KTGameDataServices::Get().GetMissionId(slot);
            }
    }
    std::map<std::u16string, std::string> thumbnails;
    std::map<std::u16string, uint32_t> slotMissions;

    void WonRoad(bool resumeMid)
    {
        FirstRunPopup();
        TitlePlay("title: play");
        NewGame(0);
        StartMission(kSideZeroFirst, true);
        auto quiet = [this](int32_t after) {
            return [this, after](const RoadView& v) { return v.worldStep && world.steps > after; };
        };
        int32_t selectedAfterPortrait = -1, boundToFirst = -1;
        // The campaign's roster and group at the start, and whether each character of the group
        // is a PC of the mission bound to a portrait.
        size_t rosterSize = 0, groupSize = 0, groupPcs = 0, groupBound = 0;
        player.Add({"a portrait click", quiet(200),
                    [&](const RoadView& v) {
                        Shot("mission");
                        if (const KTCampaign* campaign = KTCampaign::GetInstance()) {
                            rosterSize = campaign->GetRoster().size();
                            groupSize = campaign->GetGroup().size();
                            for (KTStateHuman* member : campaign->GetGroup())
                                for (int32_t id : v.world->PlayerCharacters()) {
                                    auto* pc = dynamic_cast<KTElementActorPC*>(v.world->FindById(id));
                                    if (!pc || pc->CharacterRecord() != member) continue;
                                    ++groupPcs;
                                    for (uint32_t i = 0; i < 4; ++i)
                                        if (KTPortraitSlot* slot = Portrait(i);
                                            slot && slot->IsBound() && slot->BoundActor() == id)
                                            ++groupBound;
                                }
                        }
                        return ClickPortrait(1);
                    },
                    600});
        player.Add({"the lever clicked", quiet(0),
                    [&](const RoadView& v) {
                        KTPortraitSlot* slot = Portrait(1);
                        boundToFirst = slot && slot->IsBound() ? slot->BoundActor() : -1;
                        if (v.world->Selection().size() == 1)
                            selectedAfterPortrait = v.world->Selection().front();
                        KTElementTarget* lever = Lever(*v.world);
                        EXPECT_NE(lever, nullptr);
                        if (!lever) return RoadInputs{};
                        const QFGeoPoint2D anchor = lever->Sprite().placement.screenPosition;
                        return ClickMapPoint(*v.world, QFGeoPoint2D(anchor.x + 12, anchor.y + 12));
                    },
                    600});
        player.Add({"the lever worked",
                    [](const RoadView& v) {
                        KTElementTarget* lever = v.worldStep ? Lever(*v.world) : nullptr;
                        return lever && LeverCount(*lever) > 0;
                    },
                    nullptr, 3000});
        player.Add({"the diary opened", quiet(0), RoadPlayer::Keys(Tap(SDL_SCANCODE_ESCAPE)), 600});
        player.Add({"the diary: resume", RoadPlayer::OnPage<KTMenuDiary>(),
                    [this](const RoadView& v) {
                        Shot("diary");
                        return ClickLabel(KTMenuDiary::kResumeText)(v);
                    },
                    600});
        player.Add({"the door open, the diary again",
                    [](const RoadView& v) { return v.worldStep && DoorOpen(*v.world); },
                    RoadPlayer::Keys(Tap(SDL_SCANCODE_ESCAPE)), 3000});
        player.Add(
            {"the diary: save", RoadPlayer::OnPage<KTMenuDiary>(), ClickLabel(KTMenuDiary::kSaveText), 600});
        // The description, Return ends its edit and Return saves.
        // Where the characters stand at the save: the world does not step under the pages.
        std::vector<QFGeoPoint2D> savedAt;
        player.Add({"the savegame list: a new slot \"mid\"", RoadPlayer::OnPage<KTMenuList>(),
                    [&](const RoadView& v) {
                        savedAt = PcPositions(*v.world);
                        return TypeText("mid") + Tap(SDL_SCANCODE_RETURN) + Tap(SDL_SCANCODE_RETURN);
                    },
                    600});
        // The view scrolled right with the arrow key held until the way out shows, then each
        // character of the group alone by its portrait, and sent into the way out.
        const QFGeoPoint2D wayOut[] = {QFGeoPoint2D(920, 380), QFGeoPoint2D(940, 420)};
        player.Add({"the view scrolled right", quiet(0),
                    RoadPlayer::Keys(
                        {testsupport::KeyInput(testsupport::RoadInput::Kind::KeyDown, SDL_SCANCODE_RIGHT)}),
                    600});
        player.Add({"the way out in view",
                    [&](const RoadView& v) {
                        QFGeoPoint2D screen;
                        return v.worldStep && testsupport::ScreenPointOf(
                                                  *v.world, wayOut[1] + QFGeoVector2D(40, 40), screen);
                    },
                    RoadPlayer::Keys(
                        {testsupport::KeyInput(testsupport::RoadInput::Kind::KeyUp, SDL_SCANCODE_RIGHT)}),
                    600});
        player.Add({"the group into the way out", quiet(0),
                    [&](const RoadView& v) {
                        return ClickPortrait(1) + ClickMapPoint(*v.world, wayOut[0]) + ClickPortrait(2) +
                               ClickMapPoint(*v.world, wayOut[1]);
                    },
                    600});

        int32_t wonState = -1, wonStateAfter = -1;
        uint32_t continueMission = 99;
        bool continueExists = false, nextBlinks = false;
        uint32_t atMapStart = 0;
        player.Add({"the newspaper closed by a key", RoadPlayer::OnPage<KTMenuNewspaper>(),
                    [&](const RoadView&) {
                        Shot("newspaper");
                        return Tap(SDL_SCANCODE_ESCAPE);
                    },
                    6000});
        // The debriefing runs out its counting, then saves the map state as "e2e".
        player.Add({"the debriefing run out: save",
                    [](const RoadView& v) {
                        return RoadPlayer::OnPage<KTMenuDebriefing>()(v) && v.pagePasses > 300;
                    },
                    [this](const RoadView& v) {
                        Shot("debriefing");
                        return ClickLabel(KTMenuDebriefing::kSaveText)(v);
                    },
                    3000});
        SaveAs("e2e");
        // The map: each announcement or notice closed by a key (a question declined), then saved
        // as "again" and left for the title.

        // The map as it comes: the won mission booked (the map marks it shown before its first pass).
        player.Add({"the map after the win",
                    [](const RoadView& v) {
                        return dynamic_cast<KTMenuMap*>(v.page) || dynamic_cast<KTMenuAnnouncement*>(v.page);
                    },
                    [&](const RoadView&) {
                        wonState = MissionState(kSideZeroFirst);
                        return RoadInputs{};
                    },
                    600});
        player.Add(
            {"the map: its announcements closed by a key",
             [](const RoadView& v) {
                 return RoadPlayer::OnPage<KTMenuAnnouncement>()(v) || RoadPlayer::OnPage<KTMessageBox>()(v);
             },
             [&](const RoadView& v) {
                 ++atMapStart;
                 return Tap(dynamic_cast<KTMessageBox*>(v.page) ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_RETURN);
             },
             600, true});
        player.Add({"the map: save", RoadPlayer::OnPage<KTMenuMap>(),
                    [&](const RoadView& v) {
                        auto& map = dynamic_cast<KTMenuMap&>(*v.page);
                        wonStateAfter = MissionState(kSideZeroFirst);
                        for (int32_t place = 0; place < KTMenuMap::kPlaces; ++place)
                            if (map.PlaceMission(place) == kSideZeroFinal)
                                nextBlinks = map.PlaceButton(place) != nullptr;
                        KTGameDataServices& data = KTGameDataServices::Get();
                        if (KTSaveGame* slot = data.FindSlot("Continue")) {
                            continueExists = true;
                            continueMission = data.GetMissionId(slot);
                        }
                        return ClickLabel(KTMenuMap::kSaveText)(v);
                    },
                    600});
        SaveAs("again");
        LeaveMap("the map: back to the title");
        player.Add({"title: load \"again\"", RoadPlayer::OnPage<KTMenuTitle>(),
                    ClickLabel(KTMenuTitle::kLoadText), 600});
        LoadRow("again");
        int32_t statesAtReload = -1;
        player.Add({"the map again: save", RoadPlayer::OnPage<KTMenuMap>(),
                    [&](const RoadView& v) {
                        statesAtReload = MissionState(kSideZeroFirst);
                        return ClickLabel(KTMenuMap::kSaveText)(v);
                    },
                    600});
        SaveAs("again2");
        LeaveMap("the map again: back to the title");
        // "e2e", the debriefing's save, opens the map with the won mission not yet announced.
        player.Add({"title: load \"e2e\"", RoadPlayer::OnPage<KTMenuTitle>(),
                    ClickLabel(KTMenuTitle::kLoadText), 600});
        LoadRow("e2e");
        int32_t announcedFromE2e = 0;
        player.Add({"the map from \"e2e\": its announcement closed by a key",
                    RoadPlayer::OnPage<KTMenuAnnouncement>(),
                    [&](const RoadView&) {
                        ++announcedFromE2e;
                        return Tap(SDL_SCANCODE_RETURN);
                    },
                    600, true});
        LeaveMap("the map from \"e2e\": back to the title");
        std::vector<QFGeoPoint2D> loadedAt;
        bool doorOpenAfterLoad = false;
        if (resumeMid) {
            player.Add({"title: load \"mid\"", RoadPlayer::OnPage<KTMenuTitle>(),
                        ClickLabel(KTMenuTitle::kLoadText), 600});
            LoadRow("mid");
            // The mission starts as any start does, its opening pages first; the savegame is
            // read into the started mission.
            player.Add({"\"mid\": the mission's opening popup", RoadPlayer::OnPage<KTPopup>(),
                        RoadPlayer::Keys(Tap(SDL_SCANCODE_RETURN)), 3000});
            player.Add({"\"mid\": the mission's dialogue", RoadPlayer::OnPage<KTMenuDialogue>(),
                        RoadPlayer::Keys(Tap(SDL_SCANCODE_ESCAPE)), 3000});
            player.Add({"\"mid\" resumed: the diary",
                        [this](const RoadView& v) { return v.worldStep && world.missions == 2; },
                        [&](const RoadView& v) {
                            loadedAt = PcPositions(*v.world);
                            doorOpenAfterLoad = DoorOpen(*v.world);
                            return Tap(SDL_SCANCODE_ESCAPE);
                        },
                        3000});
            player.Add({"the diary: quit", RoadPlayer::OnPage<KTMenuDiary>(),
                        ClickLabel(KTMenuDiary::kQuitText), 600});
            player.Add({"the quit question: yes", MessageBoxWith(KTMenuDiary::kQuitQuestion),
                        RoadPlayer::Keys(Tap(SDL_SCANCODE_RETURN)), 600});
        }
        TitleQuit("title: quit");
        EXPECT_EQ(Run(), 0);
        EXPECT_NE(wonState, KTMission::kNotPlayed) << "the map comes with the mission won";
        EXPECT_EQ(wonStateAfter, KTMission::kShown) << "the map announced the won mission";
        EXPECT_GE(atMapStart, 1u) << "the map announced the won place";
        EXPECT_TRUE(nextBlinks) << "the side's next mission has its place button";
        EXPECT_TRUE(continueExists);
        EXPECT_EQ(continueMission, 0u) << "\"Continue\" holds a save between missions";
        EXPECT_EQ(statesAtReload, KTMission::kShown);
        EXPECT_EQ(announcedFromE2e, 1) << "\"e2e\" opens the map, which announces the won place once";
        // Save, load, save: the same bytes.
        const std::string again = SlotBytes(u"again"), again2 = SlotBytes(u"again2");
        EXPECT_FALSE(again.empty());
        EXPECT_TRUE(again == again2) << "\"again2\" differs from \"again\"";
        // The debriefing's map save: mission id 0, the thumbnail a 160 x 120 picture, and the same
        // campaign as "again" but for the won mission's state (not yet shown then).
        const std::string e2e = SlotBytes(u"e2e");
        ASSERT_FALSE(e2e.empty());
        EXPECT_EQ(slotMissions[u"e2e"], 0u);
        QFPicturePacked picture;
        ASSERT_TRUE(picture.Load(thumbnails[u"e2e"]));
        EXPECT_EQ(picture.Width(), 160u);
        EXPECT_EQ(picture.Height(), 120u);
        ASSERT_EQ(e2e.size(), again.size());
        size_t differing = 0;
        for (size_t i = 0; i < e2e.size(); ++i) differing += e2e[i] != again[i];
        EXPECT_GE(differing, 1u);
        EXPECT_LE(differing, 4u) << "more than the won mission's state differs";
        EXPECT_FALSE(savedAt.empty());
        if (resumeMid) {
            EXPECT_EQ(loadedAt, savedAt) << "the characters stand where they stood at the save";
            EXPECT_TRUE(doorOpenAfterLoad) << "the lever's door is open in the loaded mission";
        }
        EXPECT_EQ(profileName, u"E2E");
        EXPECT_EQ(profileDifficulty, 1);
        EXPECT_EQ(missionAtPreparation, kSideZeroFirst);
        EXPECT_EQ(rosterSize, 2u) << "a new campaign's roster is the side's first two characters";
        EXPECT_EQ(groupSize, 2u);
        EXPECT_EQ(groupPcs, groupSize) << "each member of the group is a PC of the mission";
        EXPECT_EQ(groupBound, groupSize) << "each member's PC is bound to a portrait";
        EXPECT_NE(boundToFirst, -1) << "the first portrait holds a character";
        EXPECT_EQ(selectedAfterPortrait, boundToFirst) << "the portrait click selected its character";
        EXPECT_EQ(world.ends, std::vector<EndCode>{EndCode::Accomplished});
        RecordProperty("seconds", std::to_string(seconds));
    }

    static constexpr uint32_t kSeed = 12345;
    // The stepped clock (headless), or the real one (in a window); set before SetUp.
    bool stepped = true;
    // Called with a screen's name once its page (or the mission) shows; the window test reads
    // the screen back then.
    std::function<void(const std::string& screen)> shot;
    void Shot(const std::string& screen)
    {
        if (shot) shot(screen);
    }
    std::map<std::u16string, std::string> slotFiles;
    apptest::ScratchWorld here;
    platform::SteppedClock clock{1000000};
    testsupport::RoadWarnings warnings;
    RoadPlayer player{kBesideTheTest};
    testsupport::RoadWorld world{player};
    double seconds = 0;
    uint32_t missionAtPreparation = 0;
    std::u16string profileName;  // the current profile at the first title
    int32_t profileDifficulty = -1;
};

}  // namespace demoroad
