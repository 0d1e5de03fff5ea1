// What the NPC tells its AI and how it answers the actors that act on it: what it perceives,
// the blows it takes and the ends of its commands become stimuli; cries and remarks; the
// cursor, the acts each held object allows on it, talking to it, and its queue of witnessed acts.

#include <memory>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "game/app/KTCodes.h"
#include "game/app/KTDebugOverlay.h"
#include "game/app/KTLaunchSettings.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTElementKind.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sound/KTSound.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldPlayerControl.h"

namespace {
// The command type travels through sequence elements as a plain integer, so the enumerators are
// converted here; constexpr lets the result stand as a case label in the switches of this file.
constexpr int32_t Code(ActorCommand command) { return static_cast<int32_t>(command); }

// The end states of a command that the AI hears of.
bool IsDone(int32_t state) { return state == KTCommandState::Done; }

// The acts whose end tells the AI it was done (done or cancelled) or impossible.
bool EndsDoneOrImpossible(int32_t type)
{
    // An act left out of this list, and not matched by the other tests in OnCommandEnded, ends
    // without any event to the AI, so an AI state that waits for the end of a new act needs that
    // act entered here or there.
    switch (type) {
        case Code(ActorCommand::ScriptAnimationOnce):
        case Code(ActorCommand::Turn):
        case Code(ActorCommand::TurnAlt):
        case Code(ActorCommand::Crouch):
        case Code(ActorCommand::StandUp):
        case Code(ActorCommand::Fire):
        case Code(ActorCommand::Reload):
        case Code(ActorCommand::Throw):
        case Code(ActorCommand::PickUp):
        case Code(ActorCommand::HitPlain):
        case Code(ActorCommand::Revive):
        case Code(ActorCommand::NpcTurnSteps):
        case Code(ActorCommand::NpcAct76):
        case Code(ActorCommand::NpcAct92):
        case Code(ActorCommand::NpcAct93):
        case Code(ActorCommand::GetUp):
        case Code(ActorCommand::NpcAct118):
        case Code(ActorCommand::NpcAct122):
            return true;
        default:
            return false;
    }
}

// The acts whose end tells the AI it was done only when it was.
bool EndsDoneOnly(int32_t type)
{
    return type == Code(ActorCommand::TakeInHand) || type == Code(ActorCommand::PutAway) ||
           type == Code(ActorCommand::Strike);
}

// The end of these commands is reported in terms of arrival, ReachPoint or CouldntReachPoint, and
// not as Done or Impossible.
bool IsMovement(int32_t type)
{
    return type == Code(ActorCommand::GoTo) || type == Code(ActorCommand::Walking) ||
           type == Code(ActorCommand::CrossLink);
}

// The detection lists, by the rules of the perception: a record per element and list.
bool InList(const KTElementActorHuman& human, int32_t id, uint32_t list)
{
    // The list number indexes the detections directly without a range check, so the caller passes
    // one of the list constants such as BodiesList.
    for (const KTDetectable& record : human.detections[list])
        if (record.elementId == id) return true;
    return false;
}

// Drops the first record of the element and stops. One erase is enough as long as those who add
// records test InList first, as IntroduceToAllNPCs does; an element that is not in the list
// changes nothing.
void RemoveFromList(KTElementActorHuman& human, int32_t id, uint32_t list)
{
    std::vector<KTDetectable>& records = human.detections[list];
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (it->elementId != id) continue;
        // The erase invalidates the iterator and moves the later records down, so the loop must
        // not go on after it.
        records.erase(it);
        return;
    }
}

// What an observer takes the human's held object for: 2 a gun, 4 a club (brass knuckles only
// while they strike, to an observer on duty or wondering), 0 anything else.
int32_t HeldWeaponClass(const KTElementActorHuman& holder, const KTElementActorNPC& observer)
{
    // Empty hands are sorted out first, so that the held type and subtype are only read when there
    // is an object.
    if (!holder.HeldObject()) return 0;
    const auto type = static_cast<KTObjectType>(holder.HeldType());
    if (type == KTObjectType::Gun) return 2;
    if (type != KTObjectType::Club) return 0;
    constexpr uint32_t KnuckleStrike = 353;
    const int32_t state = observer.AI().state;
    // Knuckles count as a club once the strike animation plays, or when the observer is in any
    // state other than Default and Wondering. An observer in Default who sees idle knuckles gets
    // 0; the same observer gets 4 during animation 353.
    if (static_cast<KTObjectSubtype>(holder.HeldSubtype()) == KTObjectSubtype::Knuckle &&
        holder.Sprite().animation != KnuckleStrike &&
        (state == KTAIState::Default || state == KTAIState::Wondering))
        return 0;
    return 4;
}

KTWorldPlayerControl& Control() { return KTWorldPlayerControl::Get(); }

// The point starts at the origin, so it has a defined value even if GetTargetPoint3D leaves it
// untouched.
QFVector3 TargetPoint(const KTElementActorHuman& human)
{
    QFVector3 point{0, 0, 0};
    human.GetTargetPoint3D(point);
    return point;
}

// The nearest of the selected characters with empty hands, -1 for none.
int32_t NearestEmptyHandedSelected(KTEngine& world, const QFGeoPoint2D& point)
{
    int32_t nearest = -1;
    float best = 0.0f;
    for (int32_t id : world.Selection()) {
        KTElementActorHuman* pc = KTElementActorHuman::FindHuman(id);
        // Anyone who holds an object is passed over, however near. With squared distances of 25
        // (empty hands), 9 (holding something) and 16 (empty hands), the third character is
        // chosen.
        if (!pc || pc->HeldObject()) continue;
        const float distance = (pc->MapPoint() - point).LengthSquared(1.0f);
        // The test for a negative id lets the first candidate in whatever the start value of best
        // is. The strict comparison keeps the earlier one in the selection when two are equally
        // far, so exactly one character ever answers.
        if (nearest < 0 || distance < best) {
            nearest = id;
            best = distance;
        }
    }
    return nearest;
}

// The element's place in the world's script objects, -1 when it has none.
int32_t ScriptObjectIndex(const KTEngine& world, int32_t id)
{
    // The result is a position in the list and not an element id; Interact passes it on in the
    // Talk command, where -1 says that the actor is not a script object.
    const std::vector<int32_t>& objects = world.ScriptObjects();
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] == id) return static_cast<int32_t>(i);
    return -1;
}

// A walk to the NPC within the distance, with the sequence that follows it.
void StartWalkTo(KTElementActorNPC& npc, int32_t actorId, float distance,
                 std::unique_ptr<KTSequence> followUp)
{
    // Without a sequence manager nothing starts, and the follow-up, owned by this function by
    // then, is destroyed on return.
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return;
    // No movement flags: the walk tests its straight way, asks for a path round what blocks it
    // and stays on the map.
    auto movement =
        std::make_unique<KTSequenceElementMovement>(1, Code(ActorCommand::Follow), actorId, 0u, 1.0f);
    // The element is given besides its position: the position is the one the NPC has when the
    // order is given, while the id keeps the walk tied to the NPC itself.
    movement->targetElement = npc.Id();
    movement->targetPosition = npc.MapPosition();
    movement->stopDistance = distance;
    // The follow-up belongs to the movement from here on and is not registered by itself; only the
    // walk goes to the manager. Registering both would start the act without waiting for the
    // approach.
    movement->followUp = std::move(followUp);
    auto walk = std::make_unique<KTSequence>();
    walk->AddElement(std::move(movement));
    manager->RegisterSequence(std::move(walk));
}

// An act of the actor on the NPC after walking within the distance.
void StartActOn(KTElementActorNPC& npc, KTElementActorHuman& actor, ActorCommand command, float distance)
{
    // The act is built before the walk and handed to it as its follow-up. The actor is the one who
    // performs it and the NPC is its target, the reverse of the Talk command in Interact, which
    // the NPC performs.
    auto act = std::make_unique<KTSequence>();
    act->AddElement(std::make_unique<KTSequenceElementDerived>(1, Code(command), actor.Id(), npc.Id()));
    StartWalkTo(npc, actor.Id(), distance, std::move(act));
}
}  // namespace

// ---- Stimuli ----

bool KTElementActorNPC::SendStimulus(KTStimulus& stimulus)
{
    // Sender and flag are overwritten here for every stimulus that passes through, so values set
    // in them by a caller do not reach the AI. The result is the AI's own answer to the event.
    stimulus.sender = -1;
    stimulus.flag = 0;
    return m_ai->HandleEvent(stimulus);
}

// Each of these senders fills one payload field and names it in sourceKind, which tells the
// receiver which field to read. The two must be changed together: here Element goes with element3.
bool KTElementActorNPC::SendElementStimulus(int32_t code, int32_t elementId)
{
    KTStimulus stimulus;
    stimulus.event = code;
    stimulus.sourceKind = KTStimulusSource::Element;
    stimulus.element3 = elementId;
    return SendStimulus(stimulus);
}

// Here the kind Value goes with element5. OnSightGained uses this form for objects, whose id
// travels as a plain value.
bool KTElementActorNPC::SendValueStimulus(int32_t code, int32_t value)
{
    KTStimulus stimulus;
    stimulus.event = code;
    stimulus.sourceKind = KTStimulusSource::Value;
    stimulus.element5 = value;
    return SendStimulus(stimulus);
}

// The same pattern with the kind Value11 and the field element11, used for the sighted targets. It
// is not interchangeable with SendValueStimulus, since the number lands in another field.
bool KTElementActorNPC::SendValueStimulus11(int32_t code, int32_t value)
{
    KTStimulus stimulus;
    stimulus.event = code;
    stimulus.sourceKind = KTStimulusSource::Value11;
    stimulus.element11 = value;
    return SendStimulus(stimulus);
}

// The perception is copied into the stimulus, so the caller's local one, as in OnNoiseStart, needs
// to live no longer than the call.
bool KTElementActorNPC::SendPerceptionStimulus(int32_t code, const KTPerception& perception)
{
    KTStimulus stimulus;
    stimulus.event = code;
    stimulus.sourceKind = KTStimulusSource::Perception;
    stimulus.noise = perception;
    return SendStimulus(stimulus);
}

// ---- Perception ----

void KTElementActorNPC::OnSightGained(KTDetectable& record)
{
    // The id is copied first because the branches below may erase the very record that the
    // reference names; after RemoveFromList the record must not be touched.
    const int32_t id = record.elementId;
    switch (record.category) {
        case HumansList: {
            KTElementActorHuman* human = FindHuman(id);
            // A weapon already in hand at first sight is noted before the stimulus goes out, so
            // CheckRaisedWeapons does not report the same weapon again as newly raised.
            if (human && HeldWeaponClass(*human, *this) != 0) record.armed = 1;
            const bool civilian = human && KTElementKind::IsCivilian(human->Kind());
            // A human whose id no longer resolves is not taken for a civilian and is reported with
            // the ordinary View event.
            SendElementStimulus(civilian ? KTAIEvent::ViewCivilianToKill : KTAIEvent::View, id);
            break;
        }
        case BodiesList:
            SendElementStimulus(KTAIEvent::SeesBody, id);
            // Bodies, objects and targets leave their list after the report, so each is told to
            // the AI once per entry. Humans stay in theirs, because losing sight of them and the
            // raising of a weapon are followed through the same record.
            RemoveFromList(*this, id, BodiesList);
            break;
        case ObjectsList:
            SendValueStimulus(KTAIEvent::SeesObject, id);
            RemoveFromList(*this, id, ObjectsList);
            break;
        case TargetsList:
            SendValueStimulus11(KTAIEvent::SeesBrokenAquarium, id);
            RemoveFromList(*this, id, TargetsList);
            break;
        default:
            break;
    }
}

void KTElementActorNPC::OnSightLost(KTDetectable& record)
{
    // Only humans can go out of view; the other categories are taken off their lists on sight and
    // have no matching event.
    if (record.category != HumansList) return;
    // A character knocked out or killed in sight is not lost from view: it lies there.
    const KTElementActorHuman* human = FindHuman(record.elementId);
    if (human && !human->IsDead() && !human->IsUnconscious())
        SendElementStimulus(KTAIEvent::OutOfView, record.elementId);
}

void KTElementActorNPC::OnNoiseStart(KTDetectable& record)
{
    // Civilians do not react to noises.
    if (KTElementKind::IsCivilian(Kind())) return;
    KTEngine* world = KTEngine::Current();
    // The lookup can fail at each step: no world, no element with that id, or a world element that
    // is not a KTElement. In each case the noise is dropped without a stimulus.
    KTWorldElement* found = world ? world->FindById(record.elementId) : nullptr;
    KTElement* source = found ? found->AsElement() : nullptr;
    if (!source) return;
    KTPerception perception;
    perception.position = source->MapPosition();
    perception.sourceId = source->Id();
    // A human is heard by the noise it makes (footsteps): its noise source's place and kind.
    if (const KTElementActorHuman* human = FindHuman(record.elementId)) {
        // Only place, kind and radius are replaced; sourceId stays the id of the human. Any other
        // source keeps its map position and the default kind and range of a new perception.
        perception.position = human->noiseSource.position;
        perception.kind = human->noiseSource.kind;
        perception.range = human->noiseSource.radius;
    }
    SendPerceptionStimulus(KTAIEvent::Hear, perception);
}

// Follows up on humans already in view: the armed mark set here or in OnSightGained makes the
// event go out once per record, and nothing in this function clears the mark when the weapon is
// put away.
void KTElementActorNPC::CheckRaisedWeapons()
{
    for (KTDetectable& record : detections[HumansList]) {
        if (!record.seen || record.armed) continue;
        KTElementActorHuman* human = FindHuman(record.elementId);
        if (!human || HeldWeaponClass(*human, *this) == 0) continue;
        // The mark is set before the stimulus, so a check made while the AI is still handling the
        // event finds the weapon already reported.
        record.armed = 1;
        SendElementStimulus(KTAIEvent::EnemyRisesWeapon, record.elementId);
    }
}

// Enters this NPC in the bodies list of every other NPC, from where their perception can report it
// through SeesBody. The InList test makes repeated calls harmless: a second call adds no second
// record to a list that still holds one.
void KTElementActorNPC::IntroduceToAllNPCs()
{
    reservedA = 0;
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    // The loop runs over a copy of the id list, so it does not depend on the world's own list
    // staying unchanged meanwhile.
    for (int32_t id : std::vector<int32_t>(world->Npcs())) {
        if (id == Id()) continue;
        auto* other = dynamic_cast<KTElementActorNPC*>(world->FindById(id));
        if (!other || InList(*other, Id(), BodiesList)) continue;
        KTDetectable record(Id());
        record.category = BodiesList;
        other->detections[BodiesList].push_back(record);
    }
}

// The counterpart of IntroduceToAllNPCs: it takes this NPC off the same list of every other NPC.
// Those who have already seen the body dropped their record in OnSightGained, and for them the
// removal does nothing.
void KTElementActorNPC::RemoveFromAllNPCs()
{
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    for (int32_t id : std::vector<int32_t>(world->Npcs())) {
        if (id == Id()) continue;
        if (auto* other = dynamic_cast<KTElementActorNPC*>(world->FindById(id)))
            RemoveFromList(*other, Id(), BodiesList);
    }
}

void KTElementActorNPC::StopActionQuietly()
{
    constexpr uint32_t QuietStop = 7;
    // While this mark is set, OnCommandEnded returns before it sends any event, so the AI does not
    // take its own stop for a failed act. The mark has to be cleared after the stop, or the AI
    // would hear of no later command either.
    m_ai->stoppingAction = 1;
    StopCurrentAction(QuietStop);
    m_ai->stoppingAction = 0;
}

// ---- Blows ----

void KTElementActorNPC::OnHit(int32_t lifeDamage, int32_t stunDamage, int32_t attackerId, int32_t weaponId)
{
    // Consciousness and life are read before the base class applies the damage, because the answer
    // depends on the change: awake to unconscious, life lost, or neither.
    const bool wasConscious = !IsUnconscious();
    const int32_t lifeBefore = character ? character->GetLifePoints() : 0;
    KTElementActorHuman::OnHit(lifeDamage, stunDamage, attackerId, weaponId);
    // A fatal blow sends no event from here; the death is left to the handling in the base class.
    if (IsDead()) return;
    if (wasConscious && IsUnconscious()) {
        const int32_t substate = m_ai->substate;
        // The state is judged before the alert level is reset and the event is sent, since either
        // may change what the AI is doing and so decide the remark wrongly.
        const bool unawares =
            m_ai->state == 1 || substate == 59 || substate == 60 || substate == 65 || substate == 66;
        m_ai->SetAlertLevel(0, 1);
        if (unawares) RemarkOnTakenSoldier(attackerId);
        m_ai->SendEvent(KTAIEvent::LoseConsciousness);
        KTElementActorHuman* attacker = FindHuman(attackerId);
        if (attacker && KTElementKind::IsPlayerCharacter(attacker->Kind())) {
            reintroduce = 1;
            KTEngine* world = KTEngine::Current();
            // A negative weapon id means that no weapon element is known; the profile then stays
            // null and no points are awarded. The points go only to a player character, only for a
            // knock-out, and only with a club.
            KTWorldElement* weapon = world && weaponId >= 0 ? world->FindById(weaponId) : nullptr;
            const KTObjectProfile* profile = weapon ? Control().ObjectProfile(*weapon) : nullptr;
            if (profile && profile->type == KTObjectType::Club)
                attacker->AwardPoints(static_cast<int32_t>(profile->skill), profile->values49and50[0]);
        }
        return;
    }
    // An NPC that was unconscious before the blow and still is gets no stimulus: only one who is
    // awake can react.
    if (IsUnconscious()) return;
    const int32_t lifeAfter = character ? character->GetLifePoints() : 0;
    // A blow that takes life from 50 to 40 is sent as LostLife; one that only stuns leaves 50
    // against 50 and is sent as GotHit. Without a character record both values are 0, which also
    // gives GotHit.
    SendElementStimulus(lifeAfter < lifeBefore ? KTAIEvent::LostLife : KTAIEvent::GotHit, attackerId);
}

void KTElementActorNPC::Heal(int32_t lifeGain, int32_t stunLoss)
{
    const bool wasUnconscious = IsUnconscious();
    KTElementActorHuman::Heal(lifeGain, stunLoss);
    const int32_t substate = m_ai->substate;
    // The event needs both a change of consciousness and an AI that is in one of the two
    // unconscious sleeping substates. Healing someone who stays unconscious, or who was awake all
    // along, only changes the points.
    if (wasUnconscious != IsUnconscious() && (substate == KTAISubstate::SleepingUnconscious ||
                                              substate == KTAISubstate::SleepingUnconsciousFromStart))
        m_ai->SendEvent(KTAIEvent::FitAgain);
}

// ---- Remarks and cries ----

void KTElementActorNPC::PlayRemark(int32_t remark) { m_ai->PlayRemark(remark, 0, -1); }

void KTElementActorNPC::CryOut()
{
    KTArtificialIntelligence& ai = *m_ai;
    if (IsUnconscious()) {
        // An unconscious NPC makes no cry: a remark still pending is cut off and forgotten. The
        // early return also keeps the cry from being dispatched to the other NPCs.
        if (ai.pendingRemark != KTArtificialIntelligence::NoRemark)
            if (KTSound* sound = KTSound::GetInstance()) sound->StopSoundsOf(*this);
        ai.pendingRemark = KTArtificialIntelligence::NoRemark;
        return;
    }
    const bool soldier = KTElementKind::IsSoldier(Kind());
    int32_t remark = soldier ? PainRemarkSoldier : PainRemarkCivilian;
    // Death overrides the pain remark chosen above, so a single remark is played, for a soldier or
    // for a civilian.
    if (IsDead()) remark = soldier ? DeathRemarkSoldier : DeathRemarkCivilian;
    ai.PlayRemark(remark, CryRemarkFlags, -1);
    // The other NPCs near hear the cry.
    if (KTEngine* world = KTEngine::Current())
        world->DispatchStimulus(KTStimulusKind::Cry, MapPosition(), 0.0f, this, KTEngine::NpcMask);
}

// Closes a remark that has finished playing, on two sides: the AI's pending remark if it is the
// same one, and a SayRemark command that was told to wait for the end.
void KTElementActorNPC::CommandHook41(int32_t remark)
{
    KTArtificialIntelligence& ai = *m_ai;
    int32_t current = ai.pendingRemark;
    // A civilian's pending remark is stored with an offset while the finished one arrives without
    // it: pending FirstCivilianRemark + 5 matches a finished remark 5.
    if (KTElementKind::IsCivilian(Kind())) current -= KTArtificialIntelligence::FirstCivilianRemark;
    if (current == remark) {
        // The flags are saved and the pending remark is cleared before the AI is told. If the AI
        // answers with a new remark, that one is not wiped out by this clean-up.
        const uint16_t flags = ai.pendingRemarkFlags;
        ai.pendingRemark = KTArtificialIntelligence::NoRemark;
        ai.pendingRemarkFlags = 0;
        ai.AddLogEntry(KTArtificialIntelligence::RemarkFinishedLog, 0);
        ai.OnRemarkFinished(flags);
    }
    // This part does not depend on the match above. The command still has the type SayRemark while
    // it waits, because ExecuteCommand only runs the Idle behaviour on it and leaves its own type
    // alone.
    KTSequenceElement* command = currentCommand;
    if (command && command->type == Code(ActorCommand::SayRemark) &&
        (command->FieldOr(RemarkFlagsField, 0) & WaitForRemarkFlag))
        command->SetState(KTCommandState::Done);
}

// ---- Commands ----

void KTElementActorNPC::OnCommandEnded(KTSequenceElement& command)
{
    KTElementActorHuman::OnCommandEnded(command);
    // A command waiting behind this one goes on with the act: the AI hears of its end later.
    if (command.waiting) return;
    KTArtificialIntelligence& ai = *m_ai;
    if (ai.stoppingAction) return;
    const int32_t type = command.type;
    const int32_t state = command.state;
    // A Talk command without the ThrowTarget field falls back on the current partner and therefore
    // releases it too. No event goes to the AI for a talk.
    if (type == Code(ActorCommand::Talk)) {
        // Only the end of the partner's own talk lets the partner go: a second talk refused
        // while one runs ends too.
        if (command.FieldOr(KTCommandField::ThrowTarget, talkPartnerId) == talkPartnerId) talkPartnerId = -1;
    } else if (EndsDoneOrImpossible(type)) {
        // Done and Ended both read as Done here; any other state, such as Refused, reads as
        // Impossible.
        ai.SendEvent(state != KTCommandState::Done && state != KTCommandState::Ended ? KTAIEvent::Impossible
                                                                                     : KTAIEvent::Done);
    } else if (type == Code(ActorCommand::Idle)) {
        if (IsDone(state)) ai.SendEvent(KTAIEvent::Done);
    } else if (IsMovement(type)) {
        // A movement that ends in a state other than Done or Refused sends nothing to the AI.
        if (IsDone(state)) {
            ai.SendEvent(KTAIEvent::ReachPoint);
        } else if (state == KTCommandState::Refused) {
            // The busy mark is brought up to date before CouldntReachPoint is sent, so the AI
            // finds the reason of the failure in place: it is set when a busy NPC refuses, and
            // taken back with the latch when a later refusal finds the NPC no longer busy.
            if (!ai.moveFailedLatch && IsBusy()) {
                ai.SetMoveResultFlags(KTArtificialIntelligence::BusyFlag);
            } else if (ai.moveFailedLatch && !IsBusy()) {
                ai.moveResultFlags =
                    static_cast<uint8_t>(ai.moveResultFlags & ~KTArtificialIntelligence::BusyFlag);
                ai.moveFailedLatch = 0;
            }
            ai.SendEvent(KTAIEvent::CouldntReachPoint);
        }
    } else if (EndsDoneOnly(type)) {
        // Unlike the first group, a command in the state Ended counts as Impossible here: a strike
        // that was broken off did not take place.
        ai.SendEvent(IsDone(state) ? KTAIEvent::Done : KTAIEvent::Impossible);
    }
}

void KTElementActorNPC::HandleScriptMessage(KTSequenceElement& command)
{
    switch (command.type) {
        case Code(ActorCommand::Talk):
            // A talk is refused while another partner is being served, and also when the message
            // named in the command is no longer the one the NPC has to tell. The latter happens
            // when speakMessage changes while the actor is still walking up.
            if (talkPartnerId >= 0 || command.FieldOr(TalkMessageField, NoSpeakMessage) != speakMessage) {
                command.SetState(KTCommandState::Refused, 1);
                return;
            }
            // The partner is set before the base class runs the message, so a second Talk that
            // arrives in between is already refused. OnCommandEnded frees it again.
            talkPartnerId = command.FieldOr(KTCommandField::ThrowTarget, -1);
            KTElementActorHuman::HandleScriptMessage(command);
            return;
        case Code(ActorCommand::EscortStart):
            // The lock and its release belong together: an EscortStart needs an EscortEnd later to
            // release the AI. Both commands are done at once and take no time in the sequence.
            m_ai->Lock(false);
            command.SetState(KTCommandState::Done);
            return;
        case Code(ActorCommand::EscortEnd):
            m_ai->Unlock();
            command.SetState(KTCommandState::Done);
            return;
        case Code(ActorCommand::ShowNpc):
            SetDisplayed(true, false);
            command.SetState(KTCommandState::Done);
            return;
        default:
            KTElementActorHuman::HandleScriptMessage(command);
    }
}

void KTElementActorNPC::ExecuteCommand(KTSequenceElement& command, int32_t type)
{
    // A type of 0 means the command's own type; another value makes the command behave as that
    // type while its own type stays. The base class gets the argument unchanged and can tell the
    // two cases apart.
    const int32_t code = type != 0 ? type : command.type;
    if (code == Code(ActorCommand::NpcTurnSteps)) {
        command.AddOrder(TurnStepAction);
        return;
    }
    if (code == Code(ActorCommand::SayRemark)) {
        const int32_t flags = command.FieldOr(RemarkFlagsField, 0);
        m_ai->PlayRemark(command.FieldOr(RemarkField, 0), static_cast<uint16_t>(flags),
                         command.FieldOr(RemarkVariantField, -1));
        // Waiting makes sense only if a sound will really play, since it is the end of the remark
        // that completes the command in CommandHook41. With sound off or no sound system the
        // command would wait for an end that never comes, so it is done at once.
        if ((flags & WaitForRemarkFlag) && KTSound::GetInstance() && g_launchSettings.soundOn)
            ExecuteCommand(command, Code(ActorCommand::Idle));
        else
            command.SetState(KTCommandState::Done);
        return;
    }
    KTElementActorHuman::ExecuteCommand(command, type);
}

int32_t KTElementActorNPC::RunAction(KTOrder* order)
{
    // A dormant NPC reports Running even without an order, so its orders stay where they are
    // instead of being finished.
    if (dormant) return KTActionStatus::Running;
    if (!order) return KTActionStatus::Finished;
    if (order->animation != TurnStepAction) return KTElementActorHuman::RunAction(order);
    // The body is turned a little further on each call while the step animation loops, so the turn
    // and the steps run side by side. The action state follows the animation: Standing when it
    // starts, Resting at its key frame.
    m_placement.TurnTowardsTarget();
    const auto status = static_cast<int32_t>(sprite.PlayAnimation(nullptr, TurnStepAction, PlayMode::Loop));
    if (status == KTActionStatus::KeyFrame)
        SetActionState(KTHumanPosture::Resting, KTStance::Normal);
    else if (status == KTActionStatus::Started)
        SetActionState(KTHumanPosture::Standing, KTStance::Normal);
    return status;
}

// ---- Interactions ----

bool KTElementActorNPC::HasSpeakMessage() const
{
    // The message alone is not enough: the NPC must be able to act, and one who is fleeing talks
    // only once it has reached its hiding place. The icon, the cursor and the click all ask here,
    // so they agree with each other.
    return speakMessage != NoSpeakMessage && !IsOutOfAction() &&
           (m_ai->state != KTAIState::Fleeing || m_ai->substate == KTAISubstate::FleeingHiding);
}

void KTElementActorNPC::OverheadIcons(std::array<uint16_t, 5>& icons) const
{
    // Every slot starts at 0, which means no icon. The dead and the unconscious keep it that way,
    // whatever messages or witnessed acts they still hold.
    icons = {};
    if (IsDead() || IsUnconscious()) return;
    const KTEngine* world = KTEngine::Current();
    const int32_t campaignSide = world ? world->campaignSideVariant : 0;
    if (HasSpeakMessage()) icons[TalkRecord] = campaignSide == 1 ? TalkIcon : TalkIconOtherSide;
    if (legalStatus == WantedStatus) {
        // The first player character stands for the whole party: the wanted icon is shown only if
        // that one belongs to side 1. With no player characters the slot stays empty.
        const KTWorldElement* first = world && !world->PlayerCharacters().empty()
                                          ? world->FindById(world->PlayerCharacters().front())
                                          : nullptr;
        if (first && first->GetSide() == 1) icons[StatusRecord] = WantedIcon;
    } else if (legalStatus == ProtectedStatus) {
        icons[StatusRecord] = ProtectedIcon;
    }
    if (!interactionQueue.empty()) icons[WitnessRecord] = WitnessIcon;
}

void KTElementActorNPC::PrepareOverheadIcons(bool& skip)
{
    std::array<uint16_t, 5> icons{};
    OverheadIcons(icons);
    // The index in the array is also the number of the overhead record, so the talk, status and
    // witness icons can show together without replacing one another.
    for (uint32_t record = 0; record < icons.size(); ++record)
        if (icons[record] != 0) ShowOverheadIcon(record, icons[record]);
    KTElementActorHuman::PrepareOverheadIcons(skip);
}

bool KTElementActorNPC::CanBeStruck() const
{
    // Shared by the cursor and the click for clubs and chloroform, so a refused cursor goes with
    // an order that is not given. Someone tied, carried tied or held by a captor is no target
    // although conscious.
    const uint16_t posture = Posture();
    constexpr uint16_t CarriedTied = 11;
    return !IsDead() && !IsUnconscious() && posture != KTHumanPosture::Tied && posture != CarriedTied &&
           captorId < 0;
}

bool KTElementActorNPC::AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId)
{
    // A hidden or inactive NPC takes no interaction of any kind, not even those that the base
    // class would handle.
    if (!IsDisplayed() || !activated) return false;
    if (kind != ActorInteraction) return KTWorldElement::AcceptsInteraction(kind, point, actorId);
    KTElementActorHuman* actor = FindHuman(actorId);
    const bool hit = sprite.HitTest(point, 0, false);
    // The object in the actor's hand decides first; talking and disarming are reached only with
    // empty hands. An actor with a gun therefore aims at an NPC who has something to say.
    if (actor && actor->HeldObject()) {
        const auto type = static_cast<KTObjectType>(actor->HeldType());
        const auto subtype = static_cast<KTObjectSubtype>(actor->HeldSubtype());
        switch (type) {
            case KTObjectType::Gun:
            case KTObjectType::Club:
                return hit;
            case KTObjectType::Stuff:
                if (subtype == KTObjectSubtype::Chloroform || subtype == KTObjectSubtype::Handcuff ||
                    subtype == KTObjectSubtype::Rope)
                    return hit;
                return KTWorldElement::AcceptsInteraction(kind, point, actorId);
            case KTObjectType::Throwable:
                return subtype == KTObjectSubtype::ThrowKnife && hit;
            default:
                return false;
        }
    }
    KTEngine* world = KTEngine::Current();
    // With empty hands the NPC does not answer while a selection is being made, so that it does
    // not catch the pointer.
    if (world && world->IsSelectionActive()) return false;
    if (HasSpeakMessage() || stance == KTStance::HandsUp) return hit;
    return KTWorldElement::AcceptsInteraction(kind, point, actorId);
}

uint16_t KTElementActorNPC::InteractionCursor(const KTElementActorHuman& actor) const
{
    const auto subtype = static_cast<KTObjectSubtype>(actor.HeldSubtype());
    const uint16_t posture = Posture();
    // Unconscious alone is not enough for binding: the posture must also be Unconscious, which
    // leaves out someone who is already tied. Interact repeats the same condition.
    const bool lyingKnockedOut = !IsDead() && IsUnconscious() && posture == KTHumanPosture::Unconscious;
    switch (static_cast<KTObjectType>(actor.HeldType())) {
        case KTObjectType::Gun:
            // Aiming and throwing ask the same world control functions as the click does. The
            // casts are needed because those functions take changeable references while this
            // method is const.
            return !IsDead() &&
                           Control().CanAimAt(const_cast<KTElementActorHuman&>(actor), TargetPoint(*this))
                       ? CursorId::AimInCone
                       : CursorId::AimOutOfCone;
        case KTObjectType::Club:
            if (subtype == KTObjectSubtype::Knuckle)
                return CanBeStruck() ? CursorId::NpcKnuckle : CursorId::NpcKnuckleRefused;
            if (subtype == KTObjectSubtype::Knife)
                return CanBeStruck() ? CursorId::NpcKnife : CursorId::NpcKnifeRefused;
            return CanBeStruck() ? CursorId::NpcClub : CursorId::NpcClubRefused;
        case KTObjectType::Stuff:
            if (subtype == KTObjectSubtype::Chloroform)
                return CanBeStruck() ? CursorId::NpcChloroform : CursorId::NpcChloroformRefused;
            // Handcuffs also work on someone awake with raised hands, whereas the rope needs a
            // victim lying knocked out.
            if (subtype == KTObjectSubtype::Handcuff)
                return stance == KTStance::HandsUp || lyingKnockedOut ? CursorId::NpcHandcuff
                                                                      : CursorId::NpcHandcuffRefused;
            if (subtype == KTObjectSubtype::Rope)
                return lyingKnockedOut ? CursorId::NpcRope : CursorId::NpcRopeRefused;
            return CursorId::NoPending;
        case KTObjectType::Throwable:
            if (subtype != KTObjectSubtype::ThrowKnife) return CursorId::NoPending;
            return !IsDead() && Control().CanThrowAt(const_cast<KTElementActorHuman&>(actor),
                                                     const_cast<KTElementActorNPC&>(*this))
                       ? CursorId::NpcThrowKnife
                       : CursorId::NpcThrowKnifeRefused;
        default:
            return CursorId::NoPending;
    }
}

void KTElementActorNPC::SetInteractionCursor(int32_t kind, int32_t actorId)
{
    KTEngine* world = KTEngine::Current();
    KTElementActorHuman* actor = FindHuman(actorId);
    if (!world || !actor || kind != static_cast<int32_t>(ActorInteraction)) return;
    if (actor->HeldObject()) {
        const uint16_t cursor = InteractionCursor(*actor);
        // NoPending stands for no opinion: the pointer keeps the cursor it has and no gauge is
        // drawn.
        if (cursor == CursorId::NoPending) return;
        world->SetPointerCursor(cursor);
        const auto type = static_cast<KTObjectType>(actor->HeldType());
        const bool knife = type == KTObjectType::Throwable;
        // The throwable case can only be the throwing knife here, since the others have returned
        // with NoPending. The test of the maximum health guards the division below.
        if ((type == KTObjectType::Gun || type == KTObjectType::Club || knife) && character &&
            GetMaxHealth() > 0)
            DrawLifeGauge(static_cast<float>(character->GetLifePoints()) / static_cast<float>(GetMaxHealth()),
                          LifeGaugeOffset, 120, 160, 100);
        return;
    }
    if (HasSpeakMessage())
        world->SetPointerCursor(CursorId::NpcTalk);
    else if (stance == KTStance::HandsUp)
        world->SetPointerCursor(CursorId::NpcDisarm);
}

bool KTElementActorNPC::Interact(int32_t mode, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags)
{
    KTEngine* world = KTEngine::Current();
    KTElementActorHuman* actor = FindHuman(actorId);
    // Without a human actor there is no hand to look into, so the base class deals with the click.
    if (!actor) return KTWorldElement::Interact(mode, point, actorId, flags);
    bool planning = false;
    if (flags & PlanFlag) {
        // The plan flag counts only in the slowed world; elsewhere it breaks off what the actor is
        // doing and the click does nothing more.
        if (!world || !world->SlowedWorld()) {
            actor->StopCurrentAction(ActorInterrupt);
            return true;
        }
        planning = true;
    }
    auto* pc = dynamic_cast<KTElementActorPC*>(actor);
    const auto subtype = static_cast<KTObjectSubtype>(actor->HeldSubtype());
    const uint16_t posture = Posture();
    const bool lyingKnockedOut = !IsDead() && IsUnconscious() && posture == KTHumanPosture::Unconscious;
    if (actor->HeldObject()) {
        switch (static_cast<KTObjectType>(actor->HeldType())) {
            case KTObjectType::Gun:
                if (IsDead()) return true;
                if (Control().CanAimAt(*actor, TargetPoint(*this))) {
                    // In planning, a player character only remembers target and weapon, and
                    // nothing is started here. Only the gun and the club have this form; an actor
                    // who is not a player character gets the order at once even with the flag.
                    if (planning && pc) {
                        pc->pendingTargetId = Id();
                        pc->pendingWeaponId = actor->heldObjectId;
                    } else {
                        Control().OrderWeaponUse(*actor, TargetPoint(*this), Id());
                    }
                }
                return true;
            case KTObjectType::Club:
                if (!CanBeStruck()) return true;
                if (planning && pc) {
                    pc->pendingTargetId = Id();
                    pc->pendingWeaponId = actor->heldObjectId;
                    return true;
                }
                // The walk ends at the anchor distance of the strike animation scaled by
                // StrikeReach, so that the blow starts where the animation can reach the NPC. The
                // acts below use the anchor distance of their own animation unscaled.
                StartActOn(*this, *actor, ActorCommand::Strike,
                           StrikeReach * Control().AnchorDistance(*actor, StrikeAnimation));
                return true;
            case KTObjectType::Stuff:
                if (subtype == KTObjectSubtype::Chloroform) {
                    if (CanBeStruck())
                        StartActOn(*this, *actor, ActorCommand::Chloroform,
                                   Control().AnchorDistance(*actor, ChloroformAnimation));
                    return true;
                }
                if (subtype == KTObjectSubtype::Handcuff) {
                    if (stance == KTStance::HandsUp || lyingKnockedOut)
                        StartActOn(*this, *actor, ActorCommand::Handcuff,
                                   Control().AnchorDistance(*actor, BindAnimation));
                    return true;
                }
                if (subtype == KTObjectSubtype::Rope) {
                    if (lyingKnockedOut)
                        StartActOn(*this, *actor, ActorCommand::TieUp,
                                   Control().AnchorDistance(*actor, BindAnimation));
                    return true;
                }
                return KTWorldElement::Interact(mode, point, actorId, flags);
            case KTObjectType::Throwable: {
                if (subtype != KTObjectSubtype::ThrowKnife) return false;
                if (IsDead()) return true;
                // A throw needs no approach: it is ordered from where the actor stands and only if
                // the control says the throw is possible. The held object is named in the command
                // as the item to throw.
                if (Control().CanThrowAt(*actor, *this))
                    if (KTSequenceManager* manager = KTSequenceManager::Current()) {
                        auto throwing = std::make_unique<KTSequenceElementGeneric>(
                            1, Code(ActorCommand::Throw), actor->Id());
                        throwing->AddField(KTCommandField::ThrowTarget, Id());
                        throwing->AddField(KTCommandField::Item, actor->heldObjectId);
                        manager->CreateSequence(std::move(throwing));
                    }
                return true;
            }
            default:
                return false;
        }
    }
    if (HasSpeakMessage()) {
        // When several selected characters are given the same click, only the nearest with empty
        // hands goes; for the others this returns false. The disarming below follows the same
        // rule.
        if (!world || NearestEmptyHandedSelected(*world, MapPoint()) != actorId) return false;
        auto talk = std::make_unique<KTSequence>();
        // With speakOnce the actor's opening remark takes group 1 and the Talk group 2; without it
        // the Talk itself is in group 1.
        int32_t group = 1;
        if (speakOnce) {
            auto line =
                std::make_unique<KTSequenceElementGeneric>(group++, Code(ActorCommand::SayRemark), actorId);
            line->AddField(RemarkField, SpeakFirstRemark);
            line->AddField(RemarkVariantField, -1);
            line->AddField(RemarkFlagsField, 0);
            talk->AddElement(std::move(line));
        }
        // The Talk is a command of the NPC and not of the actor, so it arrives in this NPC's
        // HandleScriptMessage. The message is written down now and compared there with the one
        // valid on arrival.
        auto listen = std::make_unique<KTSequenceElementGeneric>(group, Code(ActorCommand::Talk), Id());
        listen->AddField(TalkMessageField, speakMessage);
        listen->AddField(TalkScriptIndexField, ScriptObjectIndex(*world, actorId));
        const KTStateHuman* record = actor->CharacterRecord();
        listen->AddField(TalkCharacterField, record && record->GetProfile()
                                                 ? static_cast<int32_t>(record->GetProfile()->actorTableId)
                                                 : 0);
        // The field named ThrowTarget carries the talking actor here. HandleScriptMessage takes
        // the partner from it and OnCommandEnded compares it, so it must be set for the talk to be
        // released correctly.
        listen->AddField(KTCommandField::ThrowTarget, actorId);
        talk->AddElement(std::move(listen));
        StartWalkTo(*this, actorId, TalkDistance, std::move(talk));
        return true;
    }
    if (stance == KTStance::HandsUp) {
        if (!world || NearestEmptyHandedSelected(*world, MapPoint()) != actorId) return false;
        StartActOn(*this, *actor, ActorCommand::Disarm, Control().AnchorDistance(*actor, DisarmAnimation));
        return true;
    }
    return KTWorldElement::Interact(mode, point, actorId, flags);
}

void KTElementActorNPC::QueueInteraction(int32_t firstId, int32_t secondId, uint32_t code, uint32_t value)
{
    // The order differs from the parameters: the code comes first in the stored event, before the
    // two ids. A non-empty queue also shows the witness icon in OverheadIcons.
    interactionQueue.push_back({static_cast<int32_t>(code), firstId, secondId, value});
}

// Swapping with an empty temporary also gives back the memory, which clear would keep.
void KTElementActorNPC::TidyInteractionQueue() { std::vector<KTAggressionEvent>().swap(interactionQueue); }

std::array<KTLifeGaugeBox, 3> KTElementActorNPC::LifeGaugeBoxes(float fraction, int32_t offset, uint8_t red,
                                                                uint8_t green, uint8_t blue) const
{
    constexpr int32_t Width = 20, Height = 3;
    const int32_t x = static_cast<int32_t>(m_placement.mapPosition.x - Width / 2);
    const int32_t y = static_cast<int32_t>(m_placement.mapPosition.y + static_cast<float>(offset));
    // The fraction is cut to whole units: 37 of 50 life points give 0.74 * 20 = 14.8, so 14. Below
    // one twentieth the filled part is 0 wide.
    const auto filled = static_cast<int32_t>(fraction * Width);
    // The boxes are listed from back to front: black ground, coloured part, darker bottom line. At
    // map x 100, y 200 with offset -40 and half life, they span x 90 to 110, 90 to 100 and 90 to
    // 100; the first two cover y 160 to 163, the last 162 to 163.
    return {{{x, y, x + Width, y + Height, 0, 0, 0},
             {x, y, x + filled, y + Height, red, green, blue},
             {x, y + Height - 1, x + filled, y + Height, static_cast<uint8_t>(red / 2),
              static_cast<uint8_t>(green / 2), static_cast<uint8_t>(blue / 2)}}};
}

void KTElementActorNPC::DrawLifeGauge(float fraction, int32_t offset, uint8_t red, uint8_t green,
                                      uint8_t blue)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    for (const KTLifeGaugeBox& gauge : LifeGaugeBoxes(fraction, offset, red, green, blue)) {
        // An empty gauge has coloured boxes of no width; they are skipped and only the black
        // ground is drawn.
        if (gauge.x1 <= gauge.x0) continue;
        // Map units to the back buffer: the view's corner lies at the screen offset.
        const float dx = frame.screenOffset.x - frame.viewBox.min.x,
                    dy = frame.screenOffset.y - frame.viewBox.min.y;
        const QFGeoBoundingBox2D box(static_cast<float>(gauge.x0) + dx, static_cast<float>(gauge.y0) + dy,
                                     static_cast<float>(gauge.x1) + dx, static_cast<float>(gauge.y1) + dy);
        draw->Fill(0, &box, KTDebugOverlay::ConvertColour(gauge.red, gauge.green, gauge.blue, 16), 0);
    }
}
