// The campaign: its life from construction and resets, the current mission, the missions and
// places of a side, the reputation, the end of a mission, and the roster and group.
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "QFLibNG/QFRandom.h"
#include "game/data/KTCharacterSlot.h"

using namespace campaigntest;
using profiletest::Id;

namespace {

// The mission world's slots take every member, or only the listed profiles.
struct Slot : KTCharacterSlot {
    // An empty list means no restriction. A slot that should accept nobody therefore needs a
    // profile no member has, as the GAN9 slot of a later test does.
    explicit Slot(std::vector<uint32_t> profiles = {}) : only(std::move(profiles)) {}
    bool Accepts(const KTStateHuman& candidate) const override
    {
        // The match is by profile id, not by record, so two records of the same profile are
        // equally acceptable.
        return only.empty() || std::find(only.begin(), only.end(), candidate.GetProfile()->id) != only.end();
    }
    std::vector<uint32_t> only;
};

// Gives one entry per slot in slot order, with "-" for a slot without a member, so a whole
// assignment can be compared with one list.
std::vector<std::string> SlotIds(const std::vector<Slot>& slots)
{
    std::vector<std::string> ids;
    for (const Slot& slot : slots) ids.push_back(slot.member ? Ids({slot.member})[0] : "-");
    return ids;
}

// The pointers lead into the caller's vector. It must outlive the assignment and must not grow
// meanwhile, since a reallocation would leave them dangling.
std::vector<KTCharacterSlot*> Pointers(std::vector<Slot>& slots)
{
    std::vector<KTCharacterSlot*> list;
    for (Slot& slot : slots) list.push_back(&slot);
    return list;
}

// Seven gangsters of reputation 0 on a campaign of two missions, started on side 0.
struct SevenGangsters : ::testing::Test {
    // Runs before each test of the fixture. The roster has to exist before its pointers are
    // copied, so StartNewCampaign comes before the copy into members.
    void SetUp() override
    {
        // MB names MA as its prerequisite and lies at the Motel. The Port has a map entry with one
        // Newspaper, and the reputation reward for winning MA rests on it.
        world.Mission("MA", "", "Port").Mission("MB", "MA", "Motel").Place("Port", "Newspaper");
        for (int i = 1; i <= 7; ++i) world.Soldier("GAN" + std::to_string(i), "gangster");
        campaign = world.Make();
        campaign->StartNewCampaign();
        campaign->SelectMission(MissionId("MA"));
        // A copy of the roster's pointers, so members[i] stays GAN(i+1) even after the campaign
        // moves records between its roster, group and fallen.
        members = campaign->GetRoster();
    }
    // Declared before the campaign and so destroyed after it: the folder is still there while the
    // campaign is torn down.
    CampaignFolder world;
    std::unique_ptr<KTCampaign> campaign;
    std::vector<KTStateHuman*> members;
};

}  // namespace

// Checks the state straight after construction, and that the campaign takes its stamp from the
// shared random generator. The inner scope ends the campaign's life, so that the instance pointer
// can be checked before and after.
TEST(Campaign, ConstructionListsTheMissionsAndRegistersTheCampaign)
{
    CampaignFolder world;
    world.Mission("M1").Mission("P1").Mission("MA");
    QFSeedRandom(99);
    const int32_t first = QFRandom();
    // Seeding again with the same number rewinds the generator. The constructor's first draw is
    // then the value just kept in first, which makes the stamp predictable.
    QFSeedRandom(99);
    {
        auto campaign = world.Make();
        EXPECT_EQ(KTCampaign::GetInstance(), campaign.get());
        EXPECT_EQ(campaign->GetMissions().size(), 3u);
        EXPECT_EQ(campaign->GetCurrentMission(), nullptr);
        EXPECT_EQ(campaign->GetReputation(), 100);
        EXPECT_EQ(campaign->GetSide(), 0);
        EXPECT_EQ(campaign->GetStamp(), uint32_t(first));  // the game's one generator
        // With no current mission the answer is true. The open state does not depend on a final
        // mission having been selected.
        EXPECT_TRUE(campaign->IsFinalMissionOpen());
        const uint32_t next = campaign->RandomValue();
        EXPECT_LE(next, 32767u);
        // RandomValue has a side effect: the number it returns, from 0 to 32767, also becomes the
        // new stamp.
        EXPECT_EQ(campaign->GetStamp(), next);
    }
    EXPECT_EQ(KTCampaign::GetInstance(), nullptr);
}

// A profile is taken when its group belongs to the side and its reputation is 0. GAN2 with 5 and
// FED3 with 10 stay out, "Vantorre" counts for side 0, and "hallick" is taken for neither side.
TEST(Campaign, StartNewCampaignTakesTheSidesProfilesOfReputationZeroInTableOrder)
{
    CampaignFolder world;
    world.Mission("M1").Mission("P1");
    world.Soldier("GAN1", "gangster", 0).Soldier("FED1", "fed", 0).Soldier("GAN2", "gangster", 5);
    world.Soldier("COP1", "cop", 0).Soldier("GAN3", "Vantorre", 0).Soldier("FED2", "fed", 0);
    world.Soldier("HAL1", "hallick", 0).Soldier("FED3", "fed", 10).Soldier("GAN4", "gangster", 0);
    auto campaign = world.Make();

    const struct {
        int32_t side;
        std::vector<std::string> ids;
    } cases[] = {
        {0, {"GAN1", "GAN3", "GAN4"}}, {1, {"FED1", "FED2"}},  // cops are not taken
    };
    for (const auto& c : cases) {
        // Reset sets the side and empties the roster, and StartNewCampaign then fills it for that
        // side. In the other order the reset would throw away the members just taken.
        campaign->Reset(c.side, false);
        campaign->StartNewCampaign();
        EXPECT_EQ(Ids(campaign->GetRoster()), c.ids) << c.side;
        EXPECT_EQ(Ids(campaign->GetGroup()), c.ids) << c.side;
    }

    // Twice: new records of the same profiles; the fallen stay.
    campaign->GetRoster()[0]->AddLifePoints(-1000);
    campaign->SelectMission(MissionId("P1"));
    campaign->EndMission(true);
    ASSERT_EQ(Ids(campaign->GetFallen()), std::vector<std::string>{"FED1"});
    campaign->StartNewCampaign();
    // FED1 is back in the roster although he is among the fallen. StartNewCampaign does not leave
    // out fallen profiles, so IsFallen and IsInRoster can both be true for one id.
    EXPECT_EQ(Ids(campaign->GetRoster()), cases[1].ids);
    EXPECT_EQ(Ids(campaign->GetFallen()), std::vector<std::string>{"FED1"});
    EXPECT_TRUE(campaign->IsFallen(Id("FED1")));
    EXPECT_TRUE(campaign->IsInRoster(Id("FED1")));
    EXPECT_FALSE(campaign->IsInRoster(Id("GAN1")));
}

// Separates the two kinds of reset. With false, mission states, totals, custom values, reputation
// and the fallen stay, while roster, script values and current mission go. With true, the progress
// is cleared as well.
TEST(Campaign, ResetKeepsOrClearsProgress)
{
    CampaignFolder world;
    world.Mission("MA").Mission("MB").Soldier("GAN1", "gangster");
    auto campaign = world.Make();
    // Puts a value different from the fresh one into each field checked later. It indexes the
    // first roster member, so the campaign must be on side 0, where GAN1 is available.
    auto play = [&] {
        campaign->StartNewCampaign();
        campaign->SelectMission(MissionId("MA"));
        campaign->GetRoster()[0]->AddLifePoints(-500);
        campaign->EndMission(true);
        campaign->SetTotalScore(500);
        campaign->SetSaveBonus(40);
        campaign->CustomValues()[3] = 9;
        campaign->SetValue(2, 4);
        // Reputation starts at 100 and cannot rise above it, so the win leaves no surplus and the
        // loss of 30 gives the 70 expected after the first reset.
        campaign->AdjustReputation(-30);
    };
    play();
    ASSERT_EQ(campaign->GetFallen().size(), 1u);

    campaign->Reset(1, false);  // a new game on a side: the progress stays
    EXPECT_EQ(campaign->GetSide(), 1);
    EXPECT_EQ(campaign->GetMissions()[0].GetState(), KTMission::kAccomplished);
    EXPECT_EQ(campaign->GetMissionsAccomplished(), 1);
    EXPECT_EQ(campaign->GetTotalScore(), 500);
    EXPECT_EQ(campaign->CustomValues()[3], 9);
    EXPECT_EQ(campaign->GetReputation(), 70);
    EXPECT_EQ(campaign->GetFallen().size(), 1u);
    EXPECT_TRUE(campaign->GetRoster().empty());
    // The values set through SetValue are cleared here, although CustomValues keeps its entry. The
    // two stores have different lifetimes.
    EXPECT_FALSE(campaign->AnyValueSet());
    EXPECT_EQ(campaign->GetCurrentMission(), nullptr);

    // Back to side 0 before playing again: this world has no fed, so on side 1 the roster would be
    // empty and play would index past its end.
    campaign->Reset(0, false);
    play();
    campaign->Reset(0, true);  // a new player: a campaign as the constructor makes it
    EXPECT_EQ(campaign->GetMissions()[0].GetState(), KTMission::kNotPlayed);
    EXPECT_EQ(campaign->GetMissionsAccomplished(), 0);
    EXPECT_EQ(campaign->GetTotalScore(), 0);
    EXPECT_EQ(campaign->GetSaveBonus(), 0u);
    EXPECT_EQ(campaign->CustomValues()[3], 0);
    EXPECT_EQ(campaign->GetReputation(), 100);
    EXPECT_TRUE(campaign->GetFallen().empty());
}

// Follows the current mission through its forms: an entry of the campaign's list, a single mission
// made from file names, and none. GetCurrentIndex tells the first two apart, GetCurrentMission the
// last.
TEST(Campaign, CurrentMissionByIdOrByFileNames)
{
    CampaignFolder world;
    world.Mission("MA", "", "End", "Harbour", "Harbour").Mission("MB", "MA", "End", "Hotel", "Hotel");
    auto campaign = world.Make();

    campaign->SelectMission(MissionId("MB"));
    ASSERT_NE(campaign->GetCurrentMission(), nullptr);
    EXPECT_EQ(campaign->GetCurrentMission()->GetId(), MissionId("MB"));
    EXPECT_FALSE(campaign->HasNoPrerequisites());

    // The arguments are the mission file and the proto level. Both match those of MA once letter
    // case is ignored, so the list entry itself becomes current instead of a copy.
    campaign->SetCurrentMission("harbour", "HARBOUR");  // letter case ignored
    EXPECT_EQ(campaign->GetCurrentIndex(), 0);

    // Another mission file on a known proto level: a mission of its own, copied.
    campaign->SetCurrentMission("Harbour_night", "hotel");
    KTMission* single = campaign->GetCurrentMission();
    ASSERT_NE(single, nullptr);
    // kNoMission does not mean that there is no current mission: a single mission has no place in
    // the list. Code that indexes GetMissions with this value must check it first.
    EXPECT_EQ(campaign->GetCurrentIndex(), KTCampaign::kNoMission);
    EXPECT_EQ(single->GetProfile()->missionFileName, "Harbour_night");
    EXPECT_EQ(single->GetProfile()->protoLevelName, "Hotel");
    // The single mission has a profile object of its own, so its changed file name does not reach
    // the entry of MB in the list.
    EXPECT_NE(single->GetProfile(), campaign->GetMissions()[1].GetProfile());
    EXPECT_EQ(single->GetProfile()->prerequisites, campaign->GetMissions()[1].GetProfile()->prerequisites);
    EXPECT_TRUE(campaign->IsFinalMissionOpen());

    // An unknown id leaves no current mission, the single one deleted.
    campaign->SelectMission(MissionId("ZZ"));
    EXPECT_EQ(campaign->GetCurrentMission(), nullptr);

    // Turns a fatal report into an exception for the rest of this test, so that the unknown proto
    // level can be checked without ending the process.
    testsupport::FatalThrows fatal;
    EXPECT_THROW(campaign->SetCurrentMission("x", "nowhere"), testsupport::FatalReport);
}

// The final mission is ML for side 0 and PA for side 1. It is open while unplayed: state 2 closes
// ML and state 1 closes PA. Another current mission gives false whatever its state.
TEST(Campaign, FinalMissionsAndSides)
{
    CampaignFolder world;
    world.Mission("M1").Mission("ML").Mission("PA").Mission("P1");
    auto campaign = world.Make();
    const struct {
        int32_t side;
        const char* mission;
        int32_t state;
        bool open;
    } cases[] = {
        {0, "ML", 0, true}, {0, "ML", 2, false}, {0, "M1", 0, false}, {0, "PA", 0, false},
        {1, "PA", 0, true}, {1, "PA", 1, false}, {1, "ML", 0, false},
    };
    for (const auto& c : cases) {
        // Reset comes first because it also drops the current mission. Selecting before it would
        // leave a null pointer for the SetState call below.
        campaign->Reset(c.side, false);
        campaign->SelectMission(MissionId(c.mission));
        campaign->GetCurrentMission()->SetState(c.state);
        EXPECT_EQ(campaign->IsFinalMissionOpen(), c.open) << c.side << " " << c.mission << " " << c.state;
        // Reset with false keeps mission states, so the state is put back by hand. Otherwise the
        // state 2 of ML would leak into the following cases and the counts after the loop.
        campaign->GetCurrentMission()->SetState(0);
    }

    campaign->Reset(0, false);
    EXPECT_FALSE(campaign->IsSideCompleted(0));
    EXPECT_EQ(campaign->CountPlayedMissions(), 0);
    // Entries 0 and 1 are M1 and ML, the two missions of side 0. One is set to 1 and the other to
    // 2, which shows that both states count as played.
    campaign->GetMissions()[0].SetState(1);
    campaign->GetMissions()[1].SetState(2);
    EXPECT_TRUE(campaign->IsSideCompleted(0));
    EXPECT_EQ(campaign->CountPlayedMissions(), 2);
    std::vector<const KTMissionProfile*> police;
    campaign->CollectMissionsOfSide(1, police);
    ASSERT_EQ(police.size(), 2u);
    EXPECT_EQ(police[0]->id, MissionId("PA"));

    CampaignFolder empty;
    auto none = empty.Make();
    EXPECT_TRUE(none->IsSideCompleted(1));  // a side without missions
}

// A place is won for a side by an accomplished mission whose id ends in a letter. M1 at the Motel
// is accomplished too but wins nothing for side 0, while PA wins the same place for side 1.
TEST(Campaign, PlacesAreWonByLetteredMissionsOnly)
{
    CampaignFolder world;
    world.Mission("MA", "", "Port")
        .Mission("M1", "", "Motel")
        .Mission("MB", "", "Port")
        .Mission("PA", "", "Motel");
    world.Mission("MC", "", "Factory");
    world.Place("Port", "Newspaper-Tribunal").Place("Motel", "Newspaper");
    auto campaign = world.Make();
    auto& missions = campaign->GetMissions();
    for (KTMission& m : missions) m.SetState(KTMission::kAccomplished);

    using L = KTMissionLocation;
    EXPECT_TRUE(campaign->IsPlaceWon(0, L::Port));
    EXPECT_FALSE(campaign->IsPlaceWon(0, L::Motel));  // only by a numbered mission
    EXPECT_TRUE(campaign->IsPlaceWon(1, L::Motel));
    std::vector<L> places;
    campaign->CollectWonPlaces(0, places);
    // MA and MB both lie at the Port, yet it appears once. The places come in the order of the
    // missions that won them, Port before Factory.
    EXPECT_EQ(places, (std::vector<L>{L::Port, L::Factory}));  // each place once
    // The Motel has a Newspaper too, but side 0 has not won it, so the Port's is the one counted.
    EXPECT_EQ(campaign->CountWonPlaces(0, KTMapResource::Newspaper), 1);
    EXPECT_EQ(campaign->CountWonPlaces(0, KTMapResource::Weaponry), 0);  // Factory has no map entry
    EXPECT_EQ(campaign->CountWonTribunals(), 1);

    // Each call that succeeds takes one accomplished mission at the place to kShown. The Port has
    // two, so the first call changes MA, the second MB, and the third finds nothing left.
    EXPECT_TRUE(campaign->AcknowledgePlaceWon(0, L::Port));
    EXPECT_EQ(missions[0].GetState(), KTMission::kShown);
    EXPECT_TRUE(campaign->AcknowledgePlaceWon(0, L::Port));
    EXPECT_EQ(missions[2].GetState(), KTMission::kShown);
    EXPECT_FALSE(campaign->AcknowledgePlaceWon(0, L::Port));  // every one at 1 already
    EXPECT_FALSE(campaign->AcknowledgePlaceWon(0, L::Motel));
    // Acknowledging does not give the place back: a mission in state kShown still counts as won.
    EXPECT_TRUE(campaign->IsPlaceWon(0, L::Port));
}

// The amount is halved at difficulty 0, used as it is at 1 and doubled at 2, and the sum is held
// within 0 to 100. Halves are cut toward zero: 25 gives 12, so 50 becomes 62, and -7 gives -3, so
// 50 becomes 47. INT32_MIN doubled must end at 0, not wrap round.
TEST(Campaign, ReputationScalesWithTheDifficulty)
{
    CampaignFolder world;
    auto campaign = world.Make();
    const struct {
        int32_t difficulty, start, amount, result;
    } cases[] = {
        {0, 50, -1, 50}, {0, 50, 25, 62},  {0, 50, 7, 53},   {0, 50, -7, 47}, {1, 50, 7, 57},
        {1, 50, -60, 0}, {2, 100, -60, 0}, {2, 90, 30, 100}, {2, 50, 0, 50},  {2, 50, INT32_MIN, 0},
    };
    for (const auto& c : cases) {
        Difficulty difficulty(c.difficulty);
        // Even halved, -200 is -100, enough to bring any reputation down to 0. Each case thus
        // starts from a known value.
        campaign->AdjustReputation(-200);
        // Undoes the scaling in advance. For a start of 50 it passes 100 at difficulty 0, 50 at 1
        // and 25 at 2, and each of them arrives as 50.
        campaign->AdjustReputation(c.start * (c.difficulty == 2 ? 1 : c.difficulty == 0 ? 4 : 2) / 2);
        ASSERT_EQ(campaign->GetReputation(), c.start);
        campaign->AdjustReputation(c.amount);
        EXPECT_EQ(campaign->GetReputation(), c.result) << c.difficulty << " " << c.amount;
    }
}

// The reward is the number of places won times 10, less the civilians harmed, then scaled by
// difficulty. With 4 harmed at difficulty 2 it is (10 - 4) * 2 = 12. With 25 harmed at difficulty
// 0 it is -15 / 2, cut to -7.
TEST_F(SevenGangsters, EndMissionBooksAWonMissionOnce)
{
    const struct {
        int32_t difficulty;
        int32_t harmed;
        int32_t reputation;
    } rewards[] = {
        // 10 for the one Newspaper place won, less the civilians harmed.
        {0, 0, 5}, {1, 0, 10}, {2, 0, 20}, {1, 4, 6}, {2, 4, 12}, {0, 25, -7},
    };
    for (const auto& r : rewards) {
        Difficulty difficulty(r.difficulty);
        World played;
        played.harmed = r.harmed;
        // Back to unplayed, since a mission already accomplished is not booked a second time and
        // the later rows would show no change.
        campaign->GetMissions()[0].SetState(0);
        campaign->AdjustReputation(-200);
        // Scaled by the difficulty, the three amounts all give 50. That leaves room for the
        // largest reward, 20, and for the loss of 7 without touching either limit.
        campaign->AdjustReputation(r.difficulty == 0 ? 100 : r.difficulty == 2 ? 25 : 50);
        const int32_t before = campaign->GetReputation();
        campaign->EndMission(true);
        EXPECT_EQ(campaign->GetMissions()[0].GetState(), KTMission::kAccomplished);
        EXPECT_EQ(campaign->GetReputation(), before + r.reputation) << r.difficulty << " " << r.harmed;
    }
    const int32_t accomplished = campaign->GetMissionsAccomplished();
    const int32_t reputation = campaign->GetReputation();
    campaign->EndMission(true);  // booked already
    // An unplayed state rules out that the lost mission is ignored just because it was booked
    // before. The loss itself must leave count, reputation and state alone.
    campaign->GetMissions()[0].SetState(0);
    campaign->EndMission(false);  // lost
    EXPECT_EQ(campaign->GetMissionsAccomplished(), accomplished);
    EXPECT_EQ(campaign->GetReputation(), reputation);
    EXPECT_EQ(campaign->GetMissions()[0].GetState(), KTMission::kNotPlayed);
}

// Members 1 and 4 die, members 2 and 3 are suspended for two missions and one, and member 5
// carries a revolver. One EndMission then has to sort them into fallen, roster and group and clear
// the equipment.
TEST_F(SevenGangsters, EndMissionMovesTheDeadAndRunsSuspensionsDown)
{
    KTObjectProfile revolver;
    revolver.id = Id("REVO");
    World played;
    played.objects = {{1, &revolver}};
    members[1]->AddLifePoints(-1000);
    members[4]->AddLifePoints(-1000);
    members[2]->SetSuspension(2);
    members[3]->SetSuspension(1);
    members[5]->AddItem(1);
    // The equipment entries are made when a member joins the group. GAN6 was in it before he got
    // the revolver, so the group is emptied and filled again to record the item.
    campaign->ClearGroup();
    for (KTStateHuman* m : members) campaign->AddToGroup(m);
    ASSERT_EQ(campaign->GetGroupEquipment().size(), 1u);

    campaign->EndMission(true);
    EXPECT_EQ(Ids(campaign->GetFallen()), (std::vector<std::string>{"GAN5", "GAN2"}));  // from the last
    EXPECT_EQ(Ids(campaign->GetRoster()), (std::vector<std::string>{"GAN1", "GAN3", "GAN4", "GAN6", "GAN7"}));
    // Still suspended: out of the group, in the roster; a suspension run out stays.
    EXPECT_EQ(Ids(campaign->GetGroup()), (std::vector<std::string>{"GAN1", "GAN4", "GAN6", "GAN7"}));
    // Suspensions drop by one per mission ended: GAN3 goes from 2 to 1 and stays out of the group,
    // GAN4 goes from 1 to 0 and keeps his place.
    EXPECT_EQ(members[2]->GetSuspension(), 1);
    EXPECT_EQ(members[3]->GetSuspension(), 0);
    EXPECT_TRUE(campaign->GetGroupEquipment().empty());
    EXPECT_EQ(campaign->GetMissionsAccomplished(), 1);

    // A fallen record taken out of the fallen lets its character be offered again, and stays
    // valid for the world that may still hold it; a living one is not among them.
    EXPECT_FALSE(campaign->RemoveFromFallen(members[0]));
    EXPECT_FALSE(campaign->RemoveFromFallen(nullptr));
    EXPECT_TRUE(campaign->RemoveFromFallen(members[4]));
    EXPECT_FALSE(campaign->RemoveFromFallen(members[4]));
    EXPECT_EQ(Ids(campaign->GetFallen()), (std::vector<std::string>{"GAN2"}));
    EXPECT_FALSE(campaign->IsFallen(Id("GAN5")));
    // Reads the record after its removal, which works because removing does not delete it. The
    // 1000 points taken away stopped at 0 instead of going negative.
    EXPECT_EQ(members[4]->GetLifePoints(), 0);

    // Every suspension runs out.
    campaign->GetMissions()[1].SetState(0);
    campaign->SelectMission(MissionId("MB"));
    campaign->EndMission(true);
    // GAN3 had left the group after the first mission and his count still went from 1 to 0, so the
    // countdown covers the roster and not just the group.
    EXPECT_EQ(members[2]->GetSuspension(), 0);
}

// Without special slots, members go into slots in group order, and members beyond the slots are
// left out.
TEST_F(SevenGangsters, SevenMembersFillFourSlotsInOrder)
{
    std::vector<Slot> slots(4);
    std::vector<float> steps;
    campaign->AssignGroupToMission(Pointers(slots), [&](float step) { steps.push_back(step); });
    EXPECT_EQ(SlotIds(slots), (std::vector<std::string>{"GAN1", "GAN2", "GAN3", "GAN4"}));
    // The callback runs four times, once for each slot filled, with 10 divided by the group's size
    // of seven. The steps therefore add up to about 5.7 here, not to 10.
    EXPECT_EQ(steps, std::vector<float>(4, 10.0f / 7));

    // Members 6 and 7 are never candidates, even with slots left.
    std::vector<Slot> many(7);
    campaign->AssignGroupToMission(Pointers(many));
    EXPECT_EQ(SlotIds(many), (std::vector<std::string>{"GAN1", "GAN2", "GAN3", "GAN4", "GAN5", "-", "-"}));
}

// Shows the order of service: restricted slots first, then the open ones, and last a fallback that
// ignores Accepts. GAN3 goes to his own slot, GAN1 to the open one, and GAN2 to the slot that
// accepts nobody.
TEST_F(SevenGangsters, SlotsThatTakeFewMembersAreServedFirst)
{
    std::vector<Slot> slots;
    slots.emplace_back();                                   // anyone
    slots.emplace_back(std::vector<uint32_t>{Id("GAN3")});  // only GAN3
    slots.emplace_back(std::vector<uint32_t>{Id("GAN9")});  // nobody: filled when nothing else goes
    Slot held;
    held.member = members[6];
    slots.push_back(held);  // holds GAN7 and keeps it
    campaign->AssignGroupToMission(Pointers(slots));
    EXPECT_EQ(SlotIds(slots), (std::vector<std::string>{"GAN1", "GAN3", "GAN2", "GAN7"}));

    // One member and two free slots: the first free slot in the first pass.
    campaign->ClearGroup();
    campaign->AddToGroup(members[5]);
    std::vector<Slot> three(3);
    // GAN1 holds this slot without being in the group. The assignment leaves him there and puts
    // GAN6 into the next slot.
    three[0].member = members[0];
    campaign->AssignGroupToMission(Pointers(three));
    EXPECT_EQ(SlotIds(three), (std::vector<std::string>{"GAN1", "GAN6", "-"}));

    // No group: nothing happens.
    campaign->ClearGroup();
    std::vector<Slot> none(2);
    campaign->AssignGroupToMission(Pointers(none));
    EXPECT_EQ(SlotIds(none), (std::vector<std::string>{"-", "-"}));
}

// Membership goes by record address, not by profile: the same record cannot join twice, while a
// second record of the same profile can.
TEST_F(SevenGangsters, RosterAndGroupByIdentity)
{
    KTObjectProfile revolver, knife;
    revolver.id = Id("REVO");
    knife.id = Id("KN");
    World played;
    // Elements 1 and 3 share the revolver's profile, so the carrier yields two REVO entries.
    // Element 99 is not in this world and yields none.
    played.objects = {{1, &revolver}, {2, &knife}, {3, &revolver}};
    KTStateHuman* carrier = members[0];
    for (int32_t item : {1, 2, 3, 99}) carrier->AddItem(item);

    campaign->ClearGroup();
    campaign->AddToGroup(carrier);
    campaign->AddToGroup(carrier);  // in the group already: no entries
    std::vector<std::string> carried;
    for (const auto& [member, id] : campaign->GetGroupEquipment()) {
        EXPECT_EQ(member, carrier);
        carried.push_back(id);
    }
    EXPECT_EQ(carried, (std::vector<std::string>{"REVO", "KN", "REVO"}));  // the unknown element has none
    EXPECT_FALSE(campaign->RemoveFromGroup(members[1]));
    EXPECT_TRUE(campaign->RemoveFromGroup(carrier));
    // Leaving the group keeps the equipment entries. Leaving the roster, further down, is what
    // removes them.
    EXPECT_EQ(campaign->GetGroupEquipment().size(), 3u);  // entries stay

    // The roster owns its records; one already in it changes nothing, a second record of the
    // same profile is another member.
    campaign->AddToRoster(std::unique_ptr<KTStateHuman>(members[2]));
    EXPECT_EQ(campaign->GetRoster().size(), 7u);
    campaign->AddToRoster(std::make_unique<KTStateHuman>(members[2]->GetProfile()));
    EXPECT_EQ(campaign->GetRoster().size(), 8u);
    // Two members now have the profile GAN3. The lookup answers with the earlier record, not with
    // the one just added.
    EXPECT_EQ(campaign->FindRosterMemberByProfileId(Id("GAN3")), members[2]);

    // A record taken out of the roster leaves the group and the equipment with it.
    campaign->AddToGroup(carrier);
    // Ownership passes to the caller, so the record lives on in taken and can be offered to the
    // group again below. A second removal finds nothing and returns null.
    std::unique_ptr<KTStateHuman> taken = campaign->RemoveFromRoster(carrier);
    EXPECT_EQ(taken.get(), carrier);
    EXPECT_EQ(campaign->RemoveFromRoster(carrier), nullptr);
    EXPECT_TRUE(campaign->GetGroup().empty());
    EXPECT_TRUE(campaign->GetGroupEquipment().empty());
    EXPECT_FALSE(campaign->IsInRoster(Id("GAN1")));
    // A record outside the roster does not join the group.
    campaign->AddToGroup(taken.get());
    EXPECT_TRUE(campaign->GetGroup().empty());
}

// AddToValue adds to what is there, 3 + 2 = 5 at index 4, while SetValue replaces. An index
// outside the range is ignored on writing and reads as 0.
TEST(Campaign, UpgradePointsAndScriptValues)
{
    CampaignFolder world;
    auto campaign = world.Make();
    EXPECT_FALSE(campaign->AnyValueSet());
    campaign->AddToValue(4, 3);
    campaign->AddToValue(4, 2);
    campaign->SetValue(0, 1);
    EXPECT_EQ(campaign->GetValue(4), 5);
    EXPECT_EQ(campaign->GetValue(0), 1);
    EXPECT_TRUE(campaign->AnyValueSet());
    campaign->AddToValue(9, 1);  // no such skill: nothing
    EXPECT_EQ(campaign->GetValue(9), 0);
}
