#pragma once
// The campaign map screen's scratch game: the demo campaign's tables, the game data behind the
// shell's seam with the default player "Player" current and the campaign made, and a resource
// file with the message boxes' pictures and the fonts the boxes write with, a silent sound system,
// over the headless screen, its stepped clock and the page driver.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTServices.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTCampaignServices.h"
#include "game/data/KTSaveGame.h"
#include "game/menus/KTMessageBox.h"
#include "game/sprites/KTFontManager.h"
#include "support/PageDriver.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ProfileTables.h"
#include "tools/ResFileBuilder.h"

namespace maptest {

inline std::string Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return fixtures::PictureRecord(fixtures::Picture565{w, h, std::vector<uint16_t>(size_t(w) * h, colour)},
                                   0);
}

inline uint32_t Id(const char* text) { return KTMissionProfile::MakeId(text[0], text[1]); }

class MapScreenTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        root = files->dir.Path();
        saved = g_launchSettings;
        here.emplace(root);
        std::string error;
        fixtures::ProfileTableSet tables = fixtures::DemoProfileTables();
        ChangeTables(tables);
        ASSERT_TRUE(tables.Write(root / "Data/Configuration", error)) << error;

        std::filesystem::create_directories(root / "data/interface/fonts");
        fixtures::BitmapFontFixture spec =
            fixtures::BlockFont(u" abcdefghijklmnopqrstuvwxyz0123456789'.:_/\\-", 8, 4);
        testsupport::WriteFile(root / "data/interface/fonts/map.fnt", fixtures::BitmapFontFile(spec));
        std::string table;
        for (const char* name : {"Loading", "MenuButtonEnabled", "MenuButtonDisabled", "Version", "Tooltips"})
            table += std::string(name) + " : map.fnt ,\r\n";
        testsupport::WriteFile(root / "data/interface/fonts/map.cfg", table);
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\map.cfg"));

        fixtures::ResFileBuilder res;
        AddResources(res);
        ASSERT_TRUE(UseResourceFile(root / "map.res", res.Build()));

        data.emplace((root / "Savegames").string());
        ASSERT_TRUE(data->GetProfiles().CreateDefaultProfiles());
        KTServiceSet set = KTServices::Current();
        set.gameData = &*data;
        set.sound = &sound;
        scope.emplace(set);
        data->CreateCampaign();
        ASSERT_NE(KTCampaign::GetInstance(), nullptr);
    }
    void TearDown() override
    {
        KTMenuManager::SetPassHook(nullptr);
        if (data) data->DestroyCampaign();
        scope.reset();
        data.reset();
        here.reset();
        g_launchSettings = saved;
        MenuScreenTest::TearDown();
    }
    // The demo tables as a test wants them.
    virtual void ChangeTables(fixtures::ProfileTableSet&) {}
    // The message boxes' background and buttons, and the menu texts; a page test adds its own.
    virtual void AddResources(fixtures::ResFileBuilder& res)
    {
        std::vector<std::string> buttons;
        for (uint16_t colour : {0x4208, 0x8410, 0xC618, 0x2104}) buttons.push_back(Solid(96, 32, colour));
        res.States("BTTN", KTMessageBox::kButtonPicture, 0, 0b1111, buttons)
            .Picture(KTMessageBox::kPicture, 0, Solid(440, 220, 0x0400));
        res.Text(QFResourceManager::kMenuTexts, MenuTexts());
    }
    virtual std::vector<std::u16string> MenuTexts()
    {
        std::vector<std::u16string> texts(520, u"text");
        texts[209] = u"yes";
        texts[210] = u"no";
        return texts;
    }

    KTCampaign& Campaign() { return *KTCampaign::GetInstance(); }
    KTPlayerProfile& Player() { return *data->GetProfiles().GetCurrentProfile(); }
    KTSaveGame* Slot(const std::string& name, const std::u16string& description = u"mine")
    {
        return data->GetOrCreateSlot(description, name);
    }
    // A slot's savegame file (thumbnail with "_t") on this system.
    static std::filesystem::path FileOf(const KTSaveGame* slot, const char* suffix = "")
    {
        std::string name = slot->GetFileName() + suffix;
        for (char& c : name)
            if (c == '\\') c = '/';
        return name;
    }
    // The page on top of the manager's loop, of that type.
    template <class Page>
    static Page* Top(KTMenuManager& manager)
    {
        const std::vector<KTMenuPage*>* top = manager.TopList();
        return top && !top->empty() ? dynamic_cast<Page*>(top->front()) : nullptr;
    }

    std::filesystem::path root;
    KTLaunchSettings saved;
    std::optional<testsupport::CurrentDirIn> here;
    std::optional<KTCampaignServices> data;
    testsupport::SilentSound sound;
    std::optional<KTServiceScope> scope;
};

}  // namespace maptest
