// The demo tree's localized resources read back through the game: each mission's texts in the
// language folder, the characters' lines, and the loading screen's three pictures.
#include <gtest/gtest.h>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "game/data/KTCampaign.h"
#include "game/menus/KTLocalizedResources.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionTexts.h"
#include "tools/DemoResources.h"
#include "tools/LocalizedTableFiles.h"
#include "tools/MemorySurfaceHost.h"

TEST(DemoMissionTexts, TheGameReadsEachMissionsTextsAndTheCharactersLines)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::CurrentDirIn cwd(dir.Path());
    const KTLaunchSettings saved = g_launchSettings;
    g_launchSettings.SetDefaults();
    ClearSearchPaths();
    AddSearchPath("1033");
    {
        fixtures::MemorySurfaceHost host;
        QFResourceManager resources(host);
        for (const char* file : QFResourceManager::kStartupFiles)
            ASSERT_TRUE(resources.AddResourceFile(file));
        KTCampaign campaign;
        KTLocalizedResources localized;
        for (size_t i = 0; i < demo::DemoMissions().size(); ++i) {
            const demo::DemoMissionTexts& mission = demo::DemoMissions()[i];
            uint32_t id = 0;
            for (int c = 0; mission.id[c]; ++c) id |= uint32_t(uint8_t(mission.id[c])) << (8 * c);
            campaign.SelectMission(id);
            std::u16string text;
            for (uint32_t n = 0; n < 3; ++n) {
                localized.GetMissionText(text, n, 0);
                EXPECT_EQ(text, mission.texts[n]) << mission.id << " text " << n;
            }
            localized.GetMissionTitle(text, 2, 0);
            EXPECT_EQ(text, mission.results[1]);
            localized.GetMissionTitle(text, 1, 0);
            EXPECT_EQ(text, mission.failure);
            EXPECT_EQ(localized.GetPopupText(0, text), KTPageServices::PopupText::Found);
            EXPECT_EQ(text, mission.popups[0]);
            KTMissionResources::Description briefings;
            ASSERT_TRUE(localized.GetCurrentMission(briefings));
            EXPECT_EQ(size_t(briefings.briefingCount), mission.briefings.size());
            EXPECT_EQ(localized.GetMissionResourceHandle(0), int32_t(demo::kDemoLogo));
        }
        localized.LoadExclamations();
        // Every soldier and civilian of the demo campaign has its lines.
        EXPECT_EQ(localized.ActorTable().Count(), 11);
        std::u16string line;
        localized.GetActorText(fixtures::FourCharId("CIV2"), 1, 1, line);
        EXPECT_EQ(line, u"Stop right there!");
        std::string sound;
        ASSERT_TRUE(resources.GetSoundName(localized.GetEntries()[0].resource, 1, sound));
        EXPECT_EQ(sound, "stop.wav");
    }
    ClearSearchPaths();
    g_launchSettings = saved;

    QFFile pak;
    ASSERT_EQ(pak.Open((dir.Path() / "Data/Interface/Loading.pak").string(), QFFile::ModeRead), 0);
    for (int i = 0; i < 3; ++i) {
        QFPicturePacked picture;
        ASSERT_TRUE(picture.Read(pak)) << i;
        EXPECT_EQ(picture.Width(), 800);
        EXPECT_EQ(picture.Height(), 600);
    }
    EXPECT_EQ(uint32_t(pak.Tell()), pak.Size());
}
