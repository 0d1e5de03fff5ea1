// The character card over the drag layer: in the sportsclub (card mode 1) pending levels are
// given back by a double click or dragged to another card, and the card refuses what it cannot
// take; on the other card pages a card drags its character, a locked one only clicks.
#include "game/ui/KTWidgetUpgradePanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CardFixture.h"
#include "MenuControlFixture.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerDragDrop.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTUIRendererPictures.h"
#include "tools/SilentInterface.h"

using namespace cardtest;

namespace {

constexpr uint16_t kHeld = QFUIPointer::LeftHeld, kClick = QFUIPointer::LeftClick;
constexpr uint16_t kDouble = QFUIPointer::LeftDoubleClick;
const QFGeoPoint2D kOtherCardAt{100, 90};

KTObjectProfile Profile(KTObjectType type, int32_t subtype)
{
    KTObjectProfile p;
    p.type = type;
    p.subtype = KTObjectSubtype(subtype);
    p.amount = 1;
    return p;
}

// The game commands the bus carried.
struct Heard : KTMessageListener {
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* c = dynamic_cast<KTMessageCode*>(&message); c && c->code == GameCommand::WidgetValue)
            values.push_back(c->value);
        return false;
    }
    std::vector<int32_t> values;
};

class UpgradePanel : public menusound::MenuSoundTest {
protected:
    void SetUp() override
    {
        MenuSoundTest::SetUp();
        screen = std::make_unique<CardScreen>();
        KTMessenger::DeleteInstance();
        KTMessengerDragDrop::SetProvider([] { return KTDragDropManager::GetInstance(); });
        KTMessenger::GetInstance()->AddListener(&heard);
        picture = ktui::StatePicture(kSlots, 0);
        for (int32_t row = 0; row < 5; ++row) {
            profiles.push_back(std::make_unique<KTObjectProfile>(Profile(KTObjectType::Upgrade, 36 + row)));
            pools.push_back(KTMenuObjects::Make(profiles.back().get()));
            KTWidgetUpgradePanel::SetUpgradeObject(row, pools.back().get());
        }
        KTWidgetUpgradePanel::SetCardMode(1);
    }
    void TearDown() override
    {
        KTWidgetUpgradePanel::SetCardMode(0);
        for (int32_t row = 0; row < 5; ++row) KTWidgetUpgradePanel::SetUpgradeObject(row, nullptr);
        Drags().CancelDrag();
        KTMessengerDragDrop::SetProvider(nullptr);
        KTDragDropManager::DeleteInstance();
        KTMessenger::DeleteInstance();
        pools.clear();
        screen.reset();
        MenuSoundTest::TearDown();
    }
    static KTDragDropManager& Drags() { return *KTDragDropManager::GetInstance(); }
    static void Send(KTMessage&& message) { KTMessenger::GetInstance()->Dispatch(message); }
    QFPointerEvent At(const QFGeoPoint2D& p, uint16_t edges)
    {
        QFPointerEvent event;
        event.position = p;
        event.edges = edges;
        event.owner = &ui;
        return event;
    }
    // A card of the character at the point, built as the card pages build it.
    void Make(KTWidgetUpgradePanel& card, KTStateHuman* character, const QFGeoPoint2D& at = kCardAt,
              bool restricted = false)
    {
        card.Create(u"", QFGeoBoundingBox2D(at.x, at.y, at.x, at.y), 1, kFaceA, nullptr, character, picture);
        card.SetDrawTarget(0);
        card.GetRenderer().Build(screen->page.get(), kFaceB, character, kSlots, kPortrait, restricted);
    }
    // The centre of a slot of the card on the screen.
    static QFGeoPoint2D Slot(KTWidgetUpgradePanel& card, int32_t row, int32_t slot)
    {
        const QFGeoBoundingBox2D& box = card.GetRenderer().SlotBox(row, slot);
        return {card.Box().min.x + (box.min.x + box.max.x) / 2,
                card.Box().min.y + (box.min.y + box.max.y) / 2};
    }
    // The pointer comes over the card, the button goes down at the point and is held there.
    QFUIMessage* PressOn(KTWidgetUpgradePanel& card, const QFGeoPoint2D& p)
    {
        card.HandlePointer(At(p, 0));
        card.HandlePointer(At(p, kHeld));
        return card.HandlePointer(At(p, kHeld));
    }
    std::vector<int32_t> Row(KTWidgetUpgradePanel& card, int32_t row)
    {
        std::vector<int32_t> values;
        for (int32_t s = 0; s < 5; ++s) values.push_back(card.GetRenderer().SlotValue(row, s));
        return values;
    }

    fixtures::SilentInterfaceScope silentInterface;
    std::unique_ptr<CardScreen> screen;
    QFUserInterface ui;
    Heard heard;
    int32_t picture = 0;
    std::vector<std::unique_ptr<KTObjectProfile>> profiles;
    std::vector<KTMenuObject> pools;
};

TEST_F(UpgradePanel, SkillNumbersThirtySixToFortyNameRowsZeroToFour)
{
    const int32_t rows[][2] = {{35, 5}, {36, 0}, {37, 1}, {38, 2}, {39, 3}, {40, 4}, {41, 5}, {0, 5}};
    for (const auto& r : rows) EXPECT_EQ(KTWidgetUpgradePanel::GetSkillRow(r[0]), r[1]) << r[0];
}

// A double click on a pending slot of row 2 gives the level back (game command 44 with 38);
// elsewhere on the card, or on a row whose pool is gone, nothing happens.
TEST_F(UpgradePanel, ADoubleClickOnAPendingSlotGivesTheLevelBack)
{
    auto character = screen->Character({2, 0, 1, 1, 0});
    KTWidgetUpgradePanel card;
    Make(card, character.get());
    card.GetRenderer().AddPendingLevel(2);
    card.GetRenderer().AddPendingLevel(2);
    card.HandlePointer(At(Slot(card, 2, 0), kDouble));
    card.HandlePointer(At(Slot(card, 0, 4), kDouble));
    EXPECT_TRUE(heard.values.empty());
    EXPECT_EQ(Row(card, 2), (std::vector<int32_t>{0, 1, 1, 2, 2}));
    card.HandlePointer(At(Slot(card, 2, 1), kDouble));
    EXPECT_EQ(heard.values, std::vector<int32_t>{38});
    EXPECT_EQ(Row(card, 2), (std::vector<int32_t>{0, 1, 2, 2, 2}));
    EXPECT_EQ(card.UpgradeId(), -1);

    pools[2].reset();
    card.HandlePointer(At(Slot(card, 2, 1), kDouble));
    EXPECT_EQ(heard.values, std::vector<int32_t>{38});
    EXPECT_EQ(Row(card, 2), (std::vector<int32_t>{0, 1, 2, 2, 2}));
    // Out of mode 1 a double click is only a click.
    KTWidgetUpgradePanel::SetUpgradeObject(2, pools[1].get());
    KTWidgetUpgradePanel::SetCardMode(0);
    card.HandlePointer(At(Slot(card, 2, 1), kDouble));
    EXPECT_EQ(Row(card, 2), (std::vector<int32_t>{0, 1, 2, 2, 2}));
}

// Pressed where no level is pending, the card is only clicked, however far the pointer goes.
TEST_F(UpgradePanel, APressWithoutAPendingLevelNeverDrags)
{
    auto character = screen->Character({2, 0, 1, 1, 0});
    KTWidgetUpgradePanel card;
    Make(card, character.get());
    card.GetRenderer().AddPendingLevel(2);
    PressOn(card, Slot(card, 2, 0));
    for (float dx : {5.0f, 20.0f, 40.0f, 60.0f})
        card.HandlePointer(At(Slot(card, 2, 0) + QFGeoVector2D(-dx, 0), kHeld));
    EXPECT_FALSE(Drags().IsDragging());
    EXPECT_FALSE(card.IsTracking());
    QFUIMessage* answer = card.HandlePointer(At(Slot(card, 2, 0), kClick));
    EXPECT_EQ(menusound::AnswerCode(answer, card), int32_t(QFUIMessageCode::Activated));
    EXPECT_EQ(Row(card, 2), (std::vector<int32_t>{0, 1, 2, 2, 2}));
}

// A pending level dragged off leaves the card when the drag starts; dropped on another card's
// open row it lands there, let go where nothing takes it, it comes back.
TEST_F(UpgradePanel, ADraggedLevelMovesToAnotherCardOrComesBack)
{
    auto first = screen->Character({2, 0, 1, 1, 0});
    auto second = screen->Character({0, 0, 3, 0, 0});
    KTWidgetUpgradePanel from, to;
    Make(from, first.get());
    Make(to, second.get(), kOtherCardAt);
    for (bool taken : {true, false}) {
        SCOPED_TRACE(taken);
        from.GetRenderer().AddPendingLevel(2);
        const QFGeoPoint2D start = Slot(from, 2, 1);
        PressOn(from, start);
        EXPECT_FALSE(Drags().IsDragging());
        from.HandlePointer(At(start + QFGeoVector2D(-10, 0), kHeld));
        ASSERT_TRUE(Drags().IsDragging());
        EXPECT_EQ(Row(from, 2), (std::vector<int32_t>{0, 2, 2, 2, 2}));
        EXPECT_EQ(Drags().GetObject(), KTDragValue::FromElement(pools[2]->Id()));
        EXPECT_EQ(Drags().GetPayload(), KTDragValue::FromElement(from.Owner()->Id()));
        const QFGeoPoint2D over = taken ? QFGeoPoint2D(150, 100) : QFGeoPoint2D(230, 20);
        Send(KTMessagePoint(PointerCode::Move, over));
        Send(KTMessageCode(GameCommand::Drop));
        EXPECT_FALSE(Drags().IsDragging());
        EXPECT_EQ(Row(from, 2),
                  taken ? (std::vector<int32_t>{0, 2, 2, 2, 2}) : (std::vector<int32_t>{0, 1, 2, 2, 2}));
        EXPECT_EQ(to.GetRenderer().CountFilledSlots(2), 4);
        from.HandlePointer(At(start, kClick));
        from.GetRenderer().CancelPending();
    }
    EXPECT_TRUE(heard.values.empty());
}

// What a card refuses: a locked card, a full or closed row, another type, a subtype outside 36
// to 40, no object, a point outside, a hidden card.
TEST_F(UpgradePanel, ACardRefusesWhatItCannotTake)
{
    auto character = screen->Character({2, 0, 5, 1, 0});
    KTWidgetUpgradePanel card, locked;
    Make(card, character.get(), kCardAt, true);
    auto suspended = screen->Character({1, 1, 1, 1, 1});
    suspended->SetSuspension(1);
    Make(locked, suspended.get(), kOtherCardAt);
    const KTObjectProfile gun = Profile(KTObjectType::Gun, 38), beyond = Profile(KTObjectType::Upgrade, 41);
    KTMenuObject gunObject = KTMenuObjects::Make(&gun), beyondObject = KTMenuObjects::Make(&beyond);
    auto value = [](const KTElementObject* o) { return KTDragValue::FromElement(o->Id()); };
    const QFGeoPoint2D inside(60, 50), insideLocked(150, 100);
    const struct {
        const char* name;
        KTWidgetUpgradePanel& card;
        QFGeoPoint2D at;
        uint64_t object;
        bool accepts;
    } cases[] = {
        {"an open row", card, inside, value(pools[0].get()), true},
        {"a row of level 0, restricted", card, inside, value(pools[1].get()), false},
        {"a full row", card, inside, value(pools[2].get()), false},
        {"outside the box", card, {10, 10}, value(pools[0].get()), false},
        {"another type", card, inside, value(gunObject.get()), false},
        {"subtype 41", card, inside, value(beyondObject.get()), false},
        {"no object", card, inside, 0, false},
        {"a locked card", locked, insideLocked, value(pools[0].get()), false},
    };
    uint16_t cursor = 0;
    for (const auto& c : cases)
        EXPECT_EQ(c.card.AcceptDrop(c.at, c.object, 0, {}, cursor), c.accepts) << c.name;
    card.SetVisible(false);
    EXPECT_FALSE(card.AcceptDrop(inside, value(pools[0].get()), 0, {}, cursor));
}

// On the other card pages a card drags its character after 10 pixels; a locked card is clicked
// and never dragged.
TEST_F(UpgradePanel, InModeZeroACardDragsItsCharacterAndALockedOneOnlyClicks)
{
    KTWidgetUpgradePanel::SetCardMode(0);
    auto character = screen->Character({2, 0, 1, 1, 0});
    KTWidgetUpgradePanel card, locked;
    Make(card, character.get());
    Make(locked, character.get(), kOtherCardAt);
    locked.GetRenderer().SetLocked(true);
    PressOn(card, {60, 50});
    card.HandlePointer(At({60, 59}, kHeld));
    EXPECT_FALSE(Drags().IsDragging());
    card.HandlePointer(At({60, 60}, kHeld));
    ASSERT_TRUE(Drags().IsDragging());
    EXPECT_EQ(Drags().GetObject(), 0u);
    EXPECT_EQ(Drags().GetPayload(), KTDragValue::FromElement(card.Owner()->Id()));
    EXPECT_EQ(card.Owner()->character, character.get());
    EXPECT_EQ(Drags().GetDragSource(), static_cast<KTDropTarget*>(&card));
    Drags().CancelDrag();

    PressOn(locked, {150, 100});
    for (float dy : {12.0f, 20.0f, 30.0f}) locked.HandlePointer(At({150, 100 + dy}, kHeld));
    EXPECT_FALSE(Drags().IsDragging());
    QFUIMessage* answer = locked.HandlePointer(At({150, 130}, kClick));
    EXPECT_EQ(menusound::AnswerCode(answer, locked), int32_t(QFUIMessageCode::Activated));
}

}  // namespace
