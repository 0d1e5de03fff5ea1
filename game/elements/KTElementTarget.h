#pragma once
// An animated thing of the level that a mission script watches and that player characters act
// on: opened with a code object, worked by hand, shot, hit with a club or blown up. It is drawn,
// animated and saved as an effect, and carries a script class of its own: each accepted kind of
// action ends in one of that class's handlers, told of the acting element. The target counts as
// intact while its sprite shows row 0; only an intact target is activated again, unless a script
// set its repeat flag.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFVector3.h"
#include "game/elements/KTElementFX.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTScriptable.h"
#include "game/sequences/KTSequenceActor.h"

class KTElementActorHuman;
class KTObjectProfile;

class KTElementTarget : public KTElementFX, public KTScriptable, public KTSequenceActor {
public:
    // The activation flags; each accepted activation calls its handler (KTObjectScriptProxy).
    static constexpr uint32_t ShotFlag = 0x01;
    static constexpr uint32_t OpenFlag = 0x02;
    static constexpr uint32_t HandFlag = 0x08;
    static constexpr uint32_t ExplodedFlag = 0x10;
    static constexpr uint32_t HitFlag = 0x20;
    // The object a target with the open flag is opened with.
    static constexpr const char* CodeProfile = "CODE";
    // The record's point may lie outside a projection area without this flag.
    static constexpr uint32_t ProjectionAreaFlag = 0x4;
    // A debris point throws 1 to this many titbits.
    static constexpr int32_t MostDebrisPerPoint = 9;
    // The outline surface is this much wider than the frame.
    static constexpr uint16_t OutlineMargin = 6;
    // The interaction of a player character (the others are plain).
    static constexpr uint32_t ActorInteraction = 2;
    // The flag word's bit of the second click of a double click.
    static constexpr uint16_t DoubleClickFlag = 8;

    KTElementTarget();
    ~KTElementTarget() override;

    // The TGET record; false when it cannot be read (reported). An empty script class name
    // stops the program.
    bool LoadFromLevel(QFFile& file, KTEngine& world) override;
    // The record's script block: the flag and the class name, bound while scripts are on.
    bool ReadScriptClass(QFFile& file);

    // The handler of the activation (one of the flag values) with the acting element; nothing
    // for another value, with scripts off or without a bound class.
    void Activate(int32_t activation, int32_t actingId) override;
    // The animation held on its last frame (the scripts' destroy).
    void SetAnimation(uint32_t id);
    // A mission target that can be shot or worked by hand.
    bool IsActivatable() const;
    // Not a target to act on: a piece of the proto-level, or one neither shot nor worked by hand.
    bool IsInactive() const { return !IsActivatable(); }
    // 1 to 9 titbits of the debris type from each debris point.
    void SpawnDebris();
    bool Update() override;

    // The characters' interactions with it.
    bool AcceptsInteraction(uint32_t mode, const QFGeoPoint2D& point, int32_t actorId) override;
    void SetInteractionCursor(int32_t mode, int32_t actorId);
    bool Interact(int32_t mode, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags) override;

    // The level's perception of it.
    bool IsShownTarget() const override { return shown != 0; }
    bool IsDetectedByNpcs() const override { return npcDetection != 0; }

    // ---- The commands: the scripts' animations and the activations ----
    int32_t SequenceActorId() const override { return Id(); }
    // Commands 20 to 22, 67 and 69 to 71 are carried out and finished; any other is left alone.
    bool ReceiveCommand(KTSequenceElement& command) override;
    void OnCommandEnded(KTSequenceElement& /*command*/) override {}
    // The scripts' messages are an actor's: a target takes none.
    void HandleScriptMessage(KTSequenceElement& /*command*/) override {}
    void StopCurrentAction(uint32_t /*level*/) override {}

    // The animation, its mode and the flags, then the effect part; the rest comes from the level.
    bool Serialize(QFFile& file) override;

    bool HasScriptObject() const { return scriptObject != nullptr; }
    const KTObjectProfile* CodeObject() const { return codeProfile; }

    KTScriptable* scriptObject = nullptr;  // the target's own scriptable part once bound
    uint32_t animation = NoAnimation;
    uint32_t animationMode = 0;
    uint8_t shown = 1;
    uint32_t activationFlags = 0;
    KTMapPosition interactionPosition;
    std::vector<QFVector3> debrisPoints;
    uint32_t debrisType = 0;
    const KTObjectProfile* codeProfile = nullptr;  // a row of the profile tables, not owned
    uint8_t repeat = 0;
    // The value scripts set (0 or 1); nothing of the target reads it yet. Not saved.
    int32_t value = 0;
    uint8_t npcDetection = 0;
    std::string scriptClass;

private:
    // What a command does to the target: its animations, and the activations its flags accept.
    void HandleCommand(KTSequenceElement& command);
    // Plays the animation from its first frame in the current direction, with the mode.
    void PlayAnimation(uint32_t id, uint32_t mode);
    // An activation of a shot, hit or explosion: the flag set and the target intact (or the
    // repeat flag set), then the handler and the debris.
    void ActivateByDamage(uint32_t flag, KTSequenceElement& command);
    bool Intact() const;
    // Whether the point lies on the current frame's picture.
    bool HitsPicture(const QFGeoPoint2D& point);
    // The walk to the interaction position, carrying the act.
    std::unique_ptr<KTSequenceElement> WalkToAct(int32_t pcId, std::unique_ptr<KTSequenceElement> act);
    static KTElementActorHuman* FindHuman(int32_t id);
};
