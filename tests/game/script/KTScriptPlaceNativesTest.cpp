// The natives of the camera, of distances and places between places, and of who stands in a
// script zone or a building.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptNatives.h"
#include "game/script/KTScriptPlaceNatives.h"
#include "game/script/NativesWorld.h"
#include "game/world/WorldFixture.h"
#include "support/TestSupport.h"

namespace {

using KTScriptHandle::Kind;
namespace N = KTScriptPlaceNatives;

class PlaceNatives : public nativestest::NativesWorld {
protected:
    // Set in the constructor because SetUp runs after it. The second floor is needed by the tests
    // that place points on floor 1.
    PlaceNatives()
    {
        gridSize = 1000;
        floorCount = 2;
    }
    void SetUp() override
    {
        NativesWorld::SetUp();
        // Each test starts with this map size; those that change it do so only for themselves.
        world->levelSize = QFGeoVector2D(2000.0f, 1500.0f);
    }
    // Natives take handles while a zone's occupants are ids; this turns the one into the other.
    int32_t Id(uint32_t handle) { return KTScriptHandle::ElementId(handle); }
    KTWorldView& View() { return world->View(); }
};

TEST_F(PlaceNatives, TheCameraOriginCentresThePointInsideTheMapAndItsBand)
{
    // The expected origins are built from the view's own size, so the cases do not depend on one
    // screen resolution.
    const float w = View().Size().x, h = View().Size().y;
    ASSERT_GT(w, 0.0f);
    // Take a view of 800 by 600. The mid-map point gives 1000.7 - 400 = 600.7, floored to 600.
    // Near the origin 10 - 400 is negative and becomes 0. Near the far corner 1990 - 400 = 1590 is
    // held at 2000 - 800 = 1200. On a map 100 narrower than the view the far edge wins over 0, so
    // x is -100.
    struct Case {
        const char* what;
        QFGeoVector2D map;
        int32_t bandHeight, bandGap;
        QFGeoPoint2D point, origin;
    };
    // The band cases with h = 600: bands of 700 and a gap of 100 put the second band at 800 to
    // 1500. Point y 1500 centres at 1200, whose view would end at 1800, so the origin moves up to
    // 1500 - 600 = 900. Point y 1070 centres at 770, above the band, and moves down to 800.
    // Heights and gaps of 0 leave the map undivided.
    const Case cases[] = {
        {"mid-map",
         {2000, 1500},
         0,
         0,
         {1000.7f, 700.2f},
         {std::floor(1000.7f - w / 2), std::floor(700.2f - h / 2)}},
        {"near the origin", {2000, 1500}, 0, 0, {10, 10}, {0, 0}},
        {"near the far corner", {2000, 1500}, 0, 0, {1990, 1490}, {2000 - w, 1500 - h}},
        {"a map narrower than the view", {w - 100, 1500}, 0, 0, {300, 700}, {-100, std::floor(700 - h / 2)}},
        // Bands of h + 100 with a gap of 100: the second band runs from h + 200 to 2h + 300.
        {"a view below its band's bottom",
         {2000, 3 * h + 400},
         static_cast<int32_t>(h + 100),
         100,
         {1000, 2 * h + 300},
         {std::floor(1000 - w / 2), h + 300}},
        {"a view above its band's top",
         {2000, 3 * h + 400},
         static_cast<int32_t>(h + 100),
         100,
         {1000, 1.5f * h + 170},
         {std::floor(1000 - w / 2), h + 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->levelSize = c.map;
        // Map and bands are set for each case, zeros included, because the view is shared and
        // would keep the values of the case before.
        View().SetBands(c.bandHeight, c.bandGap);
        EXPECT_EQ(KTScript::ComputeCameraOrigin(c.point), c.origin);
    }
}

// The game commands the bus carries: code and value.
struct Commands : KTMessageListener {
    Commands() { KTMessenger::GetInstance()->AddListener(this); }
    ~Commands() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        // Messages of other types are passed over; only code and value of a command are noted.
        if (auto* command = dynamic_cast<KTMessageCode*>(&message))
            seen.push_back({static_cast<int32_t>(command->code), command->value});
        return false;
    }
    std::vector<std::pair<int32_t, int32_t>> seen;
};

TEST_F(PlaceNatives, TheCameraGlidesOrJumpsToAPointAndRefusesNoneAndZones)
{
    const uint32_t place = Point(1200.0f, 900.0f);
    // The expected origin comes from the function the test above checks with numbers, so this test
    // is only about what the natives do with it.
    const QFGeoPoint2D origin = KTScript::ComputeCameraOrigin(QFGeoPoint2D(1200.0f, 900.0f));

    EXPECT_TRUE(N::ScrollCameraTo(place));
    // Copied now, because the call through the table sets the view's target again and is compared
    // with these values.
    const QFGeoPoint2D target = View().CameraTarget(), targetPoint = View().CameraTargetPoint();
    const float speed = View().CameraSpeed();
    EXPECT_EQ(target, origin);
    EXPECT_EQ(targetPoint, QFGeoPoint2D(1200.0f, 900.0f));
    EXPECT_EQ(speed, 2.0f);
    // Ends the first glide, so that the call through the table starts one of its own.
    View().EndCameraMove();
    // The script's float reaches the native through the table as its bits.
    uint8_t bytes[VMNativeStack::kBytes] = {};
    VMNativeStack stack{};
    stack.buffer = bytes;
    // The parameters lie one after the other as 32-bit words: the handle in bytes 0 to 3, the
    // float's bits in bytes 4 to 7, and top at 8 just past them. Converting 2.0f to an integer
    // instead of copying its bits would hand the native another speed.
    const uint32_t args[] = {place, std::bit_cast<uint32_t>(2.0f)};
    std::memcpy(bytes, args, sizeof args);
    stack.top = sizeof args;
    // The table is addressed by slot, so the name is turned into its slot first. The wrapper
    // returns the native's true as 1.
    const int32_t slot = KTScriptNatives::SlotOf("MoveCameraTo");
    EXPECT_EQ(KTScriptNatives::Wrappers()[slot](&stack), 1u);
    EXPECT_EQ(View().CameraTarget(), target);
    EXPECT_EQ(View().CameraTargetPoint(), targetPoint);
    EXPECT_EQ(View().CameraSpeed(), speed);
    EXPECT_TRUE(N::MoveCameraTo(place, 7.5f));
    EXPECT_EQ(View().CameraSpeed(), 7.5f);
    EXPECT_TRUE(warnings.Texts().empty());

    // Two bands of 700 with a gap of 100; the jump shows the second.
    world->levelSize = QFGeoVector2D(2000.0f, 1500.0f);
    View().SetBands(700, 100);
    // Set to true beforehand, so that the check below can see the jump clear it.
    View().SetBackgroundValid(true);
    // Listening starts after the glides, so what is noted comes from the jump and the refused
    // calls after it.
    Commands bus;
    EXPECT_TRUE(N::JumpCameraTo(Point(500.0f, 1200.0f)));
    EXPECT_EQ(View().Position(), KTScript::ComputeCameraOrigin(QFGeoPoint2D(500.0f, 1200.0f)));
    EXPECT_FALSE(View().BackgroundValid());
    EXPECT_EQ(bus.seen, (std::vector<std::pair<int32_t, int32_t>>{{50, 1}}));

    KTSectorScript* zone = nullptr;
    const uint32_t area = Zone(zone);
    const QFGeoPoint2D before = View().Position();
    EXPECT_FALSE(N::ScrollCameraTo(0));
    EXPECT_FALSE(N::MoveCameraTo(0, 2.0f));
    EXPECT_FALSE(N::JumpCameraTo(0));
    EXPECT_EQ(warnings.Count("JETZT GEHT'S LOS ! Script error : Trying to move the camera to NULL !"), 3u);
    // A zone is a valid location but no point, so it gets a text of its own, different from the
    // one for handle 0.
    EXPECT_FALSE(N::JumpCameraTo(area));
    EXPECT_FALSE(N::ScrollCameraTo(area));
    EXPECT_EQ(warnings.Count("Script Error: Trying to move the camera using a wrong location type."), 2u);
    // The refused calls neither moved the view nor sent another command.
    EXPECT_EQ(View().Position(), before);
    EXPECT_EQ(bus.seen.size(), 1u);
}

TEST_F(PlaceNatives, DistancesAreTruncatedAndIgnoreFloors)
{
    const uint32_t origin = Point(0, 0);
    EXPECT_EQ(N::GetDistance(origin, Point(3, 4)), 5);
    EXPECT_EQ(N::GetDistance(origin, Point(1.9f, 0)), 1);
    // Same x and y on floors 0 and 1: the floor adds nothing, so the distance is 0.
    EXPECT_EQ(N::GetDistance(Point(40, 50, 0), Point(40, 50, 1)), 0);
    EXPECT_TRUE(warnings.Texts().empty());

    KTSectorScript* zone = nullptr;
    const uint32_t area = Zone(zone);
    // The failure value 0 is also a real distance, as the two floors show; the warning is what
    // marks the failure.
    EXPECT_EQ(N::GetDistance(0, origin), 0);
    EXPECT_EQ(N::GetDistance(area, origin), 0);
    EXPECT_EQ(warnings.Count(
                  "GRANDE FOIRE AU POINTEUR NUL ! Script Error : 1st argument of GetDistance is no point"),
              2u);
    EXPECT_EQ(N::GetDistance(origin, 0), 0);
    EXPECT_EQ(warnings.Count(
                  "GRANDE FOIRE AU POINTEUR NUL ! Script Error : 2nd argument of GetDistance is no point"),
              1u);
}

TEST_F(PlaceNatives, APlaceBetweenTwoPointsIsANewPointOnTheirLine)
{
    const uint32_t a = Point(10, 20), b = Point(30, 60);
    // Counted after a and b exist, so that the difference shows only what is added from here on.
    const size_t before = world->Locations().size();
    // The factor runs from a to b: 10 + 0.5 * 20 = 20 and 20 + 0.5 * 40 = 40. It is not limited to
    // 1: a factor of 2 gives 10 + 40 = 50 and 20 + 80 = 100, as far beyond b as b is from a.
    const KTMapPointRef* middle = KTScript::Point(N::ComputeLocationBetween(a, b, 0.5f));
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(QFGeoPoint2D(middle->x, middle->y), QFGeoPoint2D(20, 40));
    const KTMapPointRef* beyond = KTScript::Point(N::ComputeLocationBetween(a, b, 2.0f));
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(QFGeoPoint2D(beyond->x, beyond->y), QFGeoPoint2D(50, 100));
    EXPECT_EQ(world->Locations().size(), before + 2);
    EXPECT_TRUE(warnings.Texts().empty());

    // None is no point; points on two floors have no line.
    EXPECT_EQ(N::ComputeLocationBetween(0, b, 0.5f), 0u);
    EXPECT_TRUE(warnings.Saw("Script Error: 1st argument of ComputeLocationBetween is no point"));
    EXPECT_EQ(N::ComputeLocationBetween(a, 0, 0.5f), 0u);
    EXPECT_TRUE(warnings.Saw("Script Error: 2nd argument of ComputeLocationBetween is no point"));
    EXPECT_EQ(N::ComputeLocationBetween(a, Point(5, 5, 1), 0.5f), 0u);
    EXPECT_TRUE(warnings.Saw(
        "Script Error: 1st and 2nd arguments of ComputeLocationBetween must have same sector / layer"));
    EXPECT_EQ(world->Locations().size(), before + 3);  // the point on the upper floor only
}

TEST_F(PlaceNatives, WhoIsInsideAZoneIsWhoItListsButAnObjectOnlyWhileActive)
{
    KTSectorScript* zone = nullptr;
    const uint32_t area = Zone(zone);
    auto* object = new KTElementObject();
    const uint32_t thing = Add(object);
    const uint32_t pcA = Add(new KTElementActorPC()), pcB = Add(new KTElementActorPC());
    const uint32_t outside = Add(new KTElementActorCivilian());
    // Listed by hand, without any crossing of the zone's edge, because the natives read only this
    // list. The object comes first, which matters for IsAnyCharacterInside below.
    for (uint32_t h : {thing, pcA}) zone->occupants.Append(Id(h));

    EXPECT_TRUE(N::IsCharacterInside(thing, area));
    EXPECT_TRUE(N::IsCharacterInside(pcA, area));
    EXPECT_FALSE(N::IsCharacterInside(outside, area));
    // The object stays in the list but no longer counts as inside for IsCharacterInside.
    object->SetInWorld(false);
    EXPECT_FALSE(N::IsCharacterInside(thing, area));
    EXPECT_FALSE(N::IsCharacterInside(0, area));
    EXPECT_FALSE(N::IsCharacterInside(pcA, 0));
    // Answers the first id in the list without asking whether it is active, so the object just
    // taken out of the world is still returned.
    EXPECT_EQ(N::IsAnyCharacterInside(area), thing);
    // Only pcA is listed; the answer turns to true once pcB is appended.
    EXPECT_FALSE(N::AreAllPCsInside(area));
    zone->occupants.Append(Id(pcB));
    EXPECT_TRUE(N::AreAllPCsInside(area));
    EXPECT_TRUE(warnings.Texts().empty());

    // A point is no zone: said once for the two characters; none is said too.
    const char* notASector =
        "Script Error: trying to check if a character is inside a location which is not a sector.";
    EXPECT_FALSE(N::AreAllPCsInside(Point(1, 1)));
    EXPECT_EQ(warnings.Count(notASector), 1u);
    EXPECT_FALSE(N::AreAllPCsInside(0));
    EXPECT_EQ(warnings.Count(notASector), 2u);
    EXPECT_EQ(N::IsAnyCharacterInside(0), 0u);
    EXPECT_EQ(
        warnings.Count(
            "Script Error: trying to check if any character is inside a location which is not a sector."),
        1u);
    KTSectorScript* empty = nullptr;
    EXPECT_EQ(N::IsAnyCharacterInside(Zone(empty)), 0u);
}

TEST_F(PlaceNatives, AllEnemiesAreDownWhenNoSoldierInTheZoneCanFight)
{
    KTSectorScript* zone = nullptr;
    const uint32_t area = Zone(zone);
    // With no soldier in the zone there is nobody who could fight, so an empty zone and one with
    // only a civilian and a player character both answer true.
    EXPECT_TRUE(N::AreAllEnemiesInsideHS(area));  // empty
    zone->occupants.Append(Id(Add(new KTElementActorCivilian())));
    zone->occupants.Append(Id(Add(new KTElementActorPC())));
    EXPECT_TRUE(N::AreAllEnemiesInsideHS(area));  // no soldier

    auto* soldier = new KTElementActorSoldier();
    zone->occupants.Append(Id(Add(soldier)));
    EXPECT_FALSE(N::AreAllEnemiesInsideHS(area));
    // Each of these postures counts as down on its own. The soldier keeps the last one, 8, so that
    // later only the second soldier decides the answer.
    for (uint16_t posture : {6, 11, 8}) {
        soldier->SetPosture(posture);
        EXPECT_TRUE(N::AreAllEnemiesInsideHS(area)) << posture;
    }
    auto* other = new KTElementActorSoldier();
    zone->occupants.Append(Id(Add(other)));
    EXPECT_FALSE(N::AreAllEnemiesInsideHS(area));
    // The second soldier is still listed and has not changed posture, but out of the world he no
    // longer counts.
    other->SetInWorld(false);
    EXPECT_TRUE(N::AreAllEnemiesInsideHS(area));
    EXPECT_TRUE(warnings.Texts().empty());

    // A location that is no zone answers false, the same as a zone with a fighting soldier; the
    // warning tells them apart.
    EXPECT_FALSE(N::AreAllEnemiesInsideHS(0));
    EXPECT_FALSE(N::AreAllEnemiesInsideHS(Point(1, 1)));
    EXPECT_EQ(warnings.Count(
                  "Script Error: trying to call AreAllEnemiesInsideHS for location which is not a sector."),
              2u);
}

TEST_F(PlaceNatives, AZoneForgetsAnActorOnRequestAndConfirmsOnlyOneItLists)
{
    KTSectorScript* zone = nullptr;
    const uint32_t area = Zone(zone);
    auto* civilian = new KTElementActorCivilian();
    const uint32_t actor = Add(civilian);
    const uint32_t object = Add(new KTElementObject());
    zone->occupants.Append(civilian->Id());

    // The native does not list anyone: it answers true because the actor is already there, and the
    // count stays at 1.
    EXPECT_TRUE(N::AddActorToScriptZone(actor, area));
    EXPECT_EQ(zone->occupants.Count(), 1u);  // listed once still
    EXPECT_TRUE(N::RemoveActorFromScriptZone(actor, area));
    EXPECT_EQ(zone->occupants.Count(), 0u);
    EXPECT_TRUE(warnings.Texts().empty());
    // The zone does not know the actor any more when it really steps out.
    zone->OnElementCrossed(civilian);
    EXPECT_EQ(warnings.Texts().size(), 1u);
    EXPECT_NE(warnings.Texts().front().find("VERBOTEN : Element leaving a script sector he hadn't entered"),
              std::string::npos);

    struct Case {
        uint32_t actor, zone;
        bool remove;
        const char* text;
    };
    // The rows come in pairs, remove and then add, for four reasons: no zone, a place that is no
    // zone, an object instead of an actor, and an actor who is not listed. The last pair needs the
    // civilian to be out of the list, which the removal above has seen to. A null text stands for
    // a refusal without a warning.
    const Case cases[] = {
        {actor, 0, true, nullptr},
        {actor, 0, false, nullptr},
        {actor, Point(1, 1), true, "Script Error: You tried to clean an actor from an illegal script zone"},
        {actor, Point(1, 1), false, "Script Error: You tried to add an actor to an illegal script zone"},
        {object, area, true, "Script Error: You tried to clean an illegal actor from a script zone"},
        {object, area, false, "Script Error: You tried to add an illegal actor to a script zone"},
        {actor, area, true, "Script Error: You tried to clean an actor from a script zone who wasn't inside"},
        {actor, area, false, "Script Error: You tried to add an actor to a script zone who wasn't inside"},
    };
    for (const Case& c : cases) {
        // The trace needs a text, so the rows without one get a stand-by label instead of a null
        // pointer.
        SCOPED_TRACE(c.text ? c.text : "no zone");
        warnings.Clear();
        EXPECT_FALSE(c.remove ? N::RemoveActorFromScriptZone(c.actor, c.zone)
                              : N::AddActorToScriptZone(c.actor, c.zone));
        if (c.text)
            EXPECT_EQ(warnings.Count(c.text), 1u);
        else
            EXPECT_TRUE(warnings.Texts().empty());
    }
    // The refused add in the last row did not put the actor into the zone.
    EXPECT_EQ(zone->occupants.Count(), 0u);
}

TEST_F(PlaceNatives, AnActorInABuildingIsTakenOutOfIt)
{
    // The cast is valid because the sector handed in was created as a KTSectorBuilding on the same
    // line.
    auto* building = static_cast<KTSectorBuilding*>(AddSector(new KTSectorBuilding));
    auto* civilian = new KTElementActorCivilian();
    const uint32_t actor = Add(civilian);
    // These three steps set up by hand an actor inside a building: the placement names it, the
    // tenants list the actor, and the actor is hidden. The native has to undo the last two
    // together, or he would stay invisible or remain listed as a tenant.
    civilian->Placement().sector = building;
    building->tenants.Add(civilian->Id());
    civilian->SetShown(false);
    EXPECT_TRUE(N::CleanActorFromBuilding(actor));
    EXPECT_EQ(building->tenants.Count(), 0u);
    EXPECT_TRUE(civilian->IsShown());
    EXPECT_TRUE(warnings.Texts().empty());

    KTSectorScript* zone = nullptr;
    Zone(zone);
    // A sector that is no building is treated like no sector at all: both are reported as open
    // air, which makes the two warnings.
    civilian->Placement().sector = zone;
    EXPECT_FALSE(N::CleanActorFromBuilding(actor));
    civilian->Placement().sector = nullptr;
    EXPECT_FALSE(N::CleanActorFromBuilding(actor));
    EXPECT_EQ(warnings.Count("Script Error: You tried to clean an actor from a building who was on open air"),
              2u);
    // An object and handle 0 are refused before any question of place, with the text for an
    // illegal actor.
    EXPECT_FALSE(N::CleanActorFromBuilding(Add(new KTElementObject())));
    EXPECT_FALSE(N::CleanActorFromBuilding(0));
    EXPECT_EQ(warnings.Count("Script Error: You tried to clean an illegal actor from a building"), 2u);
}

}  // namespace
