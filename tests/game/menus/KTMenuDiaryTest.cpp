// The diary's map: the scale from the level's bands to the miniature map and back, and the
// marker each known element gets.
#include "game/menus/KTMenuDiary.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/level/KTElementKind.h"
#include "game/world/KTWorldElement.h"

namespace {

// The expected numbers follow from the sizes: a level 3400 high is three bands of 1000 plus two
// gaps of 200, so the 300 units of map height cover 3000 units of band, a scale of 0.1. The 2000
// width over 200 gives 0.1 as well. World y 1300 loses the one gap above it and lands at 110. The
// world points all lie inside a band, where folding out the gaps can be undone.
TEST(DiaryMapScale, BandsStackWithoutTheirGapsAndMapBack)
{
    struct Case {
        const char* what;
        uint32_t band, gap;
        QFGeoVector2D level, map;
        QFGeoPoint2D world, onMap;
    } cases[] = {
        // Three bands of 1000 with gaps of 200: y 1300 lies in band 1, drawn at (1300 - 200) x scale.
        {"bands with gaps", 1000, 200, {2000, 3400}, {200, 300}, {500, 1300}, {50, 110}},
        {"the first band", 1000, 200, {2000, 3400}, {200, 300}, {100, 999}, {10, 99.9f}},
        // One band: nothing is folded.
        {"one band", 768, 0, {1024, 768}, {128, 96}, {512, 700}, {64, 87.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KTDiaryMapScale scale = KTDiaryMapScale::For(c.band, c.gap, c.level, c.map);
        ASSERT_TRUE(scale.valid);
        const QFGeoPoint2D onMap = scale.ToMap(c.world);
        EXPECT_FLOAT_EQ(onMap.x, c.onMap.x);
        EXPECT_FLOAT_EQ(onMap.y, c.onMap.y);
        // The way back starts from the computed map point: 110 / 0.1 = 1100 falls in band 1, which
        // puts one gap of 200 back and gives 1300. Dividing by a small scale enlarges the float
        // rounding, hence the looser tolerance.
        const QFGeoPoint2D back = scale.ToWorld(onMap);
        EXPECT_NEAR(back.x, c.world.x, 0.01f);
        EXPECT_NEAR(back.y, c.world.y, 0.01f);
    }
    // With a single band the vertical scale is plain map height over band height, 0.125 map units
    // for one world unit.
    const KTDiaryMapScale one = KTDiaryMapScale::For(768, 0, {1024, 768}, {128, 96});
    EXPECT_FLOAT_EQ(one.scaleY, 96.0f / 768.0f);
}

// Every divisor comes from data: a zero one leaves the map without a scale.
TEST(DiaryMapScale, AZeroDivisorGivesNoScale)
{
    // A gap of 200 keeps band plus gap above zero, so the band height needs its own case. A level
    // 500 high holds no whole band of 768, which makes the band count the zero divisor. A map of
    // no size would give a zero scale that the way back to the world divides by.
    struct Case {
        const char* what;
        uint32_t band, gap;
        QFGeoVector2D level, map;
    } cases[] = {
        {"no band height, no gap", 0, 0, {1024, 768}, {128, 96}},
        {"no band height", 0, 200, {1024, 768}, {128, 96}},
        {"no level width", 768, 0, {0, 768}, {128, 96}},
        {"a level lower than one band", 768, 0, {1024, 500}, {128, 96}},
        {"no map", 768, 0, {1024, 768}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(KTDiaryMapScale::For(c.band, c.gap, c.level, c.map).valid) << c.what;
}

// A person of the world with its death and side as given.
class Person : public KTWorldElement {
public:
    Person(KTElementClassCode code, bool dead, int32_t side) : KTWorldElement(0), m_dead(dead), m_side(side)
    {
        SetClassCode(code);
    }
    bool Update() override { return true; }
    // The person cases get their markers although this returns null, so the choice rests on the
    // world element's own class code, death and side.
    KTElement* AsElement() override { return nullptr; }
    void Display() override {}
    float GetDepth() override { return 0; }
    bool IsDead() const override { return m_dead; }
    int32_t GetSide() const override { return m_side; }

private:
    bool m_dead;
    int32_t m_side;
};

// Known: shown to the player once; displayed: shown now.
void Show(KTWorldElement& element, bool known, bool displayed)
{
    // Order matters: the first call makes the element known, the second sets its present state and
    // may hide it again. Passing known false with displayed true would still show the element, so
    // the tables avoid that pair.
    if (known) element.SetDisplayed(true, true);
    element.SetDisplayed(displayed, true);
}

TEST(DiaryMarkers, TheMarkerFollowsTheElementsClassAndState)
{
    using D = KTMenuDiary;
    using C = KTElementClassCode;
    // The cases without a marker mostly differ from a marked one in a single respect: the dead and
    // hidden soldiers have side 0, which would otherwise give a marker. The civilian has side 1
    // yet expects its own marker, so class goes before side.
    struct Case {
        const char* what;
        C code;
        bool known, displayed, dead;
        int32_t side;
        int32_t marker;
    } people[] = {
        {"a civilian", C::Civilian, true, true, false, 1, D::CivilianMarker},
        {"a PC of side 0", C::PlayerCharacter, true, true, false, 0, D::Side0Marker},
        {"a soldier of side 1", C::Soldier, true, true, false, 1, D::Side1Marker},
        {"a soldier of side 2", C::Soldier, true, true, false, 2, D::Side2Marker},
        {"a soldier of side 3", C::Soldier, true, true, false, 3, D::NoMarker},
        {"a dead soldier", C::Soldier, true, true, true, 0, D::NoMarker},
        {"a dead PC", C::PlayerCharacter, true, true, true, 0, D::NoMarker},
        {"a hidden soldier", C::Soldier, true, false, false, 0, D::NoMarker},
        {"an unknown civilian", C::Civilian, false, false, false, 1, D::NoMarker},
        {"an NPC of no kind the map knows", C::Npc, true, true, false, 0, D::NoMarker},
    };
    // A fresh person for each case keeps the known state of one from reaching the next.
    for (const Case& c : people) {
        Person person(c.code, c.dead, c.side);
        Show(person, c.known, c.displayed);
        EXPECT_EQ(D::MarkerFor(person), c.marker) << c.what;
    }

    // The objects below hold pointers to these profiles, so both must outlive the loop.
    KTObjectProfile key, gun;
    key.type = KTObjectType::Key;
    gun.type = KTObjectType::Gun;
    // An id of -1 means nobody. The carried key has an owner but no holder, which shows that an
    // owner alone is enough to take the marker away.
    struct ObjectCase {
        const char* what;
        const KTObjectProfile* profile;
        int32_t holder, owner;
        bool displayed;
        int32_t marker;
    } objects[] = {
        {"a gun on the ground", &gun, -1, -1, true, D::ObjectMarker},
        {"a key on the ground", &key, -1, -1, true, D::KeyMarker},
        {"a gun in a hand", &gun, 7, 7, true, D::NoMarker},
        {"a key carried", &key, -1, 7, true, D::NoMarker},
        {"a hidden key", &key, -1, -1, false, D::NoMarker},
    };
    for (const ObjectCase& c : objects) {
        KTElementObject object;
        object.SetClassCode(C::Object);
        object.profile = c.profile;
        object.holderId = c.holder;
        object.ownerId = c.owner;
        Show(object, true, c.displayed);
        EXPECT_EQ(D::MarkerFor(object), c.marker) << c.what;
    }

    // With no activation flags, animation 0 counts as intact and 3 as used. A piece of the
    // proto-level keeps its marker despite the shot flag, while the same flag without it gives
    // none. The hand target has animation 2 and still no marker, so the flags are decisive before
    // the animation.
    struct TargetCase {
        const char* what;
        uint32_t flags;
        bool proto;
        uint32_t animation;
        int32_t marker;
    } targets[] = {
        {"an inactive target intact", 0, false, 0, D::IntactTargetMarker},
        {"an inactive target used", 0, false, 3, D::UsedTargetMarker},
        {"a piece of the proto-level", KTElementTarget::ShotFlag, true, 0, D::IntactTargetMarker},
        {"a target to shoot", KTElementTarget::ShotFlag, false, 0, D::NoMarker},
        {"a target to work by hand", KTElementTarget::HandFlag, false, 2, D::NoMarker},
    };
    for (const TargetCase& c : targets) {
        KTElementTarget target;
        target.activationFlags = c.flags;
        target.fromProtoLevel = c.proto;
        target.Sprite().animation = c.animation;
        Show(target, true, true);
        EXPECT_EQ(D::MarkerFor(target), c.marker) << c.what;
    }
}

}  // namespace
