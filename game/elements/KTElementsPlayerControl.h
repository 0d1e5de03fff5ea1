#pragma once
// The element classes' answers to what the world's pointer, selection and orders ask: humans
// and player characters by their own operations, every element by its interaction and object
// operations. Installed for the program's lifetime.

#include "game/world/KTWorldPlayerControl.h"

class KTElementsPlayerControl final : public KTWorldPlayerControl {
public:
    KTElementsPlayerControl() { Set(this); }
    ~KTElementsPlayerControl() override { Set(nullptr); }
    KTElementsPlayerControl(const KTElementsPlayerControl&) = delete;
    KTElementsPlayerControl& operator=(const KTElementsPlayerControl&) = delete;

    // Humans, objects and targets choose their own cursor; the other elements show none yet.
    void SetInteractionCursor(KTWorldElement& element, int32_t kind, KTWorldElement* actor) override;
    // An object's fuse; every other element is unlit.
    uint16_t FuseCounter(KTWorldElement& object) override;
    void SetFuseCounter(KTWorldElement& object, uint16_t counter) override;
    bool LiesOnArea(KTWorldElement& object) override;
    bool TestLine(KTWorldElement& object, const QFVector3& start, const QFVector3& target, float step,
                  float endFactor, float height) override;
    QFVector3 Position3D(KTWorldElement& element) override;
    void SetHighlighted(KTWorldElement& pc, bool on) override;
    void PlayVoiceLine(KTWorldElement& pc, uint32_t line) override;
    int32_t HeldObject(KTWorldElement& pc) override;
    bool HasCaptor(KTWorldElement& pc) override;
    bool IsBelowMaxHealth(KTWorldElement& pc) override;
    QFGeoBoundingBox2D ScreenBox(KTWorldElement& pc) override;
    // A human aims with its loaded firearm; a player character fires and readies its own.
    bool CanAimAt(KTWorldElement& pc, const QFVector3& point) override;
    bool OrderWeaponUse(KTWorldElement& pc, const QFVector3& point, int32_t target) override;
    void ReadyFirearm(KTWorldElement& pc, bool aim) override;
    float SkillValue(KTWorldElement& pc, const KTObjectProfile& gun) override;
    void AddClosingStep(KTWorldElement& pc, KTSequence& sequence) override;
    void StopCurrentAction(KTWorldElement& pc, uint32_t level) override;
    void SetMovementStyle(KTWorldElement& pc, bool run, bool crouch) override;
    bool ClampThrowTarget(KTWorldElement& pc, KTWorldElement& object, const QFVector3& target,
                          QFVector3& clamped) override;
    QFVector3 AnchorPoint(KTWorldElement& pc, int32_t animation, uint16_t posture,
                          int32_t direction) override;
    // The put-down distance comes with the human's postures: at the point itself.
    float AnchorDistance(KTWorldElement&, int32_t) override { return 0.0f; }
    float ThrowRange(KTWorldElement& pc, KTWorldElement& object) override;
    bool CanCollect(KTWorldElement& pc, KTWorldElement& object) override;
    bool CanThrowAt(KTWorldElement& pc, KTWorldElement& target) override;
    bool CanThrowTo(KTWorldElement& pc, KTWorldElement& object, const QFVector3& point) override;
    // A player character hands the object over.
    void GiveObject(KTWorldElement& pc, KTWorldElement& object, KTWorldElement& target) override;
};
