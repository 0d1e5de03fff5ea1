// The character state: knock-out meter, life points, skill levels and values, the difficulty
// adjustment of new records, misconduct and suspension, and the archive form.
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "QFLibNG/QFFile.h"
#include "game/data/KTStateHuman.h"

using namespace campaigntest;

namespace {

std::array<uint32_t, kSkillCount> LevelsOf(const KTState& state)
{
    std::array<uint32_t, kSkillCount> levels{};
    for (size_t s = 0; s < kSkillCount; ++s) levels[s] = state.GetSkillLevel(KTSkill(s));
    return levels;
}

KTSoldierProfile Profile(KTCharacterType type, std::array<int32_t, kSkillCount> levels,
                         int32_t charismaLock = 0)
{
    KTSoldierProfile profile;
    profile.characterType = type;
    profile.skillLevels = levels;
    profile.charismaLock = charismaLock;
    profile.maximumLife = 120;
    return profile;
}

}  // namespace

TEST(StateHuman, KnockoutMeterHasHysteresis)
{
    KTStateHuman state;
    const struct {
        uint32_t value;
        bool knockedOut;
        uint32_t meter;
    } steps[] = {
        {60, true, 60},    // rising above 50
        {40, true, 40},    // falling, not below 30: still out
        {20, false, 20},   // falling below 30
        {45, false, 45},   // rising, not above 50
        {45, false, 45},   // the same value is no rise
        {400, true, 300},  // stored as 300
        {300, true, 300},  // no fall
        {29, false, 29},
    };
    for (const auto& step : steps) {
        state.SetKnockout(step.value);
        EXPECT_EQ(state.IsKnockedOut(), step.knockedOut) << step.value;
        EXPECT_EQ(state.GetKnockout(), step.meter) << step.value;
    }
}

TEST(StateHuman, LifePointsStayBetweenZeroAndTheProfilesMaximum)
{
    const KTSoldierProfile profile = Profile(KTCharacterType::Gangster, {});
    KTStateHuman state(&profile);
    EXPECT_EQ(state.GetLifePoints(), 120);  // a new record has the profile's maximum
    state.AddLifePoints(-500);
    EXPECT_EQ(state.GetLifePoints(), 0);
    state.AddLifePoints(+500);
    EXPECT_EQ(state.GetLifePoints(), 120);
    state.AddLifePoints(INT32_MIN);
    EXPECT_EQ(state.GetLifePoints(), 0);

    KTState plain;
    EXPECT_EQ(plain.GetLifePoints(), 100);
}

TEST(StateHuman, SkillLevelsAndValues)
{
    KTStateHuman state;
    state.SetSkillLevel(KTSkill::Shooting, 9);
    EXPECT_EQ(state.GetSkillLevel(KTSkill::Shooting), 5u);
    state.AddSkillValue(KTSkill::Shooting, 30);
    state.AddSkillValue(KTSkill::Shooting, -30);
    EXPECT_EQ(state.GetSkillValue(KTSkill::Shooting), 0);  // level 5 changes nothing

    state.SetSkillLevel(KTSkill::Medicine, 2);
    const struct {
        int32_t amount, value;
    } steps[] = {{30, 30}, {90, 100}, {-40, 60}, {-500, 0}, {INT32_MAX, 100}};
    for (const auto& step : steps) {
        state.AddSkillValue(KTSkill::Medicine, step.amount);
        EXPECT_EQ(state.GetSkillValue(KTSkill::Medicine), step.value) << step.amount;
    }
}

TEST(StateHuman, DifficultyAdjustsTheLevelsOfNewRecords)
{
    using T = KTCharacterType;
    const std::array<int32_t, kSkillCount> levels = {0, 1, 4, 5, 3};
    const struct {
        int32_t difficulty;
        int32_t side;
        T type;
        int32_t charismaLock;
        std::array<uint32_t, kSkillCount> expected;
    } cases[] = {
        {0, 0, T::Gangster, 0, {0, 3, 5, 5, 5}},  // the player's side: +2 on levels that are not 0
        {0, 0, T::Fed, 0, {0, 0, 3, 4, 2}},       // the other side: -1, not below 0
        {0, 1, T::Cop, 0, {0, 3, 5, 5, 5}},       // cops count with side 1
        {0, 1, T::Gangster, 0, {0, 0, 3, 4, 2}},
        {1, 0, T::Gangster, 0, {0, 1, 4, 5, 3}},  // normal: as in the table
        {1, 0, T::Fed, 0, {0, 1, 4, 5, 3}},
        {2, 0, T::Fed, 0, {2, 3, 5, 5, 5}},       // the other side: +2, zero levels included
        {2, 0, T::Gangster, 0, {0, 0, 3, 4, 2}},  // the player's side: -1
        {2, 0, T::Gangster, 1, {0, 0, 3, 4, 3}},  // ... but not the locked charisma
        {2, 1, T::Fed, 1, {0, 0, 3, 4, 3}},
        {2, 0, T::Man, 1, {2, 3, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        const KTSoldierProfile profile = Profile(c.type, levels, c.charismaLock);
        EXPECT_EQ(KTState::AdjustedLevels(profile, c.side, c.difficulty), c.expected)
            << "difficulty " << c.difficulty << " side " << c.side << " type " << int(c.type);
    }

    // A new record takes the current difficulty and the campaign's side (0 without one).
    Difficulty easy(0);
    const KTSoldierProfile gangster = Profile(T::Gangster, levels);
    EXPECT_EQ(LevelsOf(KTStateHuman(&gangster)), (std::array<uint32_t, kSkillCount>{0, 3, 5, 5, 5}));
}

TEST(StateHuman, MisconductScoreAndSuspension)
{
    const KTSoldierProfile gangster = Profile(KTCharacterType::Gangster, {});
    const KTSoldierProfile fed = Profile(KTCharacterType::Fed, {});
    const KTStateHuman::Counters counters = {0, 0, 2, 9};
    EXPECT_EQ(KTStateHuman(&gangster).GetMisconductScore(&counters), 10);  // hits do not count
    EXPECT_EQ(KTStateHuman(&fed).GetMisconductScore(&counters), 29);

    KTStateHuman state(&fed);
    state.AddMisconduct(3, 9);
    EXPECT_EQ(state.GetSuspension(), 0);
    state.AddMisconduct(3, 1);  // score 10: suspended for five missions without a campaign
    EXPECT_EQ(state.GetSuspension(), 5);
    state.AddMisconduct(0, 10);  // a suspension that is not 0 stays
    EXPECT_EQ(state.GetSuspension(), 5);
    state.SetSuspension(2);
    EXPECT_EQ(state.GetMisconduct()[3], 10);
    state.SetSuspension(0);  // also clears the counters, so the next misconduct suspends again
    EXPECT_EQ(state.GetMisconduct(), (KTStateHuman::Counters{}));
    state.AddMisconduct(1, 1);
    EXPECT_EQ(state.GetSuspension(), 5);
}

TEST(StateHuman, SuspensionsNeverGoBelowZero)
{
    // Three won Tribunal places: five less six would be a suspension that never runs out.
    CampaignFolder world;
    world.Mission("MA", "", "Port").Mission("MB", "", "Motel").Mission("MC", "", "Brothel");
    world.Place("Port", "Tribunal").Place("Motel", "Tribunal").Place("Brothel", "Tribunal");
    world.Soldier("GAN1", "gangster");
    auto campaign = world.Make();
    for (KTMission& mission : campaign->GetMissions()) mission.SetState(KTMission::kShown);
    ASSERT_EQ(campaign->CountWonTribunals(), 3);

    KTStateHuman state(campaign->GetProfiles().FindSoldierProfile(profiletest::Id("GAN1")));
    state.AddMisconduct(2, 2);
    EXPECT_EQ(state.GetSuspension(), 0);
    state.SetSuspension(-3);
    EXPECT_EQ(state.GetSuspension(), 0);

    // Two Tribunals: one mission.
    campaign->GetMissions()[2].SetState(KTMission::kNotPlayed);
    state.AddMisconduct(2, 2);
    EXPECT_EQ(state.GetSuspension(), 1);
}

TEST(StateHuman, ArchiveFormRoundTrips)
{
    CampaignFolder world;
    world.Soldier("GAN1", "gangster", 0, {1, 2, 3, 4, 5}, 90).Soldier("GAN2", "gangster");
    auto campaign = world.Make();
    const KTSoldierProfile* profile = campaign->GetProfiles().FindSoldierProfile(profiletest::Id("GAN2"));

    KTStateHuman written(profile);
    written.SetName(u"Lou \u00e9");
    written.SetInMission(true);
    written.SetKnockout(70);
    written.AddLifePoints(-33);
    written.SetSkillLevel(KTSkill::Throwing, 4);
    written.AddSkillValue(KTSkill::Medicine, 17);
    written.AddMisconduct(1, 3);
    written.SetSuspension(2);
    written.AddItem(44);

    testsupport::ScratchDir dir;
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "state", QFFile::ModeWrite), 0);
        ASSERT_TRUE(written.Serialize(file));
    }
    // Reference (table and index), the name, two flag bytes, life, meter, five levels, four
    // counters, five values and the suspension.
    EXPECT_EQ(testsupport::ReadFile(dir / "state").size(), 8u + 2 + 2 * 5 + 2 + 4 + 4 + 20 + 16 + 20 + 4);

    KTStateHuman read;
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "state", QFFile::ModeRead), 0);
        ASSERT_TRUE(read.Serialize(file));
    }
    EXPECT_EQ(read.GetProfile(), profile);
    EXPECT_EQ(read.GetName(), written.GetName());
    EXPECT_TRUE(read.IsInMission());
    EXPECT_TRUE(read.IsKnockedOut());
    EXPECT_EQ(read.GetKnockout(), 70u);
    EXPECT_EQ(read.GetLifePoints(), 67);
    EXPECT_EQ(LevelsOf(read), LevelsOf(written));
    EXPECT_EQ(read.GetSkillValue(KTSkill::Medicine), 17);
    EXPECT_EQ(read.GetMisconduct(), written.GetMisconduct());
    EXPECT_EQ(read.GetSuspension(), 2);
    EXPECT_TRUE(read.GetItems().empty());  // carried objects are not saved

    // Cut short in the misconduct counters: a warning and false; what was read stays.
    const std::string bytes = testsupport::ReadFile(dir / "state");
    testsupport::WriteFile(dir / "short", bytes.substr(0, bytes.size() - 30));
    KTStateHuman cut;
    testsupport::CollectWarnings warnings;
    QFFile file;
    ASSERT_EQ(file.Open(dir / "short", QFFile::ModeRead), 0);
    EXPECT_FALSE(cut.Serialize(file));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
    EXPECT_EQ(cut.GetMisconduct(), written.GetMisconduct());
    EXPECT_EQ(cut.GetSuspension(), 0);
}

TEST(StateHuman, ANegativeSuspensionReadsAsNone)
{
    KTStateHuman written;
    testsupport::ScratchDir dir;
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "state", QFFile::ModeWrite), 0);
        ASSERT_TRUE(written.Serialize(file));
    }
    std::string bytes = testsupport::ReadFile(dir / "state");
    bytes.replace(bytes.size() - 4, 4, std::string("\xfd\xff\xff\xff", 4));  // -3
    testsupport::WriteFile(dir / "state", bytes);
    KTStateHuman read;
    read.SetSuspension(4);
    QFFile file;
    ASSERT_EQ(file.Open(dir / "state", QFFile::ModeRead), 0);
    ASSERT_TRUE(read.Serialize(file));
    EXPECT_EQ(read.GetSuspension(), 0);
}

TEST(StateHuman, CarriedObjectsAreFoundThroughTheWorld)
{
    World world;
    KTObjectProfile revolver, knife;
    world.objects = {{7, &revolver}, {8, &knife}, {9, &knife}};
    KTStateHuman state;
    for (int32_t id : {7, 9, 8, 9}) state.AddItem(id);
    EXPECT_EQ(state.FindItem(&knife), 9);
    EXPECT_EQ(state.FindItem(nullptr), KTState::kNoElement);
    state.RemoveItem(9);
    EXPECT_EQ(state.GetItems(), (std::vector<int32_t>{7, 8, 9}));
    state.RemoveItem(KTState::kNoElement);
    EXPECT_TRUE(state.GetItems().empty());
}
