/*
 * Runs the civilians a player can lead, talk to or bribe, and hands whatever is not special to
 * them to the NPC class. OfferTo decides what a given player character may do, and the hit test,
 * the cursor and the click all rely on it, so the three stay in agreement. A talk or bribe becomes
 * a walk of the player character with the real command as its follow-up. An escort only sets
 * escortId; the idle actions read it to send the civilian after its escort, and the overhead icons
 * read it to draw the travelling dot. The profile must be bound first, because that creates the
 * character record.
 */
#include "game/elements/KTElementActorCivilian.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFWideLine.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTStateHuman.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/sequences/KTOrder.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"

namespace {
constexpr const char* kSource = "KTelementactorcivilian";

// Callers pass this result on as their own, except for the escort reference in Serialize, which is
// reported and then skipped.
bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// Carried tied: out of reach, as tied.
constexpr uint16_t kCarriedTied = 11;
// The player characters' side that may talk, and the one that may bribe.
constexpr int32_t kTalkingSide = 1, kBribingSide = 0;
// The y weight of a map difference for the 16-step sector of a direction.
constexpr float kSectorWeight = 0.8191521f;

int32_t Code(ActorCommand command) { return static_cast<int32_t>(command); }

// The selected player character with empty hands nearest to the point (3-D, squared; the
// earlier one on a tie); -1 for none.
int32_t NearestSelectedEmptyHanded(KTEngine& world, const QFVector3& point)
{
    int32_t nearest = -1;
    float best = std::numeric_limits<float>::max();
    for (int32_t id : world.Selection()) {
        KTElementActorHuman* pc = KTElementActorHuman::FindHuman(id);
        // Selected ids that resolve to no human are passed over, like those with something in
        // hand.
        if (!pc || pc->heldObjectId >= 0) continue;
        const QFVector3& at = pc->Placement().worldPosition;
        const float dx = at.x - point.x, dy = at.y - point.y, dz = at.z - point.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < best) {
            best = d;
            nearest = id;
        }
    }
    return nearest;
}

// The amount of a bribe in hand: the count of its pieces.
int32_t HeldAmount(const KTElementActorHuman& pc)
{
    const KTElement* object = pc.HeldObject();
    return object ? object->GetObjectCount() : 0;
}

bool HoldsBribe(const KTElementActorHuman& pc)
{
    const KTObjectProfile* held = pc.HeldProfile();
    return held && held->type == KTObjectType::Stuff && held->subtype == KTObjectSubtype::Bribe;
}
}  // namespace

KTElementActorCivilian::KTElementActorCivilian(bool shown)
    : KTElementActorNPC(KTElementKind::Civilian, shown, KTAIClass::Bonhomie)
{
    m_classCode = KTElementClassCode::Civilian;
    SetInWorld(true);
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const uint16_t colour = draw ? draw->PackRGB(OutlineRed, OutlineGreen, OutlineBlue)
                                 : QFWideLine::PackRGB(16, OutlineRed, OutlineGreen, OutlineBlue);
    // The same colour goes into three pairs of bytes, low byte first: 0x1234 is stored as 0x34,
    // 0x12.
    for (uint32_t i = 0; i < 3; ++i) {
        outlineColours[2 * i] = static_cast<uint8_t>(colour & 0xFF);
        outlineColours[2 * i + 1] = static_cast<uint8_t>(colour >> 8);
    }
}

KTElementActorCivilian::~KTElementActorCivilian()
{
    // The character record goes with the civilian; nothing may reach it afterwards.
    character = nullptr;
}

// ---- Binding ----

void KTElementActorCivilian::InitFromProfile(const KTCharacterProfile* civilianProfile, KTEngine* world)
{
    profile = civilianProfile;
    // A second call frees the earlier record, so character has to be pointed at the new one before
    // anything else runs.
    m_record = std::make_unique<KTStateHuman>(civilianProfile);
    // Only borrowed: m_record owns the record. It is set before SetUpBody and the idle action are
    // started.
    character = m_record.get();
    SetUpBody(civilianProfile, OutlineMargin, BaseSightRange);
    StartIdleAction(levelIdleAction);
    // With a null world the civilian is set up but not registered, as when LoadFromLevel calls
    // this.
    if (world) world->AddElement(this, true, true, -1);
}

// ---- Level data ----

bool KTElementActorCivilian::LoadFromLevel(QFFile& file, KTEngine& world)
{
    // The reads follow the layout of the level data: profile id, the NPC part, then the civilian's
    // own four values. Changing their order would shift each later field.
    uint32_t id = 0;
    if (file.ReadWriteValue(id) < 0) return Failed(file);
    // Looked up before the NPC part is read, so an unknown id stops the load with the rest of the
    // entry unread.
    const KTCharacterProfile* found = KTProfileManager::GetInstance()->FindCivilianProfile(id);
    if (!found) {
        // No character can be made without its row.
        KTLevelLoad::ReportMissingProfile("civilians", id);
        return false;
    }
    if (!KTElementActorNPC::LoadFromLevel(file, world)) return false;
    // Both are single bytes in the level data, so they are read into bytes and then copied to the
    // members; Serialize passes the members themselves.
    uint8_t value = 0, flag = 0;
    if (file.ReadWriteValue(value) < 0 || file.ReadWriteValue(flag) < 0 ||
        file.ReadWriteValue(escortable) < 0 || file.ReadWriteValue(raisesAlarm) < 0)
        return Failed(file);
    talkValue = value;
    talkFlag = flag;
    InitFromProfile(found, nullptr);
    StartIdleAction(levelIdleAction);
    return true;
}

// ---- Savegame ----

bool KTElementActorCivilian::Serialize(QFFile& file)
{
    // Reading and writing share this code, so the order of the calls is the save format. Here the
    // civilian's own fields come before the NPC part, the reverse of LoadFromLevel.
    SerializeClassSignature(file, ClassName);
    if (file.ReadWriteValue(talkValue) < 0 || file.ReadWriteValue(talkFlag) < 0 ||
        file.ReadWriteValue(escortable) < 0)
        return Failed(file);
    // A reference that fails reports itself; the record goes on.
    if (file.ReadWriteValue(escortId) < 0) Failed(file);
    if (file.ReadWriteValue(raisesAlarm) < 0 || file.ReadWriteValue(escortLinePhase) < 0) return Failed(file);
    return KTElementActorNPC::Serialize(file);
}

// ---- Escort ----

void KTElementActorCivilian::SetEscort(int32_t newEscortId, bool notify)
{
    // The old id is needed to tell a start from an end. Going from none to 7 sends EscortStart and
    // from 7 to none EscortEnd, while a change from 7 to 9 sends nothing.
    const int32_t before = escortId;
    escortId = newEscortId;
    if (!notify) return;
    if (before < 0 && newEscortId >= 0)
        AI().SendEvent(KTAIEvent::EscortStart);
    else if (before >= 0 && newEscortId < 0)
        AI().SendEvent(KTAIEvent::EscortEnd);
}

void KTElementActorCivilian::Die(int32_t killerId, int32_t objectId)
{
    // Cleared before the base class handles the death, so FollowEscort and OfferTo already treat
    // the civilian as not to be led.
    escortable = 0;
    KTElementActorNPC::Die(killerId, objectId);
}

// Starts a walk towards the escort once the civilian has fallen behind. The idle actions call it
// each time they run, so its tests must keep it from starting walks on top of each other.
void KTElementActorCivilian::FollowEscort()
{
    KTElementActorHuman* escort = FindHuman(escortId);
    // Only an idle civilian sets off; a follow already under way has another action type and is
    // left to finish.
    if (!escortable || !escort || GetActionType() != Code(ActorCommand::Idle)) return;
    const QFVector3& from = m_placement.worldPosition;
    const QFVector3& to = escort->Placement().worldPosition;
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float squared = dx * dx + dy * dy + dz * dz;
    const bool apart = m_placement.sector != escort->Placement().sector;
    // Within the near limit the civilian stays, unless the escort is in another sector. Beyond the
    // far limit it stays in either case, so an escort too far off is not followed.
    if ((squared <= FollowBeyondSquared && !apart) || squared >= FollowWithinSquared) return;
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return;
    // Becomes the movement's follow-up, so that the civilian goes back to standing once it has
    // caught up.
    auto standing = std::make_unique<KTSequence>();
    standing->AddElement(std::make_unique<KTSequenceElement>(1, Code(ActorCommand::Idle), Id()));
    auto movement =
        std::make_unique<KTSequenceElementMovement>(1, Code(ActorCommand::Follow), Id(), FollowFlags, 1.0f);
    // The element lets the walk track an escort who keeps moving; the position only gives the
    // first plan its goal.
    movement->targetElement = escortId;
    movement->targetPosition = escort->MapPosition();
    movement->stopDistance = FollowDistance;
    movement->followUp = std::move(standing);
    auto walk = std::make_unique<KTSequence>();
    walk->AddElement(std::move(movement));
    manager->RegisterSequence(std::move(walk));
}

// ---- Actions ----

void KTElementActorCivilian::FlashOnlookers()
{
    // Lights up the actors that stand within reach and in front of this civilian, judged by the
    // direction it faces and not by theirs.
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    const QFVector3& at = m_placement.worldPosition;
    for (int32_t id : world->Actors()) {
        if (id == Id()) continue;
        KTWorldElement* found = world->FindById(id);
        auto* actor = found ? dynamic_cast<KTElementActor*>(found) : nullptr;
        if (!actor) continue;
        const QFVector3& other = actor->Placement().worldPosition;
        const float dx = other.x - at.x, dy = other.y - at.y, dz = other.z - at.z;
        // The box test rejects most distant actors early, and the sphere decides: with a reach of
        // 100, an offset of (80, 80, 0) passes the box but fails with 12800 against 10000.
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) >= FlashReach ||
            dx * dx + dy * dy + dz * dz >= FlashReach * FlashReach)
            continue;
        const auto sector = static_cast<int32_t>(QFGeoVector2D(dx, dy * kSectorWeight).Sector16(1.0f));
        // Brings the difference into 0 to 15, since % keeps the sign: direction 1 and sector 15
        // give -14, which becomes 2.
        const int32_t steps = ((m_placement.direction - sector) % 16 + 16) % 16;
        // Both sides of the facing direction count. If FlashSteps were 2, differences 0 to 2 and
        // 14 to 15 would be lit.
        if (steps <= FlashSteps || steps >= 16 - FlashSteps) actor->lightOverrideTicks = FlashTicks;
    }
}

// Adds following to the idle actions and handles the two camera actions itself; the other codes go
// to the NPC class.
int32_t KTElementActorCivilian::RunAction(KTOrder* order)
{
    if (dormant) return KTActionStatus::Running;
    if (!order) return KTActionStatus::Finished;
    const auto action = static_cast<int32_t>(order->animation);
    switch (action) {
        case 0:
        case 1:
        case 4:
        case 422: {
            // The idle action plays first and its status is what is returned, even if FollowEscort
            // has just registered a walk.
            const int32_t status = KTElementActorNPC::RunAction(order);
            FollowEscort();
            return status;
        }
        case PoseAnimation: {
            const auto status =
                static_cast<int32_t>(sprite.PlayAnimation(nullptr, PoseAnimation, PlayMode::Loop));
            // Set again on each tick of the pose, whichever character type plays it; only a
            // reporter goes on to flash.
            SetActionStateValue(PoseStance);
            if (profile && profile->characterType == KTCharacterType::Reporter &&
                sprite.frame == FlashFrame && sprite.tick == 0)
                FlashOnlookers();
            return status;
        }
        case PhotographAction: {
            // The subject is looked up on the first tick only, so the civilian turns to where it
            // stood then and does not track it afterwards.
            if (startedThisTick && currentCommand && currentCommand->Kind() == KTSequenceKind::Derived) {
                // The Kind test just before makes this cast valid. A negative value means no
                // subject, and the target direction is then left alone.
                const int32_t subject = static_cast<KTSequenceElementDerived*>(currentCommand)->value;
                KTEngine* world = KTEngine::Current();
                KTWorldElement* found = world && subject >= 0 ? world->FindById(subject) : nullptr;
                if (auto* target = found ? found->AsElement() : nullptr) {
                    const QFGeoPoint2D d = target->Placement().mapPosition - m_placement.mapPosition;
                    m_placement.targetDirection =
                        static_cast<int32_t>(QFGeoVector2D(d.x, d.y * kSectorWeight).Sector16(1.0f));
                }
            }
            SetActionStateValue(KTStance::Idling);
            m_placement.TurnTowardsTarget();
            const auto status =
                static_cast<int32_t>(sprite.PlayAnimation(nullptr, PoseAnimation, PlayMode::Loop));
            // Testing tick 0 as well gives one flash per pass through the frame, however many
            // ticks the frame lasts. Unlike the pose, this flashes for any character type.
            if (sprite.frame == FlashFrame && sprite.tick == 0) {
                FlashOnlookers();
            } else if (sprite.frame == PoseEndFrame && sprite.tick == 0) {
                // The action ends on reaching this frame and does not wait for the sprite to
                // report a finish.
                return KTActionStatus::Finished;
            }
            return status;
        }
        default:
            return KTElementActorNPC::RunAction(order);
    }
}

// ---- Commands ----

void KTElementActorCivilian::ExecuteCommand(KTSequenceElement& command, int32_t type)
{
    // A type other than 0 replaces the command's own; the base class is handed both unchanged and
    // can choose for itself.
    const int32_t code = type != 0 ? type : command.type;
    if (code == PhotographCommand) {
        // A single order is enough: RunAction does the turning, the flash and the ending under
        // this code.
        command.AddOrder(static_cast<uint32_t>(PhotographAction));
        return;
    }
    KTElementActorNPC::ExecuteCommand(command, type);
}

void KTElementActorCivilian::GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA,
                                                    uint32_t& maskB, uint32_t& maskC)
{
    // Both commands ask for the first mask, only the photograph also for the second, and neither
    // for the third.
    if (command.type == PhotographCommand || command.type == OwnClassCommand) {
        maskA = 1;
        maskB = command.type == PhotographCommand ? 1 : 0;
        maskC = 0;
        return;
    }
    KTElementActorNPC::GetCommandRequirements(command, maskA, maskB, maskC);
}

int32_t KTElementActorCivilian::GetCommandClass(const KTSequenceElement& command)
{
    // A class already noted in the command wins over the tests below. A class worked out here is
    // returned but not stored.
    if (command.commandClass != KTSequenceElement::ClassNotComputed) return command.commandClass;
    if (command.type == PhotographCommand || command.type == OwnClassCommand) return 8;
    return KTElementActorNPC::GetCommandClass(command);
}

// ---- Interactions ----

bool KTElementActorCivilian::CanBeApproached() const
{
    const uint16_t posture = Posture();
    // Being tied, carried tied or held by a captor each rules out escort, talk and bribe alike.
    return !IsDead() && !IsUnconscious() && posture != KTHumanPosture::Tied && posture != kCarriedTied &&
           captorId < 0;
}

// The order of the tests sets the priority. A held object leaves only the bribe possible, and with
// empty hands escort comes before talk, so an escortable civilian that can be approached is not
// offered for talk.
KTElementActorCivilian::Offer KTElementActorCivilian::OfferTo(const KTElementActorHuman& pc) const
{
    if (pc.heldObjectId >= 0) {
        if (!HoldsBribe(pc)) return Offer::None;
        // Besides the right side and an approachable civilian, a bribe needs something waiting in
        // the interaction queue.
        return pc.GetSide() == kBribingSide && CanBeApproached() && !interactionQueue.empty() ? Offer::Bribe
                                                                                              : Offer::None;
    }
    if (escortable && CanBeApproached()) return Offer::Escort;
    if (pc.GetSide() == kTalkingSide && CanBeApproached() && talkFlag != 0) return Offer::Talk;
    return Offer::None;
}

bool KTElementActorCivilian::HitsSprite(const QFGeoPoint2D& point) { return sprite.HitTest(point, 0, false); }

bool KTElementActorCivilian::AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId)
{
    // A civilian that is hidden or out of the world takes no interaction, and the base class is
    // not asked.
    if (!IsDisplayed() || !InWorld()) return false;
    KTElementActorHuman* pc = FindHuman(actorId);
    KTEngine* world = KTEngine::Current();
    if (kind != ActorInteraction || !pc) return KTElementActorNPC::AcceptsInteraction(kind, point, actorId);
    if (pc->heldObjectId >= 0) {
        if (!HoldsBribe(*pc)) return KTElementActorNPC::AcceptsInteraction(kind, point, actorId);
        // The amount in hand plays no part here; a bribe that is too small shows in the cursor
        // only.
        return OfferTo(*pc) == Offer::Bribe && HitsSprite(point);
    }
    // Nobody is led or talked to with a gun in the selection's hands.
    if (world && world->IsSelectionActive()) return false;
    // With no offer the base class may still accept the click for reasons of its own.
    const Offer offer = OfferTo(*pc);
    if (offer == Offer::Escort || offer == Offer::Talk) return HitsSprite(point);
    return KTElementActorNPC::AcceptsInteraction(kind, point, actorId);
}

void KTElementActorCivilian::SetInteractionCursor(int32_t kind, int32_t actorId)
{
    KTElementActorHuman* pc = FindHuman(actorId);
    KTEngine* world = KTEngine::Current();
    if (kind != static_cast<int32_t>(ActorInteraction) || !pc || !world) {
        KTElementActorNPC::SetInteractionCursor(kind, actorId);
        return;
    }
    if (pc->heldObjectId >= 0 && HoldsBribe(*pc)) {
        const KTObjectProfile* bribe = pc->HeldProfile();
        // The price depends on the character's skill with this very bribe, and the amount must
        // reach it. The short cursor therefore stands for two cases: too little in hand, or a
        // civilian that cannot be bribed now.
        const bool enough =
            OfferTo(*pc) == Offer::Bribe && HeldAmount(*pc) >= BribePrice(pc->GetSkillValue(*bribe));
        world->SetPointerCursor(enough ? CursorId::CivilianBribe : CursorId::CivilianBribeShort);
        return;
    }
    switch (pc->heldObjectId < 0 ? OfferTo(*pc) : Offer::None) {
        case Offer::Escort:
            // The taken cursor appears for any existing escort, including the character now
            // pointing, whose click would end the escort.
            world->SetPointerCursor(escortId < 0 ? CursorId::CivilianEscort : CursorId::CivilianEscortTaken);
            return;
        case Offer::Talk:
            world->SetPointerCursor(CursorId::CivilianTalk);
            return;
        default:
            KTElementActorNPC::SetInteractionCursor(kind, actorId);
    }
}

// Sends the player character to the civilian and runs the given command once it gets there. The
// command is the movement's follow-up, so a walk that does not arrive does not start it.
void KTElementActorCivilian::WalkUpFor(int32_t pcId, int32_t commandType)
{
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return;
    auto then = std::make_unique<KTSequence>();
    then->AddElement(std::make_unique<KTSequenceElementDerived>(1, commandType, pcId, Id()));
    auto movement =
        std::make_unique<KTSequenceElementMovement>(1, Code(ActorCommand::Follow), pcId, 0u, 1.0f);
    // Lets the walk track a civilian who wanders off; the position below is only where it stands
    // at the click.
    movement->targetElement = Id();
    movement->targetPosition = MapPosition();
    movement->stopDistance = TalkDistance;
    movement->followUp = std::move(then);
    auto walk = std::make_unique<KTSequence>();
    walk->AddElement(std::move(movement));
    manager->RegisterSequence(std::move(walk));
}

bool KTElementActorCivilian::Interact(int32_t mode, const QFGeoPoint2D& point, int32_t actorId,
                                      uint16_t flags)
{
    KTEngine* world = KTEngine::Current();
    KTElementActorHuman* pc = FindHuman(actorId);
    // Outside the slowed world a planning click only stops the character's current action. It
    // still counts as handled, so no offer is looked at.
    if ((flags & PlanFlag) && (!world || !world->SlowedWorld())) {
        if (pc) pc->StopCurrentAction(ActorInterrupt);
        return true;
    }
    if (mode != static_cast<int32_t>(ActorInteraction) || !pc || !world)
        return KTElementActorNPC::Interact(mode, point, actorId, flags);
    if (pc->heldObjectId >= 0 && HoldsBribe(*pc)) {
        // A bribe is taken even when it cannot be offered: nothing else is tried.
        if (OfferTo(*pc) == Offer::Bribe) WalkUpFor(actorId, Code(ActorCommand::Bribe));
        return true;
    }
    switch (pc->heldObjectId < 0 ? OfferTo(*pc) : Offer::None) {
        case Offer::Escort:
            // Only the nearest of the selected characters with free hands leads the civilian.
            if (NearestSelectedEmptyHanded(*world, m_placement.worldPosition) != actorId) return false;
            // Works as a toggle: with escort 7, a click by 7 gives -1 and frees the civilian,
            // while a click by 9 hands it over to 9.
            SetEscort(escortId == actorId ? -1 : actorId, true);
            StartIdleAction(KTActorAction::None);
            return true;
        case Offer::Talk:
            // The talk is this click's answer: a move order of the same click would replace the
            // walk to the civilian.
            WalkUpFor(actorId, Code(ActorCommand::FacePartner));
            // The base class still sees the click, but its answer is ignored.
            KTElementActorNPC::Interact(mode, point, actorId, flags);
            return true;
        default:
            return KTElementActorNPC::Interact(mode, point, actorId, flags);
    }
}

// ---- Overhead icons ----

void KTElementActorCivilian::PrepareOverheadIcons(bool& skip)
{
    // The escort signs disappear for a dead or unconscious civilian even if escortId is still set.
    if (escortable && !IsUnconscious() && !IsDead()) {
        KTElementActorHuman* escort = FindHuman(escortId);
        if (escortId < 0) {
            // Shown while nobody leads the civilian; skip is cleared for this icon.
            ShowOverheadIconFrame(EscortRecord, EscortPicture, 0);
            skip = false;
        } else if (escort && escort->Placement().layer == m_placement.layer &&
                   escort->Placement().mapPosition != m_placement.mapPosition) {
            // The dot that travels from the civilian to its escort starts again at the civilian
            // once past the escort.
            const QFGeoPoint2D from = m_placement.mapPosition, to = escort->Placement().mapPosition;
            const QFGeoPoint2D d = to - from;
            // Reset before drawing, so the dot is not drawn past the escort: a phase of 52 over a
            // distance of 50 starts again at 0.
            if (escortLinePhase > std::sqrt(d.x * d.x + d.y * d.y)) escortLinePhase = 0.0f;
            if (KTLevelDebugDraw* debug = KTLevelDebugDraw::Current())
                debug->DrawTravellingDot(from, to, escortLinePhase, EscortDotHalfSize, EscortDotColour);
            // Advances once per call, even when there is nothing to draw with. The phase is part
            // of the savegame.
            escortLinePhase += EscortLineStep;
        }
    }
    KTElementActorNPC::PrepareOverheadIcons(skip);
}
