// The reactions both AI classes share: to a threat, the run to the hiding place and the call for
// help; and the distances and random values the AI measures with.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "QFLibNG/QFRandom.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/ai/KTWayPointBehaviour.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementActorHumanHands.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/level/KTCoverPoint.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTWayPoint.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
constexpr int32_t kSoldierThreatRemark = 7;
constexpr int32_t kCivilianThreatRemark = 21;
constexpr int32_t kSoldierPanicRemark = 6;
constexpr int32_t kCivilianPanicRemark = 22;
constexpr int32_t kSoldierAlertRemark = 5;
constexpr int32_t kCivilianAlertRemark = 25;
constexpr int32_t kHandsUpCommand = 73;
constexpr uint16_t kHandsUpPosture = KTHumanPosture::Tied;
constexpr int32_t kSurrenderingHandsUp = 111;
constexpr uint32_t kSurrenderTicks = 20;
constexpr int32_t kAimingAction = 35;
constexpr int32_t kShootingAction = 39;
constexpr float kAtHidePoint = 10.0f;
constexpr uint16_t kHideFlags = 0x0801;
constexpr uint8_t kHidePanicLevel = 8;
constexpr float kHelpReach = 500.0f;
constexpr int16_t kFirstCallFlags = 2;
constexpr int16_t kLaterCallFlags = 1;
// The grenade shelter: cover points nearer than this (map distance), else places from this far
// in steps of the next, raised above the floor for the line to the grenade, which the fire
// lines' obstacles stop.
constexpr float kShelterReach = 200.0f;
constexpr float kShelterStep = 25.0f;
constexpr float kShelterRise = 10.0f;
constexpr int kShelterLineTest = 1;
constexpr int32_t kShelterTurns = 3;
constexpr uint16_t kNoStop = 0x0200;
constexpr int32_t kGoToRoute = 10;
constexpr int32_t kEnRoute = 14;

// Null if the route has no way or its index is past the end, so callers must test the result.
KTWayPoint* CurrentWayPoint(const KTPath& route)
{
    return route.way && route.current < route.way->size() ? (*route.way)[route.current].get() : nullptr;
}

const KTElement* ElementById(int32_t id)
{
    const KTEngine* world = KTEngine::Current();
    return world ? dynamic_cast<const KTElement*>(world->FindById(id)) : nullptr;
}
}  // namespace

// Stops the action and the macro together, so that a macro still running can't give the NPC its
// next command.
void KTArtificialIntelligenceBase::StopMoving()
{
    owner->StopActionQuietly();
    StopMacro();
}

// The NPC is halted before the threat is judged, so it stands still even when
// SurrenderIfThreatened finds nobody to surrender to.
void KTArtificialIntelligenceBase::ReactToThreat()
{
    PlayRemark(KTElementKind::IsCivilian(owner->Kind()) ? kCivilianThreatRemark : kSoldierThreatRemark, 0,
               -1);
    StopMoving();
    SurrenderIfThreatened();
}

// Tells whether a character with a gun in hand threatens this NPC: by its action, or else by the
// direction it faces.
bool KTArtificialIntelligenceBase::IsAimedAtBy(const KTElementActorHuman& character) const
{
    if (!KTHumanHands::Of(character.HeldProfile()).IsGun()) return false;
    const int32_t action = character.GetActionType();
    if (action == kAimingAction || action == kShootingAction) return true;
    const QFGeoPoint2D from = character.MapPosition(), to = owner->MapPosition();
    QFGeoVector2D vector;
    vector.x = to.x - from.x;
    vector.y = to.y - from.y;
    // The turn between the character's facing and the line to the NPC, in sixteenths from 0 to 15.
    // Adding 16 keeps it positive before the mask: facing 1 with the line at 15 gives 2.
    const int32_t d = (character.Placement().direction + 16 - DirectionOf(vector)) & 15;
    // Up to 3 steps to either side, 67.5 degrees, counts for everybody. Civilians also feel aimed
    // at up to 5 steps, 112.5 degrees.
    if (d <= 3 || d >= 13) return true;
    if (d == 4 || d == 5 || d == 11 || d == 12) return KTElementKind::IsCivilian(owner->Kind());
    return false;
}

// Picks the nearest seen character that is still in action and surrenders to it. For a civilian
// being seen is enough; a soldier must also be aimed at. With no such character the NPC refreshes
// its goal point and keeps its state.
void KTArtificialIntelligenceBase::SurrenderIfThreatened()
{
    targetElement = -1;
    float best = FLT_MAX;
    const KTEngine* world = KTEngine::Current();
    const bool civilian = KTElementKind::IsCivilian(owner->Kind());
    int32_t threat = -1;
    if (world)
        for (const KTDetectable& record : owner->detections[0]) {
            if (!record.seen) continue;
            const auto* character = dynamic_cast<const KTElementActorHuman*>(record.Element(*world));
            if (!character || character->IsOutOfAction()) continue;
            if (!civilian && !IsAimedAtBy(*character)) continue;
            const float distance = WeightedDistanceTo(record.elementId);
            if (distance < best) {
                best = distance;
                threat = record.elementId;
            }
        }
    if (threat < 0) {
        RefreshGoalPoint();
        return;
    }
    // The command is sent only if the posture isn't there yet, but state, target and timer are set
    // in either case, so a repeated threat starts the timer again.
    if (owner->Posture() != kHandsUpPosture)
        if (KTSequenceManager* manager = KTSequenceManager::Current())
            manager->CreateSequence(std::make_unique<KTSequenceElement>(1, kHandsUpCommand, owner->Id()));
    SetState(KTAIState::Surrendering, kSurrenderingHandsUp);
    targetElement = threat;
    FaceInstantly(threat, false);
    LaunchTimer(kSurrenderTicks);
}

// Runs to the hiding place if there is one more than 10 units off on either axis, and panics
// otherwise. HandlePanicEvent takes the arrival in the substate set here.
void KTArtificialIntelligenceBase::FleeToHidePoint()
{
    StopMoving();
    dangerPoint = owner->MapPosition();
    PlayRemark(KTElementKind::IsCivilian(owner->Kind()) ? kCivilianPanicRemark : kSoldierPanicRemark, 0, -1);
    const QFGeoPoint2D here = owner->MapPosition();
    // A hide point of (0, 0) means that there is none; one coordinate may well be 0.
    const bool hasHidePoint = hidePoint.x != 0.0f || hidePoint.y != 0.0f;
    if (hasHidePoint &&
        std::max(std::fabs(hidePoint.x - here.x), std::fabs(hidePoint.y - here.y)) > kAtHidePoint) {
        SetState(KTAIState::Fleeing, KTAISubstate::FleeingRunToHide);
        GoTo(hidePoint, kHideFlags, 1.0f);
        return;
    }
    // Without the sight test the runs go in random directions, as the danger point set above is
    // the NPC's own position and gives no direction to flee in.
    Panic(kHidePanicLevel, false, 2);
}

// Offers the alert to soldiers nearby one after another and answers whether at least one took it.
// The remark is played only then.
bool KTArtificialIntelligenceBase::CallForHelp()
{
    KTStimulus call;
    call.event = KTAIEvent::CallAlert;
    call.sourceKind = KTStimulusSource::PositionValue;
    call.position4 = lookPoint;
    call.element4 = owner->Id();
    call.value4 = kFirstCallFlags;
    searchCounter = 0;
    KTEngine* world = KTEngine::Current();
    if (!world) return false;
    const bool civilian = KTElementKind::IsCivilian(owner->Kind());
    const QFGeoPoint2D here = owner->MapPosition();
    uint32_t helpers = 0;
    // The loop works on its own copy of the list, so a change made to the world's list while a
    // soldier handles the call doesn't disturb it.
    const std::vector<int32_t> soldiers = world->Soldiers();
    for (int32_t id : soldiers) {
        if (id == owner->Id()) continue;
        auto* soldier = dynamic_cast<KTElementActorNPC*>(world->FindById(id));
        if (!soldier || !soldier->IsOffGuard()) continue;
        // A civilian may call soldiers of either side, a soldier only those of its own.
        if (!civilian && soldier->GetSide() != owner->GetSide()) continue;
        const QFGeoPoint2D there = soldier->MapPosition();
        const float dx = there.x - here.x, dy = there.y - here.y;
        // The box test is the cheap one; the circle then cuts off the corners. At 400 by 400 a
        // soldier is inside the box, but 320000 is more than 250000, so it is passed over.
        if (std::max(std::fabs(dx), std::fabs(dy)) >= kHelpReach ||
            dx * dx + dy * dy >= kHelpReach * kHelpReach)
            continue;
        if (!owner->CanSeeElement(*soldier)) continue;
        // A fresh copy for each soldier keeps changes made by one handler out of the next
        // soldier's call.
        KTStimulus delivered = call;
        if (soldier->AI().HandleEvent(delivered)) {
            ++helpers;
            // The first flags go out until one soldier accepts; those asked after it get the later
            // ones.
            call.value4 = kLaterCallFlags;
        }
    }
    if (helpers == 0) return false;
    PlayRemark(civilian ? kCivilianAlertRemark : kSoldierAlertRemark, 0, -1);
    return true;
}

// Looks for a place the grenade can't hurt: first the cover points in the NPC's own sector, then
// open ground away from the grenade. Returns false, with out untouched, if neither gives one.
bool KTArtificialIntelligenceBase::FindGrenadeShelter(const QFVector3& grenade, KTMapPosition& out)
{
    KTEngine* world = KTEngine::Current();
    if (!world) return false;
    KTFastFindGrid& grid = world->Grid();
    const KTProfileManager* profiles = KTProfileManager::GetInstance();
    const KTObjectProfile* profile =
        profiles ? profiles->FindObjectProfile(KTProfileManager::ParseProfileId("GREN")) : nullptr;
    const float danger = (profile ? profile->range : 0.0f) * kShelterShare;
    // A spot shelters if it is outside the danger radius or if something blocks the line to the
    // grenade. Without a grenade profile the radius is 0, so a spot anywhere but on the grenade
    // itself will do.
    const auto shelters = [&](const QFVector3& spot) {
        const float dx = spot.x - grenade.x, dy = spot.y - grenade.y, dz = spot.z - grenade.z;
        return dx * dx + dy * dy + dz * dz > danger * danger ||
               !grid.TestSegment(spot, grenade, kShelterLineTest);
    };
    const KTMapPosition here = owner->MapPosition();
    for (const std::unique_ptr<KTCoverPoint>& cover : KTLevelAI::CoverPoints()) {
        if (!cover || cover->sector != here.sector) continue;
        // The y difference is divided by the direction factor to make up for the map's
        // foreshortening, so that the reach is the same in all directions on the ground.
        const float dx = cover->x - here.x, dy = (cover->y - here.y) / kDirectionFactor;
        if (std::floor(std::sqrt(dx * dx + dy * dy)) >= kShelterReach) continue;
        if (!shelters(cover->eyePoint)) continue;
        out = *cover;
        return true;
    }
    QFGeoVector2D away;
    away.x = here.x - grenade.x;
    // Takes the height out of the grenade's world y to get its map y, the unit of here: y 300 at
    // height 40 lies at map y 260.
    away.y = here.y - (grenade.y - grenade.z);
    const int32_t s = DirectionOf(away);
    const QFGeoBoundingBox2D& shape = owner->Placement().shapeBox;
    // Seven directions are tried, those nearest to straight away first. With s at 5 the order is
    // 5, 6, 4, 7, 3, 8, 2; the added 16 and the mask turn -1 into 15.
    for (int32_t turn = 0; turn < 2 * kShelterTurns + 1; ++turn) {
        // s, s + 1, s - 1, s + 2, ...
        const int32_t direction = (s + ((turn + 1) / 2) * (turn % 2 ? 1 : -1) + 16) & 15;
        QFGeoPoint2D unit;
        unit.FromDirection16(static_cast<uint32_t>(direction), kDirectionFactor);
        KTMapPosition candidate = here;
        // Tries 200, 175 and so on down to 25 and takes the farthest free place. If none is free,
        // candidate is back at the NPC's own position, which is then tested like the others. A
        // free place that gives no shelter ends this direction; shorter distances are not tried.
        for (float d = kShelterReach; d > 0.0f; d -= kShelterStep) {
            candidate.x = here.x + unit.x * d;
            candidate.y = here.y + unit.y * d;
            if (grid.IsAreaFreeAt(here, candidate, here.layer, shape)) break;
            candidate.x = here.x;
            candidate.y = here.y;
        }
        const QFVector3 floor = grid.GetPointOnFloor(candidate);
        if (!shelters(QFVector3(floor.x, floor.y + kShelterRise, floor.z + kShelterRise))) continue;
        out = candidate;
        return true;
    }
    return false;
}

// Foretells whether the NPC will halt at its current way point. No way point or one with a script
// counts as a halt, one without data does not. For the rest the macro is chosen with the peeked
// percent, which stays cached for the next TakeRandomPercent, so both get the same number.
bool KTArtificialIntelligenceBase::WillStopAtWayPoint()
{
    const KTWayPoint* point = CurrentWayPoint(route);
    if (!point) return true;
    if (point->dataLength == 0) return false;
    if (point->hasScript) return true;
    const KTWayPointBehaviour behaviour(*point);
    uint16_t table = 0;
    KTWayPointMacro macro;
    return behaviour.ChoiceTableFor(route, table) &&
           behaviour.ChooseMacro(table, PeekRandomPercent(), macro) && KTWayPointBehaviour::Stops(macro);
}

// Stores the flags and, if the NPC is on its way along the route, sends the walk again so that
// they apply at once. A point it will pass without halting gets the no-stop flag as well.
void KTArtificialIntelligenceBase::SetDefaultMoveFlags(uint16_t flags)
{
    defaultMoveFlags = flags;
    if (!onRoute || (substate != kGoToRoute && substate != kEnRoute)) return;
    const KTWayPoint* point = CurrentWayPoint(route);
    if (!point) return;
    GoTo(*point, WillStopAtWayPoint() ? defaultMoveFlags : static_cast<uint16_t>(defaultMoveFlags | kNoStop),
         1.0f);
}

// Scales y before squaring to even out the foreshortened axis. A missing element counts as FLT_MAX
// away, so it loses a search for the nearest.
float KTArtificialIntelligenceBase::WeightedDistanceSquaredTo(int32_t element) const
{
    const KTElement* other = ElementById(element);
    if (!other) return FLT_MAX;
    const QFVector3& a = owner->Placement().worldPosition;
    const QFVector3& b = other->Placement().worldPosition;
    const float x = b.x - a.x, y = (b.y - a.y) * kVerticalScale, z = b.z - a.z;
    return x * x + y * y + z * z;
}

// For a missing element this is the root of FLT_MAX, about 1.8e19. That is still farther than real
// distances, but a test for equality with FLT_MAX fails.
float KTArtificialIntelligenceBase::WeightedDistanceTo(int32_t element) const
{
    return std::sqrt(WeightedDistanceSquaredTo(element));
}

float KTArtificialIntelligenceBase::ChebyshevDistanceTo(int32_t element) const
{
    const KTElement* other = ElementById(element);
    if (!other) return FLT_MAX;
    const QFVector3& a = owner->Placement().worldPosition;
    const QFVector3& b = other->Placement().worldPosition;
    return std::max({std::fabs(b.x - a.x), std::fabs((b.y - a.y) * kVerticalScale), std::fabs(b.z - a.z)});
}

// Draws a number from 1 to 100 and keeps it, so repeated peeks agree until TakeRandomPercent uses
// it up.
uint8_t KTArtificialIntelligenceBase::PeekRandomPercent()
{
    if (!percentCached) {
        cachedPercent = static_cast<uint8_t>(QFRandom() % 100 + 1);
        percentCached = 1;
    }
    return cachedPercent;
}

// Uses up the peeked number if there is one, so the decision matches the forecast. Otherwise it
// draws a new one and caches nothing.
uint8_t KTArtificialIntelligenceBase::TakeRandomPercent()
{
    if (!percentCached) return static_cast<uint8_t>(QFRandom() % 100 + 1);
    percentCached = 0;
    return cachedPercent;
}

// Counts only in the substates listed, and compares the way points by address: two routes match
// only if they share the same way point object.
bool KTArtificialIntelligenceBase::IsHeadingForWayPoint(const KTWayPoint* wayPoint) const
{
    switch (substate) {
        case 10:
        case 11:
        case 14:
        case 16:
        case 17:
        case 18:
            break;
        default:
            return false;
    }
    return wayPoint && CurrentWayPoint(route) == wayPoint;
}

// The route is blocked as soon as one other NPC is heading for this NPC's next way point. The NPC
// itself is left out, and without a next point nothing is blocked.
bool KTArtificialIntelligenceBase::IsRouteBlocked() const
{
    const KTWayPoint* next = route.GetNextWayPoint();
    const KTEngine* world = KTEngine::Current();
    if (!next || !world) return false;
    for (int32_t id : world->Npcs()) {
        auto* npc = dynamic_cast<KTElementActorNPC*>(world->FindById(id));
        if (!npc || npc == owner) continue;
        const auto* mind = dynamic_cast<const KTArtificialIntelligenceBase*>(&npc->AI());
        if (mind && mind->IsHeadingForWayPoint(next)) return true;
    }
    return false;
}

// From 70 to 139, both included.
uint16_t KTArtificialIntelligenceBase::RandomPostWait()
{
    return static_cast<uint16_t>(QFRandom() % 70 + 70);
}
