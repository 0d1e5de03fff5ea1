// What an NPC says and when: the checks of a remark request, its speech and subtitle, and the
// silences that keep a remark from being repeated by many NPCs at once.

#include <algorithm>
#include <cmath>
#include <string>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFRandom.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTGame.h"
#include "game/app/KTPageServices.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/sound/KTSound.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSourceFile = "KTartificialintelligence";
constexpr int32_t kSubtitleFrames = 100;
// CountedVariant steps through the variants 0, 1 and 2 in turn, so a voice needs three lines for a
// remark that uses it.
constexpr uint16_t kVariants = 3;

// The duration is in ticks of the world time and is added to Now() when the silence is stored. The
// scope is a set of KTRemarkScope bits, which IsRemarkSilenced tests one by one.
struct SilenceRule {
    uint16_t duration;
    uint16_t scope;
};

// The silence a remark leaves behind; a duration of 0 for none.
SilenceRule SilenceOf(int32_t remark)
{
    switch (remark) {
        case 0:
        case 1:
        case 6:
        case 7:
        case 8:
        case 10:
        case 11:
        case 13:
        case 16:
        case 17:
        case 21:
        case 23:
            return {200, KTRemarkScope::SameVoice};
        case 4:
        case 15:
        case 18:
        case 19:
        case 24:
            return {10, KTRemarkScope::SameVoice};
        case 22:
            // The one remark that silences both sides whatever their voice: for 200 ticks no NPC
            // says it unless its flags hold IgnoresSilence.
            return {200, KTRemarkScope::Civilians | KTRemarkScope::Soldiers};
        default:
            return {0, 0};
    }
}

// Without a running world the time is 0, so a silence added then expires at its bare duration.
uint32_t Now()
{
    const KTEngine* world = KTEngine::Current();
    return world ? world->WorldTime() : 0;
}

// 0 stands for no voice. PlayRemark then skips both the side check and the speech.
uint32_t VoiceOf(const KTElementActorNPC& npc)
{
    const KTCharacterProfile* profile = npc.character ? npc.character->GetProfile() : nullptr;
    return profile ? profile->actorTableId : 0;
}

// A speaker without a profile name is shown by its id, so the NPC with id 17 becomes "#17".
std::string SpeakerName(const KTElementActorNPC& npc)
{
    const KTCharacterProfile* profile = npc.character ? npc.character->GetProfile() : nullptr;
    if (profile && !profile->name.empty()) return profile->name;
    // Appended rather than concatenated: GCC's optimiser warns of an overlapping copy in
    // `"#" + std::string` that cannot happen.
    std::string name = "#";
    name += std::to_string(npc.Id());
    return name;
}
}  // namespace

// One list for all NPCs, which is how one speaker can silence others. It is not written to a
// savegame: SerializeGlobal clears it on reading.
std::list<KTRemarkSilence> KTArtificialIntelligenceBase::remarkSilences;

// The checks run from the forbidden list through silence and position lock to the pending remark,
// and the first that fails ends the call. Nothing pending is touched until they have passed, so a
// refused request leaves the current speech alone.
void KTArtificialIntelligenceBase::PlayRemark(int32_t remark, uint16_t flags, int32_t variant)
{
    using namespace KTRemarkFlag;
    AddLogEntry(KTAILogKind::Speak, remark);
    // Logs the reason and reports the remark as finished, so that a refusal ends the request just
    // as a spoken remark would. The forbidden case below only logs.
    auto refuse = [&](int32_t code) {
        AddLogEntry(KTAILogKind::SpeakImpossible, code);
        OnRemarkFinished(flags);
    };
    const uint32_t number = static_cast<uint32_t>(remark);
    if (std::find(forbiddenRemarks.begin(), forbiddenRemarks.end(), number) != forbiddenRemarks.end()) {
        AddLogEntry(KTAILogKind::SpeakImpossible, KTRemarkRefusal::Forbidden);
        return;
    }
    if (!(flags & IgnoresSilence) && IsRemarkSilenced(remark)) return refuse(KTRemarkRefusal::Silenced);
    if (!(flags & WhileLocked) && owner->IsPositionLocked()) return refuse(KTRemarkRefusal::PositionLocked);
    if (flags & CountedVariant) {
        // The counter moves before it is used and replaces the variant passed in: from 0 the next
        // three calls give 1, 2 and 0.
        remarkVariantCounter = static_cast<uint16_t>((remarkVariantCounter + 1) % kVariants);
        variant = remarkVariantCounter;
    }
    KTSound* sound = KTSound::GetInstance();
    // One remark at a time: a second one needs the Interrupts flag, and then the owner's running
    // sounds are stopped first.
    if (pendingRemark != NoRemark) {
        if (!(flags & Interrupts)) return refuse(KTRemarkRefusal::Pending);
        if (sound) sound->StopSoundsOf(*owner);
    }
    const KTMapPosition position = owner->MapPosition();
    // Set before the speech starts, because without a sound system its end is reported within this
    // same call.
    pendingRemark = remark;
    pendingRemarkFlags = flags;
    const uint32_t voice = VoiceOf(*owner);
    const bool civilianRemark = remark >= FirstCivilianRemark;
    if (voice != 0) {
        const bool soldier = KTElementKind::IsSoldier(owner->Kind());
        // True in both wrong pairings: a civilian remark for a soldier (true, true) and a soldier
        // remark for anyone else (false, false).
        if (civilianRemark == soldier) {
            const char* format =
                soldier ? ((flags & FromScript)
                               ? "Script error: Trying to play civilian remark [%s] for soldier at (%u,%u)"
                               : "AI error: Trying to play civilian remark [%s] for soldier at (%u,%u)")
                        : ((flags & FromScript)
                               ? "Script error: Trying to play soldier remark [%s] for civilian at (%u,%u)"
                               : "AI error: Trying to play soldier remark [%s] for civilian at (%u,%u)");
            ReportError(false, kSourceFile, __LINE__, format, GetRemarkText(remark),
                        static_cast<unsigned>(std::lround(position.x)),
                        static_cast<unsigned>(std::lround(position.y)));
            OnRemarkFinished(flags);
            AddLogEntry(KTAILogKind::SpeakImpossible,
                        soldier ? KTRemarkRefusal::CivilianForSoldier : KTRemarkRefusal::SoldierForCivilian);
            // The pending remark is taken back, or the next request without Interrupts would be
            // refused as Pending.
            pendingRemark = NoRemark;
            pendingRemarkFlags = 0;
            return;
        }
        // Civilian remarks count from their own zero in the actor table: FirstCivilianRemark + 2
        // is row 2. A soldier remark is its own row.
        const int32_t row = civilianRemark ? remark - FirstCivilianRemark : remark;
        // -1 asks for a random line. With no lines in the table the variant stays -1, which also
        // keeps the modulo from dividing by zero.
        if (variant == -1) {
            const int32_t count = KTPageServices::Get().GetActorLineCount(voice, row);
            if (count != 0) variant = QFRandom() % count;
        }
        AddRecentRemark(SpeakerName(*owner), remark);
        if (flags & ShowsText)
            if (KTGame* game = KTGame::GetCurrent())
                game->ShowText(KTPageServices::Get().GetActorLine(voice, row, variant), kSubtitleFrames);
        // Without a sound system nobody tells the end: the remark ends now.
        if (sound)
            sound->PlayPositionalSound(true, voice, static_cast<uint16_t>(row), variant, position, owner);
        else
            owner->OnSpeechEnded(static_cast<uint16_t>(row));
    }
    // Reached only by a remark that no check refused, so a refusal never starts or prolongs a
    // silence.
    const SilenceRule silence = SilenceOf(remark);
    if (silence.duration) AddRemarkSilence(remark, silence.duration, silence.scope);
}

void KTArtificialIntelligenceBase::ForbidRemark(int32_t remark, bool forbid)
{
    const uint32_t number = static_cast<uint32_t>(remark);
    const auto found = std::find(forbiddenRemarks.begin(), forbiddenRemarks.end(), number);
    // A number is added only if it is absent, so the list holds no duplicates and the single erase
    // below is enough to allow the remark again.
    if (forbid && found == forbiddenRemarks.end()) forbiddenRemarks.push_back(number);
    if (!forbid && found != forbiddenRemarks.end()) forbiddenRemarks.erase(found);
}

void KTArtificialIntelligenceBase::AddRemarkSilence(int32_t remark, uint16_t duration, uint16_t scope)
{
    const bool soldier = KTElementKind::IsSoldier(owner->Kind());
    // SpeakersSide is turned into Soldiers or Civilians here, while the speaker is known, since
    // IsRemarkSilenced does not test that bit.
    if (scope & KTRemarkScope::SpeakersSide)
        scope |= soldier ? KTRemarkScope::Soldiers : KTRemarkScope::Civilians;
    remarkSilences.push_back({static_cast<uint32_t>(remark), scope, VoiceOf(*owner), owner->Id(),
                              static_cast<uint8_t>(soldier), Now() + duration});
}

// Also clears out expired silences on its way. A match returns at once, so expired entries behind
// it wait for a later call.
bool KTArtificialIntelligenceBase::IsRemarkSilenced(int32_t remark)
{
    const uint32_t now = Now();
    const bool soldier = KTElementKind::IsSoldier(owner->Kind());
    const uint32_t voice = VoiceOf(*owner);
    for (auto it = remarkSilences.begin(); it != remarkSilences.end();) {
        // A silence still holds in the tick of its expiry: one of 200 ticks added at 1000 blocks
        // at 1200 and is dropped from 1201 on.
        if (it->expiry < now) {
            it = remarkSilences.erase(it);
            continue;
        }
        if (it->remark == static_cast<uint32_t>(remark)) {
            // Side and voice must both match. NPCs without a voice share voice 0, so those of one
            // side silence each other.
            if ((it->scope & KTRemarkScope::SameVoice) && it->soldier == soldier && it->voice == voice)
                return true;
            if ((it->scope & KTRemarkScope::SameNpc) && it->speaker == owner->Id()) return true;
            if (soldier && (it->scope & KTRemarkScope::Soldiers)) return true;
            if (!soldier && (it->scope & KTRemarkScope::Civilians)) return true;
        }
        ++it;
    }
    return false;
}
