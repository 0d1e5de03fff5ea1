// The demo tree's localized resources read back through the game: each mission's texts in the
// language folder, the characters' lines, and the loading screen's three pictures.
#include <gtest/gtest.h>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "game/data/KTCampaign.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuCharacterCards.h"
#include "game/menus/KTMenuDialogue.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoDialogue.h"
#include "tools/DemoMissionTexts.h"
#include "tools/DemoResources.h"
#include "tools/LocalizedTableFiles.h"
#include "tools/MemorySurfaceHost.h"

// Copies the demo tree into a scratch folder, makes that the current directory and reads the tree
// through the game's own classes, comparing each answer with the tables in the demo namespace. The
// startup resource files are added before any query, and a mission is selected before the
// localized texts are asked for, because those queries pass mission id 0, which stands for the
// campaign's current mission. The loading pictures come last, read straight from their pak file
// without the resource manager.
TEST(DemoMissionTexts, TheGameReadsEachMissionsTextsAndTheCharactersLines)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::CurrentDirIn cwd(dir.Path());
    // The launch settings are one global object, so the old values are kept here and put back at
    // the end for the tests that follow.
    const KTLaunchSettings saved = g_launchSettings;
    g_launchSettings.SetDefaults();
    ClearSearchPaths();
    AddSearchPath("1033");
    {
        // The inner block destroys the campaign and both resource objects before the search paths
        // are cleared and the settings put back. The host is declared before the resource manager
        // that takes it, so it outlives it.
        fixtures::MemorySurfaceHost host;
        QFResourceManager resources(host);
        for (const char* file : QFResourceManager::kStartupFiles)
            ASSERT_TRUE(resources.AddResourceFile(file));
        KTCampaign campaign;
        KTLocalizedResources localized;
        for (size_t i = 0; i < demo::DemoMissions().size(); ++i) {
            const demo::DemoMissionTexts& mission = demo::DemoMissions()[i];
            uint32_t id = 0;
            // Packs the characters with the first one in the lowest byte: "MA" gives 0x4D | 0x41
            // << 8 = 0x414D. The cast through uint8_t keeps a negative char from spreading ones
            // into the higher bytes.
            for (int c = 0; mission.id[c]; ++c) id |= uint32_t(uint8_t(mission.id[c])) << (8 * c);
            campaign.SelectMission(id);
            std::u16string text;
            for (uint32_t n = 0; n < 3; ++n) {
                localized.GetMissionText(text, n, 0);
                EXPECT_EQ(text, mission.texts[n]) << mission.id << " text " << n;
            }
            // Kind 2 is the second string of the results table and kind 1 the failure text; both
            // overwrite the same string.
            localized.GetMissionTitle(text, 2, 0);
            EXPECT_EQ(text, mission.results[1]);
            localized.GetMissionTitle(text, 1, 0);
            EXPECT_EQ(text, mission.failure);
            EXPECT_EQ(localized.GetPopupText(0, text), KTPageServices::PopupText::Found);
            EXPECT_EQ(text, mission.popups[0]);
            KTMissionResources::Description briefings;
            ASSERT_TRUE(localized.GetCurrentMission(briefings));
            EXPECT_EQ(size_t(briefings.briefingCount), mission.briefings.size());
            // Its own case file, covering the preparation page's card area.
            const int32_t picture = localized.GetMissionResourceHandle(0);
            // The pictures are numbered in mission order, so reordering the missions without their
            // pictures fails here.
            EXPECT_EQ(picture, int32_t(demo::kDemoLogo + i));
            QFGeoPoint2D size;
            EXPECT_TRUE(resources.GetResourceSize(uint32_t(picture), size));
            EXPECT_EQ(
                size,
                QFGeoPoint2D(KTMenuCharacterCards::kCardArea.max.x - KTMenuCharacterCards::kCardArea.min.x,
                             KTMenuCharacterCards::kCardArea.max.y - KTMenuCharacterCards::kCardArea.min.y));
        }
        // The first mission's dialogue: three sentences whose texts and voices the resources
        // name, each voice a file of the text folder; the speakers' sixteen portraits, five
        // mouths each.
        campaign.SelectMission(fixtures::FourCharId("MA\0\0"));
        // The loop above left the last mission selected; id 0 means the first one again after the
        // SelectMission call.
        const KTMissionResourceDescription* m1 = localized.GetMissionResource(0);
        ASSERT_NE(m1, nullptr);
        ASSERT_EQ(m1->items.size(), 1u);
        const QFMissionItem& dialogue = m1->items[0];
        // Asserted rather than expected, because n indexes both lists below.
        ASSERT_EQ(dialogue.values.size(), demo::DemoDialogueSentences().size());
        for (uint32_t n = 0; n < dialogue.values.size(); ++n) {
            const demo::DemoSentence& sentence = demo::DemoDialogueSentences()[n];
            std::u16string text;
            std::string voice;
            // One index n runs through three parallel lists: the text table, the voice table and
            // the speakers in values.
            ASSERT_TRUE(resources.GetText(dialogue.first, n, text)) << n;
            EXPECT_EQ(text, sentence.text);
            ASSERT_TRUE(resources.GetSoundName(dialogue.second, n, voice)) << n;
            EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Data/Text" / voice)) << voice;
            EXPECT_EQ(dialogue.values[n], sentence.speaker);
        }
        for (uint32_t speaker = 0; speaker < uint32_t(KTMenuDialogue::kSpeakers); ++speaker)
            EXPECT_EQ(resources.GetStateCount(uint32_t(KTMenuDialogue::SpeakerPortrait(speaker))), 5u)
                << speaker;
        // Equal state counts would not reveal one portrait returned for every speaker; this does.
        EXPECT_NE(KTMenuDialogue::SpeakerPortrait(15), KTMenuDialogue::SpeakerPortrait(0));
        localized.LoadExclamations();
        // Every soldier and civilian of the demo campaign has its lines.
        EXPECT_EQ(localized.ActorTable().Count(), 11);
        std::u16string line;
        // Row and column count from 0, so this is the second line of the second row.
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
        // The pictures lie one after another, and each Read starts where the last one stopped.
        ASSERT_TRUE(picture.Read(pak)) << i;
        EXPECT_EQ(picture.Width(), 800);
        EXPECT_EQ(picture.Height(), 600);
    }
    // Nothing may follow the third picture.
    EXPECT_EQ(uint32_t(pak.Tell()), pak.Size());
}
