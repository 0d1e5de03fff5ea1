// What the player character shows and says: its figure of five layers, its tick with the
// easiest difficulty's healing, its reactions to blows and to its own death, the voice lines
// with their pause, repeat and level filters, a companion's remark, and the portrait the
// interface keeps for it.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGame.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTSoundConfig.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTEngine.h"

namespace {

// The figure itself plus its trail. Display lists five entries for the drawing order, so a trail
// shorter than four would not compile, and a longer one would need that list extended.
constexpr uint32_t LayerCount = KTSprite::TrailLength + 1;
// How much wider than the frame the outline surface is.
constexpr uint16_t OutlineMargin = 6;
// The buddy remark: a wait of the remarking companion, then its speech command.
constexpr int32_t WaitCommand = 10;
constexpr int32_t WaitSteps = 30;
constexpr int32_t SpeechCommand = static_cast<int32_t>(ActorCommand::SayRemark);
// A speech command with this flag ends with whatever line ends.
constexpr int32_t SpeechEndsWithAnyLine = 0x10;

// The element may be null for messages that concern nobody in particular, as when an action is
// disarmed.
void Dispatch(ElementCommand code, KTElement* element, int32_t value = 0)
{
    KTMessageData message(code, element, value);
    KTMessenger::GetInstance()->Dispatch(message);
}

// The voice level's groups of line kinds: level v silences groups v to 8.
constexpr std::array<std::array<int16_t, 3>, 8> VoiceGroups = {{
    {2, 11, 12},
    {8, 9, 10},
    {13, 14, -1},
    {5, 7, -1},
    {4, 6, -1},
    {3, -1, -1},
    {1, -1, -1},
    {0, -1, -1},
}};

// Read from the configuration at each call, so a changed setting counts from the next line on.
uint16_t CurrentVoiceLevel() { return KTSound::CurrentConfig().speechLevel; }

KTElement* FindElement(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    KTWorldElement* found = world && id >= 0 ? world->FindById(id) : nullptr;
    return found ? found->AsElement() : nullptr;
}

}  // namespace

// ---- The body ----

void KTElementActorPC::SetUpBody(const KTCharacterProfile* profile)
{
    // The body as a civilian's: it walks and is searched a path for with the human's extent.
    SetUpFigure(profile, OutlineMargin);
}

// ---- Drawing ----

void KTElementActorPC::Display()
{
    // The repeat times run down once per call, before any early return, so they also pass while
    // the character is out of the world or out of view. A record with 2 frames left survives this
    // call with 1 and is erased in the next, after which its kind may be spoken again.
    for (auto it = voiceRecords.begin(); it != voiceRecords.end();) {
        if (it->frames > 0) --it->frames;
        it = it->frames == 0 ? voiceRecords.erase(it) : it + 1;
    }
    KTRenderParams params;
    params.outline = outlineRequested ? 1 : 0;
    // A character out of the world is not drawn, but its pending flags are cleared and its sprite
    // bounds kept current.
    if (!InWorld()) {
        pending3D = 0;
        pending2D = 0;
        sprite.UpdateBounds();
        return;
    }
    // Stands before the view test, so the sound belonging to a frame is started even when the
    // figure itself is off the screen.
    if (const uint16_t sound = sprite.GetFrameSoundEvent(); sound != 0)
        if (KTSound* sounds = KTSound::GetInstance())
            sounds->PlayElementSound(sound, m_placement.mapPosition,
                                     static_cast<uint8_t>(m_placement.material));
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    if (!sprite.IsInView(frame.viewBox)) return;
    if (Posture() == KTHumanPosture::Falling) params.mode = KTFrameDrawMode::Tinted;
    // Two bytes joined into one 16-bit colour, low byte first: 0x34 and 0x12 give 0x1234.
    params.outlineColour = static_cast<uint16_t>(outlineColours[0] | (outlineColours[1] << 8));
    params.brightness = lightLevel;
    params.masking = 1;
    params.unread[0] = KTMessenger::GetInstance()->displayToggle ? 1 : 0;
    params.unused = 1;
    // Opacities start at 0, so any layer GetTrailAlphas does not fill in is skipped by the loop
    // below.
    std::array<uint8_t, LayerCount> alphas{}, order{0, 1, 2, 3, 4};
    sprite.GetTrailAlphas(alphas.data(), order.data());
    // The fading figure: a third at frame 16, and less the longer it plays.
    if (sprite.animation == FadeAnimation)
        for (uint8_t& alpha : alphas) alpha = static_cast<uint8_t>(alpha / (sprite.frame / 8 + 1));
    // Layers are drawn in the order GetTrailAlphas gave, each one over those before it.
    for (uint8_t layer : order) {
        if (layer >= LayerCount || alphas[layer] == 0) continue;
        // The trail layers are earlier states of the sprite, put back after the draw.
        if (layer > 0) sprite.ApplyHistory(layer);
        // DrawLayer leaves early in several cases, but only out of itself, so RestoreSaved still
        // follows each ApplyHistory. Without that, the sprite would remain in an earlier state
        // after drawing.
        DrawLayer(layer, alphas[layer], params);
        if (layer > 0) sprite.RestoreSaved();
    }
    DrawOverheadIcons();
    DrawPendingTargetLine();
}

void KTElementActorPC::DrawLayer(uint32_t /*layer*/, uint8_t alpha, KTRenderParams& params)
{
    if (alpha == 0) return;
    // Overrides the tint Display sets for falling. The parameters are shared by reference, so the
    // red mode also holds for the layers drawn after this one.
    if (hitReactionCounter > 0) params.mode = KTFrameDrawMode::Red;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    const uint16_t w = sprite.GetAlignedWidth(), h = sprite.GetHeight();
    if (w == 0 || h == 0) return;
    // The surface is kept from layer to layer and frame to frame, and replaced only when the
    // sprite's size differs. Setting the handle to -1 sends the code on into the creation below.
    if (m_frameSurface >= 0 &&
        (draw->GetSurfaceWidth(m_frameSurface) != w || draw->GetSurfaceHeight(m_frameSurface) != h)) {
        draw->DeleteSurface(m_frameSurface);
        m_frameSurface = -1;
    }
    const uint16_t key = KTFrameHolder::Instance() ? KTFrameHolder::Instance()->GetColourKey() : 0;
    if (m_frameSurface < 0) {
        m_frameSurface = draw->CreateSurface(w, h, QFSURFACE_SYSTEMMEMORY);
        // The handle stays negative after a failure, so the next draw tries again.
        if (m_frameSurface < 0) return;
        draw->SetColorKey(m_frameSurface, key);
    }
    // Wipes what the previous layer left. As the fill is the colour key, every pixel the sprite
    // does not cover is passed over by the keyed blits below.
    draw->Fill(m_frameSurface, nullptr, key, 0);
    params.surface = static_cast<uint32_t>(m_frameSurface);
    QFGeoBoundingBox2D source, destination;
    // The sprite draws into the private surface first; ClipToView then works out which part lands
    // where on the scene. If either fails, nothing is copied.
    if (!sprite.Draw(params) || !sprite.ClipToView(frame.viewBox, source, destination, frame.screenOffset))
        return;
    // Picks the copy. Invisibility comes first and halves the opacity, 100 becoming 50. Otherwise
    // anything but 100 is blended, and only a fully opaque layer uses the shaded software copy, if
    // softBlit is 1, or the plain one.
    const KTEngine* world = KTEngine::Current();
    if (world && world->invisibility)
        draw->BlitTranslucent(m_frameSurface, &source, frame.surface, &destination, alpha / 2,
                              QFBLIT_COLORKEY);
    else if (alpha != 100)
        draw->BlitTranslucent(m_frameSurface, &source, frame.surface, &destination, alpha, QFBLIT_COLORKEY);
    else if (softBlit == 1)
        draw->BlitSoftware(m_frameSurface, &source, frame.surface, &destination, shadeColour,
                           KTFrameHolder::ShadowAlpha, QFBLIT_COLORKEY);
    else
        draw->Blit(m_frameSurface, &source, frame.surface, &destination, QFBLIT_COLORKEY);
}

void KTElementActorPC::DrawPendingTargetLine()
{
    KTElement* target = FindElement(pendingTargetId);
    // No pending target, or one that no longer exists, means no line; nor is there one when both
    // stand on the same point.
    if (!target) return;
    const QFGeoPoint2D from = m_placement.mapPosition, to = target->Placement().mapPosition;
    if (from == to) return;
    if (KTLevelDebugDraw* debug = KTLevelDebugDraw::Current())
        debug->DrawDottedLine(from, to, pendingLinePhase, PendingLineStep, PendingLineHalfSize,
                              PendingLineColour);
}

void KTElementActorPC::UpdateScreenBox(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& /*screenOffset*/)
{
    sprite.IsInView(view);
    // The outline request is used up here, so whoever wants the outline has to ask again after
    // each call.
    outlineRequested = 0;
}

// ---- The pointer ----

bool KTElementActorPC::AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId)
{
    if (!InWorld() || !IsDisplayed()) return false;
    if (kind != SelectInteraction) return KTElementActorHuman::AcceptsInteraction(kind, point, actorId);
    KTEngine* world = KTEngine::Current();
    // Selecting needs a ready character that is not yet selected, and the point must hit its
    // sprite. The hit test comes last, after the cheaper reasons to refuse.
    if (!IsReady() || !world) return false;
    const std::vector<int32_t>& selection = world->Selection();
    if (std::find(selection.begin(), selection.end(), Id()) != selection.end()) return false;
    return sprite.HitTest(point, 0, false);
}

void KTElementActorPC::SetInteractionCursor(int32_t kind, int32_t actorId)
{
    if (kind != static_cast<int32_t>(SelectInteraction)) {
        KTElementActorHuman::SetInteractionCursor(kind, actorId);
        return;
    }
    if (KTEngine* world = KTEngine::Current()) world->SetPointerCursor(CursorId::Pointer);
}

bool KTElementActorPC::Interact(int32_t kind, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags)
{
    if (kind != static_cast<int32_t>(SelectInteraction))
        return KTElementActorHuman::Interact(kind, point, actorId, flags);
    KTMessenger* bus = KTMessenger::GetInstance();
    // An armed action is disarmed before the selection changes. Then the pointer's last position
    // is kept, and the alternate mode decides whether the character joins the selection or
    // replaces it.
    Dispatch(ElementCommand::DisarmAction, nullptr, 1);
    bus->previousPosition = bus->currentPosition;
    Dispatch(
        bus->alternateMode ? ElementCommand::AddToSelectionWithVoice : ElementCommand::SelectAloneWithVoice,
        this);
    return true;
}

// ---- The tick, blows and death ----

bool KTElementActorPC::Update()
{
    // Taken before the human's tick, so the trail keeps the state from before this tick's changes.
    // It happens even if that tick then returns false, in which case the healing is skipped.
    sprite.PushAnimationHistory();
    if (!KTElementActorHuman::Update()) return false;
    const KTEngine* world = KTEngine::Current();
    // With pcRegeneration set, one point comes back every tick; on easy, only in ticks whose world
    // time is a multiple of RegenerationEvery. When both hold it is still one point.
    if (world && (world->pcRegeneration || (KTDifficulty::GetCurrent() == KTDifficulty::kEasy &&
                                            world->WorldTime() % RegenerationEvery == 0)))
        Heal(1, 0);
    return true;
}

// Who or what killed the character makes no difference. The record stays in place, which matters
// because CallBuddyRemark reads the profile from it further down.
void KTElementActorPC::Die(int32_t /*killerId*/, int32_t /*objectId*/)
{
    // The human's own part: nothing left, nothing perceived, and the carried body put down.
    if (character) {
        // Life is changed by an amount, not set: with 12 points left, -12 is added to reach 0.
        character->AddLifePoints(-character->GetLifePoints());
        character->SetKnockout(0);
    }
    aware = 0;
    ForcePerceptionUpdate();
    if (carriedBodyId >= 0) DropCarriedBody(false);

    Dispatch(ElementCommand::Deselect, this);
    Dispatch(ElementCommand::PcDied, this);
    CallBuddyRemark(false);
    // FallenScore is taken off as it is, without the difficulty factor AwardPoints applies.
    if (KTCampaign* campaign = KTCampaign::GetInstance())
        campaign->SetMissionScore(campaign->GetMissionScore() - FallenScore);
    if (KTGame* game = KTGame::GetCurrent()) game->ShowText(GetMenuText(FallenText), SubtitleFrames);
}

void KTElementActorPC::OnHit(int32_t lifeDamage, int32_t stunDamage, int32_t attackerId, int32_t weaponId)
{
    // A blow on a dead character changes nothing and starts no voice line.
    if (IsDead()) return;
    KTElementActorHuman::OnHit(lifeDamage, stunDamage, attackerId, weaponId);
    // Read after the human's part has dealt with the blow, so this is what remains. Without a
    // record it counts as 0.
    const int32_t life = character ? character->GetLifePoints() : 0;
    // Lost life updates the gauge and picks the line by what is left; a blow that only stuns plays
    // the hit line and leaves the gauge alone. A blow with neither stays silent.
    if (lifeDamage != 0) {
        KTInterfaceServices::Get().UpdatePortraitLifeGauge(this, life);
        PlayVoiceLine(life == 0 ? FallenLine : HitLine, VoiceInterrupts, -1);
    } else if (stunDamage != 0) {
        PlayVoiceLine(HitLine, VoiceInterrupts, -1);
    }
    KTEngine* world = KTEngine::Current();
    // A character knocked out by the blow leaves the selection, but the message goes out only if
    // it was in it.
    if (!IsUnconscious() || !world) return;
    const std::vector<int32_t>& selection = world->Selection();
    if (std::find(selection.begin(), selection.end(), Id()) != selection.end())
        Dispatch(ElementCommand::Deselect, this);
}

void KTElementActorPC::Heal(int32_t lifeGain, int32_t stunLoss)
{
    // Update heals without asking whether the character lives; this test keeps that healing from
    // raising a dead one.
    if (IsDead()) return;
    KTElementActorHuman::Heal(lifeGain, stunLoss);
}

// ---- Voice lines ----

bool KTElementActorPC::VoiceLevelSpeaks(uint16_t level, uint16_t kind)
{
    // Level 0 silences everything. Level 7 silences groups 7 and 8, which are kinds 1 and 0; from
    // level 9 on the loop does not run and every kind speaks. Kinds above 14 are in no group, so
    // they are heard at any level but 0.
    if (level == 0) return false;
    for (uint32_t group = level; group <= VoiceGroups.size(); ++group)
        for (int16_t silenced : VoiceGroups[group - 1])
            if (silenced == static_cast<int16_t>(kind)) return false;
    return true;
}

void KTElementActorPC::PlayVoiceLine(int32_t kindValue, uint32_t flags, int32_t index)
{
    const auto kind = static_cast<uint16_t>(kindValue);
    // The old kind is saved and the new one entered before any filter. OnVoiceLineEnded, called
    // for a line that is held back, then finds its kind in lastVoiceLine, frees the slot and
    // completes a speech command waiting for that kind.
    const uint16_t previous = lastVoiceLine;
    lastVoiceLine = kind;
    const bool repeated = std::any_of(voiceRecords.begin(), voiceRecords.end(),
                                      [kind](const KTVoiceRecord& record) { return record.kind == kind; });
    // The pause counter belongs to the engine, so one character's line also holds back the others.
    // VoiceInterrupts passes the pause but not the repeat filter; VoiceForced passes both.
    const bool paused = KTEngine::voicePause > 0 && !(flags & VoiceInterrupts);
    if ((paused || repeated) && !(flags & VoiceForced)) {
        OnVoiceLineEnded(kind);
        return;
    }
    // The level set by the player applies to forced and interrupting lines too.
    if (!VoiceLevelSpeaks(CurrentVoiceLevel(), kind)) {
        OnVoiceLineEnded(kind);
        return;
    }
    KTSound* sound = KTSound::GetInstance();
    // A line still marked as running gives way only to VoiceInterrupts; VoiceForced alone is not
    // enough here. Stopping covers all sounds of this character.
    if (previous != NoVoiceLine) {
        if (!(flags & VoiceInterrupts)) {
            OnVoiceLineEnded(kind);
            return;
        }
        if (sound) sound->StopSoundsOf(*this);
    }
    const KTCharacterProfile* profile = character ? character->GetProfile() : nullptr;
    const bool played = sound && sound->libraryUp && profile;
    if (played)
        sound->PlayPositionalSound(false, profile->actorTableId, kind, index, m_placement.mapPosition, this);
    // Recorded even when no sound could be played, so the repeat filter works the same without
    // sound. A forced repeat may add a second record of its kind, which then stays blocked until
    // both have run out.
    voiceRecords.push_back({kind, kind == SelectedLine ? SelectionRepeatFrames : VoiceRepeatFrames});
    KTEngine::voicePause = VoicePauseSteps;
    // Without a sound system nobody reports the end: the line ends now, so that a speech
    // command waiting for it is done and the next line is not held back for ever.
    if (!played) OnVoiceLineEnded(kind);
}

void KTElementActorPC::OnVoiceLineEnded(uint16_t kind)
{
    // Only a speech command that is current can be completed by a line's end. The cast is needed
    // because the fields are read from the generic element.
    auto* speech = currentCommand && currentCommand->type == SpeechCommand
                       ? dynamic_cast<KTSequenceElementGeneric*>(currentCommand)
                       : nullptr;
    // The starting -1 can never equal a line kind, which is unsigned, so a command without that
    // field is not completed by kind.
    int32_t speechKind = -1, speechFlags = 0;
    if (speech) {
        speech->FindField(SpeechKindField, speechKind);
        speech->FindField(SpeechFlagsField, speechFlags);
    }
    if (kind == lastVoiceLine) {
        lastVoiceLine = NoVoiceLine;
        if (speech && speechKind == kind) speech->SetState(KTCommandState::Done);
    } else if (speech && (speechFlags & SpeechEndsWithAnyLine)) {
        lastVoiceLine = NoVoiceLine;
        speech->SetState(KTCommandState::Done);
    }
}

void KTElementActorPC::CallBuddyRemark(bool hitOrKilled)
{
    KTEngine* world = KTEngine::Current();
    KTSequenceManager* manager = KTSequenceManager::Current();
    const KTCharacterProfile* own = character ? character->GetProfile() : nullptr;
    // Without the own profile no companion could be matched, as the match goes by its id.
    if (!world || !manager || !own) return;
    std::vector<int32_t> companions;
    const QFGeoPoint2D at = m_placement.mapPosition;
    for (int32_t id : world->PlayerCharacters()) {
        auto* other = dynamic_cast<KTElementActorPC*>(FindElement(id));
        const auto* profile = other && other->character
                                  ? dynamic_cast<const KTSoldierProfile*>(other->character->GetProfile())
                                  : nullptr;
        // A companion is another player character with a soldier's profile whose secondId names
        // this character's profile.
        if (!profile || other == this || profile->secondId != own->id) continue;
        const QFGeoPoint2D there = other->m_placement.mapPosition;
        const float dx = there.x - at.x, dy = there.y - at.y;
        // The distance must be strictly below BuddyReach, measured as a plain length, unlike the
        // squared reaches of the commands.
        if (std::sqrt(dx * dx + dy * dy) < BuddyReach) companions.push_back(id);
    }
    if (companions.empty()) return;
    // The remainder picks the speaker, with three companions an index from 0 to 2. The empty list
    // had to be ruled out above, as it would divide by zero.
    const int32_t speaker = companions[static_cast<size_t>(QFRandom()) % companions.size()];
    auto sequence = std::make_unique<KTSequence>();
    // Both elements belong to the speaker, numbered 1 and 2, so the wait comes before the words.
    auto wait = std::make_unique<KTSequenceElementGeneric>(1, WaitCommand, speaker);
    wait->AddField(KTCommandField::Duration, WaitSteps);
    auto speech = std::make_unique<KTSequenceElementGeneric>(2, SpeechCommand, speaker);
    speech->AddField(SpeechKindField, hitOrKilled ? BuddyHitLine : BuddyDownLine);
    // Index 0 names the first line; -1 would have let SayRemark choose one at random. Flags 0 mean
    // no text on screen and no waiting, so the command is done once the line is started.
    speech->AddField(SpeechIndexField, 0);
    speech->AddField(SpeechFlagsField, 0);
    sequence->AddElement(std::move(wait));
    sequence->AddElement(std::move(speech));
    manager->RegisterSequence(std::move(sequence));
}

// ---- The portrait ----

KTFrameDictionary* KTElementActorPC::GetFrameColourTable() { return Sprite().GetCurrentColourTable(); }

void KTElementActorPC::ShowPortrait() { KTInterfaceServices::Get().SetPortraitVisible(this, true); }

void KTElementActorPC::HidePortrait() { KTInterfaceServices::Get().SetPortraitVisible(this, false); }

bool KTElementActorPC::IsPortraitVisible() { return KTInterfaceServices::Get().IsPortraitVisible(this); }

// More than a question: a portrait that exists also loses its selection mark. The answer is true
// exactly when the interface has a portrait for this character.
bool KTElementActorPC::IsPortraitIdle()
{
    KTInterfaceServices& ui = KTInterfaceServices::Get();
    if (!ui.HasPortrait(this)) return false;
    ui.ClearPortraitSelection(this);
    return true;
}

void KTElementActorPC::ShowSkillGaugeFor(int32_t actorId)
{
    // An id that finds nothing is passed on as null, so the interface is called in any case.
    KTInterfaceServices::Get().UpdatePortraitSkillGauge(this, FindElement(actorId));
}

void KTElementActorPC::ShowSkillGauge(int32_t index)
{
    KTInterfaceServices::Get().UpdatePortraitGaugeByIndex(this, index);
}

void KTElementActorPC::ResetInventoryItemFlag(int32_t objectId)
{
    KTInterfaceServices::Get().ResetInventoryItemFlag(this, FindElement(objectId));
}

uint16_t KTElementActorPC::GetFrameColorKey() const
{
    // Uses the same fallback of 0 as DrawLayer when there is no frame holder, so both work with
    // one key.
    return KTFrameHolder::Instance() ? KTFrameHolder::Instance()->GetColourKey() : 0;
}
