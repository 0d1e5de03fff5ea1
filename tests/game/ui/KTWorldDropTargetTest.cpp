// The running demo mission as the drag-and-drop manager's first target: an object dragged with
// its carrier and dropped on the play ground reaches the world's drop, which carries it there;
// an element gone during the drag makes the world refuse, and the payload goes back.
#include "game/ui/KTWorldDropTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/app/KTCodes.h"
#include "game/app/KTGame.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/level/KTSectorLink.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/world/DemoMissionGame.h"
#include "game/world/KTEngine.h"

namespace {

// The interface's place the drag started from: it only records what comes back to it.
class Source : public KTDropTarget {
public:
    bool AcceptDrop(const QFGeoPoint2D&, uint64_t, uint64_t, const QFGeoVector2D&, uint16_t&) override
    {
        return false;
    }
    void Drop(const QFGeoPoint2D&, uint64_t object, uint64_t payload, const QFGeoVector2D&) override
    {
        back.emplace_back(object, payload);
    }
    std::vector<std::pair<uint64_t, uint64_t>> back;
};

class WorldDropTarget : public DemoMissionGame<> {
protected:
    void SetUp() override
    {
        DemoMissionGame::SetUp();
        KTMessengerDragDrop::SetProvider([] { return KTDragDropManager::GetInstance(); });
        KTEngine& world = *services.World();
        ASSERT_FALSE(world.PlayerCharacters().empty());
        pc = dynamic_cast<KTElementActorHuman*>(world.FindById(world.PlayerCharacters().front()));
        for (KTWorldElement* element : world.Elements())
            if (auto* lying = dynamic_cast<KTElementObject*>(element); lying && lying->ownerId < 0)
                object = lying;
        ASSERT_NE(pc, nullptr);
        ASSERT_NE(object, nullptr);
        manager = KTSequenceManager::Current();
        ASSERT_NE(manager, nullptr);
        // A character in an area with corner lines can drop nothing, and the pointer over room
        // A names room C above it, which has them: the character and its drops stay in room B.
        Send(KTMessagePoint(PointerCode::Move, ScreenOf(QFGeoPoint2D(600, 250))));
        pc->Placement().SetMapPosition(World().PointerPosition());
        ASSERT_FALSE(HasCornerFlag(pc->GetCurrentSector()));
    }
    void TearDown() override
    {
        KTMessengerDragDrop::SetProvider(nullptr);
        KTDragDropManager::DeleteInstance();
        DemoMissionGame::TearDown();
    }
    KTEngine& World() { return *services.World(); }
    // The screen point of a map point.
    QFGeoPoint2D ScreenOf(const QFGeoPoint2D& map)
    {
        return World().View().ScreenOffset() + (map - World().View().Position());
    }
    static void Send(KTMessage&& message) { KTMessenger::GetInstance()->Dispatch(message); }
    void Drag(const QFGeoPoint2D& screen)
    {
        KTDragDropManager::GetInstance()->BeginDrag(&source, KTDragValue::FromElement(object->Id()),
                                                    KTDragValue::FromElement(pc->Id()), QFGeoVector2D(0, 0),
                                                    -1);
        Send(KTMessagePoint(PointerCode::Move, screen));
    }
    // The sequences that carry the object, by the character, to the drop point and put it down.
    int CarriedThere(const QFGeoPoint2D& map)
    {
        int found = 0;
        for (uint32_t i = 0; i < manager->SequenceCount(); ++i) {
            KTSequence& walk = manager->SequenceAt(i);
            for (uint32_t e = 0; e < walk.ElementCount(); ++e) {
                KTSequenceElement& move = walk.ElementAt(e);
                if (move.actorId != pc->Id() || !move.followUp) continue;
                const bool atPoint = std::abs(move.targetPosition.x - map.x) < 1.0f &&
                                     std::abs(move.targetPosition.y - map.y) < 1.0f;
                KTSequence& then = *move.followUp;
                if (atPoint && then.ElementCount() == 1 && then.ElementAt(0).FieldOr(1, -1) == object->Id())
                    ++found;
            }
        }
        return found;
    }

    KTElementsPlayerControl control;
    Source source;
    KTElementActorHuman* pc = nullptr;
    KTElementObject* object = nullptr;
    KTSequenceManager* manager = nullptr;
};

TEST_F(WorldDropTarget, ADropOnThePlayGroundReachesTheWorld)
{
    ASSERT_EQ(KTDragDropManager::GetInstance()->GetDropTargets().size(), 1u);
    const QFGeoPoint2D map(800, 380);
    Drag(ScreenOf(map));
    // The move asked the world, whose cursor reaches the mission's request.
    EXPECT_EQ(KTDragDropManager::GetInstance()->GetCursorRequest(), CursorId::Throw);
    EXPECT_EQ(KTGame::GetCurrent()->GetPendingCursor(), CursorId::Throw);
    Send(KTMessageCode(GameCommand::Drop));
    EXPECT_TRUE(source.back.empty());
    EXPECT_EQ(CarriedThere(map), 1);
    EXPECT_FALSE(KTDragDropManager::GetInstance()->IsDragging());

    // Off the play ground the world refuses, and asks for no cursor.
    const uint32_t sequences = manager->SequenceCount();
    Drag(QFGeoPoint2D(-20, -20));
    EXPECT_EQ(KTDragDropManager::GetInstance()->GetCursorRequest(), CursorId::NoPending);
    Send(KTMessageCode(GameCommand::Drop));
    EXPECT_EQ(manager->SequenceCount(), sequences);
    EXPECT_EQ(source.back.size(), 1u);
}

TEST_F(WorldDropTarget, AnElementGoneDuringTheDragIsRefusedAndGoesBack)
{
    const QFGeoPoint2D map(800, 380);
    Drag(ScreenOf(map));
    ASSERT_EQ(KTDragDropManager::GetInstance()->GetCursorRequest(), CursorId::Throw);  // it would take it
    const uint64_t objectValue = KTDragValue::FromElement(object->Id());
    const uint32_t sequences = manager->SequenceCount();
    World().RemoveElement(object, false, false);
    delete object;
    object = nullptr;
    Send(KTMessageCode(GameCommand::Drop));
    EXPECT_EQ(manager->SequenceCount(), sequences);
    ASSERT_EQ(source.back.size(), 1u);
    EXPECT_EQ(source.back[0].first, objectValue);
    EXPECT_EQ(source.back[0].second, KTDragValue::FromElement(pc->Id()));
}

TEST(KTDragValue, AnElementTravelsAsItsIdPlusOne)
{
    EXPECT_EQ(KTDragValue::FromElement(-1), 0u);
    EXPECT_EQ(KTDragValue::FromElement(0), 1u);
    EXPECT_EQ(KTDragValue::ToElement(KTDragValue::FromElement(41)), 41);
    EXPECT_EQ(KTDragValue::ToElement(0), -1);
    EXPECT_EQ(KTDragValue::ToElement(uint64_t(1) << 40), -1);  // no element id gives it
}

}  // namespace
