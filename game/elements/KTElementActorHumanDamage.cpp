// Hits, the stun meter, healing and death of a human, putting a carried body down, and the
// interactions a human takes from another character: a plaster on a wounded or knocked-out
// human, and taking up a body.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTFastFindGrid.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
constexpr int32_t Code(ActorCommand c) { return static_cast<int32_t>(c); }

// Tied, handcuffed, and their carried forms: the postures in which a human is held.
bool IsHeldPosture(uint32_t posture)
{
    return posture == 6 || posture == 7 || posture == 11 || posture == 12;
}

// The lying form of a carried posture; any other posture is left.
uint16_t LyingForm(uint16_t posture)
{
    switch (posture) {
        case 9:
            return KTHumanPosture::Unconscious;
        case 10:
            return KTHumanPosture::Dead;
        case 11:
            return KTHumanPosture::Tied;
        case 12:
            return KTHumanPosture::Handcuffed;
        default:
            return posture;
    }
}

// A soldier's remark on a kill, and the voice line of a PC that killed a soldier.
constexpr int32_t KillRemark = 2;
constexpr int32_t KillVoiceLine = 6;

// The animations whose hand anchor gives the distance a character takes up a body from.
constexpr uint32_t TakeUpAnimation = 393;
}  // namespace

// ---- Hits and the stun meter ----

void KTElementActorHuman::OnHit(int32_t lifeDamage, int32_t stunDamage, int32_t attackerId, int32_t weaponId)
{
    if (IsDead()) return;
    KTEngine* world = KTEngine::Current();
    const bool pc = KTElementKind::IsPlayerCharacter(Kind());
    const bool npc = KTElementKind::IsNpc(Kind());
    const bool invulnerable =
        (pc && world && world->pcInvulnerable) || (npc && world && world->npcInvulnerable) || (!pc && !npc);
    if (!invulnerable && character) {
        if (lifeDamage != 0) {
            const int64_t loss = std::clamp<int64_t>(lifeDamage, INT32_MIN + 1, INT32_MAX);
            character->AddLifePoints(static_cast<int32_t>(-loss));
            hitReactionCounter = HitReactionTicks;
            if (IsDead()) Die(attackerId, weaponId);
        }
        const int32_t life = character->GetLifePoints();
        if (stunDamage != 0 && life > 0) {
            // A human with little life left is stunned more by the same blow.
            stunDamage = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t(stunDamage) * 100 / life, INT32_MIN, INT32_MAX));
            AddStun(stunDamage, attackerId);
        }
    }
    // A PC's blow on an NPC that is still alive is booked as its aggression, whether or not the
    // blow cost anything.
    KTWorldElement* attacker = world ? world->FindById(attackerId) : nullptr;
    if (!attacker || !KTElementKind::IsPlayerCharacter(attacker->Kind()) || !npc || IsDead()) return;
    if (int64_t(lifeDamage) + stunDamage == 0 || IsEngaged()) return;
    const int32_t status = LegalStatus();
    if (status == 0 || status == 1) world->ReportPCAggression(*attacker, *this, KTAggressionEvent::Hit);
}

void KTElementActorHuman::SetStunMeter(int32_t value, int32_t /*sourceId*/)
{
    if (!character) return;
    const bool wasOut = character->IsKnockedOut();
    value = std::clamp(value, 0, MaxStunMeter);
    // An escorted NPC, and a human held lying or carried, do not wake through the meter falling.
    auto* npc = dynamic_cast<KTElementActorNPC*>(this);
    if ((npc && npc->AI().locked) || IsHeldPosture(Posture()) || Posture() == 9)
        value = std::max(value, HeldStunFloor);
    character->SetKnockout(static_cast<uint32_t>(value));
    const bool out = character->IsKnockedOut();
    if (out == wasOut) return;
    if (!out) {
        aware = 1;
        if (npc) npc->AI().SendEvent(KTAIEvent::FitAgain);
    } else {
        aware = 0;
        ForcePerceptionUpdate();
        // A companion near by remarks on a player character going down.
        if (auto* pc = dynamic_cast<KTElementActorPC*>(this)) pc->CallBuddyRemark(false);
    }
    StartIdleAction(KTActorAction::None);
}

void KTElementActorHuman::Heal(int32_t lifeGain, int32_t stunLoss)
{
    if (!character) return;
    // Never above the human's maximum, which a record without a profile does not know.
    const int64_t room = int64_t(GetMaxHealth()) - character->GetLifePoints();
    const int64_t gain = lifeGain > 0 ? std::min<int64_t>(lifeGain, std::max<int64_t>(room, 0)) : lifeGain;
    character->AddLifePoints(static_cast<int32_t>(gain));
    // On the record alone: the tick gives the awareness back.
    const uint32_t meter = character->GetKnockout();
    const uint32_t loss = static_cast<uint32_t>(stunLoss);
    character->SetKnockout(loss >= meter ? 0 : meter - loss);
}

// ---- Death ----

void KTElementActorHuman::Die(int32_t killerId, int32_t /*objectId*/)
{
    if (character) {
        character->AddLifePoints(-character->GetLifePoints());
        character->SetKnockout(0);
    }
    aware = 0;
    ForcePerceptionUpdate();
    if (carriedBodyId >= 0) DropCarriedBody(false);
    KTEngine* world = KTEngine::Current();
    KTWorldElement* killer = world ? world->FindById(killerId) : nullptr;
    if (!killer) return;
    if (auto* soldier = KTElementKind::IsSoldier(killer->Kind())
                            ? dynamic_cast<KTElementActorNPC*>(killer->AsElement())
                            : nullptr)
        soldier->AI().PlayRemark(KillRemark, 0, -1);
    else if (KTElementKind::IsSoldier(Kind()) && KTElementKind::IsPlayerCharacter(killer->Kind()))
        killer->PlayVoiceLine(KillVoiceLine, 0, -1);
}

void KTElementActorHuman::ForcePerceptionUpdate() { UpdatePerception(true); }

// ---- The carried body ----

void KTElementActorHuman::DropCarriedBody(bool keepPlace)
{
    KTElementActorHuman* body = FindHuman(carriedBodyId);
    if (!body) {
        carriedBodyId = -1;
        return;
    }
    KTPositionInterface& at = body->m_placement;
    at.SetProjectionArea(m_placement.projectionArea);
    at.layer = m_placement.layer;
    at.sector = m_placement.sector;
    if (keepPlace) {
        at.previousMapPosition = at.mapPosition;
        at.SetMapPoint(m_placement.mapPosition);
        at.Update();
        body->ResetHeightOffset();
    } else {
        // Laid down ahead of the carrier, where the lying body finds room.
        const QFGeoVector2D ahead = GetFacingVector() * (2.0f * ContactRadius);
        const QFGeoPoint2D centre(m_placement.mapPosition.x + ahead.x, m_placement.mapPosition.y + ahead.y);
        QFGeoBoundingBox2D box =
            at.GetFootprintBox(KTHumanPosture::Unconscious).Offset(QFGeoVector2D(centre.x, centre.y));
        QFGeoPoint2D target = m_placement.mapPosition;
        KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
        if (grid && box.valid && grid->PushAreaFree(box, m_placement.mapPosition, m_placement.layer))
            target = QFGeoPoint2D(0.5f * (box.min.x + box.max.x), 0.5f * (box.min.y + box.max.y));
        body->pendingPosition = target;
        body->pending2D = 1;
    }
    SetActionState(KTHumanPosture::Standing, KTStance::Normal);
    body->SetPosture(LyingForm(body->Posture()));
    body->StartIdleAction(KTActorAction::None);
    body->SetCaptor(nullptr);
    carriedBodyId = -1;
}

// ---- Interactions ----

bool KTElementActorHuman::AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId)
{
    if (!IsDisplayed() || !InWorld() || kind != ActorInteraction) return false;
    KTElementActorHuman* actor = FindHuman(actorId);
    KTSprite* picture = GetSprite();
    const auto hit = [&] { return picture && picture->HitTest(point, 0, false); };
    if (actor && actor->HeldObject())
        return actor->HeldSubtype() == static_cast<int32_t>(KTObjectSubtype::Plaster) && hit();
    KTEngine* world = KTEngine::Current();
    if ((world && world->IsSelectionActive()) || !actor || captorId >= 0) return false;
    if (IsDead() || IsUnconscious() || IsHeldPosture(Posture())) return hit();
    return false;
}

void KTElementActorHuman::SetInteractionCursor(int32_t kind, int32_t actorId)
{
    if (kind != static_cast<int32_t>(ActorInteraction)) return;
    KTElementActorHuman* actor = FindHuman(actorId);
    if (!actor) return;
    uint16_t cursor = CursorId::NoPending;
    if (actor->HeldSubtype() == static_cast<int32_t>(KTObjectSubtype::Plaster)) {
        const bool healthy = !IsUnconscious() && character && character->GetLifePoints() >= GetMaxHealth();
        cursor = captorId >= 0 || IsDead() || healthy ? CursorId::PlasterRefused : CursorId::Plaster;
    } else if (!actor->HeldObject() && captorId < 0 &&
               (IsDead() || IsUnconscious() || IsHeldPosture(Posture()))) {
        cursor = CursorId::TakeBody;
    }
    // Any other case keeps the actor's default choice, which sets nothing.
    if (cursor == CursorId::NoPending) return;
    if (KTEngine* world = KTEngine::Current()) world->SetPointerCursor(cursor);
}

bool KTElementActorHuman::Interact(int32_t kind, const QFGeoPoint2D& /*point*/, int32_t actorId,
                                   uint16_t flags)
{
    KTMessenger* bus = KTMessenger::GetInstance();
    KTElementActorHuman* actor = FindHuman(actorId);
    // The second click of a double click only makes the walk a run.
    if ((flags & 8) && !bus->actionArmed) {
        if (actor) actor->SetMovementStyle(true, false);
        return true;
    }
    if (kind != static_cast<int32_t>(ActorInteraction) || !actor) return false;
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return false;
    const auto walkTo = [&](int32_t command, float distance) {
        auto act = std::make_unique<KTSequence>();
        act->AddElement(std::make_unique<KTSequenceElementDerived>(1, command, actorId, Id()));
        auto walk =
            std::make_unique<KTSequenceElementMovement>(1, Code(ActorCommand::Follow), actorId, 0u, 1.0f);
        walk->targetElement = Id();
        walk->targetPosition = MapPosition();
        walk->stopDistance = distance;
        walk->followUp = std::move(act);
        return walk;
    };
    if (actor->HeldObject()) {
        if (actor->HeldSubtype() != static_cast<int32_t>(KTObjectSubtype::Plaster)) return false;
        const bool healthy = !IsUnconscious() && character && character->GetLifePoints() >= GetMaxHealth();
        if (captorId >= 0 || IsDead() || healthy) return false;
        manager->CreateSequence(walkTo(Code(ActorCommand::Treat), TreatDistance));
        return true;
    }
    if (captorId >= 0) return false;
    if (!IsDead() && !IsUnconscious() && !IsHeldPosture(Posture())) return false;
    // The carrier must find room where the body lies.
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    const KTPositionInterface& carrier = actor->m_placement;
    const QFGeoBoundingBox2D room =
        carrier.GetFootprintBox(carrier.posture)
            .Offset(QFGeoVector2D(m_placement.mapPosition.x, m_placement.mapPosition.y));
    if (grid && !grid->IsAreaFree(room, m_placement.layer)) return false;
    auto walk = walkTo(Code(ActorCommand::LiftBody), actor->GetAnchorDistance(TakeUpAnimation));
    auto* pc = dynamic_cast<KTElementActorPC*>(actor);
    if (bus->actionArmed && pc) {
        // Recorded for the slot the armed action names, and the recording ends.
        auto* recorded = new KTSequence();
        recorded->AddElement(std::move(walk));
        pc->SetSequenceSlot(recorded, nullptr, static_cast<uint32_t>(bus->armedActionValue),
                            KTElementActorPC::NoValue);
        KTMessageData done(ElementCommand::DisarmAction, nullptr);
        bus->Dispatch(done);
        return true;
    }
    manager->CreateSequence(std::move(walk));
    return true;
}

// ---- Overhead icons ----

std::array<KTElementActorHuman::OverheadIcon, KTElementActorHuman::OverheadIconCount>&
KTElementActorHuman::OverheadIcons()
{
    static std::array<OverheadIcon, OverheadIconCount> icons;
    return icons;
}

void KTElementActorHuman::ShowOverheadIcon(uint32_t record, uint16_t icon)
{
    if (record >= OverheadIconCount) return;
    OverheadIcons()[record].hidden = 0;
    OverheadIcons()[record].icon = icon;
    OverheadIcons()[record].frame = 0;
}

void KTElementActorHuman::ShowOverheadIconFrame(uint32_t record, uint16_t icon, uint16_t frame)
{
    if (record >= OverheadIconCount) return;
    OverheadIcons()[record] = {0, icon, frame};
}

void KTElementActorHuman::DrawOverheadIcons()
{
    for (OverheadIcon& icon : OverheadIcons()) icon.hidden = 1;
    bool skip = false;
    PrepareOverheadIcons(skip);
    if (skip) return;
    QFVector3 eye;
    GetEyePosition(eye);
    DrawOverheadIconStack(QFGeoPoint2D(eye.x, eye.y - eye.z - OverheadIconsRaise));
}

void KTElementActorHuman::DrawOverheadIconStack(const QFGeoPoint2D& bottom)
{
    QFResourceManager* resources = QFResourceManager::GetInstance();
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!resources || !draw) return;
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    const QFGeoBoundingBox2D& view = frame.viewBox;
    float y = bottom.y;
    for (const OverheadIcon& icon : OverheadIcons()) {
        if (icon.hidden) continue;
        int32_t surface = -1;
        // A picture the resources lack (surface 0 is the screen itself) takes no place.
        if (!resources->GetStateSurfaceUnchecked(icon.icon, icon.frame, surface) || surface <= 0) continue;
        const auto w = static_cast<float>(draw->GetSurfaceWidth(surface));
        const auto h = static_cast<float>(draw->GetSurfaceHeight(surface));
        const float left = bottom.x - w / 2.0f, top = y - h;
        y = top - OverheadIconsGap;
        // Only the part inside the view is blitted: the draw manager does not clip.
        const QFGeoBoundingBox2D placed(left, top, left + w, top + h);
        QFGeoBoundingBox2D destination = view.Intersection(placed);
        if (!destination.IsValid() || destination.max.x <= destination.min.x ||
            destination.max.y <= destination.min.y)
            continue;
        const QFGeoBoundingBox2D source(destination.min.x - left, destination.min.y - top,
                                        destination.max.x - left, destination.max.y - top);
        destination.Translate(
            QFGeoVector2D(frame.screenOffset.x - view.min.x, frame.screenOffset.y - view.min.y));
        draw->BlitSoftware(surface, &source, ScreenSurface, &destination, OverheadIconsMarker,
                           OverheadIconsPercent, QFBLIT_COLORKEY);
    }
}

void KTElementActorHuman::PrepareOverheadIcons(bool& skip)
{
    skip = false;
    const uint16_t posture = Posture();
    if (!IsUnconscious() || IsDead() || posture == KTHumanPosture::Unconscious || posture == 9) return;
    const uint32_t meter = character ? character->GetKnockout() : 0;
    OverheadIcon& stars = OverheadIcons()[0];
    stars.hidden = 0;
    stars.icon =
        static_cast<uint16_t>(StunStarsIcon + (meter < 80) + (meter < 60) + (meter < 40) + (meter < 20));
    const KTEngine* world = KTEngine::Current();
    stars.frame = ((world ? world->TickCount() : 0) + static_cast<uint32_t>(Id())) % StunStarsFrames;
}
