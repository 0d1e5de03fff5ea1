#pragma once
// What the pointer, the cursors, the selection, the orders and the drops ask of the elements:
// the interaction operations that every element has, and what a player character holds, does
// and can do. The element classes answer through the one implementation they install; until
// then the stand-in answers as for elements that accept nothing, hold nothing and can do
// nothing. Every element is handed in for the one call.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTMapPosition.h"

class KTObjectProfile;
class KTSequence;
class KTWorldElement;

class KTWorldPlayerControl {
public:
    virtual ~KTWorldPlayerControl() = default;

    // ---- Every element ----
    // These four answer what the element's own operations say unless an implementation knows
    // better.
    // Whether the element takes an interaction of the kind (1 plain, 2 from an actor) at the
    // point; actor null for none.
    virtual bool AcceptsInteraction(KTWorldElement& element, int32_t kind, const KTMapPosition& point,
                                    KTWorldElement* actor);
    // The interaction itself (mode 1 a click, 8 a double click, 0x40 a held button); true when
    // something was done.
    virtual bool Interact(KTWorldElement& element, int32_t kind, const KTMapPosition& point, uint32_t mode,
                          KTWorldElement* actor);
    // The element shows the cursor of the interaction through the world's SetPointerCursor.
    virtual void SetInteractionCursor(KTWorldElement& element, int32_t kind, KTWorldElement* actor) = 0;
    // The object's profile (null for an element that is no object), its fuse counter, and
    // whether it lies on an area of the level.
    virtual const KTObjectProfile* ObjectProfile(KTWorldElement& object);
    virtual uint16_t FuseCounter(KTWorldElement& object) = 0;
    virtual void SetFuseCounter(KTWorldElement& object, uint16_t counter) = 0;
    virtual bool LiesOnArea(KTWorldElement& object) = 0;
    // The throw test of the object from start to target, kept as its throw line (drawn while
    // the object is the pending drop); height is the object's height above the line.
    virtual bool TestLine(KTWorldElement& object, const QFVector3& start, const QFVector3& target, float step,
                          float endFactor, float height) = 0;
    virtual QFVector3 Position3D(KTWorldElement& element) = 0;

    // ---- Player characters ----
    // Not out of action and activated.
    virtual bool IsReady(KTWorldElement& pc);
    virtual void SetHighlighted(KTWorldElement& pc, bool on) = 0;
    // The character's voice line (0 selected, 1 ordered, 2 no room), as the sound system plays it.
    virtual void PlayVoiceLine(KTWorldElement& pc, uint32_t line) = 0;
    // The object in hand, -1 for none.
    virtual int32_t HeldObject(KTWorldElement& pc) = 0;
    // Carried or held by another human.
    virtual bool HasCaptor(KTWorldElement& pc) = 0;
    virtual bool IsBelowMaxHealth(KTWorldElement& pc) = 0;
    // The character's screen box, as the pointer picks it.
    virtual QFGeoBoundingBox2D ScreenBox(KTWorldElement& pc) = 0;
    virtual bool CanAimAt(KTWorldElement& pc, const QFVector3& point) = 0;
    // A shot of the weapon in hand at the point (target -1 for none); true when ordered.
    virtual bool OrderWeaponUse(KTWorldElement& pc, const QFVector3& point, int32_t target) = 0;
    // A gun in hand (the first of the inventory, or the held object put away when it has none),
    // raised with aim.
    virtual void ReadyFirearm(KTWorldElement& pc, bool aim) = 0;
    virtual float SkillValue(KTWorldElement& pc, const KTObjectProfile& gun) = 0;
    // The character's own last step of a move order (a crouching character crouches again).
    virtual void AddClosingStep(KTWorldElement& pc, KTSequence& sequence) = 0;
    virtual void StopCurrentAction(KTWorldElement& pc, uint32_t level) = 0;
    virtual void SetMovementStyle(KTWorldElement& pc, bool run, bool crouch) = 0;
    // ---- Throws and hand-overs ----
    // The target brought within the character's throw range of the object; true when it
    // already was.
    virtual bool ClampThrowTarget(KTWorldElement& pc, KTWorldElement& object, const QFVector3& target,
                                  QFVector3& clamped) = 0;
    // The hand's point of the animation in the posture, facing the 16-step direction.
    virtual QFVector3 AnchorPoint(KTWorldElement& pc, int32_t animation, uint16_t posture,
                                  int32_t direction) = 0;
    virtual float AnchorDistance(KTWorldElement& pc, int32_t animation) = 0;
    virtual float ThrowRange(KTWorldElement& pc, KTWorldElement& object) = 0;
    virtual bool CanCollect(KTWorldElement& pc, KTWorldElement& object) = 0;
    virtual bool CanThrowAt(KTWorldElement& pc, KTWorldElement& target) = 0;
    virtual bool CanThrowTo(KTWorldElement& pc, KTWorldElement& object, const QFVector3& point) = 0;
    virtual void GiveObject(KTWorldElement& pc, KTWorldElement& object, KTWorldElement& target) = 0;

    // The installed implementation, else the stand-in.
    static KTWorldPlayerControl& Get();
    static void Set(KTWorldPlayerControl* control);
};

// Until the element classes answer: what the elements' own operations say (readiness, voice
// lines, acceptance and interactions, object profiles), and otherwise nothing is held and
// nothing can be done.
class KTWorldPlayerControlStandIn : public KTWorldPlayerControl {
public:
    void SetInteractionCursor(KTWorldElement&, int32_t, KTWorldElement*) override {}
    uint16_t FuseCounter(KTWorldElement&) override { return 0; }
    void SetFuseCounter(KTWorldElement&, uint16_t) override {}
    bool LiesOnArea(KTWorldElement&) override { return false; }
    bool TestLine(KTWorldElement&, const QFVector3&, const QFVector3&, float, float, float) override
    {
        return false;
    }
    QFVector3 Position3D(KTWorldElement& element) override;
    void SetHighlighted(KTWorldElement&, bool) override {}
    void PlayVoiceLine(KTWorldElement& pc, uint32_t line) override;
    int32_t HeldObject(KTWorldElement&) override { return -1; }
    bool HasCaptor(KTWorldElement&) override { return false; }
    bool IsBelowMaxHealth(KTWorldElement&) override { return false; }
    QFGeoBoundingBox2D ScreenBox(KTWorldElement& pc) override;
    bool CanAimAt(KTWorldElement&, const QFVector3&) override { return false; }
    bool OrderWeaponUse(KTWorldElement&, const QFVector3&, int32_t) override { return false; }
    void ReadyFirearm(KTWorldElement&, bool) override {}
    float SkillValue(KTWorldElement&, const KTObjectProfile&) override { return 0.0f; }
    void AddClosingStep(KTWorldElement&, KTSequence&) override {}
    void StopCurrentAction(KTWorldElement&, uint32_t) override {}
    void SetMovementStyle(KTWorldElement&, bool, bool) override {}
    bool ClampThrowTarget(KTWorldElement&, KTWorldElement&, const QFVector3& target,
                          QFVector3& clamped) override
    {
        clamped = target;
        return true;
    }
    QFVector3 AnchorPoint(KTWorldElement& pc, int32_t, uint16_t, int32_t) override { return Position3D(pc); }
    float AnchorDistance(KTWorldElement&, int32_t) override { return 0.0f; }
    float ThrowRange(KTWorldElement&, KTWorldElement&) override { return 0.0f; }
    bool CanCollect(KTWorldElement&, KTWorldElement&) override { return false; }
    bool CanThrowAt(KTWorldElement&, KTWorldElement&) override { return false; }
    bool CanThrowTo(KTWorldElement&, KTWorldElement&, const QFVector3&) override { return false; }
    void GiveObject(KTWorldElement&, KTWorldElement&, KTWorldElement&) override {}
};
