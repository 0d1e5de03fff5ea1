/*
 * Answers questions and orders about world elements by finding the concrete class behind each one
 * and forwarding the call. An element of the wrong class is no error: queries then give a neutral
 * value such as false, 0 or -1, and orders do nothing. Nothing is stored here, so every call
 * resolves its element again. Callers that must tell a neutral answer from a real one have to
 * check the element's class themselves.
 */
#include "game/elements/KTElementsPlayerControl.h"

#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/sprites/KTSprite.h"

namespace {
// A null from AsElement passes through the cast as null, so one test of the result covers both a
// world element that is no KTElement and one that is not human.
KTElementActorHuman* Human(KTWorldElement& element)
{
    return dynamic_cast<KTElementActorHuman*>(element.AsElement());
}
KTElementActorPC* Pc(KTWorldElement& element) { return dynamic_cast<KTElementActorPC*>(element.AsElement()); }
}  // namespace

bool KTElementsPlayerControl::LiesOnArea(KTWorldElement& object)
{
    KTElement* element = object.AsElement();
    return element && element->Placement().sector != nullptr;
}

// The last two floats change places on the way: endFactor comes before height here, but height is
// handed on first. Both have the same type, so the compiler would not notice a mix-up.
bool KTElementsPlayerControl::TestLine(KTWorldElement& object, const QFVector3& start,
                                       const QFVector3& target, float step, float endFactor, float height)
{
    KTElement* element = object.AsElement();
    return element && element->TestLine(start, target, step, height, endFactor);
}

// Only a human supplies a height; any other element gets its map position with z at 0. When
// AsElement gives null the result is the origin, which looks the same as a real position there.
QFVector3 KTElementsPlayerControl::Position3D(KTWorldElement& element)
{
    QFVector3 out(0.0f, 0.0f, 0.0f);
    if (KTElementActorHuman* human = Human(element)) {
        human->GetPosition3D(out);
    } else if (KTElement* plain = element.AsElement()) {
        const KTMapPosition at = plain->MapPosition();
        out.Set(at.x, at.y, 0.0f);
    }
    return out;
}

void KTElementsPlayerControl::SetHighlighted(KTWorldElement& pc, bool on)
{
    if (KTElementActorPC* character = Pc(pc)) character->SetHighlighted(on);
}

void KTElementsPlayerControl::PlayVoiceLine(KTWorldElement& pc, uint32_t line)
{
    pc.PlayVoiceLine(static_cast<int32_t>(line), 0, -1);
}

int32_t KTElementsPlayerControl::HeldObject(KTWorldElement& pc)
{
    KTElementActorHuman* human = Human(pc);
    return human ? human->heldObjectId : -1;
}

// Ids count from 0 here, so captor 0 is a captor and only a negative id means none.
bool KTElementsPlayerControl::HasCaptor(KTWorldElement& pc)
{
    KTElementActorHuman* human = Human(pc);
    return human && human->captorId >= 0;
}

// The record is tested before its life points are read, since a human may have none. The
// comparison is strict: 100 points of 100 give false, 99 give true.
bool KTElementsPlayerControl::IsBelowMaxHealth(KTWorldElement& pc)
{
    KTElementActorHuman* human = Human(pc);
    return human && human->character && human->character->GetLifePoints() < human->GetMaxHealth();
}

QFGeoBoundingBox2D KTElementsPlayerControl::ScreenBox(KTWorldElement& pc)
{
    // The map rectangle the sprite's frame covers, as the scene last brought it up to date; a
    // figure without a sprite covers nothing.
    const KTSprite* sprite = pc.GetSprite();
    // An actor can lack a sprite from GetSprite and still have its own, so that one is tried
    // before giving up.
    if (!sprite)
        if (auto* actor = dynamic_cast<KTElementActor*>(pc.AsElement())) sprite = &actor->Sprite();
    QFGeoBoundingBox2D box;
    if (sprite) box = sprite->screenBox;
    return box;
}

float KTElementsPlayerControl::SkillValue(KTWorldElement& pc, const KTObjectProfile& gun)
{
    KTElementActorHuman* human = Human(pc);
    return human ? static_cast<float>(human->GetSkillValue(gun)) : 0.0f;
}

void KTElementsPlayerControl::AddClosingStep(KTWorldElement& pc, KTSequence& sequence)
{
    if (KTElementActorPC* character = Pc(pc)) character->AddClosingStep(sequence);
}

void KTElementsPlayerControl::StopCurrentAction(KTWorldElement& pc, uint32_t level)
{
    if (KTElementActorHuman* human = Human(pc)) human->StopCurrentAction(level);
}

void KTElementsPlayerControl::SetMovementStyle(KTWorldElement& pc, bool run, bool crouch)
{
    if (KTElementActorHuman* human = Human(pc)) human->SetMovementStyle(run, crouch);
}

// The output is filled with the unclamped target first, so it holds a usable point even when the
// pc is not human or the object has no profile and the answer is false.
bool KTElementsPlayerControl::ClampThrowTarget(KTWorldElement& pc, KTWorldElement& object,
                                               const QFVector3& target, QFVector3& clamped)
{
    KTElementActorHuman* human = Human(pc);
    const KTObjectProfile* profile = object.GetObjectProfile();
    clamped = target;
    return human && profile && human->ClampThrowTarget(clamped, *profile, target);
}

// Starting from the plain position means a pc that is not human still yields a point, its own.
// Note that the direction is passed on ahead of the animation.
QFVector3 KTElementsPlayerControl::AnchorPoint(KTWorldElement& pc, int32_t animation, uint16_t posture,
                                               int32_t direction)
{
    QFVector3 out = Position3D(pc);
    if (KTElementActorHuman* human = Human(pc))
        human->GetAnchorPoint(out, direction, static_cast<uint32_t>(animation), posture);
    return out;
}

float KTElementsPlayerControl::ThrowRange(KTWorldElement& pc, KTWorldElement& object)
{
    KTElementActorHuman* human = Human(pc);
    const KTObjectProfile* profile = object.GetObjectProfile();
    return human && profile ? human->GetThrowRange(*profile, true) : 0.0f;
}

bool KTElementsPlayerControl::CanCollect(KTWorldElement& pc, KTWorldElement& object)
{
    KTElementActorHuman* human = Human(pc);
    return human && human->CanCollect(object.Id());
}

// Judges the object in the pc's hand, so empty hands give false. A held profile can only come from
// a human, which is why human gets no test of its own in the return.
bool KTElementsPlayerControl::CanThrowAt(KTWorldElement& pc, KTWorldElement& target)
{
    KTElementActorHuman* human = Human(pc);
    const KTObjectProfile* held = human ? human->HeldProfile() : nullptr;
    KTElement* element = target.AsElement();
    return held && element && human->CanThrowAt(*held, *element);
}

// Unlike CanThrowAt, this takes the object from the caller, and it need not be the one held.
bool KTElementsPlayerControl::CanThrowTo(KTWorldElement& pc, KTWorldElement& object, const QFVector3& point)
{
    KTElementActorHuman* human = Human(pc);
    const KTObjectProfile* profile = object.GetObjectProfile();
    return human && profile && human->CanThrowTo(*profile, point);
}

// The first class that matches takes the call, and -1 stands for no acting element. The object
// cast starts from the world element itself, while the other two go through AsElement.
void KTElementsPlayerControl::SetInteractionCursor(KTWorldElement& element, int32_t kind,
                                                   KTWorldElement* actor)
{
    if (KTElementActorHuman* human = Human(element))
        human->SetInteractionCursor(kind, actor ? actor->Id() : -1);
    else if (auto* target = dynamic_cast<KTElementTarget*>(element.AsElement()))
        target->SetInteractionCursor(kind, actor ? actor->Id() : -1);
    else if (auto* object = dynamic_cast<KTElementObject*>(&element))
        object->SetInteractionCursor(kind, actor ? actor->Id() : -1);
}

// The counter is cut to 16 bits. A result of 0 may be a counter at zero or an element that is no
// object.
uint16_t KTElementsPlayerControl::FuseCounter(KTWorldElement& object)
{
    const auto* o = dynamic_cast<const KTElementObject*>(&object);
    return o ? static_cast<uint16_t>(o->fuseCounter) : 0;
}

void KTElementsPlayerControl::SetFuseCounter(KTWorldElement& object, uint16_t counter)
{
    if (auto* o = dynamic_cast<KTElementObject*>(&object)) o->fuseCounter = counter;
}

bool KTElementsPlayerControl::CanAimAt(KTWorldElement& pc, const QFVector3& point)
{
    const auto* human = dynamic_cast<const KTElementActorHuman*>(&pc);
    return human && human->CanAimAt(point);
}

// False covers both a pc that is not a player character and an order the character turned down.
bool KTElementsPlayerControl::OrderWeaponUse(KTWorldElement& pc, const QFVector3& point, int32_t target)
{
    KTElementActorPC* character = Pc(pc);
    return character && character->OrderWeaponUse(point, target);
}

void KTElementsPlayerControl::ReadyFirearm(KTWorldElement& pc, bool aim)
{
    if (KTElementActorPC* character = Pc(pc)) character->ReadyFirearm(aim);
}

// Only ids are handed on, not references.
void KTElementsPlayerControl::GiveObject(KTWorldElement& pc, KTWorldElement& object, KTWorldElement& target)
{
    if (KTElementActorPC* character = Pc(pc)) character->GiveObject(object.Id(), target.Id());
}
