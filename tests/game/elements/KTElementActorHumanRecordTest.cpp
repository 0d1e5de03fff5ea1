// The human's saved record (its round trip, the inventory order, the noise image's empty slots,
// a cut or bad record failing at its first part), the noise radius, the pairing of lying
// humans, the repulsive shape, the reach test and the movement flags of a walk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HumanCommandSetup.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTGridList.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/sequences/KTSequenceElementMovement.h"

namespace {

using humantest::CommandHuman;
using humantest::Held;
using humantest::TestObject;

// A human whose inventory takes what the record hands back, in order.
class Carrier : public CommandHuman {
public:
    using CommandHuman::CommandHuman;
    // The bool is ignored and no capacity or type is tested, so a load that drops or reorders an
    // item shows up in the list and cannot be put down to a rule of the inventory.
    bool AddInventoryObject(int32_t objectId, bool) override
    {
        State().AddItem(objectId);
        return true;
    }
};

// Save, Load, Bytes and Write share one path, so a Load reads whatever the last Save or Write left
// there. The tests use this to edit the bytes between the two, and a second Save replaces the
// first record.
class HumanRecordTest : public humantest::HumanCommandTest {
protected:
    // The human is allocated here and handed to the world, and callers only get a reference. The
    // default point (150, 150) is the centre that the noise test's box values are worked out from.
    Carrier& Add(uint32_t kind = KTElementKind::Civilian, const QFGeoPoint2D& at = QFGeoPoint2D(150, 150))
    {
        auto* human = new Carrier(kind, level.Area(), at);
        level.world->AddElement(human, false, true, -1);
        return *human;
    }
    std::string Path() const { return (level.dir.Path() / "human").string(); }
    // Returns what Serialize reports so that the caller can assert on it. The open is checked with
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    bool Save(KTElementActorHuman& human)
    {
        QFFile file;
        EXPECT_EQ(file.Open(Path(), QFFile::ModeWrite), 0);
        return human.Serialize(file);
    }
    // Makes the same Serialize call as Save; only the mode the file is opened in decides whether
    // the record is read or written.
    bool Load(KTElementActorHuman& human)
    {
        QFFile file;
        EXPECT_EQ(file.Open(Path(), QFFile::ModeRead), 0);
        return human.Serialize(file);
    }
    std::string Bytes() const { return testsupport::ReadFile(Path()); }
    void Write(const std::string& bytes) { testsupport::WriteFile(Path(), bytes); }
    // Where the noise source's image starts: its x and y are the test's marks.
    size_t ImageStart(const std::string& bytes) const
    {
        char mark[8];
        std::memcpy(mark, &kMarkX, 4);
        std::memcpy(mark + 4, &kMarkY, 4);
        const size_t at = bytes.find(std::string(mark, 8));
        EXPECT_NE(at, std::string::npos);
        // The x value sits 4 bytes into the image, after a slot that carries nothing, so x takes
        // bytes 4 to 7 and y bytes 8 to 11.
        return at - 4;
    }
    // Call it after any UpdateNoiseSource and before Save: that update writes the source's
    // position, radius and area index itself and would replace the marks.
    void MarkNoise(KTElementActorHuman& human)
    {
        human.noiseSource.position.x = kMarkX;
        human.noiseSource.position.y = kMarkY;
        human.noiseSource.position.layer = 3;
        human.noiseSource.radius = 77;
        human.noiseSource.areaIndex = 9;
    }
    std::vector<int32_t> Items(KTElementActorHuman& human) { return human.character->GetItems(); }
    TestObject& Object() { return AddObject(Held{KTObjectType::Stuff, KTObjectSubtype::Document}); }

    // Both values are exact in binary floating point, so the byte search and the comparison after
    // a load need no tolerance.
    static constexpr float kMarkX = 12345.5f, kMarkY = -777.25f;
};

TEST_F(HumanRecordTest, TheNoiseRadiusFollowsStancePostureGroundAndTheNpcsFactor)
{
    struct Row {
        uint32_t kind;
        int32_t stance;
        uint16_t posture;
        int32_t material;
        uint16_t radius;
    };
    // Walking upright starts from 50, walking in posture 2 from 10 and running from 150. Ground 2
    // multiplies by 1 and ground 4 by 2, hence 150 x 2 = 300. In the last two rows the stance
    // gives 0, so neither ground 5 nor the civilian's factor of 3 can make a sound of it.
    const Row rows[] = {
        {KTElementKind::PlayerCharacter, KTStance::Walking, 2, 3, 5},  // 10 x 0.5
        {KTElementKind::Civilian, KTStance::Running, 1, 5, 2250},      // 150 x 5 x 3
        {KTElementKind::PlayerCharacter, KTStance::Walking, 1, 2, 50},
        {KTElementKind::Soldier, KTStance::Walking, 1, 1, 225},  // 50 x 1.5 x 3
        {KTElementKind::PlayerCharacter, KTStance::Running, 1, 4, 300},
        {KTElementKind::PlayerCharacter, KTStance::Running, 1, 9, 150},  // an unknown ground
        {KTElementKind::PlayerCharacter, KTStance::Normal, 1, 5, 0},
        {KTElementKind::Civilian, KTStance::WeaponRaised, 1, 5, 0},
    };
    for (const Row& row : rows) {
        // A new human for each row, so no stance, posture or ground is left over from the row
        // before.
        Carrier& human = Add(row.kind);
        human.stance = row.stance;
        human.SetPosture(row.posture);
        human.Where().material = row.material;
        human.UpdateNoiseSource();
        EXPECT_EQ(human.noiseSource.radius, row.radius)
            << row.kind << " " << row.stance << " " << row.material;
        EXPECT_EQ(QFGeoPoint2D(human.noiseSource.position), QFGeoPoint2D(150, 150));
    }
    // The box: the radius plus 100 across, the radius compressed for the map plus 100 down.
    Carrier& human = Add(KTElementKind::PlayerCharacter);
    // Running on ground 2 gives a player character the radius 150. Across, the box therefore
    // reaches 150 + 100 = 250 to each side, from -100 to 400; it is not cut off at 0.
    human.stance = KTStance::Running;
    human.Where().material = 2;
    human.UpdateNoiseSource();
    const QFGeoBoundingBox2D box = human.noiseBox;
    EXPECT_FLOAT_EQ(box.min.x, 150 - 250.0f);
    EXPECT_FLOAT_EQ(box.max.x, 150 + 250.0f);
    // Only the radius is multiplied by GroundFactor. The margin of 100 is added afterwards at full
    // size.
    EXPECT_FLOAT_EQ(box.min.y, 150 - (150 * KTElementActorHuman::GroundFactor + 100));
    EXPECT_FLOAT_EQ(box.max.y, 150 + (150 * KTElementActorHuman::GroundFactor + 100));
    // Its area index is the placement's size class, also while it has none.
    for (const int16_t sizeClass : {int16_t{2}, int16_t{-1}}) {
        human.Where().sizeClass = sizeClass;
        human.UpdateNoiseSource();
        // The size class is widened with its sign before it becomes unsigned: -1 is expected as
        // 0xFFFFFFFF, not as 65535.
        EXPECT_EQ(human.noiseSource.areaIndex, static_cast<uint32_t>(int32_t{sizeClass}));
    }
    // Out of the world: silent, and the box stays.
    human.SetInWorld(false);
    human.UpdateNoiseSource();
    EXPECT_EQ(human.noiseSource.radius, 0);
    // 400 is the right edge from the updates made while the human was in the world (150 + 250). A
    // box computed anew from radius 0 would end at 250.
    EXPECT_FLOAT_EQ(human.noiseBox.max.x, 400.0f);
}

// Gives the fields telling values and saves, then overwrites them, so that a value found after the
// load can only have come from the record.
TEST_F(HumanRecordTest, TheRecordRoundTrips)
{
    Carrier& human = Add();
    Carrier& captor = Add(KTElementKind::PlayerCharacter);
    TestObject& held = Object();
    TestObject& second = Object();
    human.introduced = 1;
    human.reserved = 1;
    human.invisible = 1;
    human.initialAction = 1;
    human.SetCaptor(&captor);
    human.heldObjectId = held.Id();
    human.State().AddItem(held.Id());
    human.State().AddItem(second.Id());
    // The second argument is a width added to the first: the radii come out as 8 and 8 + 11 = 19,
    // which is what is checked after the load.
    human.repulsiveShape.SetRadii(8, 11);
    human.paired = 1;
    MarkNoise(human);
    // A new human has 100 life points, so this leaves the 70 expected below.
    human.State().AddLifePoints(-30);
    human.SetStunMeter(40, -1);
    // The -1 in the middle must come back in its place; it neither ends the list nor is dropped
    // from it.
    human.sequenceReferences = {5, -1, 9};
    // The id has to belong to an element in the world, because a load fails on a detection whose
    // element is gone. Each entry is put in the list whose index equals its category.
    KTDetectable seen(captor.Id());
    seen.category = 0;
    seen.seen = 1;
    seen.level = 1000;
    human.detections[0].push_back(seen);
    KTDetectable object(second.Id());
    object.category = 2;
    object.level = 400;
    human.detections[2].push_back(object);
    human.aware = 0;
    human.sightRange = 321.5f;
    human.hitReactionCounter = 3;
    ASSERT_TRUE(Save(human));

    // Everything changed, then read back.
    human.introduced = human.reserved = human.invisible = human.initialAction = 0;
    human.SetCaptor(nullptr);
    human.heldObjectId = -1;
    human.repulsiveShape.SetRadii(1, 1);
    human.paired = 0;
    human.noiseSource = KTNoiseSource{};
    // The assignment above replaced the owner id along with everything else, so it is set again by
    // hand.
    human.noiseSource.ownerId = human.Id();
    human.State().AddLifePoints(100);
    human.SetStunMeter(0, -1);
    human.sequenceReferences.clear();
    for (auto& list : human.detections) list.clear();
    // List 4 was empty when the record was saved. The load has to clear it, not just append to
    // what is there, or this entry would survive.
    human.detections[4].push_back(KTDetectable(held.Id()));
    human.aware = 1;
    human.sightRange = 0;
    human.hitReactionCounter = 0;
    // The id -1 empties the whole list instead of removing one item.
    human.State().RemoveItem(-1);
    ASSERT_TRUE(Load(human));

    EXPECT_EQ(human.introduced, 1);
    EXPECT_EQ(human.reserved, 1);
    EXPECT_EQ(human.invisible, 1);
    EXPECT_EQ(human.initialAction, 1);
    EXPECT_EQ(human.captorId, captor.Id());
    EXPECT_EQ(human.heldObjectId, held.Id());
    EXPECT_FLOAT_EQ(human.repulsiveShape.innerRadius, 8);
    EXPECT_FLOAT_EQ(human.repulsiveShape.outerRadius, 19);
    EXPECT_EQ(human.paired, 1);
    EXPECT_FLOAT_EQ(human.noiseSource.position.x, kMarkX);
    EXPECT_FLOAT_EQ(human.noiseSource.position.y, kMarkY);
    EXPECT_EQ(human.noiseSource.position.layer, 3);
    // The test never sets the kind itself, and the source was replaced before the load, so the
    // loaded source must end up with HumanKind without help.
    EXPECT_EQ(human.noiseSource.kind, KTNoiseSource::HumanKind);
    EXPECT_EQ(human.noiseSource.radius, 77);
    EXPECT_EQ(human.noiseSource.areaIndex, 9u);
    EXPECT_EQ(human.State().GetLifePoints(), 70);
    EXPECT_EQ(human.State().GetKnockout(), 40u);
    EXPECT_EQ(human.sequenceReferences, (std::vector<int32_t>{5, -1, 9}));
    ASSERT_EQ(human.detections[0].size(), 1u);
    EXPECT_EQ(human.detections[0][0].elementId, captor.Id());
    EXPECT_EQ(human.detections[0][0].level, 1000);
    ASSERT_EQ(human.detections[2].size(), 1u);
    EXPECT_EQ(human.detections[2][0].elementId, second.Id());
    EXPECT_TRUE(human.detections[4].empty());
    EXPECT_EQ(human.aware, 0u);
    EXPECT_FLOAT_EQ(human.sightRange, 321.5f);
    EXPECT_EQ(Items(human), (std::vector<int32_t>{held.Id(), second.Id()}));
    EXPECT_EQ(human.hitReactionCounter, 3);
    // A load can return true and still have warned, so the log is checked as well.
    EXPECT_FALSE(warnings.Saw("Serialize failed"));
    // The same bytes come out again.
    const std::string first = Bytes();
    ASSERT_TRUE(Save(human));
    EXPECT_EQ(Bytes(), first);
}

TEST_F(HumanRecordTest, AReloadKeepsTheSavedInventoryOrderAndNeverReadsTheNoiseImagesEmptySlots)
{
    Carrier& human = Add();
    TestObject& a = Object();
    TestObject& b = Object();
    TestObject& c = Object();
    TestObject& d = Object();
    // The order c, a, b differs from the order of creation, so a load that rebuilt the list by
    // walking the world's objects could not pass by chance.
    for (TestObject* object : {&c, &a, &b}) human.State().AddItem(object->Id());
    MarkNoise(human);
    ASSERT_TRUE(Save(human));
    // The slots that carry nothing are written as 0; filled with garbage they are still skipped.
    std::string bytes = Bytes();
    const size_t image = ImageStart(bytes);
    // These are offsets from the start of the image, each naming a slot of 4 bytes. If a load took
    // 0xFF bytes from one of them into the source, the owner, radius, area or layer checks after
    // it could show it.
    for (size_t slot : {size_t(0), size_t(16), size_t(32)}) {
        EXPECT_EQ(bytes.substr(image + slot, 4), std::string(4, '\0')) << slot;
        bytes.replace(image + slot, 4, std::string(4, '\xFF'));
    }
    Write(bytes);

    human.State().RemoveItem(-1);
    // Before the load the human carries b and d. Afterwards d must be gone, and b must appear once
    // and in last place, so the load has to empty the list before it adds the saved items.
    human.State().AddItem(b.Id());
    human.State().AddItem(d.Id());
    ASSERT_TRUE(Load(human));
    EXPECT_EQ(Items(human), (std::vector<int32_t>{c.Id(), a.Id(), b.Id()}));
    EXPECT_EQ(human.noiseSource.ownerId, human.Id());
    EXPECT_EQ(human.noiseSource.radius, 77);
    EXPECT_EQ(human.noiseSource.areaIndex, 9u);
    EXPECT_EQ(human.noiseSource.position.layer, 3);

    // An object the world no longer has is not carried again; the others keep their order.
    ASSERT_TRUE(Save(human));
    // The world lets go of the object first and the test deletes it afterwards; the other way
    // round the world would still hold a pointer to freed memory. The record saved just before
    // still names its id.
    level.world->RemoveElement(&a, true, false);
    delete &a;
    ASSERT_TRUE(Load(human));
    EXPECT_EQ(Items(human), (std::vector<int32_t>{c.Id(), b.Id()}));
}

TEST_F(HumanRecordTest, ACutOrBadRecordFailsAtItsFirstFailedPartAndLeavesTheRestAlone)
{
    Carrier& human = Add();
    Carrier& other = Add();
    TestObject& first = Object();
    TestObject& second = Object();
    human.State().AddItem(first.Id());
    human.State().AddItem(second.Id());
    MarkNoise(human);
    human.aware = 0;
    human.sightRange = 99;
    human.hitReactionCounter = 4;
    human.State().AddLifePoints(-40);
    ASSERT_TRUE(Save(human));
    const std::string whole = Bytes();
    const size_t image = ImageStart(whole);

    // What the human holds before each load: none of it equals the saved values.
    const auto reset = [&] {
        human.aware = 1;
        human.sightRange = 1;
        human.hitReactionCounter = 0;
        human.noiseSource.radius = 1;
        // Adds exactly what is missing to 100, whether the last load left 60 or left the points
        // alone.
        human.State().AddLifePoints(100 - human.State().GetLifePoints());
        human.State().RemoveItem(-1);
        // The id of another human is neither of the two saved items, so the list shows whether the
        // load replaced it.
        human.State().AddItem(other.Id());
    };
    // The flags follow the order of the record: noise source, character, aware and sight range,
    // carried objects, counter. In each row they are true up to the cut and false after it. The
    // length image + 10 ends inside y, and size - 1 leaves one of the counter's two bytes. Size -
    // 2 - 3 goes back over the counter and 3 more bytes, into the end of the carried objects.
    struct Cut {
        const char* where;
        size_t length;
        bool noiseRead, characterRead, awareRead, itemsRead;
    };
    // The character record's profile reference comes first (8 bytes): a cut there leaves its
    // life points unread.
    const Cut cuts[] = {
        {"in the noise image", image + 10, false, false, false, false},
        {"in the character record", image + KTElementActorHuman::NoiseImageSize + 5, true, false, false,
         false},
        {"in the carried objects", whole.size() - 2 - 3, true, true, true, false},
        {"in the hit reaction counter", whole.size() - 1, true, true, true, true},
    };
    for (const Cut& cut : cuts) {
        Write(whole.substr(0, cut.length));
        reset();
        // The warnings add up over loads, so the counts below are right only if the log starts
        // empty for each cut.
        warnings.Clear();
        EXPECT_FALSE(Load(human)) << cut.where;
        // The human's own fields warn once; the character record reports its own parts.
        if (cut.characterRead || !cut.noiseRead)
            EXPECT_EQ(warnings.Count("Serialize failed"), 1u) << cut.where;
        else
            EXPECT_GE(warnings.Count("Serialize failed"), 1u) << cut.where;
        EXPECT_EQ(human.noiseSource.radius, cut.noiseRead ? 77 : 1) << cut.where;
        // 60 is the saved value, 100 - 40; 100 is what reset put there.
        EXPECT_EQ(human.State().GetLifePoints(), cut.characterRead ? 60 : 100) << cut.where;
        EXPECT_EQ(human.aware, cut.awareRead ? 0u : 1u) << cut.where;
        EXPECT_FLOAT_EQ(human.sightRange, cut.awareRead ? 99.0f : 1.0f) << cut.where;
        // In the carried objects row only the end of the list is missing, and still the human
        // keeps its old list: the items are replaced all together or not at all.
        EXPECT_EQ(Items(human), cut.itemsRead ? (std::vector<int32_t>{first.Id(), second.Id()})
                                              : std::vector<int32_t>{other.Id()})
            << cut.where;
        // The counter is the last thing in the record, so every cut leaves it unread, even the one
        // a single byte short.
        EXPECT_EQ(human.hitReactionCounter, 0) << cut.where;
    }

    // A detection record whose element is gone from the list's end fails the record there:
    // nothing after it is read.
    TestObject& last = Object();
    // It goes to the end of its list so that the failure comes after the entries before it have
    // been read. Save needs the object alive; it is removed only afterwards.
    human.detections[2].push_back(KTDetectable(last.Id()));
    Write(whole);
    ASSERT_TRUE(Save(human));
    level.world->RemoveElement(&last, true, false);
    delete &last;
    reset();
    warnings.Clear();
    EXPECT_FALSE(Load(human));
    // The aware flag follows the detections in the record, so it keeps the value from reset, and
    // so do the counter and the items behind it.
    EXPECT_EQ(human.aware, 1u);
    EXPECT_EQ(human.hitReactionCounter, 0);
    EXPECT_EQ(Items(human), std::vector<int32_t>{other.Id()});
}

TEST_F(HumanRecordTest, LyingHumansPairUpAndAHumanThatGetsUpLetsItsPartnersPairAnew)
{
    // All three lie within 58 of each other.
    Carrier& a = Add(KTElementKind::Civilian, QFGeoPoint2D(100, 150));
    Carrier& b = Add(KTElementKind::Civilian, QFGeoPoint2D(130, 150));
    Carrier& c = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 150));
    b.SetPosture(KTHumanPosture::Unconscious);
    EXPECT_EQ(b.paired, 0);  // nobody else lies yet
    // Pairing is decided inside SetPosture: the human that lies down looks for a free one lying
    // nearby and both get the flag. Here c finds b, 20 away.
    c.SetPosture(KTHumanPosture::Unconscious);
    EXPECT_EQ(b.paired, 1);
    EXPECT_EQ(c.paired, 1);
    a.SetPosture(KTHumanPosture::Unconscious);
    EXPECT_EQ(a.paired, 0);  // b and c are taken
    // 5 to 8 stays paired.
    c.SetPosture(KTHumanPosture::Dead);
    EXPECT_EQ(c.paired, 1);
    // 5 to 1 clears the flag and the gate flag, and b's partner pairs anew, now with a.
    b.gateFlag = 1;
    // The flag does not say who the partner is. When b rises, c loses its partner and searches
    // again, and finds a, 50 away. So c has the flag before and after, while a gets it for the
    // first time.
    b.SetPosture(KTHumanPosture::Standing);
    EXPECT_EQ(b.paired, 0);
    EXPECT_EQ(b.gateFlag, 0);
    EXPECT_EQ(c.paired, 1);
    EXPECT_EQ(a.paired, 1);
    // In a building nobody pairs.
    Carrier& d = Add(KTElementKind::Civilian, QFGeoPoint2D(140, 170));
    KTSectorMotionArea building;
    building.kind |= KTSectorKind::Building;
    d.SetSector(&building);
    // The sector has to be set before the posture, because the posture change is the moment when a
    // partner is looked for.
    d.SetPosture(KTHumanPosture::Unconscious);
    EXPECT_EQ(d.paired, 0);
}

TEST_F(HumanRecordTest, TheRepulsiveShapeIsSizedByPostureAndPairing)
{
    struct Row {
        uint16_t posture;
        bool paired;
        float inner, outer;  // 0: no shape
    };
    // Postures 5, 8 and 12 are the lying ones here: 12 and 29 alone, 8 and 19 when paired. Upright
    // and crouched postures have 10 and 25 whatever the flag says, as the paired row for posture 2
    // shows.
    const Row rows[] = {{1, false, 10, 25}, {2, true, 10, 25},   {16, false, 10, 25}, {5, false, 12, 29},
                        {8, true, 8, 19},   {12, false, 12, 29}, {4, false, 0, 0}};
    for (const Row& row : rows) {
        Carrier& human = Add(KTElementKind::Civilian, QFGeoPoint2D(120, 130));
        human.SetPosture(row.posture);
        // Set after the posture, because SetPosture decides on pairing itself and the humans of
        // earlier rows lie at the same point.
        human.paired = row.paired ? 1 : 0;
        KTGridList<KTRepulsivePoint> points;
        KTGridList<KTSectorLine> lines;
        human.CollectShape(points, lines, human);
        if (row.inner == 0) {
            EXPECT_TRUE(points.IsEmpty()) << row.posture;
            continue;
        }
        ASSERT_EQ(points.Count(), 1u) << row.posture;
        // The list holds a pointer to the human's own shape, not a copy, so the shape must outlive
        // the list. CollectShape also sizes the shape and moves it to the human's position, as the
        // next checks show.
        EXPECT_EQ(points[0], &human.repulsiveShape);
        EXPECT_FLOAT_EQ(human.repulsiveShape.innerRadius, row.inner) << row.posture;
        EXPECT_FLOAT_EQ(human.repulsiveShape.outerRadius, row.outer) << row.posture;
        EXPECT_FLOAT_EQ(human.repulsiveShape.x, 120);
        EXPECT_FLOAT_EQ(human.repulsiveShape.y, 130);
    }
}

TEST_F(HumanRecordTest, OnlyTheTwoPartnerCommandsAreInReach)
{
    Carrier& human = Add();
    // Without the animation's anchor the reach is 20.
    Carrier& near = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 169));
    // The two partners stand 19 and 21 away in a straight line, one on each side of the limit of
    // 20.
    Carrier& far = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 171));
    KTSequenceElementDerived toNear(1, 72, human.Id(), near.Id()), toFar(1, 72, human.Id(), far.Id());
    EXPECT_TRUE(human.CanExecuteCommand(toNear, true));
    EXPECT_FALSE(human.CanExecuteCommand(toFar, true));
    // The second argument turns the distance test on. Without it the same partner at 21 is
    // accepted.
    EXPECT_TRUE(human.CanExecuteCommand(toFar, false));
    KTSequenceElement raise(1, 73, human.Id()), walk(1, 32, human.Id());
    // Code 73 names no partner, so there is no distance to test even when the test is asked for.
    // Code 32 is refused with the test off, which shows that the code itself is checked too.
    EXPECT_TRUE(human.CanExecuteCommand(raise, true));
    EXPECT_FALSE(human.CanExecuteCommand(walk, false));
}

TEST_F(HumanRecordTest, AWalkTakesItsStyleFlagsFromPostureAndStance)
{
    constexpr uint32_t crouch = 0x80, upright = 0x2000, run = 0x40, walk = 0x4000;
    struct Row {
        int32_t type;
        uint32_t posture;
        int32_t stance;
        uint32_t before, after;
    };
    // Posture 2 while walking gives 0x80 | 0x4000, and posture 1 while running 0x2000 | 0x40.
    // Posture 13 adds a pace flag but neither posture flag. In the row that starts with upright
    // and walk, the crouched running state would have chosen crouch and run, but the flags already
    // there stay.
    const Row rows[] = {
        {35, 2, KTStance::Walking, 0, crouch | walk},
        {35, 1, KTStance::Running, 0, upright | run},
        {42, 13, KTStance::Walking, 0, walk},
        {35, 2, KTStance::Running, upright | walk, upright | walk},  // set flags win
        {35, 1, KTStance::Walking, crouch | run, crouch | run},
        {32, 1, KTStance::Running, 0, 0},  // not a walk under way
    };
    Carrier& human = Add();
    for (const Row& row : rows) {
        KTSequenceElementMovement command(1, row.type, human.Id(), row.before, 1.0f);
        // The posture and stance are set on the command, not on the human: a command that is not
        // yet running is judged by the state it expects to start in.
        command.postureAtReception = row.posture;
        command.stanceAtReception = row.stance;
        human.AdjustCommandFlags(command);
        EXPECT_EQ(command.flags, row.after) << row.type << " " << row.posture << " " << row.stance;
    }
    // A running command that planned nothing reads the human as it is now.
    KTSequenceElementMovement running(1, 35, human.Id(), 0, 1.0f);
    running.state = KTCommandState::Running;
    // This would give the crouch flag if it were read. The human itself stands and runs, so
    // upright and run are expected.
    running.postureAtReception = 2;
    human.SetPosture(KTHumanPosture::Standing);
    human.stance = KTStance::Running;
    human.AdjustCommandFlags(running);
    EXPECT_EQ(running.flags, upright | run);
}

TEST_F(HumanRecordTest, AHumanOutsideAPassageLeavesFromWhereItStandsFacingItsWay)
{
    Carrier& human = Add(KTElementKind::Soldier, QFGeoPoint2D(210, 180));
    // A chosen direction, so that the check on the exit shows it was copied from the human's
    // placement.
    human.Where().direction = 6;
    KTElementActorHuman::ExitPlacement exit;
    human.GetExitPlacement(exit);
    EXPECT_EQ(exit.point, QFGeoPoint2D(210, 180));
    EXPECT_EQ(exit.layer, 0);
    EXPECT_EQ(exit.area, level.Area());
    EXPECT_EQ(exit.direction, 6);
}

}  // namespace
