// The speakeasy over the menus' interface root with four team slots: the candidates of a place
// (none when all are hired or of the other side, a locked one the standing does not reach),
// hiring by a drop on a slot and dismissing by a slot dragged away, the slots showing the end of
// the roster with "..." when it is longer, back undoing exactly this visit's hires, the
// savegame list's answers acted on, and the rebuild after the options changed the resolution.
#include "game/menus/KTMenuSpeakeasy.h"

#include "CardPagesFixture.h"
#include "game/app/KTMessageElementEvent.h"
#include "game/elements/KTElementActorPC.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTWidgetPortrait.h"

namespace {

using menutest::PageStep;

class Speakeasy : public cardpages::CardPagesTest {
protected:
    void TearDown() override
    {
        page.reset();
        CardPagesTest::TearDown();
    }

    KTMenuSpeakeasy& Page(KTMissionLocation place)
    {
        if (!root) Root(true);
        page = std::make_unique<KTMenuSpeakeasy>(manager.get());
        EXPECT_TRUE(page->Build(int32_t(place)));
        return *page;
    }
    std::vector<std::string> CardCodes()
    {
        std::vector<std::string> codes;
        for (const auto& card : page->Cards())
            codes.push_back(TagToString(card->GetRenderer().GetSubject()->GetProfile()->id));
        return codes;
    }
    KTWidgetUpgradePanel& Card(size_t index) { return *page->Cards()[index]; }
    std::vector<KTWidgetPortrait*> Slots() { return page->TeamSlots(); }
    // What each slot shows: the character's code, "+" for active, "-" for inactive; "" for empty.
    std::vector<std::string> SlotView()
    {
        std::vector<std::string> view;
        for (KTWidgetPortrait* slot : Slots()) {
            const KTElementActorPC* pc =
                slot->IsBound() ? KTMenuObjects::FindOwner(slot->BoundActor()) : nullptr;
            view.push_back(pc ? TagToString(pc->CharacterRecord()->GetProfile()->id) +
                                    (pc->IsActivated() ? "+" : "-")
                              : "");
        }
        return view;
    }
    void MoveEvent(KTDropTarget* from, KTDropTarget* to, int32_t character)
    {
        KTMessageElementEvent message(from, to, character);
        KTMessenger::GetInstance()->Dispatch(message);
    }
    int32_t CharacterId(size_t card) { return Card(card).Owner()->ElementId(); }

    std::unique_ptr<KTMenuSpeakeasy> page;
};

// No cards where every character is hired or of the other side; the others in entry order,
// the one the standing does not reach locked with the standing, the profile that does not
// exist reported and left out.
TEST_F(Speakeasy, TheCandidatesAreThePlacesUnhiredCharactersOfTheSide)
{
    const struct {
        const char* name;
        int32_t side;
        std::vector<std::string> hired;
        KTMissionLocation place;
        std::vector<std::string> cards;
        bool affordable;
    } cases[] = {
        {"all hired", 0, {"GAN5", "GAN6", "GAN2"}, KTMissionLocation::Motel, {}, false},
        {"all of the other side", 1, {}, KTMissionLocation::Motel, {}, false},
        {"the gangsters", 0, {"GAN1"}, KTMissionLocation::Port, {"GAN4", "GAN3"}, true},
        {"the agents", 1, {}, KTMissionLocation::Brothel, {"FED2", "FED1"}, true},
        {"a place without an entry", 0, {}, KTMissionLocation::Restaurant, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        campaign->Reset(c.side, false);
        for (const std::string& code : c.hired) Hire(code);
        testsupport::CollectWarnings warnings;
        EXPECT_EQ(KTMenuSpeakeasy::CollectCandidates(int32_t(c.place), nullptr), c.affordable);
        Page(c.place);
        EXPECT_EQ(CardCodes(), c.cards);
        for (size_t i = 0; i < c.cards.size(); ++i) {
            const bool locked = c.cards[i] == "GAN3";
            EXPECT_EQ(Card(i).GetRenderer().IsLocked(), locked) << c.cards[i];
            EXPECT_EQ(Card(i).GetRenderer().Label(), locked ? u"needs 30" : u"") << c.cards[i];
        }
        // The answer without a list came at the first affordable one, before it.
        EXPECT_EQ(warnings.Count("the place Port offers the soldier \"GHST\""),
                  c.place == KTMissionLocation::Port ? 1u : 0u);
        // Nothing was hired by opening the page.
        EXPECT_EQ(Roster(), c.hired);
        page.reset();
    }
}

// A single candidate is not hired by the page opening (the base puts an only card into a slot).
TEST_F(Speakeasy, AnOnlyCandidateIsNotHiredUnasked)
{
    Hire("GAN1");
    Hire("GAN4");
    Page(KTMissionLocation::Port);  // GAN3 alone, and locked; then GAN2 alone at the motel
    EXPECT_EQ(Roster(), (std::vector<std::string>{"GAN1", "GAN4"}));
    page.reset();
    Hire("GAN5");
    Hire("GAN6");
    Page(KTMissionLocation::Motel);
    ASSERT_EQ(CardCodes(), (std::vector<std::string>{"GAN2"}));
    EXPECT_EQ(Roster(), (std::vector<std::string>{"GAN1", "GAN4", "GAN5", "GAN6"}));
    EXPECT_FALSE(Card(0).GetRenderer().IsLocked());
}

// The locked candidate: activating it, dropping it on a slot or clicking an empty slot with it
// selected hires nobody.
TEST_F(Speakeasy, ACandidateTheStandingDoesNotReachCannotBeHired)
{
    Page(KTMissionLocation::Port);
    ASSERT_EQ(CardCodes(), (std::vector<std::string>{"GAN1", "GAN4", "GAN3"}));
    page->SelectCard(2);
    page->SelectCard(2);
    MoveEvent(&Card(2), Slots()[1], CharacterId(2));
    MoveEvent(nullptr, Slots()[2], 0);
    EXPECT_TRUE(Roster().empty());
    EXPECT_EQ(SlotView(), (std::vector<std::string>{"", "", "", ""}));
}

// The old members inactive from the first slot; a card dropped on the card area does nothing,
// on a slot it hires, activated it hires; each time the slots show the end of the roster with
// this visit's hires active. An active slot dropped on the card area dismisses its character
// (its card free again); an old member's slot cannot be dragged.
TEST_F(Speakeasy, HiringAndDismissingShowTheEndOfTheRoster)
{
    Hire("GAN5");
    Page(KTMissionLocation::Port);
    ASSERT_EQ(CardCodes(), (std::vector<std::string>{"GAN1", "GAN4", "GAN3"}));
    EXPECT_EQ(SlotView(), (std::vector<std::string>{"GAN5-", "", "", ""}));
    EXPECT_EQ(page->OldMemberCount(), 1u);

    MoveEvent(&Card(0), page.get(), CharacterId(0));
    EXPECT_EQ(Roster(), (std::vector<std::string>{"GAN5"}));
    MoveEvent(&Card(1), Slots()[3], CharacterId(1));
    EXPECT_EQ(Roster(), (std::vector<std::string>{"GAN5", "GAN4"}));
    EXPECT_EQ(SlotView(), (std::vector<std::string>{"GAN5-", "GAN4+", "", ""}));
    EXPECT_TRUE(Card(1).GetRenderer().IsLocked());
    page->SelectCard(0);
    page->SelectCard(0);
    EXPECT_EQ(SlotView(), (std::vector<std::string>{"GAN5-", "GAN4+", "GAN1+", ""}));
    EXPECT_FALSE(page->IsMoreMarkShown());

    // Dismissed: dragged from its slot onto the card area.
    MoveEvent(Slots()[1], page.get(), CharacterId(1));
    EXPECT_EQ(Roster(), (std::vector<std::string>{"GAN5", "GAN1"}));
    EXPECT_EQ(SlotView(), (std::vector<std::string>{"GAN5-", "GAN1+", "", ""}));
    EXPECT_FALSE(Card(1).GetRenderer().IsLocked());
    // A slot of the old member does not start a drag: it is inactive.
    QFPointerEvent press;
    press.position = Slots()[0]->Box().Center();
    press.edges = QFUIPointer::LeftHeld;
    Slots()[0]->HandlePointer(press);
    press.position = press.position + QFGeoVector2D(12, 0);
    Slots()[0]->HandlePointer(press);
    EXPECT_FALSE(KTDragDropManager::GetInstance()->IsDragging());
}

// With more members than slots the first slot shows "..." and the last four are shown; a new
// hire pushes the oldest shown out, this visit's hire out of view keeps its card locked, and a
// dismissal brings the older ones back.
TEST_F(Speakeasy, MoreMembersThanSlotsShowTheMarkAndTheLastFour)
{
    campaign->AdjustReputation(20);  // a standing of 50: every gangster affordable
    Hire("FED1");
    Page(KTMissionLocation::TrainStation);
    ASSERT_EQ(CardCodes(), (std::vector<std::string>{"GAN1", "GAN2", "GAN3", "GAN4", "GAN5", "GAN6"}));
    for (size_t card = 0; card < 3; ++card) MoveEvent(&Card(card), Slots()[1], CharacterId(card));
    EXPECT_EQ(SlotView(), (std::vector<std::string>{"FED1-", "GAN1+", "GAN2+", "GAN3+"}));
    EXPECT_FALSE(page->IsMoreMarkShown());
    EXPECT_LT(page->FindChild(&page->MoreMark()), 0);
    MoveEvent(&Card(3), Slots()[2], CharacterId(3));
    EXPECT_EQ(SlotView(), (std::vector<std::string>{"GAN1+", "GAN2+", "GAN3+", "GAN4+"}));
    EXPECT_TRUE(page->IsMoreMarkShown());
    EXPECT_EQ(page->MoreMark().GetRenderer().Text(), u"...");
    EXPECT_EQ(page->MoreMark().Box().Center(), Slots()[0]->Box().Center());
    EXPECT_GE(page->FindChild(&page->MoreMark()), 0);
    page->SelectCard(4);
    page->SelectCard(4);
    EXPECT_EQ(SlotView(), (std::vector<std::string>{"GAN2+", "GAN3+", "GAN4+", "GAN5+"}));
    EXPECT_TRUE(Card(0).GetRenderer().IsLocked());
    page->SelectCard(0);
    page->SelectCard(0);
    EXPECT_EQ(Roster(), (std::vector<std::string>{"FED1", "GAN1", "GAN2", "GAN3", "GAN4", "GAN5"}));
    MoveEvent(Slots()[1], page.get(), CharacterId(2));
    EXPECT_EQ(SlotView(), (std::vector<std::string>{"GAN1+", "GAN2+", "GAN4+", "GAN5+"}));
    EXPECT_FALSE(Card(2).GetRenderer().IsLocked());
    EXPECT_TRUE(page->IsMoreMarkShown());
}

// Back after two hires removes exactly those two; done keeps them. Run through the page driver.
TEST_F(Speakeasy, BackUndoesExactlyThisVisitsHires)
{
    for (const auto button : {KTMenuSpeakeasy::Back, KTMenuSpeakeasy::Done}) {
        SCOPED_TRACE(button);
        campaign->Reset(0, false);
        Hire("GAN5");
        Hire("FED1");
        Page(KTMissionLocation::Port);
        MoveEvent(&Card(1), Slots()[1], CharacterId(1));
        MoveEvent(&Card(0), Slots()[2], CharacterId(0));
        ASSERT_EQ(Roster(), (std::vector<std::string>{"GAN5", "FED1", "GAN4", "GAN1"}));
        ASSERT_TRUE(driver->Run(*page, {PageStep::Wait(), PageStep::ClickOn(page->ButtonAt(button))}));
        EXPECT_EQ(Roster(), (button == KTMenuSpeakeasy::Back
                                 ? std::vector<std::string>{"GAN5", "FED1"}
                                 : std::vector<std::string>{"GAN5", "FED1", "GAN4", "GAN1"}));
        // The records back with the page go with it; the hired ones stay the roster's.
        page.reset();
        EXPECT_EQ(Roster().size(), button == KTMenuSpeakeasy::Back ? 2u : 4u);
    }
}

// The savegame list's answers: a save writes the map state into the chosen slot with the
// thumbnail grabbed before the list opened and keeps the page; a load closes it and Run hands
// the answer to the map; nothing chosen keeps the page.
TEST_F(Speakeasy, TheSavegameListsAnswersAreActedOn)
{
    static int sentinel = 0;
    KTSaveGame* const slot = reinterpret_cast<KTSaveGame*>(&sentinel);
    const struct {
        const char* name;
        KTMenuSpeakeasy::Button button;
        KTMenuPair answer;
        const char* calls;
        bool saved, closes;
    } cases[] = {
        {"save",
         KTMenuSpeakeasy::Save,
         {KTMenuList::SaveSlot, slot},
         "thumbnail;save list;save map;",
         true,
         false},
        {"save, nothing chosen", KTMenuSpeakeasy::Save, {}, "thumbnail;save list;", false, false},
        {"load", KTMenuSpeakeasy::Load, {KTMenuList::LoadSlot, slot}, "load list;", false, true},
        {"load, nothing chosen", KTMenuSpeakeasy::Load, {}, "load list;", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls = {};
        calls.listAnswer = c.answer;
        Page(KTMissionLocation::Port);
        bool closedByTest = false;
        driver->onPass = [&](KTMenuManager& m, uint32_t pass) {
            if (pass == 20) {
                closedByTest = true;
                m.CloseAll();
            }
        };
        ASSERT_TRUE(driver->Run(*page, {PageStep::Wait(), PageStep::ClickOn(page->ButtonAt(c.button))}));
        driver->onPass = nullptr;
        EXPECT_EQ(calls.calls, c.calls);
        EXPECT_EQ(calls.savedSlot, c.saved ? slot : nullptr);
        if (c.saved) {
            EXPECT_EQ(calls.savedThumbnail, calls.thumbnail);
        }
        EXPECT_EQ(closedByTest, !c.closes);
        EXPECT_EQ(page->ListAnswer().code, c.answer.code);
        page.reset();
    }

    // Run hands the load answer on.
    calls = {};
    calls.listAnswer = {KTMenuList::LoadSlot, slot};
    driver->onPass = [&](KTMenuManager& m, uint32_t pass) {
        if (auto* top = cardpages::TopPage<KTMenuSpeakeasy>(m); top && pass == 3)
            cardpages::Press(*top, top->ButtonAt(KTMenuSpeakeasy::Load));
    };
    KTMenuPair answer;
    ASSERT_TRUE(driver->RunLoop(
        "speakeasy", [&] { answer = KTMenuSpeakeasy::Run(nullptr, int32_t(KTMissionLocation::Port)); }, {}));
    EXPECT_EQ(answer.code, KTMenuList::LoadSlot);
    EXPECT_EQ(answer.data, slot);
}

// Run: options that change the display resolution rebuild the page at the new size: the screen
// first, then a page of its own, which the roster's hires of the first one are kept for.
TEST_F(Speakeasy, ANewResolutionRebuildsThePage)
{
    calls.optionsAnswer = true;
    calls.newSize = QFGeoPoint2D(1024, 768);
    std::vector<float> widths;
    driver->onPass = [&](KTMenuManager& m, uint32_t) {
        KTMenuSpeakeasy* top = cardpages::TopPage<KTMenuSpeakeasy>(m);
        if (!top || top->IsRestarting()) return;
        widths.push_back(float(QFDrawManager::GetInstance()->GetWidth()));
        // The first page: its options button; the one built again: done.
        cardpages::Press(
            *top, top->ButtonAt(calls.calls.empty() ? KTMenuSpeakeasy::Options : KTMenuSpeakeasy::Done));
    };
    Hire("GAN5");
    ASSERT_TRUE(driver->RunLoop(
        "speakeasy", [&] { KTMenuSpeakeasy::Run(nullptr, int32_t(KTMissionLocation::Port)); }, {}, 100));
    EXPECT_EQ(calls.calls, "options;");
    EXPECT_EQ(widths, (std::vector<float>{800, 1024}));
    EXPECT_EQ(Roster(), (std::vector<std::string>{"GAN5"}));
}

}  // namespace
