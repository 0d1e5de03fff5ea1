// How a mission ends (every character out, an essential one lost or too brutal, the script's
// victory test), what the player characters did to others during it, and the mission script's
// table of globals.

#include <algorithm>
#include <array>

#include "QFLibNG/QFErrorReporter.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTPageServices.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTStateHuman.h"
#include "game/level/KTDoor.h"
#include "game/level/KTMissionScriptProxy.h"
#include "game/world/KTEngine.h"

namespace {

// The legal status of a civilian that is no victim.
constexpr int32_t NoVictimStatus = 3;
// Booking categories of a character record.
constexpr size_t EnemyKill = 0;
constexpr size_t CivilianKill = 1;
constexpr size_t SideOneKill = 2;
constexpr size_t HitOrAct = 3;
constexpr int32_t KillPenalty = 5;
constexpr int32_t ActPenalty = 1;
constexpr uint8_t DeclaredCode = 1;

bool IsVictim(const KTWorldElement& victim)
{
    return KTElementKind::IsCivilian(victim.Kind()) && victim.LegalStatus() != NoVictimStatus;
}

}  // namespace

// Only sets flags; the caller has to ask for ComputeMissionEndCode itself. An end code of 0 also
// raises m_endNow, while DeclaredCode, being 1, leaves that flag alone.
void KTEngine::DeclareMissionWon(uint8_t endCode)
{
    m_endCode = endCode;
    m_won = 1;
    if (endCode == 0) m_endNow = 1;
}

void KTEngine::DeclareMissionLost(uint8_t endCode)
{
    m_endCode = endCode;
    m_lost = 1;
    if (endCode == 0) m_endNow = 1;
}

// One character who is active, has no reserved element and can still act makes this false. An id
// no longer found counts as out, and an empty list gives true, which CheckMissionEnd takes as a
// loss.
bool KTEngine::AreAllPCsOut() const
{
    // A character out of action counts as out too, or a group all dead or unconscious would
    // never lose.
    for (int32_t id : m_pcs) {
        const KTWorldElement* pc = FindById(id);
        if (pc && pc->IsActivated() && !pc->HasReservedElement() && !pc->OutOfAction()) return false;
    }
    return true;
}

// Keeps the first flagged character in list order whose portrait rating has reached MaxRating, so
// that the caller can centre the view on it. The rating is read from the portrait, where
// RatePCAggression puts it, so acts since the last rating do not show here.
int32_t KTEngine::FindOverAggressivePC()
{
    m_overAggressivePc = -1;
    KTInterfaceServices& ui = KTInterfaceServices::Get();
    for (int32_t id : m_pcs) {
        KTWorldElement* pc = FindById(id);
        if (pc && pc->IsFlaggedCharacter() && ui.GetPortraitRating(pc->AsElement()) >= MaxRating) {
            m_overAggressivePc = id;
            break;
        }
    }
    return m_overAggressivePc;
}

// The three direct losses are tested on each call and return 1 once the end code is worked out.
// Only then comes the script, on every EndTestEvery-th tick; a win or loss it declares may be left
// in the flags with 0 returned.
int32_t KTEngine::CheckMissionEnd()
{
    if (AreAllPCsOut()) {
        DeclareMissionLost(DeclaredCode);
        ComputeMissionEndCode();
        return 1;
    }
    if (campaignSideVariant == 1 && FindOverAggressivePC() >= 0) {
        DeclareMissionLost(DeclaredCode);
        CenterViewOnElement(m_overAggressivePc);
        ComputeMissionEndCode();
        return 1;
    }
    if (m_lostPc >= 0) {
        DeclareMissionLost(DeclaredCode);
        CenterViewOnElement(m_lostPc);
        ComputeMissionEndCode();
        return 1;
    }
    const KTMissionScriptProxy script(this);
    // If EndTestEvery were 10, tick 30 would be step 3 and ticks 31 to 39 would return here.
    if (m_ticks % EndTestEvery != 0 || !script.CanCall()) return 0;
    const int32_t step = static_cast<int32_t>(m_ticks / EndTestEvery);
    script.Hourglass(step);
    // A pending request skips the wait for the VictoryTestEvery-th step but not the wait for an
    // end test tick. It is cleared only when the test really runs.
    if (step % VictoryTestEvery != 0 && !victoryTestRequest) return 0;
    victoryTestRequest = 0;
    switch (script.CheckVictoryCondition(step)) {
        case 1:
            if (m_won) break;
            // A victory turns into a loss if a character has been too brutal, here in every
            // campaign variant, while the test further up applies to variant 1 alone.
            if (FindOverAggressivePC() < 0) {
                DeclareMissionWon(DeclaredCode);
                break;
            }
            DeclareMissionLost(DeclaredCode);
            CenterViewOnElement(m_overAggressivePc);
            ComputeMissionEndCode();
            return 1;
        case 2:
            if (!m_lost) DeclareMissionLost(DeclaredCode);
            break;
        default:
            break;
    }
    return 0;
}

// A win adds to the scores each time this runs, so it must be called once per mission. A mission
// that is not won leaves before the newspaper, the scores and the script's Finalize.
EndCode KTEngine::ComputeMissionEndCode()
{
    m_orders->Deselect(-1);
    if (!m_won) return EndCode::FailedToTitle;
    if (newspaper) KTPageServices::Get().RunNewspaper();
    if (KTCampaign* campaign = KTCampaign::GetInstance()) {
        // The floor is applied before the total is formed, so a negative mission score is not
        // carried into it: with a bonus of 100, a score of -130 becomes 0, not -30.
        const int32_t score = std::max(campaign->GetMissionScore() + WonScoreBonus, 0);
        campaign->SetMissionScore(score);
        campaign->SetTotalScore(campaign->GetTotalScore() + score +
                                static_cast<int32_t>(campaign->GetSaveBonus()));
    }
    KTMissionScriptProxy(this).Finalize();
    return EndCode::Accomplished;
}

void KTEngine::NoteLostPC(KTWorldElement& pc)
{
    if (m_lostPc < 0 && pc.IsFlaggedCharacter()) m_lostPc = pc.Id();
}

void KTEngine::CallReinforcements(KTWorldElement*)
{
    QFVector<KTGateBase*>& gates = m_grid.Gates();
    for (uint32_t i = 0; i < gates.Count(); ++i) {
        const KTGateBase* gate = gates.At(i);
        if (gate && gate->kind == KTGateKind::Door &&
            static_cast<const KTDoor*>(gate)->type == KTDoorType::Reinforcement)
            return;
    }
    ReportError(
        false, "KTengine", __LINE__,
        "ACH DU DICKES SCHWEIN : Reinforcement cannot arrive because there is no reinforcement door !");
}

// An act by an NPC or against a player character is not booked and returns that element's id at
// once; -1 means that the act does not count. Otherwise the side of the first player character
// decides: a side other than 0 logs the act in the world, side 0 hands kills to the civilians who
// noticed.
int32_t KTEngine::ReportPCAggression(KTWorldElement& actor, KTWorldElement& victim, int32_t kind)
{
    if (KTElementKind::IsNpc(actor.Kind())) return actor.Id();
    if (KTElementKind::IsPlayerCharacter(victim.Kind())) return victim.Id();
    if (victim.IsEngaged()) return -1;
    const KTWorldElement* first = m_pcs.empty() ? nullptr : FindById(m_pcs.front());
    const int32_t side = first ? first->GetSide() : 0;
    const KTAggressionEvent act{kind, actor.Id(), victim.Id(), m_ticks};
    if (side != 0) {
        // A killed civilian is counted before the gun test, which lets off hits only: a kill is
        // logged even if the victim held a gun.
        if (kind == KTAggressionEvent::Kill && IsVictim(victim)) ++civilianVictims;
        // A hit on an armed man is fair.
        if (kind == KTAggressionEvent::Hit && victim.HoldsGunInHand()) return -1;
        m_aggressionEvents.push_back(act);
        actor.PlayVoiceLine(AggressionVoiceLine, 0, -1);
        if (soldierCalm && KTElementKind::IsSoldier(victim.Kind()) && victim.HasCharacterType2())
            soldierCalm = 0;
    } else {
        if (kind != KTAggressionEvent::Kill) return -1;
        if (IsVictim(victim)) ++civilianVictims;
        // The player's own side is judged by the civilians who saw it.
        for (int32_t id : std::vector<int32_t>(m_npcs)) {
            KTWorldElement* witness = FindById(id);
            if (!witness || !KTElementKind::IsCivilian(witness->Kind()) || witness->IsDead() ||
                witness->IsUnconscious())
                continue;
            if (witness->CanHitElement(actor) || witness->CanHitElement(victim))
                witness->QueueInteraction(act);
        }
    }
    KTInterfaceServices::Get().SetPortraitRatingDisplay(actor.AsElement(), RatingShownFrames);
    return actor.Id();
}

// One entry is kept per pair of character and victim: acts of kinds 1, 2 and 1 between the same
// two leave a single entry of kind 2 with the tick of the second act. The list passed in is not
// emptied, so entries already there take part.
void KTEngine::CollectAggressionEvents(std::vector<KTAggressionEvent>& out) const
{
    const auto merge = [&out](const KTAggressionEvent& act) {
        for (KTAggressionEvent& kept : out) {
            if (kept.pcId != act.pcId || kept.victimId != act.victimId) continue;
            if (act.kind > kept.kind) {
                kept.kind = act.kind;
                kept.tick = act.tick;
            }
            return;
        }
        out.push_back(act);
    };
    if (campaignSideVariant != 0) {
        for (const KTAggressionEvent& act : m_aggressionEvents) merge(act);
        return;
    }
    for (int32_t id : m_npcs) {
        const KTWorldElement* npc = FindById(id);
        const std::vector<KTAggressionEvent>* acts = npc ? npc->WitnessedActs() : nullptr;
        if (!acts) continue;
        for (const KTAggressionEvent& act : *acts) {
            const KTWorldElement* pc = FindById(act.pcId);
            if ((pc && pc->GetSide() != 0) || act.kind == KTAggressionEvent::Kill) merge(act);
        }
    }
}

// Writes to the records and cuts the mission score, so a second call would count the same acts
// again. Two booked kills and three other acts cost 2 * 5 + 3 * 1 = 13 points.
void KTEngine::ApplyAggressionToProfiles()
{
    std::vector<KTAggressionEvent> acts;
    CollectAggressionEvents(acts);
    KTCampaign* campaign = KTCampaign::GetInstance();
    int32_t penalty = 0;
    for (const KTAggressionEvent& act : acts) {
        const KTWorldElement* pc = FindById(act.pcId);
        KTStateHuman* record = pc ? pc->CharacterRecord() : nullptr;
        if (!record) continue;
        if (act.kind != KTAggressionEvent::Kill) {
            record->AddMisconduct(HitOrAct, 1);
            penalty += ActPenalty;
            continue;
        }
        const KTWorldElement* victim = FindById(act.victimId);
        if (!victim) continue;
        const int32_t side = victim->GetSide();
        size_t category = 0;
        bool booked = true;
        switch (victim->ClassCode()) {
            case KTElementClassCode::PlayerCharacter:
                booked = side == 0 || side == 1;
                category = side == 0 ? EnemyKill : SideOneKill;
                break;
            case KTElementClassCode::Civilian:
                category = CivilianKill;
                break;
            case KTElementClassCode::Soldier:
                booked = side == 0 || side == 1 || side == 2;
                category = side == 1 ? SideOneKill : EnemyKill;
                break;
            default:
                booked = false;
                break;
        }
        if (!booked) continue;
        record->AddMisconduct(category, 1);
        penalty += KillPenalty;
    }
    if (campaign) campaign->SetMissionScore(campaign->GetMissionScore() - penalty);
}

// Adds the misconduct already on the character's record to that of the collected acts, without
// writing to the record. The result, which FindOverAggressivePC reads later, is held between 0 and
// MaxRating; a character without a record gets 0.
int32_t KTEngine::RatePCAggression(KTWorldElement& pc)
{
    std::vector<KTAggressionEvent> acts;
    CollectAggressionEvents(acts);
    KTStateHuman::Counters counts{};
    for (const KTAggressionEvent& act : acts) {
        if (act.pcId != pc.Id()) continue;
        if (act.kind != KTAggressionEvent::Kill) {
            ++counts[HitOrAct];
            continue;
        }
        const KTWorldElement* victim = FindById(act.victimId);
        if (victim && KTElementKind::IsCivilian(victim->Kind()))
            ++counts[CivilianKill];
        else if (victim && victim->GetSide() == 1)
            ++counts[SideOneKill];
        else
            ++counts[EnemyKill];
    }
    const KTStateHuman* record = pc.CharacterRecord();
    // The sum is taken in 64 bits, as two large 32-bit scores could overflow before the clamp.
    const int64_t sum =
        record ? int64_t(record->GetMisconductScore()) + int64_t(record->GetMisconductScore(&counts)) : 0;
    const int32_t rating = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, MaxRating));
    KTInterfaceServices::Get().SetPortraitRating(pc.AsElement(), rating);
    return rating;
}

bool KTEngine::SetScriptSlot(int32_t index, int32_t value)
{
    // A negative index would write before the table.
    if (index < 0) {
        ReportError(false, "KTengine", __LINE__, "Script Error: Non-valid ID for script global");
        return false;
    }
    // The table grows with room to spare: index 20 in a table of 10 gives a size of 36, and the
    // new entries start at 0.
    if (static_cast<size_t>(index) >= m_scriptGlobals.size())
        m_scriptGlobals.resize(static_cast<size_t>(index) + 16, 0);
    m_scriptGlobals[static_cast<size_t>(index)] = value;
    return true;
}

// Unlike SetScriptSlot this does not enlarge the table: an index outside it is ignored, and
// GetScriptValue reads it as 0.
void KTEngine::SetScriptValue(int32_t index, int32_t value)
{
    if (IsScriptSlotValid(index)) m_scriptGlobals[static_cast<size_t>(index)] = value;
}

int32_t KTEngine::GetScriptValue(int32_t index) const
{
    return IsScriptSlotValid(index) ? m_scriptGlobals[static_cast<size_t>(index)] : 0;
}
