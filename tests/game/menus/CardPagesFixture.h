#pragma once
// What the speakeasy's and the sportsclub's tests run over: the headless screen and page driver,
// a campaign of eight soldiers (six gangsters, two agents) at three places, a current player
// profile, the menu interface root with four team slots (or from the binding alone), the pages'
// pictures and texts in a resource file of their own, and the pages' calls beyond themselves
// (options, savegame list, thumbnail, map save) recorded instead of run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFPicture.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerDragDrop.h"
#include "game/app/KTServices.h"
#include "game/app/KTToolbox.h"
#include "game/data/CampaignFixture.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTPlayerProfile.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTStateHuman.h"
#include "game/menus/KTMenuCardPageCalls.h"
#include "game/menus/KTMenuCharacterCards.h"
#include "game/menus/KTMenuList.h"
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
const char* const kCodes[] = {"GAN1", "GAN2", "GAN3", "GAN4", "GAN5", "GAN6", "FED1", "FED2"};
const char* const kTrainings[][2] = {{"UPSH", "shooting"},
                                     {"UPTH", "throwing"},
                                     {"UPCC", "close combat"},
                                     {"UPFA", "medicine"},
                                     {"UPCH", "charisma"}};

inline std::string Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return fixtures::PictureRecord(fixtures::Picture565{w, h, std::vector<uint16_t>(size_t(w) * h, colour)},
                                   0);
}

// The page on top of the running loop, as the type asked for; null for another.
template <class Page>
Page* TopPage(KTMenuManager& manager)
{
    const std::vector<KTMenuPage*>* list = manager.TopList();
    return list && !list->empty() ? dynamic_cast<Page*>(list->front()) : nullptr;
}

// A press of the page's control, as the control reports it.
inline void Press(KTMenuPage& page, QFControl& control)
{
    QFUIMessage message;
    message.code = QFUIMessageCode::Activated;
    message.source = &control;
    page.OnMessage(message);
}

// The calls the pages make beyond themselves, answered as the test says.
struct RecordedCalls : KTMenuCardPageCalls {
    bool RunOptions(QFUserInterface*) override
    {
        calls += "options;";
        if (newSize.x > 0)
            KTPlayerProfileManager::GetInstance()->GetCurrentProfile()->graphics.screenSize = newSize;
        return optionsAnswer;
    }
    KTMenuPair RunList(QFUserInterface*, uint8_t mode) override
    {
        calls += mode == KTMenuList::Save ? "save list;" : "load list;";
        return listAnswer;
    }
    std::unique_ptr<QFPicture> GrabThumbnail() override
    {
        calls += "thumbnail;";
        auto picture = std::make_unique<QFPicture>();
        thumbnail = picture.get();
        return picture;
    }
    bool SaveMapState(KTSaveGame* slot, QFPicture* picture) override
    {
        calls += "save map;";
        savedSlot = slot;
        savedThumbnail = picture;
        return true;
    }

    std::string calls;
    bool optionsAnswer = false;
    QFGeoPoint2D newSize{0, 0};  // 0: unchanged
    KTMenuPair listAnswer;
    const QFPicture* thumbnail = nullptr;
    KTSaveGame* savedSlot = nullptr;
    const QFPicture* savedThumbnail = nullptr;
};

class CardPagesTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        files->resources.reset();
        resources = std::make_unique<QFResourceManager>();
        input->Cursor().Attach(0);
        world.Mission("MA", "", "Port").Mission("MB", "", "Motel").Mission("PA", "", "Brothel");
        const int requirement[] = {0, 0, 40, 10, 0, 0, 0, 0};
        for (size_t i = 0; i < std::size(kCodes); ++i)
            world.Soldier(kCodes[i], kCodes[i][0] == 'G' ? "gangster" : "fed", requirement[i], levels[i]);
        Offer("Port", "GAN1-GAN4-FED2-GHST-GAN3");
        Offer("Motel", "GAN5-GAN6-GAN2");
        Offer("Brothel", "FED2-GAN6-FED1");
        Offer("TrainStation", "GAN1-GAN2-GAN3-GAN4-GAN5-GAN6");
        for (const auto& training : kTrainings)
            world.folder.tables.objects.Row()
                .Set(0, training[0])
                .Set(1, training[0])
                .Set(2, "upgrade")
                .Set(3, training[1]);
        campaign = world.Make();
        campaign->AdjustReputation(-70);  // a standing of 30

        WriteResources();
        std::vector<fixtures::LayoutNode> slots;
        for (int i = 0; i < 4; ++i)
            slots.push_back(fixtures::LayoutControl("Character", "+" + std::to_string(10 + 70 * i), "+10",
                                                    "Slot" + std::to_string(i + 1),
                                                    std::to_string(kSlotPicture)));
        std::vector<fixtures::PortraitEntry> binding;
        for (size_t i = 0; i < std::size(kCodes); ++i)
            binding.push_back({kCodes[i], kFaces, kMenuFaces + int(i)});
        // Under the test's names and under the ones the pages' Run reads.
        const std::string layout =
            fixtures::InterfaceLayout("cards.res", {fixtures::LayoutFrame("0", "480", "800", "600", slots)});
        const std::string bindings =
            fixtures::InterfaceLayout("cards.res", {fixtures::LayoutPortraitBinding(binding)});
        Write("menu", layout);
        Write("interface_configuration_menu", layout);
        Write("binding", bindings);
        Write("interface_portrait_binding", bindings);

        profiles = std::make_unique<KTPlayerProfileManager>((world.folder.dir.Path() / "Saves").string());
        KTPlayerProfile* profile = profiles->CreateProfile(u"ann", 1);
        profile->graphics.screenSize = QFGeoPoint2D(800, 600);
        profiles->SetCurrentProfile(profile);
        KTPlayerProfileManager::SetInstance(profiles.get());

        data.graphics.screenSize = QFGeoPoint2D(800, 600);
        KTServiceSet set = KTServices::Current();
        set.gameData = &data;
        set.sound = &sound;
        services = std::make_unique<KTServiceScope>(set);
        KTMessenger::DeleteInstance();
        KTMessengerDragDrop::SetProvider([] { return KTDragDropManager::GetInstance(); });
        KTMenuCardPageCalls::SetCurrent(&calls);
    }
    void TearDown() override
    {
        KTMenuCardPageCalls::SetCurrent(nullptr);
        manager.reset();
        root.reset();
        KTDragDropManager::GetInstance()->CancelDrag();
        KTMessengerDragDrop::SetProvider(nullptr);
        KTDragDropManager::DeleteInstance();
        KTMessenger::DeleteInstance();
        services.reset();
        KTPlayerProfileManager::SetInstance(nullptr);
        profiles.reset();
        campaign.reset();
        resources.reset();
        if (QFDrawManager* display = QFDrawManager::GetInstance(); display && display->GetWidth() != 800)
            display->SetResolution(800, 600, 16);
        MenuScreenTest::TearDown();
    }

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
        std::vector<std::string> faceA, faceB, levelSlots, strip, button;
        for (uint16_t c : {0x4208, 0x8410, 0xC618, 0xFFFF})
            faceA.push_back(Solid(300, uint16_t(kCardHeight), c));
        for (int i = 0; i < 4; ++i) faceB.push_back(Solid(300, uint16_t(kCardHeight), 0x001F));
        for (uint16_t c : {0xF800, 0x07FF, 0x0019}) levelSlots.push_back(Solid(4, 4, c));
        for (size_t i = 0; i < 6; ++i)
            strip.push_back(Solid(i < 3 ? 8 : 4, i == 1 || i == 4 ? 1 : 7, 0x07E0));
        for (uint16_t c : {0x1111, 0x2222, 0x3333, 0x4444}) button.push_back(Solid(100, 30, c));
        b.PictureList(KTWidgetUpgradePanel::kCardPicture, 0, faceA)
            .PictureList(KTMenuCharacterCards::kCardBack, 0, faceB)
            .PictureList(KTMenuCharacterCards::kLevelSlots, 0, levelSlots)
            .PictureList(KTMenuCharacterCards::kStripPicture, 0, strip)
            .PictureList(KTMenuCharacterCards::kArrivalMark, 0, {Solid(20, 20, 0xFFE0)})
            .PictureList(kSlotPicture, 0, {Solid(60, 60, 0x2104), Solid(60, 60, 0x4208)})
            .PictureList(kFaces, 0, {Solid(60, 60, 0x3186), Solid(60, 60, 0x39E7)})
            // The card pages' buttons, the distribution buttons, the five pools, the drag picture.
            .PictureList(255, 0, button)
            .PictureList(286, 0, button)
            .PictureList(292, 0, {Solid(18, 18, 0x7BEF)});
        for (uint32_t pool = 287; pool <= 291; ++pool) b.PictureList(pool, 0, button);
        for (int i = 0; i < int(std::size(kCodes)); ++i)
            b.PictureList(uint32_t(kMenuFaces + i), 0,
                          {Solid(40, 40, uint16_t(0x1000 + i)), Solid(40, 40, uint16_t(0x2000 + i))});
        std::vector<std::u16string> texts(500, u"t");
        texts[349] = u"speakeasy";
        texts[350] = u"standing %d";
        texts[351] = u"needs %d";
        texts[352] = u"sportsclub";
        for (int32_t id = 483; id <= 489; ++id) texts[size_t(id)] = u"tip " + ToWide(std::to_string(id));
        b.Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(world.folder.dir / "Data/Interface/cards.res", b.Build());
        ASSERT_TRUE(
            QFResourceManager::GetInstance()->AddResourceFile(world.folder.dir / "Data/Interface/cards.res"));
    }
    static std::u16string ToWide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    // The menu interface root: the layout's four slots, or the binding alone.
    void Root(bool withSlots)
    {
        root = std::make_unique<KTMenuUserInterface>(withSlots ? "Data\\Configuration\\menu.xml" : nullptr,
                                                     "Data\\Configuration\\binding.xml");
        manager = std::make_unique<KTMenuManager>(0, 0, 0, 0, nullptr, root.get());
    }
    void Hire(const std::string& code)
    {
        campaign->AddToRoster(
            std::make_unique<KTStateHuman>(campaign->GetProfiles().FindSoldierProfile(TagFromString(code))));
    }
    std::vector<std::string> Roster() { return campaigntest::Ids(campaign->GetRoster()); }

    // Skill levels by soldier (shooting, throwing, close combat, medicine, charisma).
    campaigntest::Levels levels[std::size(kCodes)] = {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1},
                                                      {3, 0, 2, 0, 0}, {5, 0, 1, 0, 0}, {2, 2, 2, 2, 2},
                                                      {0, 0, 0, 0, 0}, {4, 4, 4, 4, 4}};
    campaigntest::CampaignFolder world;
    campaigntest::Difficulty difficulty{KTDifficulty::kNormal};
    std::unique_ptr<KTCampaign> campaign;
    std::unique_ptr<QFResourceManager> resources;
    std::unique_ptr<KTPlayerProfileManager> profiles;
    apptest::GameDataDouble data;
    testsupport::SilentSound sound;
    RecordedCalls calls;
    std::unique_ptr<KTServiceScope> services;
    std::unique_ptr<KTMenuUserInterface> root;
    std::unique_ptr<KTMenuManager> manager;
};

}  // namespace cardpages
