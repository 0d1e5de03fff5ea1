// The diary, popup and briefing natives against a running game; the campaign's values, its
// first side and the automatic save against a campaign of a few missions.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameDataDouble.h"
#include "game/app/KTApplication.h"
#include "game/app/KTGame.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/data/KTSaveGame.h"
#include "game/data/KTSaveGameManager.h"
#include "game/data/KTShortBriefingList.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTScriptHandle.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptCampaignNatives.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/world/KTWorldServices.h"
#include "game/world/WorldFixture.h"
#include "support/SilentPages.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"
#include "tools/SilentInterface.h"

namespace {

namespace C = KTScriptCampaignNatives;
using Entry = KTShortBriefingList::Entry;

// The game data of a running mission: short briefings kept, and a save that notes which slot
// it was given and the campaign's mission states at the moment the campaign was written.
struct Data : apptest::GameDataDouble {
    // Hands back the same slot whatever is asked for, and keeps both arguments so a test can check
    // what the save requested.
    KTSaveGame* GetOrCreateSlot(const std::u16string& description, const std::string& name) override
    {
        slotDescription = description;
        slotName = name;
        return &slot;
    }
    // Points the save into the scratch directory, so a test run does not write among real saved
    // games.
    std::string GetSlotFileName(KTSaveGame*) override { return (dir.Path() / "auto.sav").string(); }
    // Reports success without touching the file or the two numbers, so the save can go on to the
    // campaign.
    bool SerializeSaveGameHeader(QFFile&, uint32_t&, uint32_t&) override { return true; }
    bool WriteCampaign(QFFile&) override
    {
        // Cleared first, so the list describes the latest save alone. The states are copied at
        // this moment because the save puts the running campaign back afterwards.
        written.clear();
        for (const KTMission& m : KTCampaign::GetInstance()->GetMissions()) written.push_back(m.GetState());
        return true;
    }
    void SaveProfiles() override { ++profileSaves; }
    KTShortBriefings* GetShortBriefings() override { return &briefings; }

    testsupport::ScratchDir dir;
    // The slot needs a manager to refer to. It is declared before the slot because members are
    // initialized in order of declaration.
    struct Slots : KTSaveGameManager {
        std::string GetFolder() const override { return {}; }
    } slots;
    KTSaveGame slot{slots, "Oskmurdagu", u""};
    KTShortBriefingList briefings;
    // A starting value no save uses, so an empty description in the test proves that the slot was
    // really asked for.
    std::u16string slotDescription = u"unset";
    std::string slotName;
    std::vector<int32_t> written;
    int profileSaves = 0;
};

// Runs a real KTGame on silent or doubled services. The natives take no game or campaign argument,
// so the game and the services must be in place before one is called.
class CampaignNatives : public ::testing::Test {
protected:
    CampaignNatives() : installed(Services()) { KTApplication::ResetFlags(); }
    // The body runs before the members are destroyed, so the messenger goes while the game and its
    // services still exist.
    ~CampaignNatives() override
    {
        KTMessenger::DeleteInstance();
        KTApplication::ResetFlags();
    }
    // Gives out addresses of members, so it may be called only once those are constructed. The
    // constructor meets this because installed is declared after them.
    KTServiceSet Services()
    {
        KTServiceSet set;
        set.sprites = &sprites;
        set.sound = &sound;
        set.world = &worldServices;
        set.ui = &ui;
        set.gameData = &data;
        set.pages = &pages;
        return set;
    }
    // Puts a bare element of the given kind into the game's world and returns its script handle.
    // The element has no real actor class behind it, so the natives have just its kind to judge
    // by.
    uint32_t Add(uint32_t kind)
    {
        auto* element = new worldtest::TestElement(kind);
        KTScript::World()->AddElement(element, true, true, -1);
        return KTScriptHandle::Element(element->Id());
    }
    const std::vector<std::u16string>& Diary() { return game->GetHistory().Lines(); }

    fixtures::SilentInterfaceScope silentInterface;
    KTWorldServices worldServices;
    fixtures::SilentInterface ui;
    Data data;
    KTFrameHolderServices sprites;
    testsupport::SilentSound sound;
    testsupport::SilentPages pages;
    // Must stay below the services it points to and above the game: the game is then built with
    // the services installed and destroyed before they are withdrawn.
    KTServiceScope installed;
    testsupport::CollectWarnings warnings;
    // Last on purpose, so it is built after everything it uses and destroyed first.
    std::unique_ptr<KTGame> game = std::make_unique<KTGame>(nullptr, nullptr, nullptr);
};

TEST_F(CampaignNatives, DiaryLinesComeOnlyFromTheRightKindOfSpeaker)
{
    // Add reaches the world through the same call, so without a world the test must stop here.
    ASSERT_NE(KTScript::World(), nullptr);
    const uint32_t pc = Add(KTElementKind::PlayerCharacter);
    const uint32_t npc = Add(KTElementKind::Soldier);
    const uint32_t object = Add(KTElementKind::Object);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* refusal;  // null: a line is added
    };
    // The plain and the named exclamation report under the same function name. Only the words in
    // brackets tell which of the two refused.
    const char* onlyPCs = "OJE ! Script Error (AddExclamationToDiary) : Invalid actor (only PCs allowed).";
    const char* onlyNPCs = "OJE ! Script Error (AddExclamationToDiary) : Invalid actor (only NPCs allowed).";
    const char* onlyHumans =
        "OJE ! Script Error (AddPopupTextToDiaryNamed) : Invalid actor (only humans allowed).";
    const Case cases[] = {
        {"exclamation of a PC", [&] { C::AddExclamationToDiary(pc, 3, 0); }, nullptr},
        {"exclamation of an NPC", [&] { C::AddExclamationToDiary(npc, 3, 0); }, onlyPCs},
        {"exclamation of none", [&] { C::AddExclamationToDiary(0, 3, 0); }, onlyPCs},
        {"named exclamation of an NPC", [&] { C::AddExclamationToDiaryNamed(npc, -1, 3, 0); }, nullptr},
        {"named exclamation of a PC", [&] { C::AddExclamationToDiaryNamed(pc, -1, 3, 0); }, onlyNPCs},
        {"popup text", [&] { C::AddPopupTextToDiary(4); }, nullptr},
        {"named popup text of a human", [&] { C::AddPopupTextToDiaryNamed(npc, -1, 4); }, nullptr},
        {"named popup text of an object", [&] { C::AddPopupTextToDiaryNamed(object, -1, 4); }, onlyHumans},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither the diary nor the warnings are emptied between cases, so each case is judged by
        // how much they grow.
        const size_t lines = Diary().size();
        const size_t said = warnings.Texts().size();
        c.call();
        if (c.refusal) {
            EXPECT_EQ(Diary().size(), lines);
            // Two cases share the refusal for PCs, and Saw would still find the text of the first.
            // The count is what proves that the second one warned too.
            ASSERT_EQ(warnings.Texts().size(), said + 1);
            EXPECT_TRUE(warnings.Saw(c.refusal));
        } else {
            EXPECT_EQ(Diary().size(), lines + 1);
            EXPECT_EQ(warnings.Texts().size(), said);
        }
    }
    // A level without popup texts says so in the line itself.
    C::AddPopupTextToDiary(9);
    EXPECT_EQ(Diary().back(), u"No popup texts for the current level !");
}

TEST_F(CampaignNatives, ABriefingIsKeptOnceShownEachTimeAndAMarkedOneStaysMarked)
{
    const size_t shown = game->GetOnScreenTexts().Entries().size();
    // The flag chooses the list when a briefing is first added, true for active and false for
    // inactive. The repeat with false neither moves briefing 3 nor adds it twice.
    C::AddShortBriefing(3, true);
    C::AddShortBriefing(3, false);
    EXPECT_EQ(data.briefings.GetActive(), (std::vector<Entry>{{3, KTShortBriefingList::kOpen}}));
    EXPECT_TRUE(data.briefings.GetInactive().empty());
    // Each call shows the given-briefing line and the briefing's own.
    EXPECT_EQ(game->GetOnScreenTexts().Entries().size(), shown + 4);
    C::AddShortBriefingMarked(5, false);
    EXPECT_EQ(data.briefings.GetInactive(), (std::vector<Entry>{{5, KTShortBriefingList::kMarked}}));
    C::AcknowledgeShortBriefing(5);
    C::AcknowledgeShortBriefing(3);
    // Acknowledging turns an open briefing into a done one, as for 3 below, but leaves the marked
    // state of 5 alone. Neither briefing changes its list.
    EXPECT_EQ(data.briefings.GetInactive(), (std::vector<Entry>{{5, KTShortBriefingList::kMarked}}));
    EXPECT_EQ(data.briefings.GetActive(), (std::vector<Entry>{{3, KTShortBriefingList::kDone}}));
    EXPECT_TRUE(warnings.Texts().empty());
}

// Two first-side missions (one done, one not) and a second-side one not done.
struct SmallCampaign {
    SmallCampaign()
    {
        // The letter decides the side: M missions belong to the first side and the P mission to
        // the second.
        first.id = KTMissionProfile::MakeId('M', '1');
        second.id = KTMissionProfile::MakeId('M', '2');
        police.id = KTMissionProfile::MakeId('P', '1');
        // Each mission is given the address of its profile, so the profiles must live as long as
        // the campaign. Declaring them first ensures that, since members are destroyed in reverse
        // order.
        campaign.GetMissions() = {KTMission(&first), KTMission(&second), KTMission(&police)};
        campaign.GetMissions()[0].SetState(KTMission::kShown);
    }
    // Gives the states in the order of the missions, the same order WriteCampaign uses, so both
    // lists can be read side by side.
    std::vector<int32_t> States() const
    {
        std::vector<int32_t> states;
        for (const KTMission& m : campaign.GetMissions()) states.push_back(m.GetState());
        return states;
    }
    KTMissionProfile first, second, police;
    KTCampaign campaign;
};

TEST_F(CampaignNatives, CampaignValuesTakeTenIndexesThoughTheCountSaysFive)
{
    SmallCampaign small;
    warnings.Clear();  // the campaign's tables, which the test has none of
    EXPECT_EQ(C::GetNumberOfCampaignValues(), 5);
    // 5 and 9 lie beyond the reported count but are still kept. Each index gets its own value,
    // 100, 105 and 109, so a slot shared by mistake would show.
    for (int32_t index : {0, 5, 9}) {
        C::SetCampaignValue(index, 100 + index);
        EXPECT_EQ(C::GetCampaignValue(index), 100 + index);
    }
    EXPECT_TRUE(warnings.Texts().empty());
    // A copy, not a reference, so it still holds the old values when compared after the bad
    // writes.
    const std::array<int32_t, KTCampaign::kCustomValues> before = small.campaign.CustomValues();
    // 10 and -1 are the first indexes outside on either side. Each is written once and read once,
    // which gives two warnings of each text, and the read falls back to 0.
    for (int32_t index : {10, -1}) {
        C::SetCampaignValue(index, 7);
        EXPECT_EQ(C::GetCampaignValue(index), 0);
    }
    EXPECT_EQ(warnings.Count("Script error: trying to access an invalid campaign custom value."), 2u);
    EXPECT_EQ(warnings.Count("Script error: trying to access an invalid campaign value."), 2u);
    EXPECT_EQ(small.campaign.CustomValues(), before);
}

TEST_F(CampaignNatives, OnlyTheFirstSidesMissionsCountAsMafiaMissions)
{
    SmallCampaign small;
    // The second M mission is still at 0, and one undone mission is enough for false.
    EXPECT_FALSE(C::AreAllMafiaMissionsDone());
    small.campaign.GetMissions()[1].SetState(KTMission::kAccomplished);
    EXPECT_TRUE(C::AreAllMafiaMissionsDone());  // the second side's undone mission does not count
    // Removes both M missions and leaves the undone P one. With nothing left to check on the first
    // side, the answer is true.
    small.campaign.GetMissions().erase(small.campaign.GetMissions().begin(),
                                       small.campaign.GetMissions().begin() + 2);
    EXPECT_TRUE(C::AreAllMafiaMissionsDone());  // no first-side mission at all
}

// The file gets the first side done (an undone one as 2, a done one as 1); the running campaign
// keeps every word it had.
TEST_F(CampaignNatives, TheAutomaticSaveWritesTheFirstSideDoneAndKeepsTheRunningCampaign)
{
    SmallCampaign small;
    // Set to 1 so that the 0 at the end shows the save cleared it.
    KTScript::World()->newspaper = 1;
    C::AutoSaveGame();
    EXPECT_EQ(data.slotName, "Oskmurdagu");
    EXPECT_EQ(data.slotDescription, u"");
    // The shown mission keeps its state and is not raised to accomplished. The second goes from 0
    // to accomplished, and the P mission stays 0.
    EXPECT_EQ(data.written, (std::vector<int32_t>{KTMission::kShown, KTMission::kAccomplished, 0}));
    EXPECT_EQ(data.profileSaves, 1);
    // The second mission is back at 0, so the change made for the file was undone after the
    // campaign was written.
    EXPECT_EQ(small.States(), (std::vector<int32_t>{KTMission::kShown, 0, 0}));
    EXPECT_EQ(KTScript::World()->newspaper, 0);
}

}  // namespace
