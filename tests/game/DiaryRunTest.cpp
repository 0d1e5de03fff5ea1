// The diary over the running demo mission, on the program's own services: the game opens it at a
// step of the world, and a player works its pages in the menus' loop, one action per page once
// it has shown for a few passes (the mission's opening popup and dialogue are left as a reader
// leaves them). What the diary hands back goes through the running game: a resume goes on, a
// save is written and goes on, a new screen size opens the diary again, a quit leaves the
// mission.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/KTProgram.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTToolbox.h"
#include "game/app/RecordingServices.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTSaveGame.h"
#include "game/data/KTShortBriefingList.h"
#include "game/menus/KTMenuDiary.h"
#include "game/menus/KTMenuGraphics.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuOptions.h"
#include "game/menus/KTMessageBox.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTWidgetUpgradePanel.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformCpu.h"
#include "support/DemoProgram.h"
#include "support/DemoRoadMenus.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramRoad.h"
#include "tools/DemoMissionTexts.h"

namespace {

// An action on the page on top, when it is of the step's type.
struct Step {
    std::function<bool(KTMenuPage*)> matches;
    std::function<void(KTMenuPage*)> act;
};

void Press(KTMenuPage& page, QFControl& button)
{
    page.OnMessage(QFUIMessage{QFUIMessageCode::Activated, &button, 0, nullptr});
}

// A key pressed and let go, through the program's input queue.
void Key(uint32_t scanCode)
{
    QFThreadedInput* input = QFThreadedInput::GetInstance();
    ASSERT_NE(input, nullptr);
    for (uint32_t data : {0x80u, 0u}) {
        QFInputRecord r;
        r.offset = scanCode;
        r.data = data;
        input->QueueEvent(QFInputEvent::Keyboard, r);
    }
}

// The action on the page of that type once it has been on top for a few passes.
template <class Page>
Step On(std::function<void(Page&)> act)
{
    return {[](KTMenuPage* page) { return dynamic_cast<Page*>(page) != nullptr; },
            [act](KTMenuPage* page) { act(*dynamic_cast<Page*>(page)); }};
}

bool IsDiaryPage(KTMenuPage* page)
{
    return dynamic_cast<KTMenuDiary*>(page) || dynamic_cast<KTMenuList*>(page) ||
           dynamic_cast<KTMenuOptions*>(page) || dynamic_cast<KTMenuGraphics*>(page) ||
           dynamic_cast<KTMessageBox*>(page);
}

class DiaryRun : public ::testing::Test {
protected:
    static constexpr uint32_t kSettle = 4;
    static constexpr int32_t kOpenAt = 20;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(here.dir.Path(), error)) << error;
        testsupport::ResetProgramState();
        platform::SetClock(&clock);
        KTMenuDiary::SetView(KTDiaryView::Map);
    }
    void TearDown() override
    {
        KTMenuDiary::SetView(KTDiaryView::Map);
        platform::SetClock(nullptr);
        testsupport::EndProgramState();
    }

    // The program with the script: the pages of the diary wait for their step; once the script
    // has run out the reader quits the diary and answers yes.
    int32_t Run()
    {
        // The reader's hook, installed first, gives way to the script's.
        testsupport::PagesReader reader;
        KTMenuManager::SetPassHook([this, &reader](KTMenuManager& manager) {
            const std::vector<KTMenuPage*>* top = manager.TopList();
            KTMenuPage* page = top && !top->empty() ? top->front() : nullptr;
            if (page != m_top) {
                m_top = page;
                m_passes = 0;
            }
            if (!page || !IsDiaryPage(page) || m_next >= script.size()) return reader.Read(manager);
            if (++m_passes < kSettle || !script[m_next].matches(page)) return;
            // The script moves on first: the action may run pages of their own under it.
            const Step& step = script[m_next++];
            m_passes = 0;
            m_top = nullptr;
            step.act(page);
        });
        world.player = [this](KTEngine& w, int32_t step) {
            if (player) player(w, step);
        };
        const int32_t code = KTRunProgram({}, world, KTProgramParts{&missions, &menus});
        EXPECT_EQ(m_next, script.size()) << "the script ran out before its last step";
        return code;
    }
    // Opens the in-game menu at the world's step.
    void OpenAt(int32_t at)
    {
        player = [at](KTEngine&, int32_t step) {
            if (step == at) KTGame::GetCurrent()->RequestInGameMenu();
        };
    }

    apptest::ScratchWorld here;
    platform::SteppedClock clock{1000000};
    // The title plays once; the campaign map starts the mission once, then goes back.
    testsupport::DemoRoadMenus menus{1};
    testsupport::DemoEndedMissions missions;
    testsupport::DemoPlayedWorld world;
    std::vector<Step> script;
    std::function<void(KTEngine&, int32_t)> player;

private:
    KTMenuPage* m_top = nullptr;
    uint32_t m_passes = 0;
    size_t m_next = 0;
};

std::vector<std::u16string> JournalTexts(KTMenuDiary& diary)
{
    std::vector<std::u16string> texts;
    for (uint16_t i = 0; i < diary.Journal().Count(); ++i) texts.push_back(diary.Journal().EntryAt(i).text);
    return texts;
}

// The buttons' pictures and labels, the journal text and the cards shown, for the view.
void ExpectView(KTMenuDiary& diary, KTDiaryView view)
{
    struct Look {
        int32_t mapPicture, mapText, teamPicture, teamText;
        bool journal, cards;
    };
    const Look looks[] = {{365, 481, 384, 25, false, false},
                          {385, 482, 384, 25, true, false},
                          {385, 482, 365, 481, false, true}};
    const Look& look = looks[int(view)];
    EXPECT_EQ(KTMenuDiary::GetView(), view);
    EXPECT_EQ(diary.MapButton().GetRenderer().ResourceId(), look.mapPicture);
    EXPECT_EQ(diary.MapButton().GetRenderer().Text(), GetMenuText(look.mapText));
    EXPECT_EQ(diary.TeamButton().GetRenderer().ResourceId(), look.teamPicture);
    EXPECT_EQ(diary.TeamButton().GetRenderer().Text(), GetMenuText(look.teamText));
    EXPECT_EQ(!diary.IsChildHidden(&diary.Journal()), look.journal);
    for (const auto& panel : diary.TeamPanels()) EXPECT_EQ(!diary.IsChildHidden(panel.get()), look.cards);
}

// An empty log shows text 417, n lines 2n entries oldest first; the view is kept from one
// opening to the next; Escape resumes and the mission goes on; "no" to quit keeps the diary.
TEST_F(DiaryRun, TheJournalTheViewsEscapeAndTheQuitQuestion)
{
    constexpr int32_t kAgain = kOpenAt + 20;
    int32_t stepsAfterResume = 0;
    player = [&](KTEngine&, int32_t step) {
        KTGame* game = KTGame::GetCurrent();
        if (step == kOpenAt) {
            game->GetHistory().Clear();
            game->RequestInGameMenu();
        }
        if (step > kOpenAt && step < kAgain) ++stepsAfterResume;
        if (step == kAgain) {
            game->GetHistory().Clear();
            for (const char16_t* line : {u"first", u"second", u"third"}) game->GetHistory().Add(line);
            game->RequestInGameMenu();
        }
    };
    size_t cards = 0;
    script = {
        On<KTMenuDiary>([](KTMenuDiary& d) {
            EXPECT_EQ(JournalTexts(d),
                      std::vector<std::u16string>{GetMenuText(KTMenuDiary::kEmptyJournalText)});
            ExpectView(d, KTDiaryView::Map);
            // The group's two characters (and any other of the side known) stand on the map.
            size_t side0 = 0;
            for (const auto& m : d.DrawnMarkers()) side0 += m.state == KTMenuDiary::Side0Marker;
            EXPECT_GE(side0, 2u);
            Press(d, d.MapButton());
            ExpectView(d, KTDiaryView::Journal);
            Key(uint32_t(QFScanCode::Escape));
        }),
        On<KTMenuDiary>([&](KTMenuDiary& d) {
            EXPECT_EQ(JournalTexts(d),
                      (std::vector<std::u16string>{u"first", u"", u"second", u"", u"third", u""}));
            ExpectView(d, KTDiaryView::Journal);
            Press(d, d.TeamButton());
            ExpectView(d, KTDiaryView::Team);
            cards = d.TeamPanels().size();
            Press(d, d.QuitButton());
        }),
        On<KTMessageBox>([](KTMessageBox& box) {
            EXPECT_EQ(box.Message().GetRenderer().Text(), GetMenuText(KTMenuDiary::kQuitQuestion));
            Key(uint32_t(QFScanCode::Escape));
        }),
        // Still open after the no; the reader then quits it.
        On<KTMenuDiary>([](KTMenuDiary& d) { EXPECT_EQ(d.GetResult().code, KTMenuDiary::Resume); }),
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_GT(stepsAfterResume, 0) << "the mission went on after Escape";
    EXPECT_EQ(cards, 2u);
    EXPECT_EQ(missions.codes, std::vector<EndCode>{EndCode::QuitToTitle});
}

// Backing out of the list keeps the diary open with {0, none}; a save gives code 8: the game
// writes the slot, the save counter of 7 becomes 0 and the mission goes on.
TEST_F(DiaryRun, BackingOutOfTheListStaysAndASaveGoesOn)
{
    uint32_t bonusAfter = 99;
    EndCode codeAfter = EndCode::Accomplished;
    bool saved = false;
    player = [&](KTEngine&, int32_t step) {
        if (step == kOpenAt) {
            KTGameDataServices::Get().SetSaveBonus(7);
            KTGame::GetCurrent()->RequestInGameMenu();
        }
        if (step == kOpenAt + 1) {
            bonusAfter = KTGameDataServices::Get().GetSaveBonus();
            codeAfter = KTGame::GetCurrent()->GetEndCode();
        }
        if (step == kOpenAt + 10) KTGame::GetCurrent()->RequestInGameMenu();
    };
    std::string slotName;
    script = {
        On<KTMenuDiary>([](KTMenuDiary& d) { Press(d, d.LoadButton()); }),
        On<KTMenuList>([](KTMenuList& list) { Press(list, list.BackButton()); }),
        On<KTMenuDiary>([](KTMenuDiary& d) {
            EXPECT_EQ(d.GetResult().code, 0);
            EXPECT_EQ(d.GetResult().data, nullptr);
            Press(d, d.SaveButton());
        }),
        On<KTMenuList>([&](KTMenuList& list) {
            list.Description().EndEdit(true, list.GetManager()->GetUIRoot());
            list.Description().SetText(u"before the hotel");
            list.OnEditChanged();
            list.Accept();
            ASSERT_NE(list.GetChosenSlot(), nullptr);
            slotName = list.GetChosenSlot()->GetName();
        }),
        On<KTMenuDiary>([&](KTMenuDiary&) {
            KTGameDataServices& data = KTGameDataServices::Get();
            KTSaveGame* slot = data.FindSlot(slotName);
            saved = slot && FileExists(data.GetSlotFileName(slot));
        }),
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(bonusAfter, 0u);
    EXPECT_EQ(codeAfter, EndCode::None) << "the mission goes on after the save";
    EXPECT_FALSE(slotName.empty());
    EXPECT_TRUE(saved) << slotName;
    EXPECT_EQ(missions.codes, std::vector<EndCode>{EndCode::QuitToTitle});
}

// A click on the map closes the diary and centres the view on its world point; a click beside
// the map, or on it in the journal view, goes to the page and the diary stays.
TEST_F(DiaryRun, AClickOnTheMapCentresTheView)
{
    bool centred = false;
    const auto click = [](KTMenuDiary& d, const QFGeoPoint2D& at) {
        QFPointerEvent event;
        event.position = at;
        event.edges = QFUIPointer::LeftClick;
        event.owner = d.GetManager()->GetUIRoot();
        d.HandleInput(event);
    };
    script = {
        On<KTMenuDiary>([&](KTMenuDiary& d) {
            ASSERT_GT(d.MapBox().max.x, d.MapBox().min.x);
            click(d, QFGeoPoint2D(100, 100));
            Press(d, d.MapButton());
            click(d, d.MapBox().Center());
            Press(d, d.MapButton());
        }),
        On<KTMenuDiary>([&](KTMenuDiary& d) {
            EXPECT_TRUE(d.MapScale().valid);
            const QFGeoPoint2D at = d.MapBox().Center();
            const QFGeoPoint2D spot =
                d.MapScale().ToWorld(QFGeoPoint2D(at.x - d.MapBox().min.x, at.y - d.MapBox().min.y));
            click(d, at);
            KTEngine* w = KTEngine::Current();
            centred = w && w->View().Position() == w->View().OriginFor(spot);
        }),
        On<KTMenuDiary>([](KTMenuDiary&) {}),
    };
    player = [](KTEngine&, int32_t step) {
        if (step == kOpenAt || step == kOpenAt + 10) KTGame::GetCurrent()->RequestInGameMenu();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(centred);
}

// Options with a new screen size close the diary, and the game opens it again at that size in
// the view it was left in.
TEST_F(DiaryRun, ANewScreenSizeReopensTheDiaryInTheSameView)
{
    // The options page's information measures no clock: the stepped one stands still meanwhile.
    struct NoIdentification : platform::CpuLeaves {
        bool HasIdentification() override { return false; }
        platform::CpuRegisters Query(uint32_t) override { return {}; }
        uint64_t CycleCounter() override { return 0; }
    } cpu;
    platform::SetCpuLeaves(&cpu);
    OpenAt(kOpenAt);
    KTMenuDiary::SetView(KTDiaryView::Team);
    QFGeoBoundingBox2D reopened;
    script = {
        On<KTMenuDiary>([](KTMenuDiary& d) {
            EXPECT_EQ(d.GetBox(), QFGeoBoundingBox2D(0, 0, 800, 600));
            Press(d, d.OptionsButton());
        }),
        On<KTMenuOptions>([](KTMenuOptions& page) { Press(page, page.GraphicsButton()); }),
        On<KTMenuGraphics>([](KTMenuGraphics& page) {
            Press(page, page.SizeChoice(1));
            Press(page, page.OkButton());
        }),
        On<KTMenuOptions>([](KTMenuOptions& page) { Press(page, page.BackButton()); }),
        On<KTMenuDiary>([&](KTMenuDiary& d) {
            reopened = d.GetBox();
            ExpectView(d, KTDiaryView::Team);
            EXPECT_FALSE(d.IsDirty());
        }),
    };
    EXPECT_EQ(Run(), 0);
    platform::SetCpuLeaves(nullptr);
    EXPECT_EQ(reopened, QFGeoBoundingBox2D(112, 84, 912, 684)) << "centred on the 1024 x 768 screen";
}

// The engine's request opens the diary on every short briefing of the mission; its result is not
// read: a restart pressed there restarts nothing.
TEST_F(DiaryRun, TheEnginesRequestListsEveryShortBriefing)
{
    EndCode codeAfter = EndCode::Accomplished;
    player = [&](KTEngine& w, int32_t step) {
        if (step == kOpenAt) w.showShortBriefingsRequest = true;
        if (step == kOpenAt + 2) {
            codeAfter = KTGame::GetCurrent()->GetEndCode();
            KTGame::GetCurrent()->RequestInGameMenu();
        }
    };
    size_t listed = 0;
    script = {
        On<KTMenuDiary>([&](KTMenuDiary& d) {
            ASSERT_NE(d.Briefings(), nullptr);
            listed = d.Briefings()->GetActive().size();
            Press(d, d.RestartButton());
        }),
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(listed, demo::DemoMissions()[0].briefings.size());
    EXPECT_GT(listed, 0u);
    EXPECT_EQ(codeAfter, EndCode::None);
    EXPECT_EQ(missions.codes, std::vector<EndCode>{EndCode::QuitToTitle});
}

}  // namespace
