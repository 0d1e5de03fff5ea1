// A flying object drawn over a headless screen with the demo tree's sprites: its shadow on the
// floor below it, and its drawing between two steps of the slowed world.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementObject.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/world/KTEngine.h"
#include "game/world/PatternedWorld.h"
#include "support/DemoTreeCopy.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/NpcRecordFiles.h"

namespace {

constexpr uint16_t kWhite = 0xFFFF;

class FlyingObject : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(tree.Path(), error)) << error;
        sprites = std::make_unique<testsupport::DemoEffectSprites>(tree.Path());
        ASSERT_NE(KTFrameHolder::Instance(), nullptr);
        KTFrameHolder::Instance()->SetSurfaceHost(host.get());
        revolver = KTProfileManager::GetInstance()->FindObjectProfile(fixtures::ProfileIdOf("REVO"));
        ASSERT_NE(revolver, nullptr);
        // A 200 x 150 view of the level's top left corner, at (40, 30) on the screen.
        world = worldtest::MakePatternedWorld(*draw, *host, 200, 150, 400, 300);
        world->UpdateView();
    }
    void TearDown() override
    {
        world.reset();
        sprites.reset();
        HeadlessScreenTest::TearDown();
    }
    // An object in the world at the point; flying when asked, its last step from the point
    // before.
    KTElementObject& Object(const QFVector3& at, bool flying, const QFVector3& before)
    {
        auto* object = new KTElementObject();
        KTPositionInterface& p = object->Placement();
        p.worldPosition = at;
        p.layer = 0xFFFF;  // on no floor of the level: drawn without the level's masks
        p.placementFlags = KTPlacementValid::World;
        p.Update();
        EXPECT_TRUE(object->InitFromProfile(revolver, nullptr, world.get(), 0));
        object->SetDisplayed(true, true);
        // The screen point again, now that the sprite has its anchor.
        p.placementFlags = KTPlacementValid::World;
        p.Update();
        object->PlayAnimation(KTElementObject::FlightAnimation);
        if (flying) object->motionMode |= KTElementObject::ThrownBit;
        p.previousWorldPosition = before;
        p.worldMotionVector = QFVector3(at.x - before.x, at.y - before.y, at.z - before.z);
        return *object;
    }
    // The screen, cleared white, after the object drew itself.
    std::vector<uint16_t> Drawn(KTElementObject& object)
    {
        draw->Fill(0, nullptr, kWhite, 0);
        object.Display();
        return testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(0, 0, 800, 600));
    }
    static long Marked(const std::vector<uint16_t>& screen)
    {
        return std::count_if(screen.begin(), screen.end(), [](uint16_t c) { return c != kWhite; });
    }

    testsupport::ScratchDir tree;
    std::unique_ptr<testsupport::DemoEffectSprites> sprites;
    const KTObjectProfile* revolver = nullptr;
    std::unique_ptr<KTEngine> world;
};

TEST_F(FlyingObject, AFlyingObjectCastsItsShadowOnTheFloorBelowAndALyingOneDoesNot)
{
    // The same object 30 and 60 above one floor point: its picture rises with it, a shadow
    // stays on the floor.
    for (const bool flying : {true, false}) {
        SCOPED_TRACE(flying);
        std::vector<std::vector<bool>> drawn;
        for (const float height : {30.0f, 60.0f}) {
            const QFVector3 at(100, 120, height);  // over the floor point (100, 120)
            KTElementObject& object = Object(at, flying, at);
            const std::vector<uint16_t> screen = Drawn(object);
            std::vector<bool> mask(screen.size());
            for (size_t i = 0; i < screen.size(); ++i) mask[i] = screen[i] != kWhite;
            EXPECT_GT(std::count(mask.begin(), mask.end(), true), 0);
            drawn.push_back(mask);
            // The drawing leaves the object where it was.
            EXPECT_FLOAT_EQ(object.Placement().worldPosition.z, height);
            EXPECT_FLOAT_EQ(object.Placement().mapPosition.y, 120.0f - height);
            object.SetInWorld(false);
        }
        int common = 0;
        for (size_t i = 0; i < drawn[0].size(); ++i) common += drawn[0][i] && drawn[1][i];
        EXPECT_EQ(common > 0, flying);
    }
}

// A lying object's picture lies inside the box its clicks are taken in, 10 either side of its
// point and 20 above it, though its held sprites, loaded after its own, hang higher; in a hand and
// back on the floor it comes back there.
TEST_F(FlyingObject, ALyingObjectIsDrawnInsideItsClickBox)
{
    const QFVector3 at(100, 100, 0);
    KTElementObject& object = Object(at, false, at);
    const auto pictureBox = [&] {
        const std::vector<uint16_t> screen = Drawn(object);
        QFGeoBoundingBox2D box(800, 600, 0, 0);
        for (size_t i = 0; i < screen.size(); ++i)
            if (screen[i] != kWhite) {
                const auto x = static_cast<float>(i % 800), y = static_cast<float>(i / 800);
                box = QFGeoBoundingBox2D(std::min(box.min.x, x), std::min(box.min.y, y),
                                         std::max(box.max.x, x), std::max(box.max.y, y));
            }
        return box;
    };
    // The view shows the level from (0, 0) at (40, 30) on the screen.
    const QFGeoBoundingBox2D clicks(40 + 100 - 10, 30 + 100 - 20, 40 + 100 + 10, 30 + 100);
    const QFGeoBoundingBox2D lying = pictureBox();
    ASSERT_LE(lying.min.x, lying.max.x) << "nothing drawn";
    EXPECT_TRUE(clicks.Contains(lying.min) && clicks.Contains(lying.max))
        << "drawn from (" << lying.min.x << ", " << lying.min.y << ") to (" << lying.max.x << ", "
        << lying.max.y << ")";
    object.SetHolder(nullptr, false);
    const QFGeoBoundingBox2D again = pictureBox();
    EXPECT_EQ(again.min.y, lying.min.y);
    EXPECT_EQ(again.max.y, lying.max.y);
}

TEST_F(FlyingObject, BetweenSlowedStepsAFlightIsDrawnPartOfItsLastStepAndNotAtAllWhenItStood)
{
    world->infiniteReserve = true;
    world->SetSlowMotion(true);
    // Three frames after a step: half of the six frames a slowed step lasts.
    for (int i = 0; i < 3; ++i) static_cast<void>(world->Update());
    world->UpdateView();
    const uint32_t phase = KTEngine::CurrentSceneFrame().phase;
    ASSERT_NE(phase, 0u);
    const QFVector3 at(112, 130, 30), before(100, 130, 30);
    KTElementObject& flight = Object(at, true, before);
    const std::vector<uint16_t> between = Drawn(flight);
    EXPECT_FLOAT_EQ(flight.Placement().worldPosition.x, 112.0f) << "put back after drawing";
    // The same as an object standing at the share of the step, drawn at full speed.
    const float x = 100.0f + 12.0f * static_cast<float>(phase) / KTEngine::SlowedStepEvery;
    KTElementObject& still = Object(QFVector3(x, 130, 30), true, QFVector3(x, 130, 30));
    flight.SetInWorld(false);
    world->SetSlowMotion(false);
    EXPECT_TRUE(between == Drawn(still));
    // A flight that did not move in the last step is not drawn between steps.
    world->SetSlowMotion(true);
    EXPECT_EQ(Marked(Drawn(still)), 0);
}

}  // namespace
