#pragma once
// The pages a running level opens, run as a player runs them on the headless screen: a game
// folder whose current mission is "MA", its description naming the level's dialogues and popup
// texts, a resource file with the pages' pictures, the speakers' portraits (distinct test ids in
// the speaker table), the menu texts and the sentences' texts and voices, the pages' fonts
// (block glyphs 20 x 40), and the sound system over the recording fake (initialised, its clock
// the screen's stepped one).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTServices.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTCampaignServices.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuDialogue.h"
#include "game/menus/KTPopup.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFontManager.h"
#include "platform/PlatformAudioFake.h"
#include "support/PageDriver.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"
#include "tools/FxBankFiles.h"
#include "tools/LocalizedTableFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ProfileTables.h"
#include "tools/ResFileBuilder.h"
#include "tools/WavFiles.h"

namespace levelpages {

inline constexpr uint16_t kButtonWidth = 96, kButtonHeight = 32;
inline constexpr uint16_t kPortraitWidth = 120, kPortraitHeight = 160;
inline constexpr int32_t kGlyphWidth = 20, kGlyphHeight = 40;
// The test's speaker table: entry n is picture kPortraits + n.
inline constexpr int32_t kPortraits = 900;
inline constexpr uint32_t kSentences = 700, kVoices = 701, kPopups = 702;
inline constexpr uint32_t kPanel = 252;         // the message boxes' and the mission-state panel's
inline constexpr uint32_t kVoiceFrames = 6615;  // 0.3 s at 22050 Hz

inline fixtures::Picture565 Plain(uint16_t w, uint16_t h, uint16_t colour)
{
    return {w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
}

class LevelPagesTest : public menutest::MenuScreenTest {
protected:
    // Dialogue 0: three sentences by speakers 0, 1 and 20; 1: none; 2: a sentence without a
    // voice, one whose voice file is missing, one whose name leaves the text folder, one with
    // an absolute name, one whose text and voice resources lack it.
    static std::vector<QFMissionItem> Dialogues()
    {
        return {QFMissionItem{kSentences, kVoices, {0, 1, 20}}, QFMissionItem{kSentences, kVoices, {}},
                QFMissionItem{kSentences + 10, kVoices + 10, {2, 3, 4, 5, 6}}};
    }
    // Popup 0 fits one page, 1 is long, 2 empty, 3 a word wider than the area.
    static std::vector<std::u16string> Popups()
    {
        std::u16string lengthy;
        for (int i = 0; i < 60; ++i) lengthy += std::u16string(u"word") + char16_t(u'a' + i % 26) + u" ";
        lengthy += u"end";
        return {u"the door is open", lengthy, u"", std::u16string(500, u'w')};
    }

    void SetUp() override
    {
        menutest::MenuScreenTest::SetUp();
        root = files->dir.Path();
        saved = g_launchSettings;
        g_launchSettings.soundOn = true;
        g_launchSettings.checkSoundData = false;
        const char* config = std::getenv("MARROWGATE_CONFIG_DIR");
        savedConfig = config ? config : "";
        setenv("MARROWGATE_CONFIG_DIR", (root / "config").c_str(), 1);

        fixtures::ResFileBuilder res;
        std::vector<std::string> states;
        for (uint16_t colour : {0x4208, 0x8410, 0xC618, 0x2104})
            states.push_back(fixtures::PictureRecord(Plain(kButtonWidth, kButtonHeight, colour), 0));
        res.States("BTTN", KTMenuDialogue::kNextPicture, 0, 0b1111, states)
            .States("BTTN", KTMenuDialogue::kClosePicture, 0, 0b1111, states)
            .Picture(KTMenuDialogue::kBackground, 0, fixtures::PictureRecord(Plain(496, 463, 0x0010), 0))
            .Picture(kPanel, 0, fixtures::PictureRecord(Plain(440, 220, 0x0400), 0));
        for (int32_t speaker = 0; speaker < KTMenuDialogue::kSpeakers; ++speaker) {
            std::vector<std::string> mouths;
            for (int32_t mouth = 0; mouth < 5; ++mouth)
                mouths.push_back(fixtures::PictureRecord(
                    Plain(kPortraitWidth, kPortraitHeight, uint16_t(0x1000 + speaker * 64 + mouth)), 0));
            res.PictureList(uint32_t(kPortraits + speaker), 0, mouths);
            KTMenuDialogue::SetSpeakerPortrait(uint32_t(speaker), kPortraits + speaker);
        }
        std::vector<std::u16string> menu(220, u"text");
        menu[KTPopup::kButtonText] = u"go on";
        menu[KTMenuDialogue::kNextText] = u"next";
        menu[KTMenuDialogue::kCloseText] = u"close";
        menu[209] = u"yes";
        res.Text(QFResourceManager::kMenuTexts, menu)
            .Text(kSentences, {u"first line", u"second line", u"third line"})
            .Wave(kVoices, {"one.wav", "two.wav", "three.wav"})
            .Text(kSentences + 10, {u"no voice", u"gone", u"up", u"rooted"})
            .Wave(kVoices + 10, {"", "gone.wav", "..\\up.wav", "\\rooted.wav"})
            .Text(kPopups, Popups());
        testsupport::WriteFile(root / "pages.res", res.Build());
        // The input's cursor keeps the resource manager it was made with: both are made again.
        driver.reset();
        input.reset();
        files->resources.reset();
        files->resources = std::make_unique<QFResourceManager>();
        ASSERT_TRUE(files->resources->AddResourceFile(root / "pages.res"));
        input = std::make_unique<QFThreadedInput>();
        driver = std::make_unique<menutest::PageDriver>(*input, clock);

        here.emplace(root);
        std::filesystem::create_directories(root / "data/interface/fonts");
        std::u16string codes = u" abcdefghijklmnopqrstuvwxyz";
        fixtures::BitmapFontFixture spec = fixtures::BlockFont(codes, kGlyphHeight, kGlyphWidth);
        for (auto& [code, glyph] : spec.glyphs) glyph.leading = glyph.trailing = 0;
        testsupport::WriteFile(root / "data/interface/fonts/pages.fnt", fixtures::BitmapFontFile(spec));
        testsupport::WriteFile(root / "data/interface/fonts/pages.cfg",
                               "PopupScroll : pages.fnt ,\r\nMenuButtonEnabled : pages.fnt ,\r\n"
                               "MenuButtonDisabled : pages.fnt ,\r\nLoading : pages.fnt ,\r\n");
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\pages.cfg"));

        std::string error;
        ASSERT_TRUE(fixtures::DemoProfileTables().Write(root / "Data/Configuration", error)) << error;
        WriteMission(Dialogues(), 4);
        ClearSearchPaths();
        AddSearchPath("1033");
        campaign.emplace();
        campaign->SelectMission(fixtures::FourCharId("MA\0\0"));
        for (const char* voice : {"one.wav", "two.wav", "three.wav"})
            fixtures::WriteToneWav((root / "Data/Text" / voice).string(), kVoiceFrames,
                                   fixtures::WavFormat{});

        ASSERT_TRUE(fixtures::WriteDemoSoundFiles(root.string(), error)) << error;
        g_launchSettings.soundsFolder = (root / "Data/Sounds").string();
        g_launchSettings.musicsFolder = (root / "Musics").string();
        data.emplace((root / "Savegames").string());
        data->GetProfiles().CreateDefaultProfiles();
        KTServiceSet set;
        set.gameData = &*data;
        scope.emplace(set);
        sound.CreateSound();
        std::string cause;
        ASSERT_TRUE(sound.Initialize(cause)) << cause;
        library.ClearCalls();
    }
    void TearDown() override
    {
        KTMenuManager::SetPassHook(nullptr);
        sound.DestroySound();
        scope.reset();
        data.reset();
        campaign.reset();
        KTLocalizedResources::DestroyInstance();
        for (int32_t speaker = 0; speaker < KTMenuDialogue::kSpeakers; ++speaker)
            KTMenuDialogue::SetSpeakerPortrait(uint32_t(speaker),
                                               KTMenuDialogue::kFirstSpeakerPicture + speaker);
        KTPopup::ForgetLastTick();
        ClearSearchPaths();
        here.reset();
        if (savedConfig.empty())
            unsetenv("MARROWGATE_CONFIG_DIR");
        else
            setenv("MARROWGATE_CONFIG_DIR", savedConfig.c_str(), 1);
        g_launchSettings = saved;
        menutest::MenuScreenTest::TearDown();
    }

    // MA's description: these dialogues, popups many popup texts in kPopups.
    void WriteMission(const std::vector<QFMissionItem>& dialogues, size_t popups)
    {
        QFMissionRecord r;
        r.textTable = 0;
        r.items = dialogues;
        r.groupHead = kPopups;
        r.group.assign(popups, 0);
        testsupport::WriteFile(root / "Data/Text/1033/LWLevelMA.lwd", fixtures::MissionFile(r));
        KTLocalizedResources::GetInstance().ReleaseMissionResource(0);
    }
    // The page on top of the manager's loop, of that type.
    template <class Page>
    static Page* Top(KTMenuManager& manager)
    {
        const std::vector<KTMenuPage*>* top = manager.TopList();
        return top && !top->empty() ? dynamic_cast<Page*>(top->front()) : nullptr;
    }
    // The streams opened so far, by file name.
    std::vector<std::string> VoicesOpened() const
    {
        std::vector<std::string> names;
        for (const std::string& call : library.Calls())
            if (call.rfind("OpenStream(", 0) == 0)
                names.push_back(
                    std::filesystem::path(call.substr(11, call.find(',') - 11)).filename().string());
        return names;
    }

    std::filesystem::path root;
    KTLaunchSettings saved;
    std::string savedConfig;
    std::optional<testsupport::CurrentDirIn> here;
    std::optional<KTCampaign> campaign;
    std::optional<KTCampaignServices> data;
    std::optional<KTServiceScope> scope;
    platform::FakeAudioLibrary library;
    KTSound sound{library};
};

}  // namespace levelpages
