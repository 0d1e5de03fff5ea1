// The character-card page base over the menus' interface root with four team slots: cards go
// into slots (the only one at once, a card activated twice, a card dropped on a slot) and back
// (a slot dropped on the card area), the first filled slot stays, a card the standing does not
// reach stays out; a focused slot; the wheel; the arrivals of the characters of the won places,
// one a second with the jingle, run by the page driver on the stepped clock.
#include "game/menus/KTMenuCharacterCards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CardScreenFixture.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageElementEvent.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTToolbox.h"
#include "game/data/CampaignFixture.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuUserInterface.h"
#include "game/ui/KTUIRendererAttributes.h"
#include "game/ui/KTUIRendererPictures.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/ui/KTWidgetUpgradePanel.h"
#include "support/SilentSound.h"
#include "tools/ResFileBuilder.h"

using campaigntest::MissionId;

namespace {

using cardpages::kCardHeight;
using cardpages::kCodes;
using cardpages::kMenuFaces;
using cardpages::Solid;

// Room for two whole cards.
const QFGeoBoundingBox2D kArea{282, 0, 632, 250};

// The jingles played.
struct Jingles : testsupport::SilentSound {
    void PlayJingle(Jingle jingle) override { played.push_back(jingle); }
    std::vector<Jingle> played;
};

// The bus's pointer messages (code, value) and element events.
struct Bus : KTMessageListener {
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* p = dynamic_cast<KTMessagePoint*>(&message))
            pointer.push_back({int32_t(p->code), p->value});
        return false;
    }
    std::vector<std::pair<int32_t, int32_t>> pointer;
};

class CardPage : public cardpages::CardScreenTest {
protected:
    CardPage() : CardScreenTest("cards.res", {std::begin(kCodes), std::end(kCodes)}) {}

    void MakeCampaign() override
    {
        input->Cursor().Attach(0);
        world.Mission("MA", "", "Port").Mission("MB", "", "Motel").Mission("PA", "", "Brothel");
        const int requirement[] = {0, 0, 40, 10, 0, 0, 0, 0};
        for (size_t i = 0; i < std::size(kCodes); ++i)
            world.Soldier(kCodes[i], kCodes[i][0] == 'G' ? "gangster" : "fed", requirement[i]);
        Offer("Port", "GAN1-GAN4-FED2-GHST-GAN3");
        Offer("Motel", "GAN5");
        Offer("Brothel", "FED2-GAN6-FED1");
        campaign = world.Make();
        campaign->AdjustReputation(-70);  // a standing of 30
    }
    void AddPictures(fixtures::ResFileBuilder& b) override
    {
        b.PictureList(KTMenuCharacterCards::kArrivalMark, 0, {Solid(20, 20, 0xFFE0)});
    }
    std::vector<std::u16string> MenuTexts() override
    {
        std::vector<std::u16string> texts(400, u"t");
        texts[KTMenuCharacterCards::kRequirementText] = u"needs %d";
        return texts;
    }
    KTSoundServices* Sound() override { return &jingles; }
    void Started() override
    {
        KTMessenger::GetInstance()->AddListener(&bus);
        Root(true);
    }
    void TearDown() override
    {
        page.reset();
        CardScreenTest::TearDown();
    }
    void Released() override { records.clear(); }

    // Side 0 wins the port, side 1 the brothel; the motel stays unplayed.
    void WinPlaces()
    {
        campaign->FindMissionEntry(MissionId("MA"))->SetState(KTMission::kAccomplished);
        campaign->FindMissionEntry(MissionId("PA"))->SetState(KTMission::kAccomplished);
    }

    // The page with its strip, no card yet.
    KTMenuCharacterCards& Page(int32_t slotMode = KTMenuCharacterCards::kSlotsOpen)
    {
        page = std::make_unique<KTMenuCharacterCards>(manager.get(), kArea, KTMenuCharacterCards::kCardsTeam,
                                                      true);
        EXPECT_TRUE(page->BuildCards(u"cards", QFGeoBoundingBox2D(0, 0, 800, 600), 0, slotMode, 0));
        return *page;
    }
    // A card per code, for records of the test's own.
    void AddCards(const std::vector<std::string>& codes)
    {
        for (const std::string& code : codes) {
            records.push_back(std::make_unique<KTStateHuman>(
                campaign->GetProfiles().FindSoldierProfile(TagFromString(code))));
            page->AddCard(records.back().get(), -1, false);
        }
    }
    KTWidgetUpgradePanel& Card(size_t index) { return *page->Cards()[index]; }
    KTElementActorPC& Character(size_t index) { return *Card(index).Owner(); }
    bool Placed(size_t index) { return Card(index).GetRenderer().IsLocked(); }
    std::vector<KTWidgetPortrait*> Slots() { return page->TeamSlots(); }
    // The card index each slot's character has, -1 for an empty slot.
    std::vector<int> SlotCards()
    {
        std::vector<int> cards;
        for (KTWidgetPortrait* slot : Slots()) {
            int found = -1;
            for (size_t i = 0; i < page->Cards().size(); ++i)
                if (slot->IsBound() && slot->BoundActor() == Character(i).ElementId()) found = int(i);
            cards.push_back(found);
        }
        return cards;
    }
    static KTDropTarget* Target(KTWidgetPortrait* slot) { return slot; }
    static KTDropTarget* Target(KTWidgetUpgradePanel& card) { return &card; }
    KTDropTarget* PageTarget() { return page.get(); }
    void MoveEvent(KTDropTarget* from, KTDropTarget* to, int32_t character)
    {
        KTMessageElementEvent message(from, to, character);
        KTMessenger::GetInstance()->Dispatch(message);
    }
    // A drag of the source's character let go at the point, through the drag-and-drop manager.
    void DragAndDrop(KTDropTarget* source, int32_t character, const QFGeoPoint2D& at)
    {
        KTDragDropManager::GetInstance()->BeginDrag(source, 0, KTDragValue::FromElement(character),
                                                    QFGeoVector2D(0, 0), -1);
        KTMessagePoint move(PointerCode::Move, at);
        KTMessenger::GetInstance()->Dispatch(move);
        KTMessageCode drop(GameCommand::Drop);
        KTMessenger::GetInstance()->Dispatch(drop);
    }
    QFPointerEvent Event(int16_t wheel = 0)
    {
        QFPointerEvent event;
        event.position = QFGeoPoint2D(10, 10);
        event.wheel = wheel;
        event.keys = &root->GetKeyState();
        event.owner = root.get();
        return event;
    }

    Jingles jingles;
    Bus bus;
    std::unique_ptr<KTMenuCharacterCards> page;
    std::vector<std::unique_ptr<KTStateHuman>> records;
};

// The only card goes straight into the first free slot; a card activated (selected, then
// selected again) takes the next free one; a placed card and, with every slot taken, any card
// do nothing when activated.
TEST_F(CardPage, CardsGoIntoTheFreeSlotsAndAPlacedCardStays)
{
    Page();
    AddCards({"GAN1"});
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, -1, -1, -1}));
    EXPECT_TRUE(Placed(0));
    EXPECT_TRUE(Slots()[0]->IsVisible());
    AddCards({"GAN2", "GAN5", "GAN6", "FED1"});
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, -1, -1, -1}));  // only the first card goes by itself
    for (int32_t card : {1, 2, 3}) {
        page->SelectCard(card);
        EXPECT_EQ(page->Selected(), card);
        EXPECT_FALSE(Placed(size_t(card)));
        page->SelectCard(card);
        EXPECT_TRUE(Placed(size_t(card)));
    }
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, 1, 2, 3}));
    page->SelectCard(3);  // placed: nothing
    page->SelectCard(4);
    page->SelectCard(4);  // every slot taken: nothing
    EXPECT_FALSE(Placed(4));
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(page->PlacedSlots().size(), 4u);
    EXPECT_EQ(page->PlacedSlots()[0], Slots()[0]);
}

// A card dragged onto a slot takes it; a slot's character dropped on the card area leaves the
// slot and its card is selected; the first filled slot never moves; a slot dropped on another
// slot moves its character there; a card dropped on a slot takes it, the slot's character going
// back.
TEST_F(CardPage, SlotsGoBackToTheCardsButTheFirstOneStays)
{
    Page();
    AddCards({"GAN1", "GAN2", "GAN5", "GAN6"});
    page->SelectCard(1);
    page->SelectCard(1);
    // A card dragged onto a slot: the slot (asked before the page, whose area it lies in) takes it.
    DragAndDrop(Target(Card(2)), Character(2).ElementId(), Slots()[2]->Box().Center());
    page->SelectCard(3);
    ASSERT_EQ(SlotCards(), (std::vector<int>{0, 1, 2, -1}));

    DragAndDrop(Target(Slots()[1]), Character(1).ElementId(), QFGeoPoint2D(400, 120));
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, -1, 2, -1}));
    EXPECT_FALSE(Placed(1));
    EXPECT_EQ(page->Selected(), 1);
    EXPECT_FALSE(Slots()[1]->IsVisible());

    DragAndDrop(Target(Slots()[0]), Character(0).ElementId(), QFGeoPoint2D(400, 120));
    MoveEvent(Target(Slots()[0]), Target(Slots()[3]), Character(0).ElementId());
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, -1, 2, -1}));

    MoveEvent(Target(Slots()[2]), Target(Slots()[3]), Character(2).ElementId());
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, -1, -1, 2}));
    EXPECT_TRUE(Placed(2));

    MoveEvent(Target(Card(1)), Target(Slots()[3]), Character(1).ElementId());
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, -1, -1, 1}));
    EXPECT_FALSE(Placed(2));
    // A card on a card, or on the page, goes nowhere; a placed card's character stays in its slot.
    MoveEvent(Target(Card(2)), Target(Card(3)), Character(2).ElementId());
    MoveEvent(Target(Card(2)), PageTarget(), Character(2).ElementId());
    MoveEvent(Target(Card(1)), Target(Slots()[1]), Character(1).ElementId());
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, -1, -1, 1}));
    // While card moves are off the page does not move anything.
    page->EnableCardMoves(false);
    MoveEvent(Target(Card(2)), Target(Slots()[2]), Character(2).ElementId());
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, -1, -1, 1}));
}

// A requirement above the standing (30) is written on the card with text 351 and keeps it out
// of the slots, even as the only card and when dropped on a slot; a silent card is not checked.
TEST_F(CardPage, ACardTheStandingDoesNotReachCannotBePlaced)
{
    Page();
    AddCards({"GAN3"});
    EXPECT_TRUE(Placed(0));
    EXPECT_EQ(Card(0).GetRenderer().Label(), u"needs 40");
    EXPECT_EQ(SlotCards(), (std::vector<int>{-1, -1, -1, -1}));
    AddCards({"GAN4", "GAN2"});
    EXPECT_FALSE(Placed(1));  // 10 is within the standing
    EXPECT_TRUE(Card(1).GetRenderer().Label().empty());
    page->SelectCard(0);
    page->SelectCard(0);
    MoveEvent(Target(Card(0)), Target(Slots()[1]), Character(0).ElementId());
    EXPECT_EQ(SlotCards(), (std::vector<int>{-1, -1, -1, -1}));
    page->SelectCard(1);
    page->SelectCard(1);
    EXPECT_EQ(SlotCards(), (std::vector<int>{1, -1, -1, -1}));

    records.push_back(
        std::make_unique<KTStateHuman>(campaign->GetProfiles().FindSoldierProfile(TagFromString("GAN3"))));
    KTWidgetUpgradePanel* silent = page->AddCard(records.back().get(), -1, true);
    EXPECT_FALSE(silent->GetRenderer().IsLocked());
}

// Focusing a slot acts only for an active character: that character alone is highlighted, the
// visible count becomes 4 and its card is brought into view and selected. The bus's element
// commands about a placed slot's character focus it (14) and dim it (19).
TEST_F(CardPage, AFocusedSlotHighlightsOnlyAnActiveCharacter)
{
    Page();
    AddCards({"GAN1", "GAN2", "GAN5", "GAN6", "FED1", "FED2"});
    page->SelectCard(1);
    page->SelectCard(1);
    page->SelectCard(2);
    page->SelectCard(2);
    ASSERT_EQ(SlotCards(), (std::vector<int>{0, 1, 2, -1}));
    ASSERT_EQ(page->VisibleCount(), 2u);
    for (size_t i = 0; i < 6; ++i) {
        Character(i).SetActivated(false);
        Character(i).SetHighlighted(i < 3);
    }
    page->ScrollTo(3, false);
    ASSERT_EQ(page->FirstVisible(), 3);

    page->FocusSlot(Slots()[1]);
    EXPECT_EQ(page->VisibleCount(), 2u);
    EXPECT_TRUE(Character(0).IsHighlighted() && Character(1).IsHighlighted() && Character(2).IsHighlighted());

    Character(1).SetActivated(true);
    page->FocusSlot(Slots()[1]);
    EXPECT_FALSE(Character(0).IsHighlighted());
    EXPECT_TRUE(Character(1).IsHighlighted());
    EXPECT_FALSE(Character(2).IsHighlighted());
    EXPECT_EQ(page->VisibleCount(), 4u);
    EXPECT_EQ(page->FirstVisible(), 1);
    EXPECT_EQ(page->Selected(), 1);

    Character(2).SetActivated(true);
    KTMessageData focus(ElementCommand::SelectAloneWithVoice, &Character(2));
    KTMessenger::GetInstance()->Dispatch(focus);
    EXPECT_TRUE(Character(2).IsHighlighted());
    EXPECT_FALSE(Character(1).IsHighlighted());
    EXPECT_EQ(page->Selected(), 2);
    ASSERT_NE(Slots()[2]->Background(), nullptr);
    // The bus drops a deselection outside a mission: the page is handed it.
    KTMessageData dim(ElementCommand::Deselect, &Character(2));
    page->HandleEvent(dim);
    EXPECT_EQ(Slots()[2]->Background()->GetValue(), 1);
    // A card not in a slot is not a slot's character: nothing.
    Character(4).SetActivated(true);
    KTMessageData other(ElementCommand::SelectAloneWithVoice, &Character(4));
    KTMessenger::GetInstance()->Dispatch(other);
    EXPECT_EQ(page->Selected(), 2);
}

// The wheel scrolls one card a step, down below 1 and up above 0, never past the first card nor
// past the last whole window; the layout puts the first visible card at the area's corner.
TEST_F(CardPage, TheWheelScrollsOneCardWithinTheCards)
{
    Page();
    AddCards({"GAN1", "GAN2", "GAN5", "GAN6", "FED1"});
    ASSERT_EQ(page->VisibleCount(), 2u);
    std::vector<int32_t> firsts;
    for (int i = 0; i < 5; ++i) {
        page->HandleInput(Event(-120));
        firsts.push_back(page->FirstVisible());
    }
    EXPECT_EQ(firsts, (std::vector<int32_t>{1, 2, 3, 3, 3}));
    EXPECT_EQ(Card(3).Box().min, kArea.min);
    EXPECT_EQ(Card(2).Box().min, QFGeoPoint2D(kArea.min.x, kArea.min.y - kCardHeight));
    EXPECT_FALSE(Card(2).IsVisible());
    EXPECT_TRUE(Card(4).IsVisible());
    firsts.clear();
    for (int i = 0; i < 4; ++i) {
        page->HandleInput(Event(120));
        firsts.push_back(page->FirstVisible());
    }
    EXPECT_EQ(firsts, (std::vector<int32_t>{2, 1, 0, 0}));
}

// The characters offered at the places won for the side, of its faction, not yet in the roster,
// each once; a place naming a profile that does not exist is reported and that entry left out.
TEST_F(CardPage, ArrivalsComeFromTheWonPlacesOfTheSide)
{
    WinPlaces();
    campaign->AddToRoster(
        std::make_unique<KTStateHuman>(campaign->GetProfiles().FindSoldierProfile(TagFromString("GAN1"))));
    const struct {
        int32_t side;
        std::vector<std::string> codes;
    } cases[] = {{0, {"GAN4", "GAN3"}}, {1, {"FED2", "FED1"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        if (c.side != campaign->GetSide()) campaign->Reset(c.side, false);
        testsupport::CollectWarnings warnings;
        std::vector<const KTSoldierProfile*> list{nullptr};
        Page().CollectArrivals(list);
        std::vector<std::string> codes;
        for (const KTSoldierProfile* p : list) codes.push_back(TagToString(p->id));
        EXPECT_EQ(codes, c.codes);
        // By BuildCards and by the test.
        EXPECT_EQ(warnings.Count("the place Port offers the soldier \"GHST\""), c.side == 0 ? 2u : 0u);
        page.reset();
    }
}

// Run modally: the first step only moves the selection to the last card, then one arrival a
// second with the jingle, each record in the roster and on its card; slots closed meanwhile and
// open after; no input taken meanwhile (the wheel, the pointer's moves on the bus).
TEST_F(CardPage, ArrivalsComeOneASecondWhileTheLastCardIsSelected)
{
    WinPlaces();
    for (const char* code : {"GAN1", "GAN2"})
        campaign->AddToRoster(
            std::make_unique<KTStateHuman>(campaign->GetProfiles().FindSoldierProfile(TagFromString(code))));
    testsupport::CollectWarnings warnings;
    Page(KTMenuCharacterCards::kSlotsOpen);
    for (KTStateHuman* member : campaign->GetRoster()) page->AddCard(member, -1, false);
    ASSERT_EQ(page->ArrivalQueue().size(), 2u);
    ASSERT_TRUE(page->AreArrivalsRunning());
    page->SelectCard(0);
    const uint32_t start = platform::GetClock().TickCount();

    struct Pass {
        uint32_t ms;
        size_t cards;
        int32_t selected;
        bool running;
        std::vector<int32_t> modes;
    };
    std::vector<Pass> passes;
    size_t pointerMovesWhileRunning = 0;
    bool wheelTaken = false;
    int passesAfter = 0;
    driver->onPass = [&](KTMenuManager&, uint32_t) {
        Pass pass{platform::GetClock().TickCount() - start,
                  page->Cards().size(),
                  page->Selected(),
                  page->AreArrivalsRunning(),
                  {}};
        for (KTWidgetPortrait* slot : Slots()) pass.modes.push_back(slot->slotMode);
        if (pass.running) {
            const int32_t first = page->FirstVisible();
            wheelTaken =
                wheelTaken || page->HandleInput(Event(-120)) != nullptr || page->FirstVisible() != first;
            pointerMovesWhileRunning = bus.pointer.size();
        }
        passes.push_back(pass);
        if (!pass.running && ++passesAfter == 10) page->Close();
    };
    // The pointer keeps moving, a key now and then.
    std::vector<menutest::PageStep> steps;
    for (int i = 0; i < 150; ++i) {
        steps.push_back(menutest::PageStep::MoveBy(i % 2 ? 3 : -3, 1));
        steps.push_back(menutest::PageStep::Press(208));
    }
    ASSERT_TRUE(driver->Run(*page, steps, 400));
    EXPECT_GT(bus.pointer.size(), pointerMovesWhileRunning);  // and taken once the arrivals are over

    std::vector<uint32_t> changes;  // when a card came or the selection moved
    for (size_t i = 1; i < passes.size(); ++i)
        if (passes[i].cards != passes[i - 1].cards || passes[i].selected != passes[i - 1].selected)
            changes.push_back(passes[i].ms);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_GE(changes[0], 1000u);
    EXPECT_GE(changes[1] - changes[0], 1000u);
    EXPECT_GE(changes[2] - changes[1], 1000u);
    EXPECT_LT(changes[2], 3100u);
    EXPECT_EQ(passes.back().cards, 4u);
    EXPECT_EQ(passes.back().selected, 3);
    for (const Pass& pass : passes)
        EXPECT_EQ(pass.modes,
                  pass.running ? (std::vector<int32_t>{0, 0, 0, 0}) : (std::vector<int32_t>{0, 2, 2, 2}))
            << pass.ms;
    EXPECT_FALSE(wheelTaken);
    EXPECT_EQ(pointerMovesWhileRunning, 0u);
    EXPECT_EQ(jingles.played, (std::vector<Jingle>{Jingle::Recruit, Jingle::Recruit}));
    for (size_t i : {2u, 3u}) {
        const KTStateHuman* record = Card(i).GetRenderer().GetSubject();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(campaign->FindRosterMemberByProfileId(record->GetProfile()->id), record);
    }
    EXPECT_EQ(TagToString(Card(2).GetRenderer().GetSubject()->GetProfile()->id),
              "GAN3");  // the queue's last first
    EXPECT_TRUE(campaign->IsInRoster(TagFromString("GAN4")));
    EXPECT_TRUE(Placed(2));  // GAN3's 40 is above the standing
    EXPECT_TRUE(warnings.Saw("GHST"));
}

// Run modally: a click on a card selects it, Space (the strip's key) activates the selected card,
// a click on the strip below its thumb scrolls the cards by one on the next frame.
TEST_F(CardPage, ClicksSpaceAndTheStripDriveTheCards)
{
    Page();
    AddCards({"GAN1", "GAN2", "GAN5", "GAN6"});
    ASSERT_EQ(page->VisibleCount(), 2u);
    int passesAfter = 0;
    std::vector<int32_t> selected;
    driver->onPass = [&](KTMenuManager&, uint32_t) {
        selected.push_back(page->Selected());
        if (driver->StepsLeft() == 0 && ++passesAfter == 5) page->Close();
    };
    using Step = menutest::PageStep;
    ASSERT_TRUE(
        driver->Run(*page, {Step::ClickOn(Card(1)), Step::Wait(), Step::Press(KTMenuCardWidget::kSpaceKey),
                            Step::Wait(), Step::PointAt(page->Strip()), Step::MoveBy(0, 100),
                            Step::ClickButton(0), Step::Wait(), Step::Wait()}));
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, 1, -1, -1}));
    EXPECT_EQ(page->FirstVisible(), 1);
    // The scroll moved the selection with the cards.
    EXPECT_EQ(page->Selected(), 2);
    EXPECT_NE(std::find(selected.begin(), selected.end(), 1), selected.end());
    // The page put the pointer's moves and its button states on the bus.
    const auto posted = [&](PointerCode code) {
        return std::count_if(bus.pointer.begin(), bus.pointer.end(),
                             [code](const auto& p) { return p.first == int32_t(code); });
    };
    EXPECT_GT(posted(PointerCode::Move), 0);
    EXPECT_GT(posted(PointerCode::Buttons), 0);
}

// With the keyboard on the strip, Down and Up move the selection: inside the visible window it
// is selected, past its edge the cards scroll by one and the selection goes along.
TEST_F(CardPage, TheStripsKeysMoveTheSelectionAndScrollAtTheEdges)
{
    Page();
    AddCards({"GAN1", "GAN2", "GAN5", "GAN6", "FED1"});
    page->Strip().SetFocused(uint8_t{1});
    std::vector<std::pair<int32_t, int32_t>> seen;  // (first visible, selected) after each key
    int passesAfter = 0;
    driver->onPass = [&](KTMenuManager&, uint32_t) {
        const std::pair<int32_t, int32_t> now{page->FirstVisible(), page->Selected()};
        if (seen.empty() || seen.back() != now) seen.push_back(now);
        if (driver->StepsLeft() == 0 && ++passesAfter == 3) page->Close();
    };
    using Step = menutest::PageStep;
    constexpr uint32_t kDown = 208, kUp = 200;
    ASSERT_TRUE(driver->Run(*page, {Step::Press(kDown), Step::Press(kDown), Step::Press(kDown),
                                    Step::Press(kUp), Step::Press(kUp), Step::Press(kUp)}));
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{
                        {0, 0}, {0, 1}, {1, 2}, {2, 3}, {2, 2}, {1, 1}, {0, 0}}));
}

// Between missions a slot finds its character among the cards: held and moved 10 pixels, the
// portrait drags it with its menu portrait, grabbed at the picture's centre, and the card area
// takes it back. A click on an empty slot puts the selected card's character there.
TEST_F(CardPage, ASlotDragsItsCharacterAndAnEmptySlotTakesTheSelectedCard)
{
    Page();
    AddCards({"GAN1", "GAN2", "GAN5"});
    page->SelectCard(1);
    page->SelectCard(1);
    ASSERT_EQ(SlotCards(), (std::vector<int>{0, 1, -1, -1}));
    KTWidgetPortrait& slot = *Slots()[1];
    QFPointerEvent press = Event();
    press.position = slot.Box().Center();
    press.edges = QFUIPointer::LeftHeld;
    slot.HandlePointer(press);
    press.position = press.position + QFGeoVector2D(12, 0);
    slot.HandlePointer(press);
    KTDragDropManager& drags = *KTDragDropManager::GetInstance();
    ASSERT_TRUE(drags.IsDragging());
    EXPECT_EQ(drags.GetDragSource(), Target(&slot));
    EXPECT_EQ(drags.GetPayload(), KTDragValue::FromElement(Character(1).ElementId()));
    EXPECT_EQ(drags.GetPicture(), ktui::StatePicture(kMenuFaces + 1, 1));
    EXPECT_EQ(drags.GetGrabOffset(), QFGeoVector2D(20, 20));
    KTMessagePoint move(PointerCode::Move, QFGeoPoint2D(400, 120));
    KTMessenger::GetInstance()->Dispatch(move);
    KTMessageCode drop(GameCommand::Drop);
    KTMessenger::GetInstance()->Dispatch(drop);
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, -1, -1, -1}));

    page->SelectCard(2);
    QFPointerEvent click = Event();
    click.position = Slots()[3]->Box().Center();
    click.edges = QFUIPointer::LeftClick;
    Slots()[3]->HandlePointer(click);
    EXPECT_EQ(SlotCards(), (std::vector<int>{0, -1, -1, 2}));
}

}  // namespace
