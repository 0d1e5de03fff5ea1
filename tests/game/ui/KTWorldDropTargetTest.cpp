// The running demo mission as the drag-and-drop manager's first target: an object dragged with
// its carrier and dropped on the play ground reaches the world's drop, which carries it there;
// an element gone during the drag makes the world refuse, and the payload goes back.
#include "game/ui/KTWorldDropTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/KTCodes.h"
#include "game/app/KTGame.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementsPlayerControl.h"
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
        ASSERT_FALSE(world.Selection().empty());
        pc = world.FindById(world.Selection().front());
        for (KTWorldElement* element : world.Elements())
            if (auto* lying = dynamic_cast<KTElementObject*>(element); lying && lying->ownerId < 0)
                object = lying;
        ASSERT_NE(pc, nullptr);
        ASSERT_NE(object, nullptr);
        manager = KTSequenceManager::Current();
        ASSERT_NE(manager, nullptr);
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
    KTWorldElement* pc = nullptr;
    KTElementObject* object = nullptr;
    KTSequenceManager* manager = nullptr;
};

TEST_F(WorldDropTarget, ADropOnThePlayGroundReachesTheWorld)
{
    const QFGeoPoint2D pcAt = pc->Placement().mapPosition;
    const QFGeoPoint2D map(pcAt.x + 0.0f, pcAt.y + 0.0f);
    const QFGeoPoint2D screen = ScreenOf(map);
    ASSERT_TRUE(World().PlayGroundBox().Contains(screen));
    ASSERT_EQ(KTDragDropManager::GetInstance()->GetDropTargets().size(), 1u);
    Drag(screen);
    // The pointer move asked the world for its cursor, which reaches the mission's request.
    const uint16_t cursor = KTDragDropManager::GetInstance()->GetCursorRequest();
    EXPECT_NE(cursor, CursorId::NoPending);
    EXPECT_EQ(KTGame::GetCurrent()->GetPendingCursor(), cursor);
    Send(KTMessageCode(GameCommand::Drop));
    EXPECT_TRUE(source.back.empty());
    EXPECT_EQ(CarriedThere(map), 1);
    EXPECT_FALSE(KTDragDropManager::GetInstance()->IsDragging());
}

TEST_F(WorldDropTarget, AnElementGoneDuringTheDragIsRefusedAndGoesBack)
{
    const QFGeoPoint2D map = pc->Placement().mapPosition;
    Drag(ScreenOf(map));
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
