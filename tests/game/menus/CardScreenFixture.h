#pragma once
// What the card pages' tests (the character cards, mission preparation, the speakeasy, the
// sportsclub) run over: the headless screen and page driver with the pages' own resource file in
// place of the toolkit page's (the cards' faces and backs, level slots, strip, team slot and
// portraits, a menu portrait per character, and what the test adds), the interface layout of
// four team slots and the portrait binding, the game data and sound as services, and the
// drag-and-drop manager behind the messenger. Each test fills in its campaign and its own
// pictures and texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerDragDrop.h"
#include "game/app/KTServices.h"
#include "game/data/CampaignFixture.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTDifficulty.h"
#include "game/menus/KTMenuCharacterCards.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuUserInterface.h"
#include "game/ui/KTWidgetUpgradePanel.h"
#include "support/PageDriver.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"
#include "tools/InterfaceLayoutFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace cardpages {

constexpr int32_t kSlotPicture = 30, kFaces = 31, kMenuFaces = 40;
constexpr float kCardHeight = 100;
// Six gangsters and two agents.
const char* const kCodes[] = {"GAN1", "GAN2", "GAN3", "GAN4", "GAN5", "GAN6", "FED1", "FED2"};

inline std::string Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return fixtures::PictureRecord(fixtures::Picture565{w, h, std::vector<uint16_t>(size_t(w) * h, colour)},
                                   0);
}

class CardScreenTest : public menutest::MenuScreenTest {
protected:
    // The resource file's name, and the characters with a menu portrait and a binding entry.
    CardScreenTest(std::string file, std::vector<std::string> codes)
        : resourceFile(std::move(file)), portraitCodes(std::move(codes))
    {
    }

    void SetUp() override
    {
        MenuScreenTest::SetUp();
        // The page's own resources alone: the toolkit page's menu texts would hide the cards'.
        files->resources.reset();
        resources = std::make_unique<QFResourceManager>();
        MakeCampaign();

        WriteResources();
        WriteLayout();

        data.graphics.screenSize = QFGeoPoint2D(800, 600);
        KTServiceSet set = KTServices::Current();
        set.gameData = &data;
        set.sound = Sound();
        services = std::make_unique<KTServiceScope>(set);
        KTMessenger::DeleteInstance();
        KTMessengerDragDrop::SetProvider([] { return KTDragDropManager::GetInstance(); });
        Started();
    }
    void TearDown() override
    {
        manager.reset();
        root.reset();
        KTDragDropManager::GetInstance()->CancelDrag();
        KTMessengerDragDrop::SetProvider(nullptr);
        KTDragDropManager::DeleteInstance();
        KTMessenger::DeleteInstance();
        services.reset();
        Released();
        campaign.reset();
        resources.reset();
        MenuScreenTest::TearDown();
    }

    // The test's own world, made into the campaign.
    virtual void MakeCampaign() = 0;
    // The test's own pictures beside the cards' and slots'.
    virtual void AddPictures(fixtures::ResFileBuilder&) {}
    // The menu texts the pages read.
    virtual std::vector<std::u16string> MenuTexts() = 0;
    // Team slot i (0..3) of the layout.
    virtual fixtures::LayoutNode SlotControl(int i)
    {
        return fixtures::LayoutControl("Character", "+" + std::to_string(10 + 70 * i), "+10",
                                       "Slot" + std::to_string(i + 1), std::to_string(kSlotPicture));
    }
    virtual KTSoundServices* Sound() { return &sound; }
    // Once the services are in place.
    virtual void Started() {}
    // Once the services are gone, before the campaign goes.
    virtual void Released() {}

    // A place offering the characters, in the hiring map table.
    void Offer(const std::string& place, const std::string& characters)
    {
        world.folder.tables.map.Row()
            .Set(0, place)
            .Set(1, "Hallick")
            .Set(2, "Hallick")
            .Set(3, characters)
            .Set(4, "SpeakEasy");
    }
    void Write(const std::string& name, const std::string& text)
    {
        testsupport::WriteFile(world.folder.dir / ("Data/Configuration/" + name + ".xml"), text);
    }
    void WriteResources()
    {
        fixtures::ResFileBuilder b;
        std::vector<std::string> faceA, faceB, levelSlots, strip;
        for (uint16_t c : {0x4208, 0x8410, 0xC618, 0xFFFF})
            faceA.push_back(Solid(300, uint16_t(kCardHeight), c));
        for (int i = 0; i < 4; ++i) faceB.push_back(Solid(300, uint16_t(kCardHeight), 0x001F));
        for (uint16_t c : {0xF800, 0x07FF, 0x0019}) levelSlots.push_back(Solid(4, 4, c));
        for (size_t i = 0; i < 6; ++i)
            strip.push_back(Solid(i < 3 ? 8 : 4, i == 1 || i == 4 ? 1 : 7, 0x07E0));
        b.PictureList(KTWidgetUpgradePanel::kCardPicture, 0, faceA)
            .PictureList(KTMenuCharacterCards::kCardBack, 0, faceB)
            .PictureList(KTMenuCharacterCards::kLevelSlots, 0, levelSlots)
            .PictureList(KTMenuCharacterCards::kStripPicture, 0, strip)
            .PictureList(kSlotPicture, 0, {Solid(60, 60, 0x2104), Solid(60, 60, 0x4208)})
            .PictureList(kFaces, 0, {Solid(60, 60, 0x3186), Solid(60, 60, 0x39E7)});
        for (int i = 0; i < int(portraitCodes.size()); ++i)
            b.PictureList(uint32_t(kMenuFaces + i), 0,
                          {Solid(40, 40, uint16_t(0x1000 + i)), Solid(40, 40, uint16_t(0x2000 + i))});
        AddPictures(b);
        b.Text(QFResourceManager::kMenuTexts, MenuTexts());
        const auto path = world.folder.dir / ("Data/Interface/" + resourceFile);
        testsupport::WriteFile(path, b.Build());
        ASSERT_TRUE(QFResourceManager::GetInstance()->AddResourceFile(path));
    }
    // The four team slots at the bottom and the portrait binding, under the test's names and,
    // where the pages' Run reads them, under theirs too.
    void WriteLayout()
    {
        std::vector<fixtures::LayoutNode> slots;
        for (int i = 0; i < 4; ++i) slots.push_back(SlotControl(i));
        std::vector<fixtures::PortraitEntry> binding;
        for (size_t i = 0; i < portraitCodes.size(); ++i)
            binding.push_back({portraitCodes[i], kFaces, kMenuFaces + int(i)});
        const std::string layout =
            fixtures::InterfaceLayout(resourceFile, {fixtures::LayoutFrame("0", "480", "800", "600", slots)});
        const std::string bindings =
            fixtures::InterfaceLayout(resourceFile, {fixtures::LayoutPortraitBinding(binding)});
        Write("menu", layout);
        Write("binding", bindings);
        if (runNames) {
            Write("interface_configuration_menu", layout);
            Write("interface_portrait_binding", bindings);
        }
    }

    // The menu interface root: the layout's four slots, or the binding alone.
    void Root(bool withSlots)
    {
        root = std::make_unique<KTMenuUserInterface>(withSlots ? "Data\\Configuration\\menu.xml" : nullptr,
                                                     "Data\\Configuration\\binding.xml");
        manager = std::make_unique<KTMenuManager>(0, 0, 0, 0, nullptr, root.get());
    }

    const std::string resourceFile;
    const std::vector<std::string> portraitCodes;
    bool runNames = false;  // the layout and binding also under the names the pages' Run reads
    campaigntest::CampaignFolder world;
    campaigntest::Difficulty difficulty{KTDifficulty::kNormal};
    std::unique_ptr<KTCampaign> campaign;
    std::unique_ptr<QFResourceManager> resources;
    apptest::GameDataDouble data;
    testsupport::SilentSound sound;
    std::unique_ptr<KTServiceScope> services;
    std::unique_ptr<KTMenuUserInterface> root;
    std::unique_ptr<KTMenuManager> manager;
};

}  // namespace cardpages
