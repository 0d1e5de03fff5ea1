// The menus' draggable items: the stock item of mission preparation and the sportsclub's level
// widget, over the focus layer's pointer machine, its sounds and the drag layer's drags through
// the drag-and-drop manager on the bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MenuControlFixture.h"
#include "QFLibNG/QFUIPointer.h"
#include "RendererFixture.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerDragDrop.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTUIRendererPictures.h"
#include "game/ui/KTWidgetLevel.h"
#include "game/ui/KTWidgetStockItem.h"
#include "tools/SilentInterface.h"

using namespace renderertest;
using menusound::AnswerCode;

namespace {

constexpr uint16_t kHeld = QFUIPointer::LeftHeld, kClick = QFUIPointer::LeftClick;
constexpr uint32_t kOver = 2 * 65536 + 1;
// The solid 60 x 40 button pictures at (20, 20).
const QFGeoBoundingBox2D kBox{20, 20, 20, 20};
const QFGeoBoundingBox2D kOtherBox{120, 20, 120, 20};

KTObjectProfile Profile(KTObjectType type, KTObjectSubtype subtype, int32_t amount)
{
    KTObjectProfile p;
    p.type = type;
    p.subtype = subtype;
    p.amount = amount;
    p.frameSize = 2;
    return p;
}
const KTObjectProfile kRevolver = Profile(KTObjectType::Gun, KTObjectSubtype::Revolver, 6);
const KTObjectProfile kThrowing = Profile(KTObjectType::Stuff, KTObjectSubtype::UpgradeThrowing, 1);
const KTObjectProfile kMedicine = Profile(KTObjectType::Stuff, KTObjectSubtype::UpgradeMedicine, 1);

// The game commands and pointer moves the bus carried, after the manager had its turn.
struct Heard : KTMessageListener {
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* c = dynamic_cast<KTMessageCode*>(&message)) codes.push_back({int32_t(c->code), c->value});
        if (auto* p = dynamic_cast<KTMessagePoint*>(&message); p && p->code == PointerCode::Move)
            moves.push_back(p->position);
        return false;
    }
    struct Code {
        int32_t code, value;
        bool operator==(const Code&) const = default;
    };
    std::vector<Code> codes;
    std::vector<QFGeoPoint2D> moves;
    bool Heard42() const
    {
        for (const Code& c : codes)
            if (c.code == int32_t(GameCommand::Drop)) return true;
        return false;
    }
};

class DragItems : public menusound::MenuControlTest {
protected:
    void SetUp() override
    {
        MenuControlTest::SetUp();
        KTMessenger::DeleteInstance();
        KTMessengerDragDrop::SetProvider([] { return KTDragDropManager::GetInstance(); });
        KTMessenger::GetInstance()->AddListener(&heard);
        picture = ktui::StatePicture(kButton, 0);
        soldier.maximumLife = 100;
    }
    void TearDown() override
    {
        Drags().CancelDrag();
        KTMessengerDragDrop::SetProvider(nullptr);
        KTDragDropManager::DeleteInstance();
        KTMessenger::DeleteInstance();
        MenuControlTest::TearDown();
    }
    static KTDragDropManager& Drags() { return *KTDragDropManager::GetInstance(); }
    static void Send(KTMessage&& message) { KTMessenger::GetInstance()->Dispatch(message); }
    // A stock item of revolvers at (20, 20) holding the count.
    void Stock(KTWidgetStockItem& item, uint32_t count, const KTObjectProfile* profile = &kRevolver)
    {
        item.Create(u"", kBox, 1, kButton, profile, nullptr, picture);
        item.SetDrawTarget(0);
        item.AddCount(int32_t(count));
    }
    // The pointer comes over the item, the left button goes down on it and it is held there.
    template <class Item>
    void PressOn(Item& item, float x = 30, float y = 30)
    {
        item.HandlePointer(At(x, y, 0));
        item.HandlePointer(At(x, y, kHeld));
        item.HandlePointer(At(x, y, kHeld));
    }

    fixtures::SilentInterfaceScope silentInterface;
    Heard heard;
    int32_t picture = 0;
    KTSoldierProfile soldier;
};

TEST_F(DragItems, ADragStartsAtTenPixelsNotNine)
{
    for (float distance : {9.0f, 10.0f}) {
        SCOPED_TRACE(distance);
        KTWidgetStockItem item;
        Stock(item, 5);
        PressOn(item);
        EXPECT_TRUE(item.IsTracking());
        item.HandlePointer(At(30 + distance * 0.6f, 30 + distance * 0.8f, kHeld));
        EXPECT_EQ(Drags().IsDragging(), distance >= 10);
        if (distance >= 10) {
            EXPECT_EQ(Drags().GetDragSource(), static_cast<KTDropTarget*>(&item));
            EXPECT_EQ(item.Count(), 4u);
        }
        Drags().CancelDrag();
    }
}

// Hidden, the item answers the pointer over it (for its tooltip) whatever the buttons.
TEST_F(DragItems, AHiddenItemUnderThePointerAnswersEighteenWithoutAClick)
{
    KTWidgetStockItem item;
    Stock(item, 0);
    item.AddCount(1);
    item.AddCount(-1);
    ASSERT_FALSE(item.IsVisible());
    EXPECT_EQ(AnswerCode(item.HandlePointer(At(30, 30, 0)), item), 18);
    EXPECT_EQ(AnswerCode(item.HandlePointer(At(30, 30, kClick)), item), 18);
    EXPECT_EQ(AnswerCode(item.HandlePointer(At(200, 200, 0)), item), -1);
    EXPECT_EQ(item.GetState(), 0);
}

TEST_F(DragItems, OptionOneShowsStateOneUnderThePointerAnyOtherStateTwo)
{
    for (uint8_t option : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(int(option));
        KTWidgetLevel level;
        level.Create(u"", kBox, 1, kButton, &kThrowing, nullptr, picture);
        level.SetLevel(3);
        level.SetOption(option);
        EXPECT_EQ(level.GetState(), 1);
        level.HandlePointer(At(30, 30, 0));
        EXPECT_EQ(level.GetState(), option == 1 ? 1 : 2);
    }
}

TEST_F(DragItems, TheHoverSoundPlaysOnceWhileCodeZeroRepeats)
{
    KTWidgetStockItem item;
    Stock(item, 3);
    Played();
    EXPECT_EQ(AnswerCode(item.HandlePointer(At(30, 30, 0)), item), -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(AnswerCode(item.HandlePointer(At(30 + i, 30, 0)), item), 0);
    EXPECT_EQ(Played(), std::vector<uint32_t>{kOver});
}

// The last revolver dragged off: the item hides with the out-of-stock tooltip, and a drop that
// nobody takes brings it back with its count and destroys the dragged object.
TEST_F(DragItems, DraggingTheLastItemHidesItAndARefusedDropShowsItAgain)
{
    KTWidgetStockItem item;
    Stock(item, 1);
    item.StartDrag();
    ASSERT_TRUE(Drags().IsDragging());
    EXPECT_EQ(item.Count(), 0u);
    EXPECT_FALSE(item.IsVisible());
    EXPECT_EQ(item.TooltipText(), u"none left");
    // A fresh, full revolver travels; the template stays.
    const uint64_t dragged = Drags().GetObject();
    KTElementObject* object = KTMenuObjects::Find(dragged);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object, item.Template());
    EXPECT_EQ(object->count, 6);
    EXPECT_EQ(Drags().GetPayload(), 0u);
    EXPECT_EQ(Drags().GetGrabOffset(), QFGeoVector2D(30, 20));
    EXPECT_EQ(Drags().GetPicture(), picture);

    Send(KTMessagePoint(PointerCode::Move, QFGeoPoint2D(30, 30)));
    Send(KTMessageCode(GameCommand::Drop));
    EXPECT_FALSE(Drags().IsDragging());
    EXPECT_EQ(item.Count(), 1u);
    EXPECT_TRUE(item.IsVisible());
    EXPECT_EQ(item.TooltipText(), u"");
    EXPECT_EQ(item.DraggedCount(), 0u);
    EXPECT_EQ(KTMenuObjects::Find(dragged), nullptr);
}

TEST_F(DragItems, ACountOfAThousandNeverChangesAgain)
{
    KTWidgetStockItem item;
    Stock(item, 999);
    const struct {
        int32_t delta;
        uint32_t after;
    } steps[] = {{1, 1000}, {1, 1000}, {-1, 1000}, {-1000, 1000}};
    for (const auto& s : steps) {
        item.AddCount(s.delta);
        EXPECT_EQ(item.Count(), s.after) << s.delta;
        EXPECT_TRUE(item.IsVisible());
    }
}

TEST_F(DragItems, CreateObjectOfTheRevolverHoldsItsCapacity)
{
    KTWidgetStockItem item;
    Stock(item, 2);
    ASSERT_NE(item.Template(), nullptr);
    KTMenuObject made = item.CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made.get(), item.Template());
    EXPECT_EQ(made->profile, &kRevolver);
    EXPECT_EQ(made->count, 6);
    EXPECT_EQ(made->Kind(), KTElementKind::Object);
}

// The item holds the pointer while its drag runs: held at a new position it moves the drag,
// released it drops, also once it hid as its last object left.
TEST_F(DragItems, WhileADragRunsTheSourceMovesOrDropsIt)
{
    for (uint32_t count : {2u, 1u}) {
        SCOPED_TRACE(count);
        KTWidgetStockItem item;
        Stock(item, count);
        PressOn(item);
        item.HandlePointer(At(40, 30, kHeld));
        ASSERT_TRUE(Drags().IsDragging());
        EXPECT_EQ(item.IsVisible(), count > 1);
        heard.moves.clear();
        const QFGeoPoint2D to(40 + float(count) * 5, 45);
        item.HandlePointer(At(to.x, to.y, kHeld));
        item.HandlePointer(At(to.x, to.y, kHeld));
        EXPECT_EQ(heard.moves, std::vector<QFGeoPoint2D>{to});
        EXPECT_EQ(Drags().GetPointerPosition(), to);
        EXPECT_FALSE(heard.Heard42());
        item.HandlePointer(At(to.x, to.y, kClick));
        EXPECT_TRUE(heard.Heard42());
        EXPECT_FALSE(Drags().IsDragging());
        EXPECT_EQ(item.Count(), count);
        heard.codes.clear();
    }
}

// A code that names no object profile: the item shows nothing to drag.
TEST_F(DragItems, AnItemWithoutAProfileIsHiddenAndNeverDrags)
{
    KTWidgetStockItem item;
    Stock(item, 4, nullptr);
    EXPECT_FALSE(item.IsVisible());
    EXPECT_EQ(item.Template(), nullptr);
    EXPECT_EQ(item.DragPicture(), KTWidgetStockItem::NoDragPicture);
    item.StartDrag();
    EXPECT_FALSE(Drags().IsDragging());
    EXPECT_EQ(item.Count(), 4u);
}

// The drag layer's values: the template and the owner made for the character state, as
// element ids + 1, the owner bound to the state; both go with the item, and so does its target.
TEST_F(DragItems, TheDragCarriesTheTemplateAndTheOwnerAsElementValues)
{
    KTStateHuman state(&soldier);
    uint64_t templateValue = 0;
    {
        KTWidgetLevel level;
        level.Create(u"", kBox, 1, kButton, &kThrowing, &state, picture);
        level.SetLevel(2);
        ASSERT_NE(level.Owner(), nullptr);
        EXPECT_EQ(level.Owner()->character, &state);
        templateValue = KTDragValue::FromElement(level.Template()->Id());
        EXPECT_EQ(KTMenuObjects::Find(templateValue), level.Template());
        const auto& targets = Drags().GetDropTargets();
        EXPECT_NE(std::find(targets.begin(), targets.end(), static_cast<KTDropTarget*>(&level)),
                  targets.end());
        level.StartDrag();
        EXPECT_EQ(Drags().GetObject(), templateValue);
        EXPECT_EQ(Drags().GetPayload(), KTDragValue::FromElement(level.Owner()->Id()));
        Drags().CancelDrag();
    }
    EXPECT_EQ(KTMenuObjects::Find(templateValue), nullptr);
    const auto& targets = Drags().GetDropTargets();
    EXPECT_EQ(targets.size(), 1u);  // the world's own
}

TEST_F(DragItems, ALevelWidgetAtZeroDoesNotDragAndStaysVisibleUntilSetToZero)
{
    KTWidgetLevel level;
    level.Create(u"", kBox, 1, kButton, &kThrowing, nullptr, picture);
    level.SetLevel(1);
    EXPECT_TRUE(level.IsVisible());
    level.StartDrag();
    EXPECT_TRUE(Drags().IsDragging());
    EXPECT_EQ(level.Level(), 0u);
    EXPECT_TRUE(level.IsVisible());
    Drags().CancelDrag();
    EXPECT_FALSE(level.Decrease());
    level.StartDrag();
    EXPECT_FALSE(Drags().IsDragging());
    EXPECT_TRUE(level.IsVisible());
    level.Increase();
    EXPECT_EQ(level.Level(), 1u);
    EXPECT_TRUE(level.IsVisible());
    level.SetLevel(0);
    EXPECT_FALSE(level.IsVisible());
}

// A level dragged off its widget and dropped back on it tells the page the training's subtype;
// another level widget takes only what a character gives back.
TEST_F(DragItems, ALevelDroppedBackOnItsOwnWidgetPostsItsSubtype)
{
    KTWidgetLevel throwing, medicine;
    throwing.Create(u"", kBox, 1, kButton, &kThrowing, nullptr, picture);
    medicine.Create(u"", kOtherBox, 2, kButton, &kMedicine, nullptr, picture);
    throwing.SetLevel(2);
    medicine.SetLevel(2);
    throwing.StartDrag();
    const uint64_t object = Drags().GetObject();
    uint16_t cursor = 0;
    const struct {
        const char* name;
        KTWidgetLevel& widget;
        QFGeoPoint2D at;
        uint64_t object, payload;
        bool accepts;
    } cases[] = {
        {"its own drag inside", throwing, {30, 30}, object, 0, true},
        {"its own drag outside", throwing, {200, 100}, object, 0, false},
        {"no object", throwing, {30, 30}, 0, 0, false},
        {"another's drag", medicine, {130, 30}, object, 0, false},
        {"a character's object", medicine, {130, 30}, object, 5, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.widget.AcceptDrop(c.at, c.object, c.payload, {}, cursor), c.accepts) << c.name;

    Send(KTMessagePoint(PointerCode::Move, QFGeoPoint2D(30, 30)));
    heard.codes.clear();
    Send(KTMessageCode(GameCommand::Drop));
    EXPECT_FALSE(Drags().IsDragging());
    std::vector<Heard::Code> values;
    for (const Heard::Code& c : heard.codes)
        if (c.code == int32_t(GameCommand::WidgetValue)) values.push_back(c);
    EXPECT_EQ(values, (std::vector<Heard::Code>{{int32_t(GameCommand::WidgetValue), 37}}));
    EXPECT_EQ(throwing.Level(), 1u);
}

}  // namespace
