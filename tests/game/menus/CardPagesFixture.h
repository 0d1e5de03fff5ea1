#pragma once
// What the speakeasy's and the sportsclub's tests run over, beside the card pages' screen: a
// campaign of eight soldiers (six gangsters, two agents) with skill levels at three places and
// the train station, the five trainings, a current player profile, the menu interface root with
// four team slots (or from the binding alone), the pages' buttons, pools and texts, and the
// pages' calls beyond themselves (options, savegame list, thumbnail, map save) recorded instead
// of run.
#include <memory>
#include <string>
#include <vector>

#include "CardScreenFixture.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFPicture.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTPlayerProfile.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTStateHuman.h"
#include "game/menus/KTMenuCardPageCalls.h"
#include "game/menus/KTMenuList.h"

namespace cardpages {

const char* const kTrainings[][2] = {{"UPSH", "shooting"},
                                     {"UPTH", "throwing"},
                                     {"UPCC", "close combat"},
                                     {"UPFA", "medicine"},
                                     {"UPCH", "charisma"}};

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

class CardPagesTest : public CardScreenTest {
protected:
    CardPagesTest() : CardScreenTest("cards.res", {std::begin(kCodes), std::end(kCodes)}) { runNames = true; }

    void MakeCampaign() override
    {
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

        profiles = std::make_unique<KTPlayerProfileManager>((world.folder.dir.Path() / "Saves").string());
        KTPlayerProfile* profile = profiles->CreateProfile(u"ann", 1);
        profile->graphics.screenSize = QFGeoPoint2D(800, 600);
        profiles->SetCurrentProfile(profile);
        KTPlayerProfileManager::SetInstance(profiles.get());
    }
    void AddPictures(fixtures::ResFileBuilder& b) override
    {
        std::vector<std::string> button;
        for (uint16_t c : {0x1111, 0x2222, 0x3333, 0x4444}) button.push_back(Solid(100, 30, c));
        b.PictureList(KTMenuCharacterCards::kArrivalMark, 0, {Solid(20, 20, 0xFFE0)})
            // The card pages' buttons, the distribution buttons, the five pools, the drag picture.
            .PictureList(255, 0, button)
            .PictureList(286, 0, button)
            .PictureList(292, 0, {Solid(18, 18, 0x7BEF)});
        for (uint32_t pool = 287; pool <= 291; ++pool) b.PictureList(pool, 0, button);
    }
    std::vector<std::u16string> MenuTexts() override
    {
        std::vector<std::u16string> texts(500, u"t");
        texts[349] = u"speakeasy";
        texts[350] = u"standing %d";
        texts[351] = u"needs %d";
        texts[352] = u"sportsclub";
        for (int32_t id = 483; id <= 489; ++id) texts[size_t(id)] = u"tip " + ToWide(std::to_string(id));
        return texts;
    }
    void Started() override { KTMenuCardPageCalls::SetCurrent(&calls); }
    void TearDown() override
    {
        KTMenuCardPageCalls::SetCurrent(nullptr);
        CardScreenTest::TearDown();
    }
    void Released() override
    {
        KTPlayerProfileManager::SetInstance(nullptr);
        profiles.reset();
        if (QFDrawManager* display = QFDrawManager::GetInstance(); display && display->GetWidth() != 800)
            display->SetResolution(800, 600, 16);
    }
    static std::u16string ToWide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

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
    std::unique_ptr<KTPlayerProfileManager> profiles;
    RecordedCalls calls;
};

}  // namespace cardpages
