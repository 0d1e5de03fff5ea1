// The game data behind the shell's seam: the campaign's answers, the running mission's short
// briefings, and the totals the current player takes.
#include <gtest/gtest.h>

#include <optional>

#include "CampaignFixture.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTServices.h"
#include "game/data/KTCampaignServices.h"

using namespace campaigntest;

namespace {

}  // namespace

TEST(CampaignServices, TheCampaignAnswersOnceCreated)
{
    CampaignFolder world;
    world.Mission("MA").Mission("MB").Soldier("GAN1", "gangster");
    world.folder.Write();
    KTCampaignServices data;
    KTServiceSet services;
    services.gameData = &data;
    std::optional<KTServiceScope> installed(std::in_place, services);
    EXPECT_EQ(&KTGameDataServices::Get(), &data);

    // Before the campaign exists, nothing is current and nothing breaks.
    data.SelectMission(MissionId("MA"));
    data.EndMission(true);
    data.SetSaveBonus(70);
    EXPECT_EQ(data.GetCurrentMission(), nullptr);
    EXPECT_EQ(data.GetSaveBonus(), 0u);

    data.CreateCampaign();
    ASSERT_NE(data.GetCampaign(), nullptr);
    EXPECT_EQ(KTCampaign::GetInstance(), data.GetCampaign());
    EXPECT_EQ(data.GetCampaignStamp(), data.GetCampaign()->GetStamp());
    data.SelectMission(MissionId("MB"));
    KTMissionEntry* mission = data.GetCurrentMission();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(data.GetMissionIdOf(mission), MissionId("MB"));
    EXPECT_EQ(data.GetMissionIdOf(nullptr), 0u);
    data.SetSaveBonus(60);
    EXPECT_EQ(data.GetCampaign()->GetSaveBonus(), 60u);
    data.EndMission(false);
    EXPECT_EQ(data.GetCampaign()->GetMissions()[1].GetState(), KTMission::kNotPlayed);
    data.EndMission(true);
    EXPECT_EQ(data.GetCampaign()->GetMissions()[1].GetState(), KTMission::kAccomplished);
    data.GetCampaign()->Reset(1, false);
    EXPECT_EQ(data.GetCampaignSide(), 1);

    // The totals go to the current player.
    data.LoadPlayerProfiles();
    data.GetCampaign()->SetTotalScore(120);
    data.TakeCampaignTotals();
    EXPECT_EQ(data.GetProfiles().GetCurrentProfile()->GetScore(), 120);

    data.DestroyCampaign();
    EXPECT_EQ(KTCampaign::GetInstance(), nullptr);
    EXPECT_EQ(data.GetCurrentMission(), nullptr);
    installed.reset();
    EXPECT_EQ(KTServices::Current().gameData, nullptr);
}

TEST(CampaignServices, EachMissionStartsWithEmptyBriefingsThatTheSavegameCarries)
{
    KTCampaignServices data;
    KTShortBriefings* first = data.GetShortBriefings();
    ASSERT_NE(first, nullptr);
    first->Add(3, true, false);
    first->Add(-1, false, true);
    testsupport::ScratchDir dir;
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "game", QFFile::ModeWrite), 0);
        ASSERT_TRUE(data.SerializeShortBriefings(file));
    }
    data.ResetShortBriefings();
    EXPECT_FALSE(data.GetBriefingList().Contains(3));
    EXPECT_FALSE(data.GetBriefingList().Contains(-1));
    QFFile file;
    ASSERT_EQ(file.Open(dir / "game", QFFile::ModeRead), 0);
    ASSERT_TRUE(data.SerializeShortBriefings(file));
    EXPECT_EQ(data.GetBriefingList().GetActive(), (std::vector<KTShortBriefingList::Entry>{{3, 1}}));
    EXPECT_EQ(data.GetBriefingList().GetInactive(), (std::vector<KTShortBriefingList::Entry>{{-1, 2}}));
}

// The pages reach the profiles through the global: it is the services' own while they live, and
// a manager made elsewhere (a tool's, a test's) neither takes it nor clears it.
TEST(CampaignServices, TheirProfilesAreTheGamesWhileTheyLive)
{
    {
        KTCampaignServices data("Saves");
        EXPECT_EQ(KTPlayerProfileManager::GetInstance(), &data.GetProfiles());
        {
            KTPlayerProfileManager other("Other");
        }
        EXPECT_EQ(KTPlayerProfileManager::GetInstance(), &data.GetProfiles());
    }
    EXPECT_EQ(KTPlayerProfileManager::GetInstance(), nullptr);
}
