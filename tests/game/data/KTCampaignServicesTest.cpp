// The game data behind the shell's seam: the campaign's answers, the running mission's short
// briefings, and the profile side handed to the services the campaign was given.
#include <gtest/gtest.h>

#include <optional>

#include "CampaignFixture.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/data/KTCampaignServices.h"

using namespace campaigntest;

namespace {

// The profile side, as the calls it got.
struct Profiles : KTGameDataStandIn {
    void GetScreenSize(float& w, float& h) override { w = 1024, h = 768; }
    void TakeCampaignTotals() override { calls.push_back("totals"); }
    bool WriteCampaign(QFFile&) override { calls.push_back("write"); return false; }
    void SaveProfiles() override { calls.push_back("save"); }
    std::vector<std::string> calls;
};

}  // namespace

TEST(CampaignServices, TheCampaignAnswersOnceCreated)
{
    CampaignFolder world;
    world.Mission("MA").Mission("MB").Soldier("GAN1", "gangster");
    world.folder.Write();
    Profiles profiles;
    KTCampaignServices data(profiles);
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

    // The profile side is the given one's.
    float w = 0, h = 0;
    data.GetScreenSize(w, h);
    EXPECT_EQ(w, 1024.0f);
    QFFile file;
    EXPECT_FALSE(data.WriteCampaign(file));
    data.TakeCampaignTotals();
    data.SaveProfiles();
    EXPECT_EQ(profiles.calls, (std::vector<std::string>{"write", "totals", "save"}));

    data.DestroyCampaign();
    EXPECT_EQ(KTCampaign::GetInstance(), nullptr);
    EXPECT_EQ(data.GetCurrentMission(), nullptr);
    installed.reset();
    EXPECT_NE(&KTGameDataServices::Get(), &data);
}

TEST(CampaignServices, EachMissionStartsWithEmptyBriefingsThatTheSavegameCarries)
{
    Profiles profiles;
    KTCampaignServices data(profiles);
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
