/*
 * Puts pointer and selection orders through a loaded world while the element side is faked.
 * PlayerControlTest loads the room, adds characters and objects, and stirs the world through the
 * message bus and direct calls. The world's questions go to TableControl, which answers from
 * public tables and logs orders it is given. What lands in the world's own sequence manager is
 * read back through KeepingManager. Tables about single elements are keyed by element id, so their
 * entries are made once the element has been added.
 */
#pragma once
// A loaded room for the pointer and the selection: player characters and objects that say what
// the world asks of them, the element side answering from tables the tests fill, and a
// sequence manager that keeps what it is handed.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PathWorld.h"
#include "WorldFixture.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/navigation/PathTestSetup.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTWorldPlayerControl.h"
#include "tools/SilentInterface.h"

namespace worldtest {

// A player character (or any element) that stands somewhere with a stance and a posture.
class ControlElement : public TestElement {
public:
    ControlElement(uint32_t kind, const QFGeoPoint2D& point, KTSector* area) : TestElement(kind), sector(area)
    {
        // Standing answers with the point only while this is set; otherwise it returns false and
        // the element has no place on the map.
        placed = true;
        at = point;
    }
    uint8_t GetStance() const override { return stance; }
    uint16_t GetPosture() const override { return posture; }
    KTSector* GetCurrentSector() const override { return sector; }
    // Turning is only logged: stance, posture and place stay as they were, and faced holds the
    // points in call order.
    void FaceTowards(const QFVector3& point) override { faced.push_back(point); }
    uint8_t stance = 0;
    uint16_t posture = 1;
    KTSector* sector;
    std::vector<QFVector3> faced;
};

// What a sequence holds, as "type" or "type/group" words, for the tables.
inline std::vector<int32_t> Types(KTSequence& sequence)
{
    std::vector<int32_t> types;
    for (uint32_t i = 0; i < sequence.ElementCount(); ++i) types.push_back(sequence.ElementAt(i).type);
    return types;
}

// What the world's sequence manager holds, for the tables: the sequences of more than one
// element as registered, the lone elements (a sequence of their own) as created, and the goals
// of the walks built.
class KeepingManager {
public:
    // Keeps a reference to the owning pointer itself, so that pointer must outlive this object.
    // Manager() goes through it at each call, so a world put there later is the one read.
    explicit KeepingManager(const std::unique_ptr<KTEngine>& world) : m_world(world) {}
    KTSequenceManager& Manager() const { return m_world->SequenceManager(); }
    std::vector<KTSequence*> All() const
    {
        std::vector<KTSequence*> out;
        for (uint32_t i = 0; i < Manager().SequenceCount(); ++i) out.push_back(&Manager().SequenceAt(i));
        return out;
    }
    std::vector<KTSequence*> Registered() const
    {
        // An index into this list is not an index into the manager: with sequences of 1, 3 and 2
        // elements, the result holds the manager's second and third.
        std::vector<KTSequence*> out;
        for (uint32_t i = 0; i < Manager().SequenceCount(); ++i)
            if (Manager().SequenceAt(i).ElementCount() > 1) out.push_back(&Manager().SequenceAt(i));
        return out;
    }
    std::vector<KTSequenceElement*> Created() const
    {
        // The pointers lead to the manager's own elements, not to copies, so later changes show
        // through them.
        std::vector<KTSequenceElement*> out;
        for (uint32_t i = 0; i < Manager().SequenceCount(); ++i)
            if (Manager().SequenceAt(i).ElementCount() == 1)
                out.push_back(&Manager().SequenceAt(i).ElementAt(0));
        return out;
    }
    // A walk the movement builder made: whose and where to.
    struct Walk {
        int32_t actorId = -1;
        KTMapPosition goal;
    };
    // The walks the movement builder made, in registration order.
    std::vector<Walk> Requests() const
    {
        std::vector<Walk> out;
        for (KTSequence* sequence : Registered()) {
            // Registered() lets through only sequences of two or more elements, so element 0
            // exists. Only that first one is judged: a walk further along is not reported, and a
            // walk alone in its sequence shows up in Created() and Lone() instead.
            const KTSequenceElement& first = sequence->ElementAt(0);
            if (first.Kind() != KTSequenceKind::Movement || first.type != KTSequenceElementMovement::GoToType)
                continue;
            Walk request;
            request.actorId = first.actorId;
            request.goal = first.targetPosition;
            out.push_back(request);
        }
        return out;
    }
    // The lone commands handed over, as (actor, type) pairs.
    std::vector<std::pair<int32_t, int32_t>> Lone() const
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const KTSequenceElement* c : Created()) out.emplace_back(c->actorId, c->type);
        return out;
    }
    // Deletes from the front until none is left, so the loop relies on each deletion lowering the
    // count.
    void Clear()
    {
        while (Manager().SequenceCount() > 0) Manager().DeleteSequenceAt(0);
    }

private:
    const std::unique_ptr<KTEngine>& m_world;
};

// The element side, from tables.
class TableControl : public KTWorldPlayerControl {
public:
    // Installs itself for its own lifetime. The destructor sets null and does not bring back an
    // earlier control, so two must not overlap.
    TableControl() { Set(this); }
    ~TableControl() override { Set(nullptr); }

    bool AcceptsInteraction(KTWorldElement& element, int32_t kind, const KTMapPosition&,
                            KTWorldElement*) override
    {
        // Only the element's id and the kind decide; position and actor are ignored. With {5, 2}
        // in the table, element 5 takes kind 2 and refuses kind 3.
        return accepts.count({element.Id(), kind}) > 0;
    }
    bool Interact(KTWorldElement& element, int32_t kind, const KTMapPosition&, uint32_t mode,
                  KTWorldElement* actor) override
    {
        // Logged before the answer is given, so a refused interaction is in the list too. A null
        // actor is written as -1.
        interactions.push_back({element.Id(), kind, static_cast<int32_t>(mode), actor ? actor->Id() : -1});
        return interactionsSucceed;
    }
    void SetInteractionCursor(KTWorldElement& element, int32_t kind, KTWorldElement*) override
    {
        // The kind can be read back from the cursor: kind 7 sets cursor 1007. With no current
        // world only the id is logged.
        if (KTEngine* world = KTEngine::Current())
            world->SetPointerCursor(static_cast<uint16_t>(1000 + kind));
        cursorsAskedOf.push_back(element.Id());
    }
    const KTObjectProfile* ObjectProfile(KTWorldElement& object) override
    {
        auto it = profiles.find(object.Id());
        // The pointer leads into the map, where it stays good while other profiles are added, but
        // not once this entry is erased. An object without an entry gets null.
        return it == profiles.end() ? nullptr : &it->second;
    }
    // Asking about an unknown object enters it with a counter of 0, so the size of fuses says
    // nothing about what was set; fuseSets counts the real sets.
    uint16_t FuseCounter(KTWorldElement& object) override { return fuses[object.Id()]; }
    void SetFuseCounter(KTWorldElement& object, uint16_t counter) override
    {
        fuses[object.Id()] = counter;
        ++fuseSets;
    }
    bool LiesOnArea(KTWorldElement&) override { return true; }
    bool TestLine(KTWorldElement&, const QFVector3&, const QFVector3&, float, float, float) override
    {
        // One answer serves every line whatever its ends, so a test that needs one blocked and one
        // clear line has to switch lineClear in between.
        ++lineTests;
        return lineClear;
    }
    QFVector3 Position3D(KTWorldElement& element) override
    {
        QFGeoPoint2D point;
        uint16_t floor = 0;
        QFGeoBoundingBox2D area;
        element.Standing(point, floor, area);
        return QFVector3(point.x, point.y, 0.0f);
    }
    // The table names the exceptions: a character is ready until its id is put in notReady.
    bool IsReady(KTWorldElement& pc) override { return notReady.count(pc.Id()) == 0; }
    void SetHighlighted(KTWorldElement& pc, bool on) override { marks[pc.Id()] = on; }
    void PlayVoiceLine(KTWorldElement& pc, uint32_t line) override { voices.emplace_back(pc.Id(), line); }
    int32_t HeldObject(KTWorldElement& pc) override
    {
        auto it = held.find(pc.Id());
        return it == held.end() ? -1 : it->second;
    }
    bool HasCaptor(KTWorldElement&) override { return false; }
    bool IsBelowMaxHealth(KTWorldElement& pc) override { return wounded.count(pc.Id()) > 0; }
    QFGeoBoundingBox2D ScreenBox(KTWorldElement& pc) override
    {
        // A box 20 wide and 40 high with the standing point in the middle of its bottom edge: a
        // character at (200, 300) gets (190, 260) to (210, 300).
        const QFVector3 p = Position3D(pc);
        return QFGeoBoundingBox2D(p.x - 10, p.y - 40, p.x + 10, p.y);
    }
    bool CanAimAt(KTWorldElement&, const QFVector3&) override { return aims; }
    bool OrderWeaponUse(KTWorldElement& pc, const QFVector3&, int32_t) override
    {
        // Accepted without looking at aims, which answers CanAimAt alone.
        shots.push_back(pc.Id());
        return true;
    }
    void ReadyFirearm(KTWorldElement& pc, bool aim) override { readied.emplace_back(pc.Id(), aim); }
    float SkillValue(KTWorldElement&, const KTObjectProfile&) override { return 2.0f; }
    void AddClosingStep(KTWorldElement& pc, KTSequence&) override { closingSteps.push_back(pc.Id()); }
    void StopCurrentAction(KTWorldElement& pc, uint32_t level) override
    {
        stops.emplace_back(pc.Id(), level);
    }
    void SetMovementStyle(KTWorldElement& pc, bool run, bool) override
    {
        // A call without run leaves no trace and does not take back an earlier entry, so an empty
        // list means no run was asked for.
        if (run) runs.push_back(pc.Id());
    }
    bool ClampThrowTarget(KTWorldElement&, KTWorldElement&, const QFVector3& target,
                          QFVector3& clamped) override
    {
        // Out of range the target is pulled 10 to the left, so (200, 50) becomes (190, 50). The
        // shift lets a test tell the clamped point from the one asked for.
        clamped = target;
        if (!inThrowRange) clamped.x -= 10.0f;
        return inThrowRange;
    }
    QFVector3 AnchorPoint(KTWorldElement& pc, int32_t, uint16_t, int32_t) override { return Position3D(pc); }
    float AnchorDistance(KTWorldElement&, int32_t) override { return 12.0f; }
    float ThrowRange(KTWorldElement&, KTWorldElement&) override { return throwRange; }
    bool CanCollect(KTWorldElement&, KTWorldElement&) override { return true; }
    bool CanThrowAt(KTWorldElement&, KTWorldElement&) override { return true; }
    bool CanThrowTo(KTWorldElement&, KTWorldElement&, const QFVector3&) override { return true; }
    void GiveObject(KTWorldElement& pc, KTWorldElement& object, KTWorldElement& target) override
    {
        gifts.push_back({pc.Id(), object.Id(), target.Id()});
    }

    std::set<std::pair<int32_t, int32_t>> accepts;  // (element, kind)
    bool interactionsSucceed = true;
    std::vector<std::vector<int32_t>> interactions;  // element, kind, mode, actor
    std::vector<int32_t> cursorsAskedOf;
    std::map<int32_t, KTObjectProfile> profiles;  // by object id
    std::map<int32_t, uint16_t> fuses;
    int fuseSets = 0;
    bool lineClear = true;
    int lineTests = 0;
    std::set<int32_t> notReady, wounded;
    std::map<int32_t, bool> marks;
    std::vector<std::pair<int32_t, uint32_t>> voices;
    std::map<int32_t, int32_t> held;  // pc -> object
    bool aims = true;
    std::vector<int32_t> shots;
    std::vector<std::pair<int32_t, bool>> readied;
    std::vector<int32_t> closingSteps;
    std::vector<std::pair<int32_t, uint32_t>> stops;
    std::vector<int32_t> runs;
    bool inThrowRange = true;
    float throwRange = 100.0f;
    std::vector<std::vector<int32_t>> gifts;  // pc, object, target
};

inline KTObjectProfile Profile(KTObjectType type, KTObjectSubtype subtype)
{
    KTObjectProfile profile;
    profile.type = type;
    profile.subtype = subtype;
    return profile;
}

class PlayerControlTest : public ::testing::Test {
public:
    fixtures::SilentInterfaceScope silentInterface;

    // Element kinds given to the constructor, not ids; the tables need the element's Id().
    static constexpr uint32_t kPc = 12, kObject = 3;

    void SetUp() override
    {
        // PointAt and HoldLeft leave a pointer position and button flags on the shared bus. It is
        // dropped before and after each test so that none of this reaches the next one.
        KTMessenger::DeleteInstance();
        ASSERT_NE(level.Area(), nullptr);
    }
    void TearDown() override { KTMessenger::DeleteInstance(); }

    KTEngine& World() { return *level.world; }
    ControlElement* AddPc(const QFGeoPoint2D& at)
    {
        auto* pc = new ControlElement(kPc, at, level.Area());
        World().AddElement(pc, false, true, -1);
        return pc;
    }
    // An object of that type held by the character (or lying about with no holder).
    ControlElement* AddObject(KTObjectType type, KTObjectSubtype subtype, ControlElement* holder = nullptr)
    {
        // The holder's place is copied once, so the object stays behind if the holder's point is
        // changed later.
        auto* object =
            new ControlElement(kObject, holder ? holder->at : QFGeoPoint2D(100, 100), level.Area());
        World().AddElement(object, false, true, -1);
        control.profiles[object->Id()] = Profile(type, subtype);
        if (holder) control.held[holder->Id()] = object->Id();
        return object;
    }
    void SelectAll(std::initializer_list<ControlElement*> pcs)
    {
        // Starts from an empty selection, then adds the characters in the order given. A failed
        // ASSERT_TRUE leaves only this helper: the rest stay unselected and the calling test runs
        // on.
        World().Deselect(nullptr);
        for (ControlElement* pc : pcs) ASSERT_TRUE(World().Select(pc, true, false));
    }
    // The pointer over the map point, the hover brought up to date.
    void PointAt(const QFGeoPoint2D& point)
    {
        KTMessenger* bus = KTMessenger::GetInstance();
        // Works back from map to screen: with the view at (100, 50) and a screen offset of (40,
        // 30), map point (300, 200) puts the pointer at (240, 180). The view must be in its final
        // place first, as a later scroll makes the stored position stale.
        const QFGeoVector2D onView = point - World().View().Position();
        bus->currentPosition = World().View().ScreenOffset() + onView;
        World().UpdateHover(World().GetPointerMapPoint());
    }
    // One held event of the left button (the first of a hold, or a later one).
    void HoldLeft(bool first)
    {
        KTMessenger* bus = KTMessenger::GetInstance();
        // The flags are set before the handler is called so that it finds them in place. The
        // pointer is not moved, so PointAt comes first.
        bus->afterClick = true;
        bus->heldStarted = first;
        World().OnLeftHeld();
    }

    testsupport::FatalThrows fatal;
    // The order of these members matters. The control is installed before the level loads and
    // outlives it at teardown, and the manager comes last because it binds to level.world.
    TableControl control;
    PathWorld level{pathtest::BlocksPlan()};
    KeepingManager manager{level.world};
};

}  // namespace worldtest
