#pragma once
// The key configuration and sound options pages over a game folder of our own: the pages'
// pictures (buttons, the key list's scroll bar, the choices, the slider's seven step pictures,
// the backgrounds), menu texts "t" and the id's digits as letters, the fonts the pages name, the
// two demo key sets in "Data\Configuration" and a profile archive "Saves\Profiles" holding the
// default profile, the game's profiles.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/menus/KTMenuKeyConfig.h"
#include "game/menus/KTMenuSound.h"
#include "game/sprites/KTFontManager.h"
#include "support/PageDriver.h"
#include "tools/FontFiles.h"
#include "tools/KeySetFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace optionpages {

namespace fs = std::filesystem;

inline fixtures::Picture565 Plain(uint16_t w, uint16_t h, uint16_t colour)
{
    return {w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
}

// The menu text of an id: "t" and the id's digits as the letters a to j (the fonts have no
// digits).
inline std::u16string T(int id)
{
    std::u16string text = u"t";
    for (char digit : std::to_string(id)) text += char16_t(u'a' + (digit - '0'));
    return text;
}

inline constexpr uint16_t kStepWidth = 20;

// A box on the screen for the page driver to point at (a row of a list, a slider's step).
struct Spot : QFControl {
    explicit Spot(const QFGeoBoundingBox2D& box) { m_box = box; }
    void SetDrawTarget(int32_t) override {}
    void ReleaseResources() override {}
    void Update() override {}
    void Invalidate() override {}
    QFDrawRecord* CollectDraw(uint32_t) override { return nullptr; }
    QFUIMessage* HandlePointer(const QFPointerEvent&) override { return nullptr; }
};

class OptionPagesTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        menutest::MenuScreenTest::SetUp();
        root = files->dir.Path();
        fixtures::ResFileBuilder res;
        std::vector<std::string> buttons;
        for (uint16_t colour : {0x4208, 0x8410, 0xC618, 0x2104})
            buttons.push_back(fixtures::PictureRecord(Plain(96, 32, colour), 0));
        std::vector<std::string> scrollbar;
        for (uint16_t h : {7, 1, 7, 10, 10, 10})
            scrollbar.push_back(fixtures::PictureRecord(Plain(8, h, 0x8410), 0));
        std::vector<std::string> choice;
        for (int i = 0; i < 12; ++i)
            choice.push_back(fixtures::PictureRecord(Plain(120, 20, uint16_t(0x0841 * i)), 0));
        std::vector<std::string> steps;
        for (int i = 0; i < 7; ++i)
            steps.push_back(fixtures::PictureRecord(Plain(kStepWidth, 16, uint16_t(0x1000 * (i + 1))), 0));
        res.States("BTTN", KTMenuKeyConfig::kButtonPicture, 0, 0b1111, buttons)
            .PictureList(KTMenuKeyConfig::kListPicture, 0, scrollbar)
            .PictureList(KTMenuSound::kChoicePicture, 0, choice)
            .PictureList(KTMenuSound::kStepPicture, 0, steps)
            .Picture(KTMenuKeyConfig::kBackground, 0, fixtures::PictureRecord(Plain(800, 600, 0x0001), 0))
            .Picture(KTMenuSound::kBackground, 0, fixtures::PictureRecord(Plain(800, 600, 0x0002), 0));
        std::vector<std::u16string> texts(200);
        for (int i = 0; i < 200; ++i) texts[size_t(i)] = T(i);
        res.Text(QFResourceManager::kMenuTexts, texts);
        ASSERT_TRUE(UseResourceFile(root / "options.res", res.Build()));

        here = std::make_unique<testsupport::CurrentDirIn>(root);
        fs::create_directories(root / "Data/Interface/Fonts");
        fixtures::BitmapFontFixture spec = fixtures::BlockFont(u" abcdefghijklmnopqrstuvwxyz|", 8, 4);
        testsupport::WriteFile(root / "Data/Interface/Fonts/p.fnt", fixtures::BitmapFontFile(spec));
        std::string table;
        for (const char* name :
             {"Default", "MissionTitle", "MenuButtonEnabled", "MenuButtonDisabled", "MenuOptionsEnabled",
              "MenuOptionsDisabled", "ListDefault", "ListFocused", "ListSelected"})
            table += std::string(name) + " : p.fnt ,\r\n";
        testsupport::WriteFile(root / "Data/Interface/Fonts/p.cfg", table);
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\p.cfg"));
        fs::create_directories(root / "Data/Configuration");
        std::string error;
        ASSERT_TRUE(fixtures::WriteDemoKeySets(root, error)) << error;

        fs::create_directories(root / "Saves");
        profiles = std::make_unique<KTPlayerProfileManager>("Saves");
        ASSERT_TRUE(profiles->Load());
        KTPlayerProfileManager::SetInstance(profiles.get());
        profile = profiles->GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
    }
    void TearDown() override
    {
        KTPlayerProfileManager::SetInstance(nullptr);
        profiles.reset();
        KTMenuManager::SetPassHook(nullptr);
        here.reset();
        menutest::MenuScreenTest::TearDown();
    }

    fs::path root;
    std::unique_ptr<testsupport::CurrentDirIn> here;
    std::unique_ptr<KTPlayerProfileManager> profiles;
    KTPlayerProfile* profile = nullptr;
};

}  // namespace optionpages
