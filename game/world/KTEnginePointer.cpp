// The pointer on the mission's map: the area under it across the floors, the cursor that tells
// the player what a click would do, and the button edges the message handling passes on
// (clicks, double clicks, holds and the drags they start).
#include <cmath>

#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTStartupServices.h"
#include "game/data/KTObjectProfile.h"
#include "game/level/KTGridList.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
// Shared by the directions and the drag lengths, so that both measure distance on the ground and
// not on the slanted picture.
constexpr float SlantInverse = 0.81915206f;  // a y difference divided by it counts as on the ground
constexpr uint8_t WeaponRaisedStance = 4;
constexpr uint16_t CrouchedPosture = 2;
constexpr uint16_t CarryingPosture = 13;
constexpr int32_t PlainInteraction = 1;
constexpr int32_t ActorInteraction = 2;
constexpr uint32_t ClickMode = 1;
constexpr uint32_t DoubleClickMode = 8;
constexpr uint32_t HeldMode = 0x40;
constexpr int32_t MoveOrderCode = 19;
constexpr uint32_t StopLevel = 8;
// The hand's point of a grenade about to be thrown, crouched or standing.
constexpr int32_t CrouchedThrowAnimation = 409;
constexpr int32_t StandingThrowAnimation = 448;

// The instance is dereferenced without a test, so the messenger must exist before any pointer
// handling runs.
KTMessenger& Bus() { return *KTMessenger::GetInstance(); }
KTWorldPlayerControl& Control() { return KTWorldPlayerControl::Get(); }

bool Has(const KTSector* sector, uint32_t bits) { return sector && (sector->kind & bits) != 0; }

bool IsGun(const KTObjectProfile* profile) { return profile && profile->type == KTObjectType::Gun; }
bool IsGrenade(const KTObjectProfile* profile)
{
    return profile && profile->type == KTObjectType::Throwable &&
           profile->subtype == KTObjectSubtype::Grenade;
}
// Implies IsGun, so code that tells the two apart has to ask for the machine gun separately.
bool IsMachineGun(const KTObjectProfile* profile)
{
    return IsGun(profile) && profile->subtype == KTObjectSubtype::MachineGun;
}

// The 16-step direction from a point to another on the oblique map.
int32_t DirectionTo(const QFVector3& from, const QFVector3& to)
{
    // A y difference of about 82 counts as 100 here, so a line that looks flattened on the picture
    // still gives its true ground direction.
    return static_cast<int32_t>(QFGeoVector2D(to.x - from.x, (to.y - from.y) / SlantInverse).Sector16(1.0f));
}
}  // namespace

QFGeoPoint2D KTEngine::GetPointerMapPoint() const
{
    // The offset of the view on the screen comes off first. With the pointer at x 300, an offset
    // of 20 and the view at 1000, the map point is 1280.
    const QFGeoVector2D onView = Bus().currentPosition - m_view.ScreenOffset();
    return m_view.Position() + onView;
}

bool KTEngine::IsMapPointOnScreen(const QFGeoPoint2D& point, QFGeoPoint2D& out) const
{
    const QFGeoVector2D relative = point - m_view.Position();
    // Filled in even when the answer is false, and relative to the view's corner, without the
    // screen offset. The edges of the view count as on screen.
    out = QFGeoPoint2D(relative.x, relative.y);
    QFGeoBoundingBox2D view;
    GetViewRect(view);
    return out.x >= 0.0f && out.x <= view.max.x - view.min.x && out.y >= 0.0f &&
           out.y <= view.max.y - view.min.y;
}

void KTEngine::UpdateHover(const QFGeoPoint2D& point)
{
    m_pointerPosition.x = point.x;
    m_pointerPosition.y = point.y;
    if (point.x < levelSize.x && point.y < levelSize.y) {
        // In alternate mode one floor's choice is skipped, which lets the player point at what
        // lies beneath it.
        FindHoveredArea(m_pointerPosition, point, Bus().alternateMode ? 1 : 0);
        QFVector3 onFloor;
        m_grid.ProjectOnFloor(onFloor, point, 8);
        m_view.SetCursorPoint3D(onFloor);
    } else {
        // Beyond the right or lower edge the old sector must go, or a click would still act on the
        // last area hovered. The x and y stored above stay valid.
        m_view.SetHoveredSector(nullptr);
        m_pointerPosition.sector = nullptr;
        m_pointerPosition.layer = 0;
    }
}

void KTEngine::FindHoveredArea(KTMapPosition& position, const QFGeoPoint2D& point, uint32_t skip)
{
    using namespace KTSectorKind;
    KTSector* hovered = nullptr;
    KTSector* area = nullptr;
    uint16_t layer = 0;
    // Floors are searched from the top down and the first one with a usable sector wins. If none
    // has one, the hovered sector and the area end up null and the layer 0.
    for (int32_t floor = m_grid.FloorCount(); floor >= 0; --floor) {
        KTGridList<KTSector> found;
        m_grid.CollectSectorsAt(found, static_cast<int16_t>(floor), point, 0);  // every kind
        KTSector* chosen = nullptr;
        KTSector* chosenArea = nullptr;
        for (uint32_t i = 0; i < found.Count(); ++i) {
            KTSector* sector = found[i];
            const uint32_t kind = sector->kind;
            // Sectors overlap, so each candidate is weighed against the current choice: patch
            // before door, door before jump zone or non-walkable zone, and those before walkable
            // ground. Between a jump zone and a non-walkable zone the first found stays. Ground,
            // door, jump zone in that order ends with the door.
            if (kind & PatchSector) {
                if (!chosen || Has(chosen, Door | JumpZone | ZoneFamily))
                    chosen = sector, chosenArea = nullptr;
            } else if (kind & Door) {
                if (!chosen || Has(chosen, JumpZone | ZoneFamily)) chosen = sector, chosenArea = nullptr;
            } else if (kind & JumpZone) {
                // A jump zone hands over the area it belongs to, and walkable ground hands over
                // itself. The other kinds leave the area null, so they can be hovered without
                // giving the position a sector.
                if (!chosen || Has(chosen, Walkable)) chosen = sector, chosenArea = sector->area;
            } else if ((kind & ZoneFamily) && !(kind & Walkable)) {
                if (!chosen || Has(chosen, Walkable)) chosen = sector, chosenArea = nullptr;
            } else if ((kind & (Walkable | ZoneFamily)) == (Walkable | ZoneFamily)) {
                if (!chosen) chosen = sector, chosenArea = sector;
            }
        }
        // A floor without a usable sector does not use up the skip.
        if (!chosen) continue;
        if (skip > 0) {
            // Looking through the upper floor: its choice is dropped once.
            --skip;
            continue;
        }
        hovered = chosen;
        area = chosenArea;
        layer = static_cast<uint16_t>(floor);
        break;
    }
    // The view gets the sector the player sees highlighted, the position gets the area for
    // movement. The two may differ, and OnLeftHeld relies on that to tell plain ground from doors
    // and patches.
    m_view.SetHoveredSector(hovered);
    position.sector = area;
    position.layer = layer;
}

KTWorldElement* KTEngine::HeldObjectOf(KTWorldElement& pc) const
{
    // A negative id means empty hands; an id that no longer resolves gives null as well, so
    // callers need one test.
    const int32_t id = Control().HeldObject(pc);
    return id >= 0 ? FindById(id) : nullptr;
}

const KTObjectProfile* KTEngine::HeldProfileOf(KTWorldElement& pc) const
{
    KTWorldElement* object = HeldObjectOf(pc);
    return object ? Control().ObjectProfile(*object) : nullptr;
}

void KTEngine::ComputeDefaultCursors()
{
    m_primaryCursor = CursorId::Pointer;
    m_secondaryCursor = CursorId::OffLevel;
    // For none or several selected, one gun among them is enough for the gun cursor and other
    // objects are ignored. An empty selection keeps the two plain cursors. Past this block exactly
    // one id is left, so front() is valid.
    if (m_selection.size() != 1) {
        for (int32_t id : m_selection) {
            KTWorldElement* pc = FindById(id);
            if (pc && IsGun(HeldProfileOf(*pc))) {
                m_primaryCursor = CursorId::HeldGun;
                break;
            }
        }
        return;
    }
    KTWorldElement* pc = FindById(m_selection.front());
    const KTObjectProfile* held = pc ? HeldProfileOf(*pc) : nullptr;
    if (!held) return;
    using T = KTObjectType;
    using S = KTObjectSubtype;
    if (held->type == T::Gun) {
        m_primaryCursor = CursorId::HeldGun;
    } else if (held->type == T::Club) {
        // A subtype without a cursor of its own keeps the plain pointer set at the top.
        if (held->subtype == S::Knuckle) m_primaryCursor = CursorId::HeldKnuckle;
        if (held->subtype == S::Knife) m_primaryCursor = CursorId::HeldKnife;
        if (held->subtype == S::Bat || held->subtype == S::Blackjack) m_primaryCursor = CursorId::HeldClub;
    } else if (held->type == T::Stuff) {
        if (held->subtype == S::Chloroform) m_primaryCursor = CursorId::HeldChloroform;
        if (held->subtype == S::Rope) m_primaryCursor = CursorId::HeldRope;
        if (held->subtype == S::Bribe) m_primaryCursor = CursorId::HeldBribe;
        if (held->subtype == S::Plaster) m_primaryCursor = CursorId::HeldPlaster;
    }
}

void KTEngine::SetDefaultCursor(bool primary, bool recompute)
{
    // Without recomputing, the cursors from the last call are used, which suits callers that have
    // just refreshed them.
    if (recompute) ComputeDefaultCursors();
    SetPointerCursor(primary ? m_primaryCursor : m_secondaryCursor);
}

void KTEngine::SetPointerCursor(uint16_t cursor)
{
    // Asked for every frame: the pointer is told only of a change, which restarts its animation.
    if (cursor == m_shownCursor) return;
    // Remembered for the held-button handlers too, which start a drag only while one of the
    // default cursors is shown.
    m_shownCursor = cursor;
    KTStartupServices::Get().SetCursor(cursor, true);
}

void KTEngine::JitterPointer() { KTStartupServices::Get().JitterCursor(); }

void KTEngine::ShowAreaCursor(int32_t index)
{
    SetPointerCursor(index == 0 ? m_primaryCursor : m_secondaryCursor);
}

void KTEngine::UpdatePointerCursor(const QFGeoPoint2D& point)
{
    // Refreshed before any early return, since the button handlers compare the shown cursor with
    // these defaults even while the interface is dragging.
    ComputeDefaultCursors();
    // A drag of the interface's shows the cursor the drop target answers.
    if (KTInterfaceServices::Get().IsDragging()) return;
    if (m_view.BoxDrag()) {
        SetPointerCursor(CursorId::Pointer);
        return;
    }
    const float width = static_cast<float>(m_grid.Columns() * KTFastFindGrid::CellSize);
    // The last four rows of the grid are not part of the playable picture: 20 rows give a height
    // of 16 cells. The test keeps the subtraction from dropping below zero, and a grid that small
    // counts as off level everywhere.
    const float height =
        static_cast<float>((m_grid.Rows() > 4 ? m_grid.Rows() - 4 : 0) * KTFastFindGrid::CellSize);
    if (point.x < 0.0f || point.y < 0.0f || point.x >= width || point.y >= height) {
        SetPointerCursor(CursorId::OffLevel);
        return;
    }
    ChooseInsideCursor();
}

// The cases run from the most specific to the most general, and the first that fits sets the
// cursor: character under the pointer, empty selection, one selected character, raised guns in a
// group, then elements and the hovered sector.
void KTEngine::ChooseInsideCursor()
{
    KTWorldPlayerControl& control = Control();
    // A wounded or knocked-out character under the pointer is for the selection's first aid:
    // its own cursor (which would select it) is not shown.
    KTWorldElement* under = nullptr;
    bool healing = false;
    // The order of the conditions matters: the search has to succeed before the character it
    // reports is looked at.
    if (!m_selection.empty() && FindPCAcceptingInteraction(m_pointerPosition, ActorInteraction, &under) &&
        !control.HasCaptor(*under) && !under->IsDead() &&
        (under->IsUnconscious() || control.IsBelowMaxHealth(*under))) {
        healing = true;
    }
    if (!healing && FindPCAcceptingInteraction(m_pointerPosition, PlainInteraction, &under)) {
        control.SetInteractionCursor(*under, PlainInteraction, nullptr);
        return;
    }
    if (m_selection.empty()) {
        SetPointerCursor(CursorId::Pointer);
        return;
    }

    // Shared last resort for one or several selected: the hovered sector picks a cursor knowing
    // who is selected, and without a sector the secondary default is shown.
    auto hoveredOrSecondary = [&] {
        if (KTSector* hovered = m_view.HoveredSector()) {
            QFVector<KTLevelElement*> selected;
            for (int32_t id : m_selection)
                if (KTWorldElement* pc = FindById(id))
                    if (KTLevelActor* actor = pc->AsLevelActor()) selected.Add(actor);
            hovered->SetPointerCursor(ActorInteraction, selected);
        } else {
            SetDefaultCursor(false, false);
        }
    };

    if (m_selection.size() == 1) {
        KTWorldElement* pc = FindById(m_selection.front());
        // The cursor stays as it was if the selected id no longer resolves.
        if (!pc) return;
        KTWorldElement* held = HeldObjectOf(*pc);
        const KTObjectProfile* profile = held ? control.ObjectProfile(*held) : nullptr;
        const bool raised = pc->GetStance() == WeaponRaisedStance;
        KTWorldElement* element = nullptr;
        // With a raised gun an element under the pointer still comes first; the aiming cone
        // matters only where there is none.
        if (IsGun(profile) && raised) {
            if (FindElementAcceptingInteraction(m_pointerPosition, ActorInteraction, element))
                control.SetInteractionCursor(*element, ActorInteraction, pc);
            else
                SetPointerCursor(control.CanAimAt(*pc, m_view.CursorPoint3D()) ? CursorId::AimInCone
                                                                               : CursorId::AimOutOfCone);
            return;
        }
        // A raised grenade ignores elements altogether, because it is thrown at a point.
        if (IsGrenade(profile) && raised) {
            ChooseGrenadeCursor(*pc, *held);
            return;
        }
        if (FindElementAcceptingInteraction(m_pointerPosition, ActorInteraction, element))
            control.SetInteractionCursor(*element, ActorInteraction, pc);
        else
            hoveredOrSecondary();
        return;
    }

    // One character able to aim is enough: with three raised guns and one in its cone, the group
    // shows AimInCone.
    bool anyRaisedGun = false, anyAims = false;
    for (int32_t id : m_selection) {
        KTWorldElement* pc = FindById(id);
        if (!pc || pc->GetStance() != WeaponRaisedStance || !IsGun(HeldProfileOf(*pc))) continue;
        anyRaisedGun = true;
        if (control.CanAimAt(*pc, m_view.CursorPoint3D())) anyAims = true;
    }
    // Unlike the single character's case, a group with a raised gun does not look for elements
    // under the pointer.
    if (anyRaisedGun) {
        SetPointerCursor(anyAims ? CursorId::AimInCone : CursorId::AimOutOfCone);
        return;
    }
    KTWorldElement* element = nullptr;
    KTWorldElement* actor = nullptr;
    if (FindElementAcceptingInteractionFromSelection(m_pointerPosition, ActorInteraction, element, actor))
        control.SetInteractionCursor(*element, ActorInteraction, actor);
    else
        hoveredOrSecondary();
}

// Does more than pick a cursor: it also sets the pending drop and the colour of the throw line,
// tests the line and turns the character, so hovering has visible effects before any click.
void KTEngine::ChooseGrenadeCursor(KTWorldElement& pc, KTWorldElement& grenade)
{
    KTWorldPlayerControl& control = Control();
    const QFVector3 cursor = m_view.CursorPoint3D();
    m_view.SetPendingDrop(grenade.Id());
    QFVector3 target;
    // The target is the cursor's point after the throw's limits have been applied; comparing the
    // two below shows whether it had to move.
    const bool inRange = control.ClampThrowTarget(pc, grenade, cursor, target);
    m_view.SetThrowLineColour(inRange ? ThrowPossibleColour : ThrowRefusedColour);
    const bool crouched = pc.GetPosture() == CrouchedPosture;
    // The line starts at the hand, whose place depends on animation, posture and direction. Any
    // posture other than crouched is treated as posture 1.
    const QFVector3 hand =
        control.AnchorPoint(pc, crouched ? CrouchedThrowAnimation : StandingThrowAnimation,
                            crouched ? CrouchedPosture : 1, DirectionTo(control.Position3D(pc), cursor));
    const KTObjectProfile* profile = control.ObjectProfile(grenade);
    // Weight sets the height used for the line: 2 gives 0.6, and an object without a profile
    // counts as weight 1, giving 0.3.
    const float height = 0.3f * static_cast<float>(profile ? profile->weight : 1);
    control.TestLine(grenade, hand, target, crouched ? 0.5f : 5.0f, crouched ? 0.55f : 0.4f, height);
    pc.FaceTowards(cursor);
    // An exact comparison on purpose of this test: a coordinate changed by the clamp, however
    // little, makes the target count as clamped.
    const bool atPoint = target.x == cursor.x && target.y == cursor.y && target.z == cursor.z;
    const bool unlit = control.FuseCounter(grenade) == 0;
    if (atPoint)
        SetPointerCursor(unlit ? CursorId::GrenadeAtPoint : CursorId::Throw);
    else
        SetPointerCursor(unlit ? CursorId::GrenadeClamped : CursorId::ThrowRefused);
}

// Picks the object that decides what holding the button does for the whole selection. Machine guns
// rank above other guns, guns above throwables, throwables above the rest; within a rank the
// earliest selected stays. Null if nobody holds anything.
const KTObjectProfile* KTEngine::GetLeadHeldProfile()
{
    const KTObjectProfile* kept = nullptr;
    for (int32_t id : m_selection) {
        KTWorldElement* pc = FindById(id);
        const KTObjectProfile* later = pc ? HeldProfileOf(*pc) : nullptr;
        if (!later) continue;
        if (!kept) {
            kept = later;
            continue;
        }
        const bool keptGun = IsGun(kept);
        // For a club, a throwable, a plain gun and a machine gun in that order, each replaces the
        // one before it; in the reverse order the machine gun stays throughout.
        if ((IsGun(later) && !keptGun) || (keptGun && IsMachineGun(later) && !IsMachineGun(kept)) ||
            (later->type == KTObjectType::Throwable && kept->type != KTObjectType::Throwable && !keptGun))
            kept = later;
    }
    return kept;
}

void KTEngine::OnLeftClick()
{
    KTMessenger& bus = Bus();
    KTWorldPlayerControl& control = Control();
    m_pointerBlocked = 0;
    // A click marked to be ignored is used up here. m_clickRestore stays set on the early return,
    // so a double click that follows is handled as an ordinary click. With the click flag set, the
    // click goes on as normal.
    if (m_ignoreNextClick) {
        m_ignoreNextClick = 0;
        if (m_clickRestore) {
            bus.armedAtClick = bus.actionArmed;
            bus.clickPosition = bus.currentPosition;
        }
        m_view.SetLeftDrag(false);
        m_view.SetRightDrag(false);
        m_view.SetBoxDrag(false);
        if (!bus.clickFlag) return;
        m_actedOn = -1;
    }
    m_clickRestore = 0;
    m_actedOn = -1;

    // A finished box selects and gives no orders. Otherwise the steps below are tried in turn
    // until one acts: elements, the character under the pointer, raised weapons, and last a move.
    if (m_view.LeftDrag() && m_view.BoxDrag()) {
        SelectInBox();
    } else {
        bool acted = false;
        // From the last element down: the first element that takes the interaction from any
        // selected character is acted on, by every selected character it takes it from.
        const std::vector<int32_t> selection = m_selection;
        // The decrement sits in the condition because the index is unsigned; testing i >= 0 would
        // never end.
        for (size_t i = m_elements.size(); i-- > 0 && !acted;) {
            KTWorldElement* element = m_elements[i];
            if (!element) continue;
            // An interaction may remove elements, so the id is kept and the element looked up
            // again for each character.
            const int32_t elementId = element->Id();
            for (int32_t id : selection) {
                KTWorldElement* pc = FindById(id);
                element = FindById(elementId);
                if (!pc || !element) continue;
                if (control.AcceptsInteraction(*element, ActorInteraction, m_pointerPosition, pc) &&
                    control.Interact(*element, ActorInteraction, m_pointerPosition, ClickMode, pc)) {
                    // Ends the outer loop but not the inner one, so the remaining selected
                    // characters get their turn on the same element. The id is kept for a double
                    // click.
                    acted = true;
                    m_actedOn = elementId;
                }
            }
        }
        KTWorldElement* pcUnder = nullptr;
        if (!acted && FindPCAcceptingInteraction(m_pointerPosition, PlainInteraction, &pcUnder))
            acted = control.Interact(*pcUnder, PlainInteraction, m_pointerPosition, ClickMode, nullptr);
        if (!acted) {
            // No early exit: each selected character with a raised weapon gets the order, and one
            // accepted order is enough to prevent the move.
            for (int32_t id : selection) {
                KTWorldElement* pc = FindById(id);
                if (pc && pc->GetStance() == WeaponRaisedStance &&
                    control.OrderWeaponUse(*pc, m_view.CursorPoint3D(), -1))
                    acted = true;
            }
        }
        if (!acted) {
            // A facing comes from a short drag. The move then goes to where the drag began, since
            // the pointer has meanwhile travelled to show the direction.
            if (m_facing >= 0)
                OrderSelectionTo(m_dragStartPosition, false, MoveOrderCode, true);
            else
                OrderSelectionTo(m_pointerPosition, false, MoveOrderCode, false);
        }
    }
    // Cleared so that the next plain click does not inherit the direction of this drag.
    m_facing = -1;
    m_view.SetPendingDrop(-1);
    m_elementCache = -1;
    m_view.SetLeftDrag(false);
    m_view.SetRightDrag(false);
    m_view.SetBoxDrag(false);
}

void KTEngine::OnLeftDoubleClick()
{
    // The click before this one was swallowed, so this one stands in for it instead of repeating
    // an action that did not happen.
    if (m_clickRestore) {
        m_clickRestore = 0;
        OnLeftClick();
        return;
    }
    if (m_selection.empty()) return;
    KTWorldPlayerControl& control = Control();
    const std::vector<int32_t> selection = m_selection;
    bool acted = false;
    // Set by the preceding click when an element took it; -1 means that click selected, used a
    // weapon or moved, and there is nothing to repeat.
    if (m_actedOn >= 0) {
        for (int32_t id : selection) {
            KTWorldElement* element = FindById(m_actedOn);
            KTWorldElement* pc = FindById(id);
            if (element && pc)
                acted = control.Interact(*element, ActorInteraction, m_pointerPosition, DoubleClickMode, pc);
        }
    }
    if (!acted) {
        // Without an element to act on, the double click changes how the selected characters move;
        // the move itself was ordered by the first click.
        for (int32_t id : selection)
            if (KTWorldElement* pc = FindById(id)) control.SetMovementStyle(*pc, true, false);
    }
    m_elementCache = -1;
    m_view.SetLeftDrag(false);
    m_view.SetRightDrag(false);
    m_view.SetBoxDrag(false);
    m_facing = -1;
}

void KTEngine::OnLeftHeld()
{
    // Called repeatedly while the button is down. A blocked pointer stays inert until a click or
    // one of the unblocking calls clears the flag.
    if (m_pointerBlocked) return;
    KTMessenger& bus = Bus();
    KTWorldPlayerControl& control = Control();
    const bool firstHold = bus.afterClick && bus.heldStarted;
    // Weapons get their chance on the first hold or while no drag is running, so a drag already
    // begun is not broken off by firing.
    if (firstHold || !m_view.LeftDrag()) {
        const KTObjectProfile* lead = GetLeadHeldProfile();
        if (IsMachineGun(lead)) {
            // Holding the button keeps the machine guns firing.
            KTWorldElement* element = nullptr;
            FindElementAcceptingInteraction(m_pointerPosition, ActorInteraction, element);
            // The id outlives the element if one of the shots removes it; the later characters
            // then fall through to the branch for a raised weapon.
            const int32_t elementId = element ? element->Id() : -1;
            bool acted = false;
            const std::vector<int32_t> selection = m_selection;
            for (int32_t id : selection) {
                KTWorldElement* pc = FindById(id);
                if (!pc || !IsMachineGun(HeldProfileOf(*pc))) continue;
                if (KTWorldElement* target = elementId >= 0 ? FindById(elementId) : nullptr) {
                    control.Interact(*target, ActorInteraction, m_pointerPosition, HeldMode, pc);
                    m_actedOn = elementId;
                    acted = true;
                } else if (pc->GetStance() == WeaponRaisedStance) {
                    KTWorldElement* plain = nullptr;
                    // A raised machine gun holds its fire over an element that takes the plain
                    // interaction, yet still counts as having acted, so no drag starts from there.
                    if (!FindElementAcceptingInteraction(m_pointerPosition, PlainInteraction, plain))
                        control.OrderWeaponUse(*pc, m_view.CursorPoint3D(), -1);
                    acted = true;
                }
            }
            // Later holds do not return here. They run on to the drag code, where m_firstHeldDone
            // keeps a drag from starting while the guns fire.
            if (acted && firstHold) {
                m_firstHeldDone = 1;
                return;
            }
        } else if (lead && lead->type == KTObjectType::Throwable &&
                   lead->subtype == KTObjectSubtype::Grenade) {
            KTWorldElement* pc = m_selection.empty() ? nullptr : FindById(m_selection.front());
            KTWorldElement* held = pc ? HeldObjectOf(*pc) : nullptr;
            // The fuse is set only from zero, so holding the button longer does not wind it up
            // again. The grenade has to be in the hand of the first selected character, whoever
            // supplied the lead profile.
            if (pc && held && pc->GetStance() == WeaponRaisedStance && control.FuseCounter(*held) == 0) {
                control.SetFuseCounter(*held, GrenadeFuse);
                if (firstHold) m_firstHeldDone = 1;
                return;
            }
        }
    }
    // A first hold that used no weapon clears the mark of an earlier one, which leaves the way
    // open for a drag.
    if (firstHold) m_firstHeldDone = 0;
    // Any other cursor means the pointer is on something with a meaning of its own, and a drag
    // must not begin there.
    const bool onDefault = m_shownCursor == m_primaryCursor || m_shownCursor == m_secondaryCursor;
    if (!m_view.LeftDrag() && !m_firstHeldDone && onDefault) {
        m_view.SetLeftDrag(true);
        const QFGeoPoint2D start = GetPointerMapPoint();
        m_view.SetDragBox(start, start);
        // Kept with sector and layer, not just the point, because OnLeftClick may send the
        // selection here.
        m_dragStartPosition = m_pointerPosition;
    }
    if (!m_view.LeftDrag()) return;
    const QFGeoPoint2D current = GetPointerMapPoint();
    m_view.SetDragBox(m_view.DragStart(), current);
    const QFGeoVector2D v = current - m_view.DragStart();
    // A squared length, so both thresholds it is compared with are squared distances as well: 100
    // stands for a drag of 10.
    const float squared = v.LengthSquared(SlantInverse);
    // Worked out afresh on each hold; a direction given earlier in the same drag lapses once its
    // conditions no longer hold.
    m_facing = -1;
    if (squared > DragBoxThreshold) {
        m_view.SetBoxDrag(true);
        return;
    }
    // Dragging back towards the start takes the box away again, and releasing then gives a move
    // instead of a selection.
    m_view.SetBoxDrag(false);
    KTSector* hovered = m_view.HoveredSector();
    // The two sectors match on walkable ground; a door or a patch leaves the position's sector
    // null, so no direction can be given there. The drag must exceed FacingThreshold without
    // having become a box.
    if (!m_selection.empty() && squared > FacingThreshold && hovered && hovered == m_pointerPosition.sector)
        m_facing = static_cast<int32_t>(QFGeoVector2D(v.x, v.y / SlantInverse).Sector16(1.0f));
}

void KTEngine::OnRightHeld()
{
    const QFGeoPoint2D current = GetPointerMapPoint();
    if (m_view.RightDrag()) {
        m_view.SetDragBox(m_view.DragStart(), current);
        // Once drawn, the right button's box stays until the click handling clears it, even if the
        // pointer returns to the start.
        if ((current - m_view.DragStart()).LengthSquared(SlantInverse) > DragBoxThreshold)
            m_view.SetBoxDrag(true);
        return;
    }
    // The first hold merely starts the drag with an empty box; it can grow from the next hold on.
    if (m_shownCursor == m_primaryCursor || m_shownCursor == m_secondaryCursor) {
        m_view.SetRightDrag(true);
        m_view.SetDragBox(current, current);
    }
}

void KTEngine::OnRightClick()
{
    KTMessenger& bus = Bus();
    KTWorldPlayerControl& control = Control();
    // An armed action is cancelled before anything else, and the selected characters keep what
    // they are doing.
    if (bus.actionArmed) {
        KTMessageData cancel(ElementCommand::DisarmAction, nullptr, 1);
        bus.Dispatch(cancel);
    } else if (m_view.RightDrag() && m_view.BoxDrag()) {
        DeselectInBox();
    } else {
        bool raised = false, holding = false;
        // The whole selection is looked over before any command goes out, because one character's
        // state decides what all of them do.
        for (int32_t id : m_selection) {
            KTWorldElement* pc = FindById(id);
            if (!pc) continue;
            const uint8_t stance = pc->GetStance();
            if (stance == WeaponRaisedStance) raised = true;
            if ((stance == 0 || stance == 1) && (pc->GetPosture() == CarryingPosture || HeldObjectOf(*pc)))
                holding = true;
        }
        // Commands run on a copy, so the loop stays valid if one of them changes the selection.
        const std::vector<int32_t> selection = m_selection;
        for (int32_t id : selection) {
            KTWorldElement* pc = FindById(id);
            if (!pc) continue;
            const uint8_t stance = pc->GetStance();
            // With one weapon raised and another character carrying a body, this click lowers the
            // weapon and leaves the carrier alone; once no weapon is raised, the next one drops
            // the body.
            if (raised) {
                if (stance == WeaponRaisedStance) SendCommand(*pc, ActorCommand::LowerWeapon);
            } else if (holding) {
                if (stance != 0 && stance != 1) continue;
                // The carrying posture is asked first, so a carrier who also holds an object drops
                // the body and keeps the object for a later click.
                if (pc->GetPosture() == CarryingPosture)
                    SendCommand(*pc, ActorCommand::DropBody);
                else if (HeldObjectOf(*pc))
                    SendCommand(*pc, ActorCommand::PutAway);
            } else {
                control.StopCurrentAction(*pc, StopLevel);
            }
        }
    }
    m_view.SetPendingDrop(-1);
    m_pointerBlocked = 0;
    // When the messenger reports a hold after a click, the left click still to come is swallowed,
    // and m_clickRestore lets a double click after it count as a plain one.
    m_ignoreNextClick = bus.afterClick ? 1 : 0;
    m_clickRestore = m_ignoreNextClick;
    m_view.SetLeftDrag(false);
    m_view.SetRightDrag(false);
    m_view.SetBoxDrag(false);
}

void KTEngine::BlockPointer(bool ignoreNextClick, bool blocked, bool restore)
{
    if (ignoreNextClick) m_ignoreNextClick = 1;
    if (blocked) m_pointerBlocked = 1;
    // The other two flags are only raised here and keep their value on false; this one is written
    // on each call, so passing false withdraws an earlier restore.
    m_clickRestore = restore ? 1 : 0;
    if (ignoreNextClick || restore) {
        KTMessenger& bus = Bus();
        // The messenger's click state is set to the present, so that what later reads it does not
        // see the values of an older click.
        bus.armedAtClick = bus.actionArmed;
        bus.clickPosition = bus.currentPosition;
    }
}

// Lowers just the flags asked for and leaves m_clickRestore alone; ClearPointerFlags is the call
// that resets all three.
void KTEngine::UnblockPointer(bool ignoreNextClick, bool blocked)
{
    if (ignoreNextClick) m_ignoreNextClick = 0;
    if (blocked) m_pointerBlocked = 0;
}

void KTEngine::ClearPointerFlags()
{
    // Drops a drag in progress without selecting or ordering anything. The facing and the element
    // last acted on are not touched.
    m_view.SetLeftDrag(false);
    m_view.SetRightDrag(false);
    m_view.SetBoxDrag(false);
    m_pointerBlocked = 0;
    m_ignoreNextClick = 0;
    m_clickRestore = 0;
}
