// The player's selection of characters and what the world orders for it: one weapon state
// for a group, move orders (to a point, or to a door that is toggled when it is at hand),
// objects taken in hand, put away, handed over or thrown, and the world as the target of an
// inventory object dragged over the scene.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGroundMark.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPatchSector.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorDoor.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldPathActor.h"

namespace {
constexpr uint8_t WeaponRaisedStance = 4;
constexpr uint16_t CrouchedPosture = 2;
constexpr uint16_t UnconsciousPosture = 5;
constexpr int32_t PlainInteraction = 1;
constexpr float HandOverDistance = 50.0f;
// Compared with squared lengths, so no root is taken. The test is strict: a patch 29 units away
// gives 841 and is in reach, one at exactly 30 gives 900 and is not.
constexpr float DoorReachSquared = 900.0f;  // 30 units
constexpr float TurnOnlySquared = 225.0f;   // 15 units
constexpr float PendingThrowReach = 250.0f;
// AcceptDrop divides the map's y difference by this before it takes a throwing direction, which
// stretches y by about 1.22: a difference of 100 counts as roughly 122 against an unchanged x.
constexpr float SlantInverse = 0.81915206f;
// What one point of skill takes off a shooter's unsteadiness, which starts at 1. A skill of 5
// leaves 0.05, and from 6 on the result would be negative, so UpdateAimCursorParameters clamps it
// at 0.
constexpr float SteadinessPerSkill = 0.19f;
// Where a carried object is put down, and the hand's point of a throw, crouched or standing.
constexpr int32_t PutDownAnimation = 406;
constexpr int32_t CrouchedThrowAnimation = 409;
constexpr int32_t StandingThrowAnimation = 407;
// The sequence fields the orders fill.
constexpr int32_t TargetField = 0;
constexpr int32_t ObjectField = 1;
constexpr int32_t HeldObjectField = 2;
constexpr int32_t DirectionField = 7;
constexpr int32_t ThrowPointField = 5;  // three floats: the point on the floor
constexpr int32_t DoorField = 32;
// Voice lines.
constexpr uint32_t SelectedLine = 0;
constexpr uint32_t OrderedLine = 1;
constexpr uint32_t NoRoomLine = 2;
// The direct codes the posture buttons put in an armed slot: a stop, with its flag or without.
constexpr uint32_t StopWithFlagSlotCode = 1;
constexpr uint32_t StopSlotCode = 2;

KTWorldPlayerControl& Control() { return KTWorldPlayerControl::Get(); }

bool IsGun(const KTObjectProfile* profile) { return profile && profile->type == KTObjectType::Gun; }

// Corner areas (HasCornerFlag) keep the characters standing in them from throwing and dropping.
bool IsPlainGround(const KTSector* sector)
{
    // Both bits must be set. A sector with just one of them is not plain ground, which is why the
    // masked value is compared with the whole mask and not with zero.
    constexpr uint32_t Ground = KTSectorKind::Walkable | KTSectorKind::ZoneFamily;
    return sector && (sector->kind & Ground) == Ground && !HasCornerFlag(sector);
}

// The sector is handed on as the element gives it, null included. OrderMoveToPoint deals with a
// null one by asking the sequence actor instead.
KTMapPosition MapPositionOf(const KTWorldElement& element)
{
    QFGeoPoint2D point;
    uint16_t floor = 0;
    QFGeoBoundingBox2D area;
    element.Standing(point, floor, area);
    return KTMapPosition(point.x, point.y, floor, element.GetCurrentSector());
}

float Distance3D(const QFVector3& a, const QFVector3& b)
{
    QFVector3 d;
    a.Sub(b, d);
    return d.Length();
}

// The door a move order goes to: the hovered door, else the first door of a hovered patch.
const KTGateBase* TargetRecordOf(const KTSector* hovered)
{
    if (!hovered) return nullptr;
    // The kind bit is tested first, so the cast runs on likely sectors alone. A door sector ends
    // the search with its own door even if that is null; when the cast fails, the patch test still
    // gets its turn.
    if (hovered->kind & KTSectorKind::Door)
        if (const auto* doorSector = dynamic_cast<const KTSectorDoor*>(hovered)) return doorSector->door;
    if (hovered->kind & KTSectorKind::PatchSector)
        if (const auto* patchSector = dynamic_cast<const KTPatchSector*>(hovered))
            if (patchSector->patch && patchSector->patch->doors.Count() > 0)
                return patchSector->patch->doors.At(0);
    return nullptr;
}

// The actors name a door by its place in the grid's gate table; -1 for none.
int32_t GateIndexOf(KTFastFindGrid& grid, const KTGateBase* gate)
{
    // A linear search, as the gate's position in the table is its identity in the sequence fields.
    // The result holds for as long as the table keeps its order.
    QFVector<KTGateBase*>& gates = grid.Gates();
    for (uint32_t i = 0; i < gates.Count(); ++i)
        if (gates.At(i) == gate) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

// Wraps one command for one actor in a sequence of a single element. With no current sequence
// manager the command is dropped silently, so callers can't tell whether it was taken.
void KTEngine::SendCommand(KTWorldElement& actor, ActorCommand command)
{
    if (KTSequenceManager* manager = KTSequenceManager::Current())
        manager->CreateSequence(
            std::make_unique<KTSequenceElement>(1, static_cast<int32_t>(command), actor.Id()));
}

bool KTEngine::Select(KTWorldElement* pc, bool add, bool voice)
{
    KTWorldPlayerControl& control = Control();
    // The refusal comes before anything is changed: a character that is not ready leaves the
    // present selection and its marks as they were, even when the call was meant to replace them.
    if (!pc || !control.IsReady(*pc)) return false;
    if (!add) {
        // The characters left out lose their marks with their places.
        for (int32_t id : m_selection)
            if (KTWorldElement* other = FindById(id); other && other != pc)
                control.SetHighlighted(*other, false);
        m_selection.clear();
    }
    // Selecting a member again must not enter it twice, or the group orders would command it
    // twice. It also keeps its place, which matters because the front of the list acts for the
    // group in the interaction searches and leads MoveSelectionKeepingShape.
    if (std::find(m_selection.begin(), m_selection.end(), pc->Id()) == m_selection.end())
        m_selection.push_back(pc->Id());
    control.SetHighlighted(*pc, true);
    if (voice) control.PlayVoiceLine(*pc, SelectedLine);
    // The newcomer may hold something different from the others, so the weapon states are evened
    // out after it has joined the list. With a single member this returns at once.
    AlignSelectionWeapons();
    return true;
}

// A null character means the whole selection. A given character loses its mark even if it was not
// in the list, and the result is true in either case.
bool KTEngine::Deselect(KTWorldElement* pc)
{
    KTWorldPlayerControl& control = Control();
    if (pc) {
        auto at = std::find(m_selection.begin(), m_selection.end(), pc->Id());
        if (at != m_selection.end()) m_selection.erase(at);
        control.SetHighlighted(*pc, false);
    } else {
        for (int32_t id : m_selection)
            if (KTWorldElement* selected = FindById(id)) control.SetHighlighted(*selected, false);
        m_selection.clear();
    }
    // The aim values are averages over the selected shooters, so they have to be taken again once
    // somebody has left.
    UpdateAimCursorParameters();
    return true;
}

// One member with a gun in hand is enough, and the gun need not be raised. Ids that no longer lead
// to an element are passed over.
bool KTEngine::IsSelectionActive()
{
    for (int32_t id : m_selection)
        if (KTWorldElement* pc = FindById(id); pc && IsGun(HeldProfileOf(*pc))) return true;
    return false;
}

// The first pass looks at what the members hold, the second gives one order to them all. A gun
// outweighs anything else: with one lowered gun, one raised gun and one club, armed and raised are
// both set and the three get ReadyFirearm with raised true. Without a gun, one held object makes
// the whole group put away, empty hands included. If nobody holds anything, no order goes out.
void KTEngine::AlignSelectionWeapons()
{
    if (m_selection.size() < 2) return;
    bool armed = false, raised = false, holding = false;
    for (int32_t id : m_selection) {
        KTWorldElement* pc = FindById(id);
        if (!pc) continue;
        const KTObjectProfile* held = HeldProfileOf(*pc);
        if (IsGun(held)) {
            armed = true;
            if (pc->GetStance() == WeaponRaisedStance) raised = true;
        } else if (held) {
            holding = true;
        }
    }
    // The orders run over a copy, so that one which leads back into a change of m_selection can't
    // invalidate the loop's iterators.
    const std::vector<int32_t> selection = m_selection;
    for (int32_t id : selection) {
        KTWorldElement* pc = FindById(id);
        if (!pc) continue;
        if (armed)
            Control().ReadyFirearm(*pc, raised);
        else if (holding)
            SendCommand(*pc, ActorCommand::PutAway);
    }
}

// Averages the gun values of the selected characters whose gun is raised; a lowered gun or another
// object doesn't count. Skills of 2 and 6 give 0.62 and a clamped 0, so the common steadiness is
// 0.31.
void KTEngine::UpdateAimCursorParameters()
{
    KTWorldPlayerControl& control = Control();
    AimCursorParameters sum;
    int32_t count = 0;
    for (int32_t id : m_selection) {
        KTWorldElement* pc = FindById(id);
        if (!pc || pc->GetStance() != WeaponRaisedStance) continue;
        const KTObjectProfile* gun = HeldProfileOf(*pc);
        if (!IsGun(gun)) continue;
        sum.first += gun->dispersion;
        sum.second += gun->range;
        sum.value += gun->value12;
        sum.steadiness += std::max(0.0f, 1.0f - SteadinessPerSkill * control.SkillValue(*pc, *gun));
        ++count;
    }
    m_aimCursorOn = count > 0 ? 1 : 0;
    // With no shooter the cursor is switched off and the old averages stay where they are, which
    // also keeps the divisions below from a zero count. Readers should look at m_aimCursorOn
    // first.
    if (count == 0) return;
    const float n = static_cast<float>(count);
    m_aimCursor.steadiness = sum.steadiness / n;
    m_aimCursor.first = sum.first / n;
    m_aimCursor.second = sum.second / n;
    m_aimCursor.value = sum.value / count;
}

// Answers 0 for an empty selection, 1 when nobody is low, 2 when everyone is and 3 for a mixture;
// crouched and unconscious both count as low. For a given character the answer is just 1 or 2.
// Three members of whom one crouches give 3.
uint32_t KTEngine::GetPCState(KTWorldElement* pc)
{
    auto low = [](KTWorldElement& e) {
        return e.GetPosture() == CrouchedPosture || e.GetPosture() == UnconsciousPosture;
    };
    if (pc) return low(*pc) ? 2 : 1;
    if (m_selection.empty()) return 0;
    uint32_t lowCount = 0, count = 0;
    for (int32_t id : m_selection)
        if (KTWorldElement* selected = FindById(id)) {
            ++count;
            if (low(*selected)) ++lowCount;
        }
    if (lowCount == 0) return 1;
    return lowCount == count ? 2 : 3;
}

// Builds the whole order as one sequence before anything is handed over: the way there or the
// door's toggle, then the facing if wanted, then the closing steps. A false result therefore means
// that nothing was registered and no voice line was played, and OrderSelectionTo sets no ground
// mark for it.
bool KTEngine::OrderMoveToPoint(KTWorldElement& actor, int32_t mode, const KTMapPosition& goal,
                                const KTGateBase* target, bool /*postDragEnd*/, bool withFacing)
{
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return false;
    KTWorldPlayerControl& control = Control();
    KTMapPosition start = MapPositionOf(actor);
    // An element that names no sector of its own stands where its sequences place it.
    if (!start.sector)
        if (KTSequenceActor* walker = manager->FindActor(actor.Id()))
            start.sector = walker->SequenceMapPosition().sector;
    auto sequence = std::make_unique<KTSequence>();
    int32_t group = 1;
    constexpr int32_t none = KTSequenceElement::NoElement;
    bool built = false;
    // The grid owns its doors; the order only names one to walk to.
    auto* door = dynamic_cast<KTDoor*>(const_cast<KTGateBase*>(target));
    if (target) {
        const KTPatch* patch = door ? door->patch : nullptr;
        // The distance is taken from the patch and not from the door. A character closer than 30
        // units toggles the door where it stands, with no walk in the sequence; from farther away
        // the order is just a walk to the door, without the toggle.
        if (patch && (patch->position - start).LengthSquared(1.0f) < DoorReachSquared) {
            auto toggle = std::make_unique<KTSequenceElementGeneric>(
                group++, static_cast<int32_t>(ActorCommand::ToggleDoor), actor.Id());
            toggle->AddField(DoorField, GateIndexOf(m_grid, door));
            sequence->AddElement(std::move(toggle));
            built = true;
        } else if (door) {
            built = sequence->BuildMovementSequenceToDoor(group, actor.Id(), mode, start, door, none, 0.0f, 0,
                                                          1.0f);
        } else {
            // A target that is a gate but not a KTDoor can't be walked to as a door, so the order
            // falls back to the goal point.
            built =
                sequence->BuildMovementSequence(group, actor.Id(), mode, start, goal, none, 0.0f, 0, 1.0f);
        }
    } else if (withFacing && (goal - start).LengthSquared(1.0f) <= TurnOnlySquared) {
        // Someone told to face a direction while at most 15 units from the goal just turns: at 10
        // units the square is 100, under the limit of 225. The sequence is still empty here and
        // counts as built, so the turn added below becomes its first element.
        built = true;
    } else {
        built = sequence->BuildMovementSequence(group, actor.Id(), mode, start, goal, none, 0.0f, 0, 1.0f);
    }
    if (!built) return false;
    if (withFacing) {
        // A closing movement can carry the facing itself, so the character arrives already turned.
        // After a toggle, or in an empty sequence, there is no movement to hold it and a separate
        // turn is appended under the next group number.
        KTSequenceElement* last =
            sequence->ElementCount() > 0 ? &sequence->ElementAt(sequence->ElementCount() - 1) : nullptr;
        if (last && last->Kind() == KTSequenceKind::Movement) {
            last->direction = m_facing;
        } else {
            auto turn = std::make_unique<KTSequenceElementGeneric>(
                group++, static_cast<int32_t>(ActorCommand::Turn), actor.Id());
            turn->AddField(DirectionField, m_facing);
            sequence->AddElement(std::move(turn));
        }
    }
    // Added to whatever was built, so that an order which merely toggles or turns is closed in the
    // same way as a walk.
    sequence->AddElement(std::make_unique<KTSequenceElement>(
        group++, static_cast<int32_t>(ActorCommand::CloseMovement), actor.Id()));
    // This has to come before the registration, which moves the sequence away and leaves the local
    // pointer empty.
    control.AddClosingStep(actor, *sequence);
    manager->RegisterSequence(std::move(sequence));
    control.PlayVoiceLine(actor, OrderedLine);
    return true;
}

namespace {
// A member of a group order: where it stands and its footprint there, and whether it has its
// order (or was refused one).
struct GroupMember {
    KTWorldElement* element;
    KTMapPosition at;
    QFGeoBoundingBox2D footprint;
    bool done = false;
};

// A spot of a gathering on the circle and the members that came nearest to it, with their
// distances.
struct GatheringSpot {
    QFGeoPoint2D point;
    std::vector<std::pair<size_t, float>> candidates;
};

float Distance2D(const QFGeoPoint2D& a, const QFGeoPoint2D& b) { return (a - b).Length(1.0f); }

// Each member's nearest neighbour, taken in selection order and each pair once (the last
// member may always be taken again), must stand more than 10 and less than 70 units away for
// the group to keep its shape. A single member always does.
bool KeepsShape(const std::vector<GroupMember>& members)
{
    const size_t n = members.size();
    if (n < 2) return true;
    // An unordered pair as one key: the larger index low, the smaller high.
    auto key = [](size_t a, size_t b) {
        // Makes the key the same whichever member asks: 2 with 5 and 5 with 2 both give 5 + 2 *
        // 65536 = 131077. Indices have to fit in 16 bits for two pairs to stay distinct.
        return static_cast<uint32_t>(std::max(a, b) & 0xFFFF) | static_cast<uint32_t>(std::min(a, b) << 16);
    };
    std::vector<uint32_t> used;
    for (size_t j = 0; j < n; ++j) {
        float best = KTEngine::FormationReach;
        size_t neighbour = 0;
        for (size_t other = 0; other < n; ++other) {
            if (other == j) continue;
            if (other != n - 1 && std::find(used.begin(), used.end(), key(other, j)) != used.end()) continue;
            const float distance = Distance2D(members[j].at, members[other].at);
            if (distance < best) {
                best = distance;
                neighbour = other;
                break;
            }
        }
        used.push_back(key(neighbour, j));
        // Both limits are exclusive, so a distance of exactly one of them breaks the shape. As
        // best starts at FormationReach, a member for whom no unused neighbour was found within
        // reach fails here too.
        if (best >= KTEngine::FormationReach || best <= KTEngine::FormationCrowd) return false;
    }
    return true;
}
}  // namespace

// Sends the group in one of two ways. A group in good order is shifted as a block, so its centre
// comes to the point; a scattered or crowded one is spread over a circle about it. Both use the
// same two helpers, place to find room for a member and order to send it. The result is true
// throughout, refused members included.
bool KTEngine::OrderSelectionTo(const KTMapPosition& point, bool postDragEnd, int32_t orderCode,
                                bool moveFlag)
{
    // With no sector under the pointer there is no destination, so the click is used up without an
    // order.
    KTSector* hovered = m_view.HoveredSector();
    if (!hovered) return true;
    KTWorldPlayerControl& control = Control();
    const KTGateBase* target = TargetRecordOf(hovered);
    // Where a member is sent on a lift (a free-step area) or elsewhere, its footprint is the
    // one its placement holds now.
    std::vector<GroupMember> members;
    for (int32_t id : m_selection)
        if (KTWorldElement* pc = FindById(id)) {
            const KTMapPosition at = MapPositionOf(*pc);
            KTWorldPathActor* walker = pc->AsPathActor();
            // An element that is no path actor has no footprint of its own and gets a box made
            // from its position alone, which can be shifted and placed like the others.
            members.push_back({pc, at, walker ? walker->PathFootprint() : QFGeoBoundingBox2D(at)});
        }
    // The member's order to the destination, with its ground mark where it goes to a point. The
    // destination's layer and sector, and the floor room is looked for on, are the point's, not
    // the cursor's: after a facing drag the point is the drag's start, where the cursor no
    // longer is.
    auto order = [&](GroupMember& member, const QFGeoPoint2D& to) {
        // Set before the attempt, so a member whose move is refused counts as dealt with.
        // Otherwise the passes of the gathering would go on trying to place it.
        member.done = true;
        const KTMapPosition destination(to.x, to.y, point.layer, point.sector);
        if (OrderMoveToPoint(*member.element, orderCode, destination, target, postDragEnd, moveFlag) &&
            !target)
            if (KTGroundMark* marks = m_view.GroundMarks())
                marks->AddMark(destination, static_cast<int16_t>(point.layer));
    };
    // The member's footprint moved by the shift, with room found for it about the point unless a
    // door or zone is the target; false (and the member says so) when there is none.
    auto place = [&](GroupMember& member, const QFGeoVector2D& shift, QFGeoBoundingBox2D& box) {
        box = member.footprint;
        box.Translate(shift);
        // With a door or zone as target, no room is looked for. In the other case callers must
        // read the box after the call and not reckon the place from the shift, since that is where
        // the room was found.
        if (target || m_grid.PushAreaFree(box, point, point.layer)) return true;
        // Marks the member as finished without an order. In the gathering it also gets no spot, so
        // the number of spots stays equal to the number of waiting members.
        member.done = true;
        control.PlayVoiceLine(*member.element, NoRoomLine);
        return false;
    };

    if (KeepsShape(members)) {
        QFGeoPoint2D centroid(0.0f, 0.0f);
        for (const GroupMember& member : members) {
            centroid.x += member.at.x;
            centroid.y += member.at.y;
        }
        // An empty selection passes KeepsShape, so this guards the division; the loop below then
        // has nobody to send.
        if (!members.empty()) {
            const float share = 1.0f / static_cast<float>(members.size());
            centroid = QFGeoPoint2D(centroid.x * share, centroid.y * share);
        }
        // One shift for the whole group keeps the distances between members. From (100, 100) and
        // (140, 100) the centre is (120, 100); a click at (300, 200) shifts by (180, 100) and
        // sends them to (280, 200) and (320, 200), unless room has to be found elsewhere.
        const QFGeoVector2D shift = point - centroid;
        QFGeoBoundingBox2D box;
        for (GroupMember& member : members)
            if (place(member, shift, box)) order(member, box.Center());
    } else {
        // The members gather on a circle about the point, member J at (0, -23) turned by J
        // parts of the whole turn.
        std::vector<GatheringSpot> spots;
        const size_t n = members.size();
        for (size_t j = 0; j < n; ++j) {
            const double angle = 2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n);
            const float sine = static_cast<float>(std::sin(angle)),
                        cosine = static_cast<float>(std::cos(angle));
            // With four members the offsets are (0, -23), (23, 0), (0, 23) and (-23, 0). Each spot
            // is checked with the footprint of the member of the same index, but the passes below
            // may give it to another.
            const QFGeoVector2D offset(GatheringRadius * sine, -GatheringRadius * cosine);
            QFGeoBoundingBox2D box;
            if (place(members[j], point + offset - members[j].at, box)) spots.push_back({box.Center(), {}});
        }
        // Pass after pass, each waiting member puts itself forward for its nearest spot; a spot
        // with one candidate goes to it, one with several to the farthest candidate still
        // waiting. A pass that gives no spot away would be followed by the same pass: then each
        // waiting member takes its nearest spot, in selection order.
        auto waiting = [&] {
            return std::any_of(members.begin(), members.end(), [](const GroupMember& m) { return !m.done; });
        };
        auto nearest = [&](size_t member) {
            // Needs at least one spot, as index 0 is returned untested. Between equally near spots
            // the lower index wins.
            size_t best = 0;
            for (size_t s = 1; s < spots.size(); ++s)
                if (Distance2D(members[member].at, spots[s].point) <
                    Distance2D(members[member].at, spots[best].point))
                    best = s;
            return best;
        };
        // Say A, 50 units off, and B, 80 units off, are both nearest to the first spot and C is
        // nearest to the second. B takes the first as the farther one, C the second, and the third
        // has no candidate yet. In the next pass A is left with the third spot. Candidate lists
        // are not emptied between passes, so members already served are skipped by their done
        // flag.
        while (!spots.empty() && waiting()) {
            for (size_t j = 0; j < n; ++j)
                if (!members[j].done) {
                    const size_t s = nearest(j);
                    spots[s].candidates.emplace_back(j, Distance2D(members[j].at, spots[s].point));
                }
            bool given = false;
            for (size_t s = 0; s < spots.size();) {
                // The farthest candidate still waiting, the first of equal ones; a candidate that
                // already stands on its spot (distance 0) is one too.
                const std::vector<std::pair<size_t, float>>& candidates = spots[s].candidates;
                size_t taker = n;
                float farthest = -1.0f;
                for (const auto& [member, distance] : candidates)
                    if (!members[member].done && distance > farthest) {
                        taker = member;
                        farthest = distance;
                    }
                if (taker == n) {
                    ++s;
                    continue;
                }
                // Read before the erase below, which destroys the list that candidates refers to.
                const bool several = candidates.size() > 1;
                order(members[taker], spots[s].point);
                // The next spot moves into this index, so s is not advanced after a spot has been
                // given away.
                spots.erase(spots.begin() + static_cast<std::ptrdiff_t>(s));
                given = true;
                if (several) s = 0;
            }
            if (!given) {
                for (size_t j = 0; j < n && !spots.empty(); ++j)
                    if (!members[j].done) {
                        const size_t s = nearest(j);
                        order(members[j], spots[s].point);
                        spots.erase(spots.begin() + static_cast<std::ptrdiff_t>(s));
                    }
                break;
            }
        }
    }
    // Sent once, after the last member has its order, to leave the armed action that the drag
    // belonged to.
    if (postDragEnd) {
        KTMessageData leave(ElementCommand::DisarmAction, nullptr);
        KTMessenger::GetInstance()->Dispatch(leave);
    }
    return true;
}

// Puts the selected characters down at the point directly instead of walking them there. The first
// one lands on the pointer's position and the others keep their offset from it. No room is looked
// for here, unlike in OrderSelectionTo.
bool KTEngine::MoveSelectionKeepingShape(const QFGeoPoint2D& point)
{
    if (m_selection.empty()) {
        // With nobody to move, the developer point ("SHADOW") goes to the floor under the point,
        // an eye's height above it.
        if (scrollTuning) {
            QFVector3 floor(0.0f, 0.0f, 0.0f);
            m_grid.ProjectOnFloor(floor, point, DeveloperPointRayFlags);
            debugValues = {floor.x, floor.y, floor.z + DeveloperPointHeight};
        }
        return true;
    }
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return true;
    auto put = [&](KTWorldElement& pc, const KTMapPosition& to) {
        auto movement = std::make_unique<KTSequenceElementMovement>(
            1, static_cast<int32_t>(ActorCommand::ScriptTeleport), pc.Id(), 0u, 1.0f);
        movement->targetPosition = to;
        manager->CreateSequence(std::move(movement));
    };
    const std::vector<int32_t> selection = m_selection;
    KTWorldElement* first = FindById(selection.front());
    if (!first) return true;
    // Measured before the first character's teleport is ordered. With the first at (100, 100), the
    // second at (130, 90) and the point at (400, 300), the shift is (300, 200) and the second goes
    // to (430, 290).
    const QFGeoVector2D shift = point - MapPositionOf(*first);
    put(*first, m_pointerPosition);
    for (size_t i = 1; i < selection.size(); ++i)
        if (KTWorldElement* pc = FindById(selection[i])) {
            const QFGeoPoint2D to = MapPositionOf(*pc) + shift;
            // The followers take the layer and sector of the pointer's position, whatever ground
            // lies under their own shifted point.
            put(*pc, KTMapPosition(to.x, to.y, m_pointerPosition.layer, m_pointerPosition.sector));
        }
    return true;
}

// With targeting set, the posture is stored in the characters' armed slot as a stop code, to be
// carried out with their other slots; otherwise their movement style changes at once.
void KTEngine::ApplyPostureCommand(bool standing, bool targeting)
{
    KTMessenger* bus = KTMessenger::GetInstance();
    const std::vector<int32_t> selection = m_selection;
    for (int32_t id : selection) {
        KTWorldElement* pc = FindById(id);
        if (!pc) continue;
        if (targeting)
            pc->SetSequenceSlotValues(standing ? StopSlotCode : StopWithFlagSlotCode,
                                      static_cast<uint32_t>(bus->armedActionValue), 0);
        else
            Control().SetMovementStyle(*pc, false, !standing);
    }
    // The disarm waits until the loop is over, because the slots are filled from armedActionValue,
    // which belongs to the action being left.
    if (targeting) {
        KTMessageData leave(ElementCommand::DisarmAction, nullptr);
        bus->Dispatch(leave);
    }
}

// Turns the use of an inventory object into a single command according to its type. A missing
// actor, object or profile, or a type not listed below, gives no order.
void KTEngine::UseInventoryObject(KTWorldElement* actor, KTWorldElement* object, bool forced)
{
    if (!actor || !object) return;
    const KTObjectProfile* profile = Control().ObjectProfile(*object);
    if (!profile) return;
    ActorCommand command;
    switch (profile->type) {
        case KTObjectType::Gun:
            // A gun takes two uses: the first brings it into the hand, and the next, when it is
            // already held, raises it. Forced use skips the first step.
            command = forced || HeldObjectOf(*actor) == object ? ActorCommand::RaiseWeapon
                                                               : ActorCommand::TakeInHand;
            break;
        case KTObjectType::Club:
        case KTObjectType::Stuff:
            command = ActorCommand::TakeInHand;
            break;
        case KTObjectType::Throwable:
            command = ActorCommand::RaiseWeapon;
            break;
        default:
            return;
    }
    auto element = std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(command), actor->Id());
    element->AddField(HeldObjectField, object->Id());
    if (KTSequenceManager* manager = KTSequenceManager::Current())
        manager->CreateSequence(std::move(element));
    UpdateAimCursorParameters();
}

// For one actor, the throw line being aimed is withdrawn only if it belongs to the object in that
// actor's hand, so another character's aim survives. A null actor stands for the whole selection,
// and then the pending drop goes in any case.
void KTEngine::PutAwayHeldObjects(KTWorldElement* actor)
{
    KTWorldPlayerControl& control = Control();
    if (actor) {
        SendCommand(*actor, ActorCommand::PutAway);
        KTWorldElement* pending = FindById(m_view.PendingDrop());
        if (pending && control.HeldObject(*actor) == pending->Id()) m_view.SetPendingDrop(-1);
        return;
    }
    const std::vector<int32_t> selection = m_selection;
    for (int32_t id : selection)
        if (KTWorldElement* pc = FindById(id)) SendCommand(*pc, ActorCommand::PutAway);
    m_view.SetPendingDrop(-1);
}

// Chooses by distance, measured in three dimensions. With a throw range of 200, a target 30 units
// away is handed the object, one at 120 has it thrown, and one at exactly 200 or beyond gets
// nothing.
void KTEngine::OrderUseObjectOn(KTWorldElement& actor, KTWorldElement& target, KTWorldElement& object)
{
    KTWorldPlayerControl& control = Control();
    const float distance = Distance3D(control.Position3D(target), control.Position3D(actor));
    if (distance < HandOverDistance) {
        control.GiveObject(actor, object, target);
        return;
    }
    if (control.ThrowRange(actor, object) <= distance) return;
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return;
    auto sequence = std::make_unique<KTSequence>();
    auto throwing =
        std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(ActorCommand::Throw), actor.Id());
    throwing->AddField(TargetField, target.Id());
    throwing->AddField(ObjectField, object.Id());
    sequence->AddElement(std::move(throwing));
    // The second element belongs to the target and not to the thrower: once thrown, the object is
    // to be collected by the one it was meant for. Both sit in one sequence so that the collecting
    // stays tied to this throw.
    auto collect = std::make_unique<KTSequenceElementDerived>(
        2, static_cast<int32_t>(ActorCommand::CollectInPassing), target.Id(), object.Id());
    sequence->AddElement(std::move(collect));
    manager->RegisterSequence(std::move(sequence));
}

void KTEngine::SelectInBox()
{
    KTMessenger* bus = KTMessenger::GetInstance();
    // Starting from a single corner and extending to the other makes the direction of the drag
    // irrelevant: from (200, 150) to (80, 60) the box spans 80 to 200 by 60 to 150.
    QFGeoBoundingBox2D box(m_view.DragStart());
    box.Extend(m_view.DragCurrent());
    // Without the add modifier the old selection is dropped first, so an empty box deselects
    // everybody. With it, the characters in the box join those already selected.
    if (!bus->alternateMode) {
        KTMessageData none(ElementCommand::Deselect, nullptr);
        bus->Dispatch(none);
    }
    // Messages are dispatched inside the loop and their handlers may reach the world again, so the
    // ids are walked from a copy.
    const std::vector<int32_t> pcs = m_pcs;
    for (int32_t id : pcs) {
        KTWorldElement* pc = FindById(id);
        // It is enough that the screen box touches the drag box; the character need not lie wholly
        // inside.
        if (!pc || !pc->IsActivated() || !Control().ScreenBox(*pc).Intersects(box)) continue;
        KTMessageData select(ElementCommand::AddToSelectionWithVoice, pc->AsElement());
        bus->Dispatch(select);
    }
    if (aiDisplay) {
        // The first non-player character standing in the box is inspected. If there is none, -1
        // goes through and ends an earlier inspection.
        int32_t inspected = -1;
        for (int32_t id : m_npcs) {
            KTWorldElement* npc = FindById(id);
            QFGeoPoint2D point;
            uint16_t floor = 0;
            QFGeoBoundingBox2D area;
            if (!npc || !npc->Standing(point, floor, area) || !box.Contains(point)) continue;
            inspected = id;
            break;
        }
        m_view.SetInspectedElement(inspected);
    }
    if (divineIntervention) {
        // With both developer switches on, this undoes the inspection chosen just above, so the
        // characters about to be hit are not inspected.
        m_view.SetInspectedElement(-1);
        const std::vector<int32_t> npcs = m_npcs;
        for (int32_t id : npcs) {
            KTWorldElement* npc = FindById(id);
            if (!npc || !Control().ScreenBox(*npc).Intersects(box)) continue;
            m_sequenceManager.CreateSequence(std::make_unique<KTSequenceElementDamage>(
                1, static_cast<int32_t>(ActorCommand::Hit), id, KTSequenceElement::NoElement,
                KTSequenceElement::NoElement, DivineDamage, DivineDamage, 0.0f));
        }
    }
    m_view.SetLeftDrag(false);
    m_view.SetBoxDrag(false);
    BlockPointer(false, false, true);
}

void KTEngine::DeselectInBox()
{
    KTMessenger* bus = KTMessenger::GetInstance();
    QFGeoBoundingBox2D box(m_view.DragStart());
    box.Extend(m_view.DragCurrent());
    const std::vector<int32_t> pcs = m_pcs;
    for (int32_t id : pcs) {
        KTWorldElement* pc = FindById(id);
        // Characters outside the selection are skipped, so no message is sent for somebody who has
        // nothing to lose.
        if (!pc || !pc->IsActivated() ||
            std::find(m_selection.begin(), m_selection.end(), id) == m_selection.end() ||
            !Control().ScreenBox(*pc).Intersects(box))
            continue;
        KTMessageData deselect(ElementCommand::Deselect, pc->AsElement());
        bus->Dispatch(deselect);
    }
    m_view.SetRightDrag(false);
    m_view.SetBoxDrag(false);
}

// The first selected character acts for the group, and without one nothing can be found. Elements
// are asked from the end of the list, so where several accept at the same point the last one wins.
bool KTEngine::FindElementAcceptingInteraction(const KTMapPosition& point, int32_t kind,
                                               KTWorldElement*& element)
{
    element = nullptr;
    KTWorldElement* actor = m_selection.empty() ? nullptr : FindById(m_selection.front());
    if (!actor) return false;
    KTWorldPlayerControl& control = Control();
    for (size_t i = m_elements.size(); i-- > 0;)
        if (m_elements[i] && control.AcceptsInteraction(*m_elements[i], kind, point, actor)) {
            element = m_elements[i];
            return true;
        }
    return false;
}

// The selection's order comes before the elements' order: the first member whom any element
// accepts is the actor, even if a later member would have been accepted by an element nearer the
// end of the list.
bool KTEngine::FindElementAcceptingInteractionFromSelection(const KTMapPosition& point, int32_t kind,
                                                            KTWorldElement*& element, KTWorldElement*& actor)
{
    element = nullptr;
    actor = nullptr;
    KTWorldPlayerControl& control = Control();
    for (int32_t id : m_selection) {
        KTWorldElement* pc = FindById(id);
        if (!pc) continue;
        for (size_t i = m_elements.size(); i-- > 0;)
            if (m_elements[i] && control.AcceptsInteraction(*m_elements[i], kind, point, pc)) {
                element = m_elements[i];
                actor = pc;
                return true;
            }
    }
    return false;
}

// Unlike the two searches above, this one goes on with a null actor when nobody is selected. The
// caller may pass a null pc to ask merely whether there is such a character.
bool KTEngine::FindPCAcceptingInteraction(const KTMapPosition& point, int32_t kind, KTWorldElement** pc)
{
    if (pc) *pc = nullptr;
    KTWorldElement* actor = m_selection.empty() ? nullptr : FindById(m_selection.front());
    KTWorldPlayerControl& control = Control();
    for (size_t i = m_pcs.size(); i-- > 0;) {
        KTWorldElement* candidate = FindById(m_pcs[i]);
        if (candidate && control.AcceptsInteraction(*candidate, kind, point, actor)) {
            if (pc) *pc = candidate;
            return true;
        }
    }
    return false;
}

// ---- The world as a drop target ----

QFGeoPoint2D KTEngine::ScreenToMapPoint(const QFGeoPoint2D& point) const
{
    // Shifts by the view's position without scaling: with the view at (1000, 400), the screen
    // point (320, 240) is the map point (1320, 640).
    return m_view.Position() + QFGeoVector2D(point.x, point.y);
}

// Tells whether the dragged object may be dropped here and which cursor shows it. Another
// character under the pointer is tried first, then a throw, then putting the object down on foot.
// It also changes state: it may turn the character, and it sets the pending drop and line colour
// from which the scene draws the throw line. Drop later reads that pending drop to choose between
// throwing and walking.
bool KTEngine::AcceptDrop(const QFGeoPoint2D& point, KTWorldElement& object, KTWorldElement& pc,
                          int32_t& cursor)
{
    KTWorldPlayerControl& control = Control();
    cursor = -1;
    if (!PlayGroundBox().Contains(point)) {
        m_view.SetPendingDrop(-1);
        return false;
    }
    if (HasCornerFlag(pc.GetCurrentSector())) {
        cursor = CursorId::ThrowRefused;
        m_view.SetPendingDrop(-1);
        return false;
    }
    const KTMapPosition at(ScreenToMapPoint(point).x, ScreenToMapPoint(point).y, m_pointerPosition.layer,
                           m_pointerPosition.sector);
    KTWorldElement* receiver = nullptr;
    // A character under its own object is not a receiver; the drop is then judged as one on the
    // ground.
    if (FindPCAcceptingInteraction(at, PlainInteraction, &receiver) && receiver != &pc) {
        const float distance = Distance3D(control.Position3D(*receiver), control.Position3D(pc));
        // The object changes hands when the receiver can take it and is either within 50 units or
        // within throwing range. A refusal here is final: the ground behind the receiver is not
        // tried.
        if (!HasCornerFlag(receiver->GetCurrentSector()) && control.CanCollect(*receiver, object) &&
            (distance < HandOverDistance || distance < control.ThrowRange(pc, object)) &&
            control.CanThrowAt(pc, *receiver)) {
            pc.FaceTowards(control.Position3D(*receiver));
            cursor = CursorId::GiveTo;
            return true;
        }
        cursor = CursorId::GiveRefused;
        m_view.SetPendingDrop(-1);
        return false;
    }
    const QFVector3 cursorPoint = m_view.CursorPoint3D();
    const QFVector3 from = control.Position3D(pc);
    const float range = control.ThrowRange(pc, object);
    const bool plainGround = IsPlainGround(m_view.HoveredSector());
    if ((at - QFGeoPoint2D(from.x, from.y)).LengthSquared(1.0f) < range * range) {
        // Set before the line is tested, so that a throw which turns out impossible is still
        // drawn, in the refusing colour.
        m_view.SetPendingDrop(object.Id());
        const bool crouched = pc.GetPosture() == CrouchedPosture;
        const int32_t direction = static_cast<int32_t>(
            QFGeoVector2D(cursorPoint.x - from.x, (cursorPoint.y - from.y) / SlantInverse).Sector16(1.0f));
        const QFVector3 hand =
            control.AnchorPoint(pc, crouched ? CrouchedThrowAnimation : StandingThrowAnimation,
                                crouched ? CrouchedPosture : 1, direction);
        const KTObjectProfile* profile = control.ObjectProfile(object);
        // A weight of 10 gives a height of 3; an object without a profile counts as weight 1 and
        // gives 0.3.
        const float height = 0.3f * static_cast<float>(profile ? profile->weight : 1);
        // The tests run in this order, and the two about the object's own place are reached only
        // after the line itself has passed.
        const bool lineOk =
            control.TestLine(object, hand, cursorPoint, crouched ? 0.5f : 5.0f, 0.0f, height) &&
            control.LiesOnArea(object) && !HasCornerFlag(object.GetCurrentSector());
        if (lineOk && control.CanThrowTo(pc, object, cursorPoint)) {
            pc.FaceTowards(cursorPoint);
            cursor = CursorId::Throw;
            m_view.SetThrowLineColour(ThrowPossibleColour);
            return true;
        }
        // The throw has failed, but the character can walk there. Clearing the pending drop is
        // what makes Drop choose the walk over the throw, so it must go with the true result.
        if (plainGround) {
            m_view.SetPendingDrop(-1);
            cursor = CursorId::Throw;
            return true;
        }
        pc.FaceTowards(cursorPoint);
        cursor = CursorId::ThrowRefused;
        m_view.SetThrowLineColour(ThrowRefusedColour);
        return false;
    }
    // Out of throwing range no line is drawn. On plain ground the drop is still accepted and ends
    // in Drop's walk; elsewhere it is refused.
    m_view.SetPendingDrop(-1);
    cursor = plainGround ? CursorId::Throw : CursorId::ThrowRefused;
    return plainGround;
}

// Carries out what the last AcceptDrop allowed: a receiver gets the object, a still pending drop
// is thrown at the cursor's point, and otherwise the character walks over and puts it down. With
// no sequence manager, or with no sector under the pointer for the walk, no order is given.
void KTEngine::Drop(const QFGeoPoint2D& point, KTWorldElement& object, KTWorldElement& pc)
{
    KTWorldPlayerControl& control = Control();
    const QFGeoPoint2D mapPoint = ScreenToMapPoint(point);
    const KTMapPosition at(mapPoint.x, mapPoint.y, m_pointerPosition.layer, m_pointerPosition.sector);
    KTSequenceManager* manager = KTSequenceManager::Current();
    KTWorldElement* receiver = nullptr;
    const QFVector3 from = control.Position3D(pc);
    KTWorldElement* pending = FindById(m_view.PendingDrop());
    if (FindPCAcceptingInteraction(at, PlainInteraction, &receiver)) {
        OrderUseObjectOn(pc, *receiver, object);
    } else if (pending && control.LiesOnArea(*pending) &&
               (mapPoint - QFGeoPoint2D(from.x, from.y)).LengthSquared(1.0f) <
                   PendingThrowReach * PendingThrowReach) {
        const QFVector3 cursorPoint = m_view.CursorPoint3D();
        auto throwing =
            std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(ActorCommand::Throw), pc.Id());
        // A target of 0 goes with a throw at a point; the point itself follows in ThrowPointField.
        throwing->AddField(TargetField, 0);
        throwing->AddField(ObjectField, object.Id());
        // The point thrown at: the cursor's point on the floor.
        throwing->AddField(ThrowPointField, cursorPoint);
        if (manager) manager->CreateSequence(std::move(throwing));
    } else if (manager && m_pointerPosition.sector) {
        auto walk = std::make_unique<KTSequence>();
        auto movement = std::make_unique<KTSequenceElementMovement>(
            1, static_cast<int32_t>(ActorCommand::Follow), pc.Id(), 0u, 1.0f);
        movement->targetPosition = m_pointerPosition;
        // The character halts short of the point by the put-down animation's anchor distance, so
        // that the object and not the character comes to lie there.
        movement->stopDistance = control.AnchorDistance(pc, PutDownAnimation);
        auto putDown = std::make_unique<KTSequence>();
        auto put = std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(ActorCommand::PutDown),
                                                              pc.Id());
        put->AddField(ObjectField, object.Id());
        putDown->AddElement(std::move(put));
        // The putting down hangs on the movement as its follow-up instead of standing beside it in
        // the walk. The pieces are filled from the inside out, because each move empties the
        // pointer it takes from.
        movement->followUp = std::move(putDown);
        walk->AddElement(std::move(movement));
        manager->RegisterSequence(std::move(walk));
    }
    // Cleared last, after the branches have used it, so the throw line is not drawn again once the
    // object has been let go.
    m_view.SetPendingDrop(-1);
}

// Gives the pointer back after a drag that ended without a drop, and removes the throw line that
// AcceptDrop may have left.
void KTEngine::RejectDrop()
{
    UnblockPointer(true, true);
    m_view.SetPendingDrop(-1);
}

// ---- The message handling's way in ----

void KTEngineOrders::UpdatePointer() { m_world.UpdateHover(m_world.GetPointerMapPoint()); }
void KTEngineOrders::UpdatePointerCursor() { m_world.UpdatePointerCursor(m_world.GetPointerMapPoint()); }
void KTEngineOrders::OnLeftClick() { m_world.OnLeftClick(); }
void KTEngineOrders::OnLeftDoubleClick() { m_world.OnLeftDoubleClick(); }
void KTEngineOrders::OnLeftHeld() { m_world.OnLeftHeld(); }
void KTEngineOrders::OnRightClick() { m_world.OnRightClick(); }
void KTEngineOrders::OnRightHeld() { m_world.OnRightHeld(); }
void KTEngineOrders::ResetPointerState() { m_world.ClearPointerFlags(); }
void KTEngineOrders::BlockPointerForDrag() { m_world.BlockPointer(true, true, false); }

void KTEngineOrders::Select(int32_t id, bool adding, bool voice)
{
    KTWorldElement* pc = m_world.FindById(id);
    // An unknown id, or one of an element that is no player character, is ignored, so the world's
    // selection stays limited to player characters on this path.
    if (pc && KTElementKind::IsPlayerCharacter(pc->Kind())) m_world.Select(pc, adding, voice);
}

void KTEngineOrders::Deselect(int32_t id)
{
    // A negative id means everybody. An unknown id of 0 or more must not be passed on as null,
    // because the world would take that as the whole selection too.
    if (id < 0) {
        m_world.Deselect(nullptr);
    } else if (KTWorldElement* pc = m_world.FindById(id)) {
        m_world.Deselect(pc);
    }
}

void KTEngineOrders::AlignSelectionWeapons() { m_world.AlignSelectionWeapons(); }

void KTEngineOrders::UseInventoryObject(int32_t pcId, int32_t objectId, bool forced)
{
    // Ids that lead nowhere go through as null, which the world's method checks for itself.
    m_world.UseInventoryObject(m_world.FindById(pcId), m_world.FindById(objectId), forced);
}

void KTEngineOrders::PutAwayHeldObjects() { m_world.PutAwayHeldObjects(nullptr); }

void KTEngineOrders::ApplyPostureCommand(bool standing, bool targeting)
{
    m_world.ApplyPostureCommand(standing, targeting);
}

void KTEngineOrders::MoveSelectionKeepingShape(const QFGeoPoint2D& point)
{
    m_world.MoveSelectionKeepingShape(point);
}

void KTEngineOrders::OrderUseObject(int32_t pcId, int32_t targetId, int32_t objectId)
{
    KTWorldElement* pc = m_world.FindById(pcId);
    KTWorldElement* target = m_world.FindById(targetId);
    KTWorldElement* object = m_world.FindById(objectId);
    // The world's method takes references, so all three have to be found before the call;
    // otherwise the order lapses.
    if (pc && target && object) m_world.OrderUseObjectOn(*pc, *target, *object);
}
