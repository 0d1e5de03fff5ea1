// Light and material zones: the light's fall-off and limits, the actors' light lists, and the
// material an actor takes stepping in and out.
#include <gtest/gtest.h>

#include "ActorTestSetup.h"
#include "ProtoLevelTestSetup.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTMaterialZone.h"
#include "game/level/KTSightObstacle.h"

using leveltest::LoadedLevel;
using leveltest::StandInActor;

namespace {

KTLightZone* OnlyLight(LoadedLevel& level)
{
    return static_cast<KTLightZone*>(level.grid->LightZones().At(0));
}

TEST(LightZone, FallOffAndLimits)
{
    ASSERT_EQ(KTLightZone::ambientLight, 0.5f);
    struct Case {
        int16_t strength;
        float z;
        float distance;
        float expected;
    } cases[] = {
        {10, 0, 0, 1.0f},
        {10, 0, 50, 0.75f},
        {10, 0, 100, 0.5f},
        {10, 0, 150, 0.5f},
        {-20, 0, 0, 0.0f},
        {-20, 0, 90, 0.4f},
        {40, 0, 50, 1.0f},
        // The map centre of a raised source is (x, y - z): measured from there.
        {10, 30, 50, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strength << " at " << c.distance);
        fixtures::ProtoLevelRecord record = fixtures::DemoLevel();
        record.lights[0].strength = c.strength;
        record.lights[0].z = c.z;
        // Keep the radius 100 around the map centre.
        for (auto& p : record.lights[0].outline) p.second = static_cast<int16_t>(p.second - c.z);
        LoadedLevel level(record);
        KTLightZone* zone = OnlyLight(level);
        EXPECT_FLOAT_EQ(zone->radius, 100.0f);
        EXPECT_FLOAT_EQ(zone->LightAt(QFGeoPoint2D(256 + c.distance, 256 - c.z)), c.expected);
    }
}

TEST(LightZone, RegisteredOnTheFloorsItLightsAndTracksActors)
{
    LoadedLevel level(fixtures::DemoLevel());
    KTLightZone* zone = OnlyLight(level);
    EXPECT_EQ(zone->kind, KTLightZone::Kind);
    // It lights room C only: its outline is in floor 1's list, not floor 0's.
    const KTCompiledFloor* floor0 = level.grid->CompiledFloor(0);
    const KTCompiledFloor* floor1 = level.grid->CompiledFloor(1);
    auto holds = [&](const KTCompiledFloor* f) {
        for (uint32_t i = 0; i < f->sectors.count; ++i) {
            if (f->sectors.items[i] == zone) return true;
        }
        return false;
    };
    EXPECT_FALSE(holds(floor0));
    EXPECT_TRUE(holds(floor1));

    // Entering twice without leaving lists the zone twice; leaving takes one entry.
    StandInActor actor;
    actor.position = KTMapPosition(256, 256, 1, level.Sector(4));
    zone->OnElementCrossed(&actor);
    zone->OnElementCrossed(&actor);
    EXPECT_EQ(actor.lights.Count(), 2u);
    actor.position = KTMapPosition(400, 400, 1, level.Sector(4));
    zone->OnElementCrossed(&actor);
    EXPECT_EQ(actor.lights.Count(), 1u);
    zone->RemoveFromElement(&actor);
    zone->RemoveFromElement(&actor);
    EXPECT_EQ(actor.lights.Count(), 0u);
}

TEST(MaterialZone, ActorsTakeTheMaterialUnderThem)
{
    LoadedLevel level(fixtures::DemoLevel());
    level.grid->defaultGroundMaterial = 7;
    KTMaterialZone* zone = level.level->materialZones.At(0);
    StandInActor actor;
    actor.position = KTMapPosition(650, 150, 0, level.Sector(2));
    zone->OnElementCrossed(&actor);
    EXPECT_EQ(actor.material, 3);
    // Out onto plain ground: the level's default, not what it had before.
    actor.position = KTMapPosition(750, 150, 0, level.Sector(2));
    zone->OnElementCrossed(&actor);
    EXPECT_EQ(actor.material, 7);
    // Out onto a raised surface: that surface's material.
    actor.area = level.grid->ProjectionAreas().At(1);
    zone->OnElementCrossed(&actor);
    EXPECT_EQ(actor.material, 5);
}

}  // namespace
