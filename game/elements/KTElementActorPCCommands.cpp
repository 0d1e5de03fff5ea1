// The player character's side of the command machinery: the closing element of a walk and the
// crouch and stand commands on reception, the attack it goes on with while idle, scripted
// speech, its own command classes, requirements and reach tests, the inventory operations that
// tell the interface, what it may pick up, hand-overs, and the experience it earns. Everything
// else is the human's.

#include <memory>

#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGame.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTPageServices.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTSector.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {

using AC = ActorCommand;
namespace CS = KTCommandState;
// Sequence elements keep their type as a plain int32_t, so the enum is converted before comparing.
// Being constexpr, the result can stand as a case label beside the bare command numbers used
// below.
constexpr int32_t Code(ActorCommand code) { return static_cast<int32_t>(code); }

// The reason a crouch or a stand stops what the character was doing.
constexpr uint32_t PostureChangeStop = 7;
// The blow a pending attack with a club walks up to give, and how near it walks.
constexpr uint32_t StrikeAnimation = 313;
// A factor on the anchor distance of the blow: an anchor distance of 50 lets the walk stop at 40,
// so the character ends inside the blow's distance and not on its edge.
constexpr float StrikeReach = 0.8f;
// The action that answers finished at once.
constexpr uint32_t CrossingPause = static_cast<uint32_t>(KTActorAction::CrossingPause);
// The field of an object used on a target (command 54).
constexpr int32_t UsedObjectField = 3;
// Reach of the commands that ask for a distance: squared map distances.
constexpr float TakeReach2 = 3600.0f;
// Roots for comparison: TakeReach2 is 60 units, this one 40 and NearReach2 45. They are compared
// with squared lengths only; a plain distance must never be put against them.
constexpr float TalkReach2 = 1600.0f;
constexpr float NearReach2 = 2025.0f;

// The four-letter profile id, first letter lowest.
constexpr uint32_t ProfileId(const char (&id)[5])
{
    // Each letter goes through uint8_t first, so a negative char cannot smear its sign over the
    // higher bytes. "UPSH" gives 0x48535055: U (0x55) lowest, H (0x48) highest. The array
    // parameter of five accepts exactly four letters and the closing zero.
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
           uint32_t(uint8_t(id[3])) << 24;
}
// The skill upgrades, in the order of the skills they raise.
constexpr uint32_t kUpgradeIds[kSkillCount] = {ProfileId("UPSH"), ProfileId("UPTH"), ProfileId("UPCC"),
                                               ProfileId("UPFA"), ProfileId("UPCH")};

// Negative ids stand for "none" and are never looked up. The result is also null while no engine
// is current, so callers have to test it.
KTWorldElement* Find(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    return world && id >= 0 ? world->FindById(id) : nullptr;
}

KTElement* FindElement(int32_t id)
{
    KTWorldElement* found = Find(id);
    return found ? found->AsElement() : nullptr;
}

// The removed value travels as the message's number: 0 after an addition, 1 after a removal.
void PostInventoryChanged(KTElementActorPC& pc, int32_t removed)
{
    KTMessageData message(ElementCommand::RefreshPortrait, &pc, removed);
    KTMessenger::GetInstance()->Dispatch(message);
}

// Keys and keycodes that are used up say so when they leave.
void TellEmptyKey(int32_t objectId)
{
    const KTElement* object = FindElement(objectId);
    const KTObjectProfile* profile = object ? object->GetObjectProfile() : nullptr;
    // Only a key or keycode whose object count has reached 0 is reported; one with uses left goes
    // silently. The type test comes first because the count matters for these two types alone.
    if (!profile || (profile->type != KTObjectType::Key && profile->type != KTObjectType::KeyCode) ||
        object->GetObjectCount() != 0)
        return;
    if (KTGame* game = KTGame::GetCurrent()) game->AddToHistory(GetMenuText(KTElementActorPC::EmptyKeyText));
}

// The object a use, a throw or a put-down deals with; -1 for other commands.
int32_t ObjectOf(const KTSequenceElement& command)
{
    // Each command keeps its object in a different place: a numbered field, the Item field or the
    // partner. The -1 for a missing field or another command makes the later lookup find nothing.
    switch (command.type) {
        case Code(AC::Reload):
            return command.FieldOr(UsedObjectField, -1);
        case Code(AC::Throw):
            return command.FieldOr(KTCommandField::Item, -1);
        case Code(AC::PutDown):
            return KTElementActorHuman::PartnerOf(command);
        default:
            return -1;
    }
}

}  // namespace

// ---- Reception and execution ----

bool KTElementActorPC::ReceiveCommand(KTSequenceElement& command)
{
    // Every command received wakes the character. RunAction answers Running for as long as dormant
    // is set, so without this reset the new command's orders would never advance.
    dormant = 0;
    // This command is completed on arrival and never reaches the human's reception. Its line is
    // played with flags 0, so the pause and repeat filters of PlayVoiceLine can hold it back.
    if (command.type == Code(AC::CloseMovement)) {
        command.SetState(CS::Done);
        PlayVoiceLine(MoveClosedLine, 0, -1);
        return true;
    }
    // The running action is stopped before the human's reception sees the posture change. A
    // blocking command is left to run, and without a current command there is nothing to stop.
    if ((command.type == Code(AC::Crouch) || command.type == Code(AC::StandUp)) && currentCommand &&
        !currentCommand->IsBlocking())
        StopCurrentAction(PostureChangeStop);
    return KTElementActorHuman::ReceiveCommand(command);
}

void KTElementActorPC::ExecuteCommand(KTSequenceElement& command, int32_t type)
{
    // A nonzero type overrides the command's own, which lets one command be run as another: a
    // waiting speech below calls this method again with Idle while its element stays the same.
    const int32_t code = type != 0 ? type : command.type;
    switch (code) {
        case Code(AC::Idle): {
            auto* target = dynamic_cast<KTElementActorHuman*>(FindElement(pendingTargetId));
            const KTStateHuman* record = target ? target->character : nullptr;
            const KTObjectProfile* weapon = HeldProfile();
            // The attack goes on only against a living target that is not stunned beyond the
            // limit, and only with the weapon it was ordered with still in hand. Testing
            // pendingWeaponId >= 0 matters: with empty hands and no pending weapon both ids could
            // be -1 and would compare equal.
            bool goesOn = target && !target->IsDead() && record &&
                          record->GetKnockout() <= PendingStunLimit && pendingWeaponId >= 0 &&
                          pendingWeaponId == heldObjectId && weapon;
            if (goesOn && weapon->type == KTObjectType::Gun) {
                QFVector3 at;
                target->GetPosition3D(at);
                // A target that cannot be aimed at from here ends the pending attack: goesOn turns
                // false and the target is cleared below. The character does not walk to find a
                // better spot.
                if (CanAimAt(at))
                    OrderWeaponUse(at, target->Id());
                else
                    goesOn = false;
            } else if (goesOn && weapon->type == KTObjectType::Club) {
                // With a club the character first has to get near, so a new sequence is registered
                // while this idle command runs on. Without a manager nothing is ordered, but the
                // target stays pending for the next idle.
                if (KTSequenceManager* manager = KTSequenceManager::Current()) {
                    auto walk =
                        std::make_unique<KTSequenceElementMovement>(1, Code(AC::Follow), Id(), 0u, 1.0f);
                    walk->targetElement = target->Id();
                    walk->targetPosition = target->MapPosition();
                    walk->stopDistance = GetAnchorDistance(StrikeAnimation) * StrikeReach;
                    // The strike hangs on the walk as its follow-up and is not a second element of
                    // the registered sequence.
                    walk->followUp = std::make_unique<KTSequence>();
                    walk->followUp->AddElement(
                        std::make_unique<KTSequenceElementDerived>(1, Code(AC::Strike), Id(), target->Id()));
                    auto sequence = std::make_unique<KTSequence>();
                    sequence->AddElement(std::move(walk));
                    manager->RegisterSequence(std::move(sequence));
                }
            }
            // Reached with goesOn false when the target is gone, dead or too stunned, the weapon
            // has changed, or the aim failed. Clearing here keeps later idles from testing the
            // same lost target again.
            if (!goesOn) ClearPendingTarget();
            break;
        }
        case Code(AC::WaitTicks):
        case Code(AC::WaitTicksAlt):
            // Set before the shared call at the end, so the human's part already finds the count.
            // A command without a duration waits 0 ticks.
            waitTicks = command.FieldOr(KTCommandField::Duration, 0);
            break;
        case Code(AC::PutAway):
            // Putting the weapon away also gives up the attack that idling would otherwise resume.
            ClearPendingTarget();
            break;
        case Code(AC::SayRemark): {
            const int32_t flags = command.FieldOr(SpeechFlagsField, 0);
            const int32_t kind = command.FieldOr(SpeechKindField, 0);
            int32_t index = command.FieldOr(SpeechIndexField, -1);
            const KTCharacterProfile* profile = character ? character->GetProfile() : nullptr;
            const uint32_t speech = profile ? profile->actorTableId : 0;
            // An index of -1 asks for a random line. It is settled here, before the voice and the
            // text are started, so that both use the same line. With no lines known the index
            // stays -1 and is passed on as it is, which also avoids a division by zero.
            if (index == -1) {
                const int32_t count = KTPageServices::Get().GetActorLineCount(speech, kind);
                if (count > 0) index = QFRandom() % count;
            }
            PlayVoiceLine(kind, SpeechVoiceFlags, index);
            if (flags & SpeechShowsTextFlag)
                if (KTGame* game = KTGame::GetCurrent())
                    game->ShowText(KTPageServices::Get().GetActorLine(speech, kind, index), SpeechTextFrames);
            // A speech that waits for its line idles until the line's end completes it.
            if ((flags & SpeechWaitsFlag) && g_launchSettings.soundOn)
                ExecuteCommand(command, Code(AC::Idle));
            else
                command.SetState(CS::Done);
            // Leaves without the shared call at the end: a waiting speech has already reached the
            // human's part as Idle, and one that does not wait is done. With the sound switched
            // off even a waiting speech ends at once.
            return;
        }
        default:
            break;
    }
    // Passes the original type on, not code, so the human's method gets the same override, or 0
    // for none, that this one was given.
    KTElementActorHuman::ExecuteCommand(command, type);
}

void KTElementActorPC::GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA,
                                              uint32_t& maskB, uint32_t& maskC)
{
    const int32_t code = command.type;
    // Writes all three masks, so nothing of what the caller had in them survives for the commands
    // listed here. Of the values used, 65 is bits 0 and 6 and 17 is bits 0 and 4; every listed
    // command therefore has bit 0 in both masks.
    const auto set = [&](uint32_t a, uint32_t b) {
        maskA = a;
        maskB = b;
        maskC = 0;
    };
    if (code == 9 || (code >= 111 && code <= 116))
        set(1, 1);
    else if (code == 100)
        set(65, 17);
    else if (code == 105 || code == 106 || code == 110)
        set(1, 17);
    else
        KTElementActorHuman::GetCommandRequirements(command, maskA, maskB, maskC);
}

int32_t KTElementActorPC::GetCommandClass(const KTSequenceElement& command)
{
    // A class already stored in the command wins over the table below. The command is const here,
    // so a class worked out by the switch is returned but not stored.
    if (command.commandClass != ClassNotComputed) return command.commandClass;
    switch (command.type) {
        case Code(AC::ScriptTeleport):
        case Code(AC::CloseMovement):
        case 99:
            return 10;
        case Code(AC::Crouch):
        case Code(AC::StandUp):
            return 7;
        case 91:
        case 100:
            return 0;
        case 105:
        case 106:
        case 110:
        case 111:
        case 112:
        case 113:
        case 114:
        case 115:
        case 116:
            return 8;
        default:
            return KTElementActorHuman::GetCommandClass(command);
    }
}

int32_t KTElementActorPC::RunAction(KTOrder* order)
{
    // Running keeps the order in place, untouched, until ReceiveCommand clears dormant. The test
    // comes before the others, so even a missing order does not count as finished while the
    // character is dormant.
    if (dormant) return KTActionStatus::Running;
    if (!order || order->animation == CrossingPause) return KTActionStatus::Finished;
    return KTElementActorHuman::RunAction(order);
}

void KTElementActorPC::PlanHitReaction(KTSequenceElementDamage& command)
{
    // The carried body is let go before the human plans the reaction; afterwards the posture
    // tested here may already have been replaced.
    if (Posture() == KTHumanPosture::Carrying) DropCarriedBody();
    KTElementActorHuman::PlanHitReaction(command);
}

bool KTElementActorPC::CanExecuteCommand(const KTSequenceElement& command, bool distanceCheck)
{
    // Dead, unconscious or tied characters can do none of the commands that ask this. With
    // ignoreArea false, standing in a Building sector refuses as well; a character without a
    // sector passes.
    const auto moves = [&](bool ignoreArea) {
        if (IsDead() || IsUnconscious() || Posture() == KTHumanPosture::Tied) return false;
        return ignoreArea || !m_placement.sector || !(m_placement.sector->kind & KTSectorKind::Building);
    };
    KTWorldElement* target = Find(PartnerOf(command));
    // Works without a square root and includes the border: a target exactly 40 units away gives
    // 1600 and still passes TalkReach2. A missing target is never near.
    const auto near = [&](float reach2) {
        const KTElement* element = target ? target->AsElement() : nullptr;
        return element && (static_cast<QFGeoPoint2D>(element->MapPosition()) - m_placement.mapPosition)
                                  .LengthSquared(1.0f) <= reach2;
    };
    switch (command.type) {
        case Code(AC::GoTo):
        case Code(AC::Walking):
        case Code(AC::WaitingForPath):
        case Code(AC::Crouch):
        case Code(AC::StandUp):
            return moves(true);
        case Code(AC::Follow):
            // A walk without a target is allowed here; a target that exists must be activated.
            return moves(true) && (!target || target->IsActivated());
        case 101: {
            // The target must be lying, and must be activated unless it is unconscious or dead.
            // One that is merely tied therefore still needs to be activated.
            if (!moves(true) || !target) return false;
            const uint16_t posture = target->GetPosture();
            const bool lies = posture == KTHumanPosture::Unconscious || posture == KTHumanPosture::Tied ||
                              posture == KTHumanPosture::Dead;
            if (!(target->IsActivated() || target->IsUnconscious() || target->IsDead()) || !lies)
                return false;
            return !distanceCheck || near(TakeReach2);
        }
        case Code(AC::ArrivalCheck):
        case Code(AC::Idle):
        case Code(AC::WaitTicks):
        case Code(AC::WaitTicksAlt):
        case Code(AC::WaitForSector):
        case Code(AC::Turn):
        case Code(AC::TurnInPlace):
        case Code(AC::TurnAlt):
        case Code(AC::CrossLink):
        case Code(AC::CloseMovement):
        case 99:
            // These pass whatever state the character is in, even dead or tied, and without
            // looking at a target.
            return true;
        case 105:
            return moves(false);
        case 111: {
            // The building rule is tied to the distance check: a test without distance asks
            // whether the command is possible at all and passes from inside a building, while the
            // test with distance refuses there.
            if (!moves(!distanceCheck)) return false;
            // The target must have its script part bound.
            const auto* scripted = target ? dynamic_cast<const KTScriptable*>(target->AsElement()) : nullptr;
            if (!scripted || !scripted->IsBound()) return false;
            return !distanceCheck || near(TalkReach2);
        }
        case 112:
        case 113:
            if (!moves(!distanceCheck) || !target || !target->IsActivated()) return false;
            return !distanceCheck || near(TalkReach2);
        case 114:
            // Without the distance check this is accepted with no look at target or posture; with
            // it, near also demands that the target exists.
            return !distanceCheck || near(NearReach2);
        default:
            return KTElementActorHuman::CanExecuteCommand(command, distanceCheck);
    }
}

void KTElementActorPC::OnCommandEnded(KTSequenceElement& command)
{
    // A walk carries no object of its own, so for Follow, or a walk with the follow-target flag,
    // the object is taken from the first element of the follow-up. A walk that was to lead to a
    // throw thus resets the item to be thrown. Other commands answer for themselves.
    int32_t object = ObjectOf(command);
    const bool walk = command.type == Code(AC::GoTo) || command.type == Code(AC::Walking);
    if (command.type == Code(AC::Follow) || (walk && (command.flags & KTSequenceElement::FollowTargetFlag)))
        if (followUpSequence && followUpSequence->ElementCount() > 0)
            object = ObjectOf(followUpSequence->ElementAt(0));
    // An id of -1 finds nothing, so commands without an object leave the inventory display alone.
    if (KTElement* dealt = FindElement(object))
        KTInterfaceServices::Get().ResetInventoryItemFlag(this, dealt);
    KTElementActorHuman::OnCommandEnded(command);
}

// ---- Inventory ----

bool KTElementActorPC::AddInventoryObject(int32_t objectId, bool notify)
{
    const bool added = KTElementActorHuman::AddInventoryObject(objectId, notify);
    // The interface is told whenever notify is set, whatever the human's method answered; the
    // result goes to the caller only.
    if (notify) PostInventoryChanged(*this, 0);
    return added;
}

bool KTElementActorPC::RemoveInventoryAt(uint32_t index, bool notify)
{
    // The id has to be read before the removal, since afterwards this index may name another item
    // or none. An index out of range skips the message only; the human's method still gets it and
    // decides the result.
    if (character && index < character->GetItems().size()) TellEmptyKey(character->GetItems()[index]);
    const bool removed = KTElementActorHuman::RemoveInventoryAt(index, notify);
    if (notify) PostInventoryChanged(*this, 1);
    return removed;
}

bool KTElementActorPC::RemoveInventoryObject(int32_t objectId, bool notify)
{
    // Done before the removal, while the object can still be looked up. The history entry does not
    // depend on notify, unlike the portrait message.
    TellEmptyKey(objectId);
    const bool removed = KTElementActorHuman::RemoveInventoryObject(objectId, notify);
    if (notify) PostInventoryChanged(*this, 1);
    return removed;
}

bool KTElementActorPC::CanCollect(int32_t objectId) const
{
    KTElement* object = FindElement(objectId);
    const KTObjectProfile* profile = object ? object->GetObjectProfile() : nullptr;
    if (!profile) return false;
    // An upgrade is judged by its skill alone: it may be taken while that level is below the
    // limit, and the interface is not asked. The loop index serves both as place in kUpgradeIds
    // and as skill, so the two orders must stay the same.
    for (size_t skill = 0; skill < kSkillCount; ++skill)
        if (profile->id == kUpgradeIds[skill])
            return character && character->GetSkillLevel(static_cast<KTSkill>(skill)) < UpgradeLevelLimit;
    // Everything else is left to the interface. The cast is needed because the service takes a
    // non-const character.
    return KTInterfaceServices::Get().InventoryHasItemFor(const_cast<KTElementActorPC*>(this), object);
}

bool KTElementActorPC::GiveObject(int32_t objectId, int32_t receiverId)
{
    // The object leaves the giver first, and the hand is emptied before the idle action starts.
    // These steps happen whoever the receiver is, and they are not undone if the receiver then
    // refuses.
    RemoveInventoryObject(objectId, true);
    if (heldObjectId == objectId) heldObjectId = -1;
    StartIdleAction(KTActorAction::None);
    KTWorldElement* receiver = Find(receiverId);
    // A receiver that is missing or not human counts as a successful hand-over. False comes back
    // only when a human's inventory does not take the object.
    if (!receiver || !KTElementKind::IsHuman(receiver->Kind())) return true;
    auto* human = dynamic_cast<KTElementActorHuman*>(receiver->AsElement());
    return !human || human->AddInventoryObject(objectId, true);
}

// ---- Experience ----

void KTElementActorPC::AwardPoints(int32_t skill, int32_t points)
{
    // Easy doubles and hard halves by whole-number division, so 5 points become 10 or 2, and a
    // single point on hard becomes 0. Other difficulties leave the number unchanged.
    switch (KTDifficulty::GetCurrent()) {
        case KTDifficulty::kEasy:
            points *= 2;
            break;
        case KTDifficulty::kHard:
            points /= 2;
            break;
        default:
            break;
    }
    // Skill and mission score both get the number after the difficulty's change. The score is
    // raised even when there is no character record.
    if (character) character->AddSkillValue(static_cast<KTSkill>(skill), points);
    if (KTCampaign* campaign = KTCampaign::GetInstance())
        campaign->SetMissionScore(campaign->GetMissionScore() + points);
}

void KTElementActorPC::AdjustSkill(int32_t skill, int32_t change)
{
    if (!character || skill < 0 || static_cast<size_t>(skill) >= kSkillCount) return;
    const auto which = static_cast<KTSkill>(skill);
    // Summed in signed 64 bits, so a large negative change cannot wrap round to a huge level.
    // Level 2 with a change of -5 gives -3, which the next line lifts to 0; the upper limit is
    // applied the same way before the cast back.
    int64_t level = int64_t(character->GetSkillLevel(which)) + change;
    if (level < 0) level = 0;
    if (level >= AdjustedSkillLimit) level = AdjustedSkillLimit;
    character->SetSkillLevel(which, static_cast<uint32_t>(level));
}
