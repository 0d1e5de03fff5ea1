// The world's titbits: made with the world, in its display list, stepped by its step, reading
// their element's sprite by id, and gone before the elements.
#include <gtest/gtest.h>

#include <memory>

#include "WorldFixture.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTEngine.h"

using namespace worldtest;

namespace {

// An element with a sprite that notes whether the titbits were gone when it was deleted.
class SpriteElement : public TestElement {
public:
    explicit SpriteElement(bool& titbitsGone) : TestElement(KTElementKind::Effect, 3.0f), gone(titbitsGone) {}
    ~SpriteElement() override { gone = KTTitbitManager::Current() == nullptr; }
    KTSprite* GetSprite() override { return &sprite; }
    KTSprite sprite{0u};
    bool& gone;
};

TEST(KTEngineTitbits, TheWorldStepsItsTitbitsAndDeletesThemBeforeItsElements)
{
    RecordingSound sound;
    bool titbitsGone = false;
    auto world = std::make_unique<KTEngine>(nullptr, 800, 600);
    ASSERT_EQ(KTTitbitManager::Current(), &world->Titbits());
    auto* element = new SpriteElement(titbitsGone);
    element->sprite.placement.worldPosition = QFVector3(200, 300, 4);
    world->AddElement(element, false, true, -1);
    KTTitbit* number =
        KTTitbit::CreateMoving(KTTitbitType::RisingNumber, QFVector3(0, 0, 0), 3, element->Id());
    ASSERT_EQ(world->DisplayList().size(), 2u);
    EXPECT_EQ(world->ElementSprite(element->Id()), &element->sprite);
    AddGroup(*world);
    world->Update();
    world->Update();
    const QFVector3 at = number->NumberPoint();
    EXPECT_FLOAT_EQ(at.x, 200);
    EXPECT_FLOAT_EQ(at.z, 14) << "the element's height and two rises";
    EXPECT_GT(number->GetDepth(), element->GetDepth()) << "just after its element";
    world.reset();
    EXPECT_TRUE(titbitsGone);
    EXPECT_EQ(KTTitbitManager::Current(), nullptr);
}

}  // namespace
