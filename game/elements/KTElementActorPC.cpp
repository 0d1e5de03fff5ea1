/*
 * Binds a player character to its campaign record and runs the three order slots it carries. A
 * slot holds either a direct code, run at once through RunDirect, or recorded sequences, which
 * RunRecorded checks, copies and hands to the sequence manager. Both paths meet in RunSlot, and
 * both report failure with the same message carrying the slot's number. The slot arrays share one
 * index, so the setters, the clearing and the shifting have to keep them in step. The rest answers
 * questions about health, side, skills and readiness from the bound record, with fallbacks while
 * none is bound.
 */
#include "game/elements/KTElementActorPC.h"

#include <utility>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFWideLine.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTDetectable.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTElementKind.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {

// The cancel level of a plain stop, and of a stop with its flag set.
constexpr uint32_t StopLevel = 6;
constexpr uint32_t FlaggedStopLevel = 8;
// The postures a human cannot act in: tied, handcuffed, and carried so.
constexpr uint16_t Tied = 6, Handcuffed = 7, CarriedTied = 11, CarriedHandcuffed = 12;

// The copy a slot replays: a new element of the same kind with its own id, marked replayed.
std::unique_ptr<KTSequenceElement> ReplayCopy(KTSequenceElement& source)
{
    std::unique_ptr<KTSequenceElement> copy = source.Clone();
    copy->replayed = 1;
    // The copy is a new element of its own sequence: the links are the new sequence's.
    copy->next = copy->waiting = nullptr;
    copy->sequence = nullptr;
    return copy;
}

// Whether the element's actor takes the command (without the distance check); an actor that is
// not of that kind has no say.
bool Accepts(KTSequenceElement& element, bool playerCharactersOnly)
{
    // With no current world no actor can be looked up, so the element passes, just as it does when
    // its actor is no longer found.
    KTEngine* world = KTEngine::Current();
    KTWorldElement* actor = world ? world->FindById(element.actorId) : nullptr;
    if (!actor) return true;
    const uint32_t kind = actor->Kind();
    // The flag picks which kind test applies. With it set, an element whose actor is a human but
    // not a player character passes unasked; with it clear, that human is asked as well.
    if (playerCharactersOnly ? !KTElementKind::IsPlayerCharacter(kind) : !KTElementKind::IsHuman(kind))
        return true;
    // This cast relies on the kind test above having returned for every actor that is not a human.
    auto* human = static_cast<KTElementActorHuman*>(actor->AsElement());
    return human->CanExecuteCommand(element, false);
}

}  // namespace

KTElementActorPC::KTElementActorPC() : KTElementActorHuman(KTElementKind::PlayerCharacter, true)
{
    SetClassCode(KTElementClassCode::PlayerCharacter);
    stance = KTStance::Idling;
    beamMeId = NoBeamMeId;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // Without a draw manager there is no screen format to ask for, so the colour is packed for 16
    // bits.
    const uint16_t colour = draw ? draw->PackRGB(OutlineRed, OutlineGreen, OutlineBlue)
                                 : QFWideLine::PackRGB(16, OutlineRed, OutlineGreen, OutlineBlue);
    // The packed colour is written three times, low byte first. A colour of 0x1234 fills the six
    // bytes as 34 12 34 12 34 12.
    for (uint32_t i = 0; i < 3; ++i) {
        outlineColours[2 * i] = static_cast<uint8_t>(colour & 0xFF);
        outlineColours[2 * i + 1] = static_cast<uint8_t>(colour >> 8);
    }
}

KTElementActorPC::~KTElementActorPC()
{
    // A surface number below 0 means none was made. The manager is looked up again because it may
    // already be gone when the character is destroyed.
    if (m_frameSurface >= 0)
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DeleteSurface(m_frameSurface);
}

// Works for a first binding and for binding the same record again. Without a world it stops after
// the body, the range and the objects, so notify then has no effect.
void KTElementActorPC::SetCharacter(KTStateHuman* record, KTEngine* world, bool notify,
                                    CampaignObjects objects)
{
    // Must be worked out before the next line overwrites the old record, or every binding would
    // look like a repeated one and no campaign objects would be taken.
    const bool newRecord = record != character;
    character = record;
    KTInterfaceServices::Get().BindFreePortrait(this);
    KTInterfaceServices::Get().DeactivatePortrait(this);
    SetUpBody(record ? record->GetProfile() : nullptr);
    // The hand is emptied before the range is computed, so an object held under the previous
    // record is no longer set at that point.
    heldObjectId = -1;
    ComputeRange();
    // A record bound again keeps the objects it was given.
    if (newRecord && objects == CampaignObjects::Take)
        TakeCampaignObjects(world ? world : KTEngine::Current());
    if (!world) return;
    world->AddElement(this, true, true, -1);
    if (notify) world->AddDetectable(*this, KTEngine::HumansList, KTEngine::NpcMask);
}

void KTElementActorPC::TakeCampaignObjects(KTEngine* world)
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    // Objects live in a world: a character shown outside a mission carries none.
    if (!character || !world || !campaign) return;
    // What the record carried in another world named that world's elements.
    while (!character->GetItems().empty()) character->RemoveItem(character->GetItems().front());
    const KTProfileManager& profiles = campaign->GetProfiles();
    // The equipment is keyed by character record with repeated keys, so a record with three
    // entries gets three objects, and one with none gets an empty range and keeps an empty
    // inventory.
    const auto [first, last] = campaign->GetGroupEquipment().equal_range(character);
    for (auto entry = first; entry != last; ++entry) {
        const KTObjectProfile* profile =
            profiles.FindObjectProfile(KTProfileManager::ParseProfileId(entry->second));
        if (!profile) {
            ReportError(
                false, "KTelementactorpc", __LINE__,
                "VERBOTEN : The campaign gives a character object \"%s\", which has no object profile !",
                entry->second.c_str());
            // A bad entry costs just that object; the remaining ones are still made.
            continue;
        }
        // The object belongs to the world once the world lists it. If its setup fails, or the
        // world has no index for it, nothing there holds it and it is deleted here.
        auto* object = new KTElementObject(KTElementKind::Object, false);
        // The object joins the world and this character's inventory as it is made.
        if (!object->InitFromProfile(profile, this, world, 0) || world->IndexOf(object) < 0) delete object;
    }
}

// Being held by a captor counts in itself, whatever the posture, since any captor id from 0 up is
// a real element.
bool KTElementActorPC::OutOfAction() const
{
    const uint16_t posture = Posture();
    return IsDead() || IsUnconscious() || captorId >= 0 || posture == Tied || posture == Handcuffed ||
           posture == CarriedTied || posture == CarriedHandcuffed;
}

bool KTElementActorPC::IsReady() const { return !OutOfAction() && activated != 0; }

void KTElementActorPC::SetHighlighted(bool on)
{
    highlighted = on ? 1 : 0;
    if (on)
        KTInterfaceServices::Get().ActivatePortrait(this);
    else
        KTInterfaceServices::Get().DeactivatePortrait(this);
}

void KTElementActorPC::SetActivated(bool on)
{
    // Stored before the message goes out, so a receiver that asks the character finds the new
    // state.
    activated = on ? 1 : 0;
    KTMessageData message(on ? ElementCommand::PcActivated : ElementCommand::PcDeactivated, this);
    KTMessenger::GetInstance()->Dispatch(message);
}

bool KTElementActorPC::CheckSlot(uint32_t slot) const
{
    // The index is unsigned, so a negative number passed by a caller arrives as a huge one and is
    // refused by this same test.
    if (slot < SlotCount) return true;
    ReportError(false, "KTelementactorpc", __LINE__, "VERBOTEN : Sequence slot %u does not exist !", slot);
    return false;
}

bool KTElementActorPC::SetSequenceSlot(KTSequence* main, KTSequence* followUp, uint32_t slot, uint32_t value)
{
    if (!CheckSlot(slot)) {
        if (main != slotMain[slot < SlotCount ? slot : 0].get()) delete main;
        delete followUp;
        return false;
    }
    // Clearing the code makes the slot a recorded one, because RunSlot looks at the code first and
    // would otherwise ignore the new sequences.
    slotCode[slot] = KTSlotCode::None;
    // The slot's own sequences given again stay; deleting them would leave the slot dangling.
    if (slotFollowUp[slot].get() != followUp) slotFollowUp[slot].reset(followUp);
    if (slotMain[slot].get() != main) slotMain[slot].reset(main);
    slotRunning[slot] = 0;
    slotValue[slot] = value;
    return true;
}

bool KTElementActorPC::SetSequenceSlotValues(uint32_t directCode, uint32_t slot, uint32_t value)
{
    // Emptying comes first because SetSequenceSlot resets both the code and the value; written
    // before it, they would be lost. It also deletes recorded sequences, so a slot never keeps
    // them beside a direct code set here.
    if (!SetSequenceSlot(nullptr, nullptr, slot, NoValue)) return false;
    slotCode[slot] = directCode;
    slotValue[slot] = value;
    return true;
}

bool KTElementActorPC::SetSlotInteraction(uint32_t slot, int32_t targetId, uint16_t flagWord, uint32_t value)
{
    // A refused slot returns here, before the target and flag arrays are indexed with it.
    if (!SetSequenceSlotValues(KTSlotCode::Interaction, slot, value)) return false;
    slotTarget[slot] = targetId;
    slotFlags[slot] = flagWord;
    return true;
}

void KTElementActorPC::ClearSequenceSlot(uint32_t slot)
{
    if (!CheckSlot(slot)) return;
    // The target and flags are reset here because SetSequenceSlot leaves those two alone.
    slotCode[slot] = KTSlotCode::None;
    slotFlags[slot] = 0;
    slotTarget[slot] = -1;
    SetSequenceSlot(nullptr, nullptr, slot, NoValue);
}

void KTElementActorPC::ShiftSequenceSlots(uint32_t slot)
{
    if (!CheckSlot(slot)) return;
    // Copying runs upwards so that each slot is read before it is overwritten. For slot 0, slot 1
    // moves to 0 and 2 to 1; for slot 2 the loop does nothing and the slot is just emptied below.
    // Moving a sequence in deletes the one the slot held.
    for (uint32_t i = slot; i + 1 < SlotCount; ++i) {
        slotCode[i] = slotCode[i + 1];
        slotMain[i] = std::move(slotMain[i + 1]);
        slotFollowUp[i] = std::move(slotFollowUp[i + 1]);
        slotValue[i] = slotValue[i + 1];
        slotTarget[i] = slotTarget[i + 1];
        slotFlags[i] = slotFlags[i + 1];
    }
    const uint32_t last = SlotCount - 1;
    slotCode[last] = KTSlotCode::None;
    slotMain[last].reset();
    slotFollowUp[last].reset();
    slotValue[last] = NoValue;
    slotTarget[last] = -1;
    slotFlags[last] = 0;
}

bool KTElementActorPC::SlotInUse(uint32_t slot) const
{
    // A follow-up alone does not count as use, since a recorded run needs a main sequence. An
    // index out of range answers false without a warning, unlike the other slot methods.
    return slot < SlotCount && (slotMain[slot] || slotCode[slot] != KTSlotCode::None);
}

void KTElementActorPC::PostSlotFailed(uint32_t slot)
{
    KTMessageData failed(ElementCommand::SlotFailed, this, static_cast<int32_t>(slot));
    KTMessenger::GetInstance()->Dispatch(failed);
}

bool KTElementActorPC::RunSlot(uint32_t slot)
{
    if (!CheckSlot(slot)) return false;
    return slotCode[slot] != KTSlotCode::None ? RunDirect(slot) : RunRecorded(slot);
}

// Runs the code on the spot. Success empties the code, target and flags; failure leaves all three,
// so the same order can be launched again.
bool KTElementActorPC::RunDirect(uint32_t slot)
{
    bool done = true;
    switch (slotCode[slot]) {
        case KTSlotCode::StopWithFlag:
            StopCurrentAction(FlaggedStopLevel);
            break;
        case KTSlotCode::Stop:
            StopCurrentAction(StopLevel);
            break;
        case KTSlotCode::Interaction: {
            KTEngine* world = KTEngine::Current();
            // The slot keeps an id rather than a pointer, so a target that has left the world
            // since the order was prepared is simply not found and the order fails.
            KTWorldElement* target = world ? world->FindById(slotTarget[slot]) : nullptr;
            const QFGeoPoint2D origin(0.0f, 0.0f);
            if (!target) {
                done = false;
            } else if (slotFlags[slot] == TwoStepFlags) {
                done = target->Interact(InteractionMode, origin, Id(), FirstStepFlags);
                // Only this character's commands make way for the second step; the others'
                // sequences go on.
                StopCurrentAction(StopLevel);
                // The second step is asked for only when the first was accepted, and its answer
                // then decides the order's result.
                if (done) done = target->Interact(InteractionMode, origin, Id(), TwoStepFlags);
            } else {
                done = target->Interact(InteractionMode, origin, Id(), slotFlags[slot]);
            }
            break;
        }
        // An unknown code counts as a failure and is reported like one.
        default:
            done = false;
            break;
    }
    if (!done) {
        PostSlotFailed(slot);
        return false;
    }
    slotCode[slot] = KTSlotCode::None;
    slotFlags[slot] = 0;
    slotTarget[slot] = -1;
    return true;
}

// One element of another type, or one its actor refuses, rejects the whole sequence. An empty
// source gives an empty copy, not null, so it does not block the run.
std::unique_ptr<KTSequence> KTElementActorPC::CopyFollowUp(KTSequence& source)
{
    auto copy = std::make_unique<KTSequence>();
    for (uint32_t i = 0; i < source.ElementCount(); ++i) {
        KTSequenceElement& element = source.ElementAt(i);
        if (element.type != ClosingType || !Accepts(element, true)) return nullptr;
    }
    for (uint32_t i = 0; i < source.ElementCount(); ++i) copy->AddElement(ReplayCopy(source.ElementAt(i)));
    return copy;
}

std::unique_ptr<KTSequence> KTElementActorPC::CopyMain(KTSequence& source)
{
    auto copy = std::make_unique<KTSequence>();
    for (uint32_t i = 0; i < source.ElementCount(); ++i) {
        KTSequenceElement& element = source.ElementAt(i);
        if ((element.type != WalkType && element.type != WalkWithFollowUpType) || !Accepts(element, true))
            return nullptr;
        // The walk itself asks player characters only, but its nested follow-up may belong to
        // other humans, so those elements are checked with the wider test.
        if (element.type == WalkWithFollowUpType && element.followUp)
            for (uint32_t j = 0; j < element.followUp->ElementCount(); ++j)
                if (!Accepts(element.followUp->ElementAt(j), false)) return nullptr;
    }
    // Checked whole before any copy: a copy takes the slot's follow-up with it.
    for (uint32_t i = 0; i < source.ElementCount(); ++i) copy->AddElement(ReplayCopy(source.ElementAt(i)));
    return copy;
}

// A missing follow-up is fine, but one that is refused stops the run, as does a main sequence that
// is missing, refused or empty.
bool KTElementActorPC::RunRecorded(uint32_t slot)
{
    slotRunning[slot] = 0;
    std::unique_ptr<KTSequence> followUp;
    bool passed = true;
    if (slotFollowUp[slot]) {
        followUp = CopyFollowUp(*slotFollowUp[slot]);
        passed = followUp != nullptr;
    }
    std::unique_ptr<KTSequence> main = passed && slotMain[slot] ? CopyMain(*slotMain[slot]) : nullptr;
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!main || main->ElementCount() == 0 || !manager) {
        PostSlotFailed(slot);
        return false;
    }
    // Done while the copies are still held here, since both are given away just below. With a
    // follow-up the closing step goes there, so the character stands up after it rather than
    // between the two.
    AddClosingStep(followUp ? *followUp : *main);
    // Put in place before the main sequence is registered, so it is already there should
    // registering start the walk.
    if (followUp) followUpSequence = std::move(followUp);
    manager->RegisterSequence(std::move(main));
    // The run works on copies, so the slot's originals are no longer needed and the slot becomes
    // free.
    slotMain[slot].reset();
    slotFollowUp[slot].reset();
    return true;
}

void KTElementActorPC::AddClosingStep(KTSequence& sequence)
{
    // The count is tested before the first element is read, so an empty sequence is simply
    // extended itself.
    KTSequenceElement* movement =
        sequence.ElementCount() > 0 && sequence.ElementAt(0).type == WalkWithFollowUpType
            ? &sequence.ElementAt(0)
            : nullptr;
    KTSequence* target = movement ? movement->followUp.get() : &sequence;
    const bool empty = !target || target->ElementCount() == 0;
    // Posture is read at launch, not when the order was recorded. A target that already begins
    // with a crouch element is left as it is.
    if (Posture() != KTHumanPosture::Crouched || (!empty && target->ElementAt(0).type == CrouchType)) return;
    // The new element's group is one past that of the first element: a first group of 3 gives 4,
    // and an empty target starts at 1.
    const int32_t group = empty ? 1 : target->ElementAt(0).group + 1;
    // The missing follow-up is made only after the posture test, so a standing character's walk
    // gains no empty sequence.
    if (!target) {
        movement->followUp = std::make_unique<KTSequence>();
        target = movement->followUp.get();
    }
    target->AddElement(std::make_unique<KTSequenceElement>(group, StandUpType, Id()));
}

bool KTElementActorPC::TickReinforcementCountdown()
{
    // The step that finds it at 0 is the one it runs out in: set to n, it answers on call n + 1.
    if (reinforcementCountdown < 0) return false;
    if (reinforcementCountdown > 0) {
        --reinforcementCountdown;
        return false;
    }
    // Switching off makes the answer true once per setting. Set to 2, the calls give false, false,
    // true, and then false until a new countdown is set.
    reinforcementCountdown = CountdownOff;
    return true;
}

void KTElementActorPC::ClearPendingTarget()
{
    pendingTargetId = -1;
    pendingWeaponId = -1;
}

void KTElementActorPC::TurnFacingBy(int32_t steps)
{
    // The mask wraps the sum into the directions 0 to 15, for negative steps too: 14 plus 3 gives
    // 1, and 2 minus 3 gives 15.
    m_placement.targetDirection = (m_placement.direction + steps) & 15;
}

bool KTElementActorPC::ReservedQuery26() const
{
    return sprite.animation == static_cast<uint32_t>(ReservedAnimation);
}

int32_t KTElementActorPC::GetMaxHealth() const
{
    const KTCharacterProfile* profile = character ? character->GetProfile() : nullptr;
    // Without a record or a profile the plain human's maximum applies.
    return profile ? static_cast<int16_t>(profile->maximumLife) : KTElementActorHuman::GetMaxHealth();
}

int32_t KTElementActorPC::GetSide() const
{
    const KTCharacterProfile* profile = character ? character->GetProfile() : nullptr;
    // A character with no profile is treated as the type Other and so ends up on side 0.
    switch (profile ? profile->characterType : KTCharacterType::Other) {
        case KTCharacterType::Cop:
        case KTCharacterType::Fed:
            return 1;
        case KTCharacterType::Hallick:
            return 2;
        default:
            return 0;
    }
}

// Looser than OutOfAction: a tied, handcuffed or captured character still reacts, as long as it is
// alive, conscious and in the world.
bool KTElementActorPC::CanReact() const { return !IsDead() && !IsUnconscious() && InWorld(); }

int32_t KTElementActorPC::GetSkillLevel2() const
{
    // Without a record the level is 0, so callers need no check of their own.
    return character ? static_cast<int32_t>(character->GetSkillLevel(KTSkill::CloseCombat)) : 0;
}

int32_t KTElementActorPC::GetSkillLevel0() const
{
    return character ? static_cast<int32_t>(character->GetSkillLevel(KTSkill::Shooting)) : 0;
}
