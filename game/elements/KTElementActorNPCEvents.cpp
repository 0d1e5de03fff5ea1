// What the NPC tells its AI and how it answers the actors that act on it.

#include "QFLibNG/QFErrorReporter.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/level/KTElementKind.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/world/KTEngine.h"

// ---- Stimuli ----

bool KTElementActorNPC::SendStimulus(KTStimulus& stimulus)
{
    stimulus.sender = -1;
    stimulus.flag = 0;
    return m_ai->HandleEvent(stimulus);
}

bool KTElementActorNPC::SendElementStimulus(int32_t code, int32_t elementId)
{
    KTStimulus stimulus;
    stimulus.event = code;
    stimulus.sourceKind = KTStimulusSource::Element;
    stimulus.element3 = elementId;
    return SendStimulus(stimulus);
}

bool KTElementActorNPC::SendValueStimulus(int32_t code, int32_t value)
{
    KTStimulus stimulus;
    stimulus.event = code;
    stimulus.sourceKind = KTStimulusSource::Value;
    stimulus.element5 = value;
    return SendStimulus(stimulus);
}

bool KTElementActorNPC::SendValueStimulus11(int32_t code, int32_t value)
{
    KTStimulus stimulus;
    stimulus.event = code;
    stimulus.sourceKind = KTStimulusSource::Value11;
    stimulus.element11 = value;
    return SendStimulus(stimulus);
}

bool KTElementActorNPC::SendPerceptionStimulus(int32_t code, const KTPerception& perception)
{
    KTStimulus stimulus;
    stimulus.event = code;
    stimulus.sourceKind = KTStimulusSource::Perception;
    stimulus.noise = perception;
    return SendStimulus(stimulus);
}

// ---- Perception ----

void KTElementActorNPC::OnSightGained(KTDetectable&) {}

void KTElementActorNPC::OnSightLost(KTDetectable&) {}

void KTElementActorNPC::OnNoiseStart(KTDetectable&) {}

void KTElementActorNPC::CheckRaisedWeapons() {}

void KTElementActorNPC::IntroduceToAllNPCs() { reservedA = 0; }

void KTElementActorNPC::RemoveFromAllNPCs() {}

void KTElementActorNPC::StopActionQuietly()
{
    m_ai->stoppingAction = 1;
    StopCurrentAction(7);
    m_ai->stoppingAction = 0;
}

// ---- Blows ----

void KTElementActorNPC::OnHit(int32_t lifeDamage, int32_t stunDamage, int32_t attackerId, int32_t weaponId)
{
    KTElementActorHuman::OnHit(lifeDamage, stunDamage, attackerId, weaponId);
}

void KTElementActorNPC::Heal(int32_t lifeGain, int32_t stunLoss)
{
    KTElementActorHuman::Heal(lifeGain, stunLoss);
}

// ---- Remarks and cries ----

void KTElementActorNPC::PlayRemark(int32_t remark) { m_ai->PlayRemark(remark, 0, -1); }

void KTElementActorNPC::CryOut() {}

void KTElementActorNPC::CommandHook41(int32_t) {}

// ---- Commands ----

void KTElementActorNPC::OnCommandEnded(KTSequenceElement& command)
{
    KTElementActorHuman::OnCommandEnded(command);
}

void KTElementActorNPC::HandleScriptMessage(KTSequenceElement& command)
{
    KTElementActorHuman::HandleScriptMessage(command);
}

void KTElementActorNPC::ExecuteCommand(KTSequenceElement& command, int32_t type)
{
    KTElementActorHuman::ExecuteCommand(command, type);
}

int32_t KTElementActorNPC::RunAction(KTOrder* order) { return KTElementActorHuman::RunAction(order); }

// ---- Interactions ----

bool KTElementActorNPC::HasSpeakMessage() const
{
    return speakMessage != NoSpeakMessage && !IsOutOfAction() &&
           (m_ai->state != KTAIState::Fleeing || m_ai->substate == KTAISubstate::FleeingHiding);
}

void KTElementActorNPC::PrepareOverheadIcons(bool& skip) { KTElementActorHuman::PrepareOverheadIcons(skip); }

bool KTElementActorNPC::AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId)
{
    return KTWorldElement::AcceptsInteraction(kind, point, actorId);
}

void KTElementActorNPC::SetInteractionCursor(int32_t, int32_t) {}

bool KTElementActorNPC::Interact(int32_t mode, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags)
{
    return KTWorldElement::Interact(mode, point, actorId, flags);
}

void KTElementActorNPC::QueueInteraction(int32_t firstId, int32_t secondId, uint32_t code, uint32_t value)
{
    interactionQueue.push_back({static_cast<int32_t>(code), firstId, secondId, value});
}

void KTElementActorNPC::TidyInteractionQueue() { std::vector<KTAggressionEvent>().swap(interactionQueue); }

void KTElementActorNPC::DrawLifeGauge(float, int32_t, uint8_t, uint8_t, uint8_t) {}
