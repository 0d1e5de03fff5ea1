#pragma once
// What the mission world knows of every element it owns: its id, kind and class code, its
// update, its depth and its saved state. The element classes derive from this; the world holds
// the only owning pointers, and everything else names an element by its id.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/app/IDisplayable.h"
#include "game/level/KTElementKind.h"

class KTBeamMePoint;
class KTEngine;
class KTElement;
class KTLevelActor;
class KTLevelMobile;
class KTObjectProfile;
class KTPlacementElement;
class KTSector;
class KTSoundSpeaker;
class KTWorldPathActor;
class KTSprite;
class KTStateHuman;
class QFFile;
class QFSurfaceHost;
class QFVector3;
struct KTPerception;

// One act of a player character against another, booked for the mission's aggression: a hit (0),
// another act (1) or a kill (2), by element ids, at a world tick.
struct KTAggressionEvent {
    static constexpr int32_t Hit = 0;
    static constexpr int32_t OtherAct = 1;
    static constexpr int32_t Kill = 2;
    int32_t kind = Hit;
    int32_t pcId = -1;
    int32_t victimId = -1;
    uint32_t tick = 0;
    bool operator==(const KTAggressionEvent&) const = default;
};

class KTWorldElement : public IDisplayable {
public:
    // The id is taken from the creation counter, which the world resets when it is built.
    explicit KTWorldElement(uint32_t kind);
    ~KTWorldElement() override = default;
    KTWorldElement(const KTWorldElement&) = delete;
    KTWorldElement& operator=(const KTWorldElement&) = delete;

    int32_t Id() const { return m_id; }
    // A savegame's element made again takes the id it was saved with, before the world adds it;
    // what the element named itself by when it was made follows.
    virtual void SetSavedId(int32_t id) { m_id = id; }
    uint32_t Kind() const { return m_kind; }
    KTElementClassCode ClassCode() const { return m_classCode; }
    void SetClassCode(KTElementClassCode code) { m_classCode = code; }
    // Whether the element is in the world: placed, drawn and found by the world's queries. The
    // world clears it when it takes the element out.
    bool InWorld() const { return m_inWorld != 0; }
    void SetInWorld(bool inWorld) { m_inWorld = inWorld ? 1 : 0; }

    // False: the element leaves the world in this step.
    virtual bool Update() = 0;
    // The same object as the shell's element type, which this layer only forward-declares.
    virtual KTElement* AsElement() = 0;
    // The same object as level geometry sees it: as placed (null for none) and as a moving
    // obstacle (null for all but mobile elements).
    virtual KTPlacementElement* AsPlacement() { return nullptr; }
    virtual KTLevelMobile* AsLevelMobile() { return nullptr; }
    // As the gates, buildings and zones see it: null for all but humans.
    virtual KTLevelActor* AsLevelActor() { return nullptr; }
    // As the sound system tells a speaker that its speech has ended: null for none.
    virtual KTSoundSpeaker* AsSoundSpeaker() { return nullptr; }
    // As the path hand-over and the doors see an actor: null for all but actors.
    virtual KTWorldPathActor* AsPathActor() { return nullptr; }
    // The element's sprite, which the titbits that follow it read; null for none.
    virtual KTSprite* GetSprite() { return nullptr; }
    // Where a placed element stands: its point, floor and ground area; false for none.
    virtual bool Standing(QFGeoPoint2D& /*point*/, uint16_t& /*floor*/, QFGeoBoundingBox2D& /*area*/) const
    {
        return false;
    }
    // Whether the element takes part in the separation of overlapping humans, with its ground
    // box.
    virtual bool SeparationBox(QFGeoBoundingBox2D& /*box*/) { return false; }
    // Player characters of the group: placed at their arrival point (position, floor, sector,
    // surface, material and facing), which they keep as their beam-me id.
    virtual void PrepareForMission(const KTBeamMePoint& /*point*/) {}
    // The element's record in a level file, read by the element itself. Objects join the world
    // while they read (the loader does not add them). False: the record cannot be read.
    virtual bool LoadFromLevel(QFFile& /*file*/, KTEngine& /*world*/) { return true; }
    // Targets: whether the target came with the proto-level (fixed) or with the mission.
    virtual void SetFromProtoLevel(bool /*fromProtoLevel*/) {}
    // Player characters: whether the player commands them yet; the setter stores the flag and
    // tells the bus (element command 11 when set, 12 when cleared).
    virtual void SetActivated(bool /*activated*/) {}
    // After a move the sprite's height offset is recomputed with nothing under the element; an
    // element without a sprite has no offset.
    virtual void ResetHeightOffset() {}
    // After the element was put down at once: its sprite's depth taken from its own position
    // again, set before or behind no other element; an element without a sprite has none.
    virtual void ResetDepth() {}
    // The element's top height recomputed after a floor under it changed height; with nothing
    // under an element that is its height offset.
    virtual void UpdateHeight() { ResetHeightOffset(); }
    // Once the level is loaded: the placement brought up to date, the player's element display
    // switch taken, and the light zones of humans and objects found.
    virtual void AfterLevelLoad(uint8_t /*displaySwitch*/) {}
    // The player's element display switch, handed again when the options change.
    virtual void SetGraphicSwitch(uint8_t /*displaySwitch*/) {}
    // Player characters: whether the player commands them yet.
    virtual bool IsActivated() const { return true; }
    // Humans: the placement brought up to date from the saved state, once a savegame is read.
    virtual void RecomputePlacement() {}
    // Player characters: one step of the reinforcement countdown (off at -1); true in the step
    // it runs out.
    virtual bool TickReinforcementCountdown() { return false; }
    // Characters: whether the character record shows no health left or unconsciousness.
    virtual bool OutOfAction() const { return false; }
    // The object profile of an object element (what a character holding or carrying it reads);
    // none for every other element.
    virtual const KTObjectProfile* GetObjectProfile() const { return nullptr; }
    // What the camera asks of a followed element: whether it is dead and whether its character
    // record shows it unconscious; its sprite's movement vector while the sprite moves (false
    // while it stands); the speed of its sprite's current animation.
    virtual bool IsDead() const { return false; }
    virtual bool IsUnconscious() const { return false; }
    virtual bool SpriteMotion(QFGeoVector2D& /*motion*/) const { return false; }
    virtual float GetMoveSpeed() const { return 0.0f; }
    // Player characters: the position in the world's list when it was appended.
    virtual void SetTeamIndex(int32_t /*index*/) {}
    // The parts that a compound element brings into the element list with it (not owned by the
    // list's caller: the world owns them once added).
    virtual uint32_t PartCount() const { return 0; }
    virtual KTWorldElement* Part(uint32_t /*index*/) const { return nullptr; }
    // A part that leaves the world on its own (its update finished it) is forgotten by its
    // compound element before the world deletes it.
    virtual void DropPart(KTWorldElement* /*part*/) {}
    // Player characters: the target and the weapon waiting to be used are dropped (the slowed
    // world's end does it).
    virtual void ClearPendingTarget() {}

    // What the scene asks of the elements that have it; the defaults answer for an element
    // without it.
    // Non-player characters: frames left of the marker shown at the character's place, 0 for
    // none (asking restarts the countdown of a character that is heard).
    virtual uint16_t GetMarkCountdown() { return 0; }
    // Humans: the posture (0 for an element without one).
    virtual uint16_t GetPosture() const { return 0; }
    // The sector the element's placement stands in; null for none.
    virtual KTSector* GetCurrentSector() const { return nullptr; }
    // Actors: the stance (0 normal, 4 weapon raised).
    virtual uint8_t GetStance() const { return 0; }
    // Player characters: whether a target waits to be taken.
    virtual bool HasPendingTarget() const { return false; }
    // Player characters: turn towards a 3-D point.
    virtual void FaceTowards(const QFVector3& /*point*/) {}
    // Player characters: the screen rectangle recomputed for this view (the pointer picks them
    // by it) and the drawn flag cleared.
    virtual void UpdateScreenBox(const QFGeoBoundingBox2D& /*view*/, const QFGeoPoint2D& /*screenOffset*/) {}
    // Effects lying on the ground: the current frame painted into the world's background after
    // a full redraw of it (view box in map coordinates).
    virtual void PaintIntoBackground(const QFGeoBoundingBox2D& /*view*/) {}
    // Whether the element is a free-standing effect on the ground, the one kind that a full
    // redraw paints into the background. A patch's picture is drawn over the background each
    // frame instead: painted in, its frame of that moment would stay there after the patch
    // changed its state.
    virtual bool IsFreeStandingGroundEffect() const { return false; }
    // Effects: the current frame drawn into a picture of the level in map coordinates (the
    // surface), clipped to the box, when the effect lies on the ground (height 0).
    virtual void DrawOnGroundInto(int32_t /*surface*/, const QFGeoBoundingBox2D& /*box*/) {}
    // Mobile elements: their sound sources made, once the mission loop runs.
    virtual void CreateSounds() {}
    // The throw line the element keeps, drawn in that colour (brightness 0: no tint).
    virtual void ProjectThrowLine(QFSurfaceHost& /*host*/, int32_t /*surface*/,
                                  const QFGeoBoundingBox2D& /*view*/, const QFGeoPoint2D& /*screenOffset*/,
                                  uint16_t /*colour*/, uint16_t /*brightness*/)
    {
    }

    // ---- What the world's messages and its end test ask of characters ----
    // Player characters: activated and not out of action (they alone can be selected).
    virtual bool IsReady() const { return IsActivated() && !OutOfAction(); }
    // Player characters' three sequence slots (0 to 2): whether one holds an order, and the
    // world's calls to run it, clear it and drop it with the later ones moving down.
    virtual bool SlotInUse(uint32_t /*slot*/) const { return false; }
    virtual bool RunSlot(uint32_t /*slot*/) { return false; }
    virtual void ClearSequenceSlot(uint32_t /*slot*/) {}
    virtual void ShiftSequenceSlots(uint32_t /*slot*/) {}
    // The slot's order replaced by a direct code with its value; false when the slot cannot take it.
    virtual bool SetSequenceSlotValues(uint32_t /*directCode*/, uint32_t /*slot*/, uint32_t /*value*/)
    {
        return false;
    }
    // Player characters: the reinforcement countdown in world steps (-1: off).
    virtual void SetReinforcementCountdown(int32_t /*steps*/) {}
    // Player characters: an element the character is reserved for (no operation sets one yet).
    virtual bool HasReservedElement() const { return false; }
    // Humans: an essential character, whose loss ends the mission.
    virtual bool IsFlaggedCharacter() const { return false; }
    // Actors: walking to a destination; the facing turned by steps of the sixteen directions.
    virtual bool IsMoving() const { return false; }
    virtual void TurnFacingBy(int32_t /*steps*/) {}
    // Humans: the side (0 the player's own), engaged by another, a gun in hand, and whether this
    // one could hit the other (in front within reach, or close).
    virtual int32_t GetSide() const { return 0; }
    virtual bool IsEngaged() const { return false; }
    virtual bool HoldsGunInHand() const { return false; }
    virtual bool CanHitElement(KTWorldElement& /*other*/) { return false; }
    // Humans: a voice line of that kind, with its two arguments.
    virtual void PlayVoiceLine(int32_t /*kind*/, uint32_t /*flags*/, int32_t /*index*/) {}
    // Player characters: bound to their record of the campaign (not owned), before the world
    // takes them.
    virtual void BindCharacter(KTStateHuman* /*record*/) {}
    // Characters: the campaign's record of the character (null for none).
    virtual KTStateHuman* CharacterRecord() const { return nullptr; }
    // Non-player characters: the legal status (3: not a victim), whether a soldier is of the
    // calm kind, and the acts of player characters the character witnessed.
    virtual int32_t LegalStatus() const { return 0; }
    virtual bool HasCharacterType2() const { return false; }
    virtual void QueueInteraction(const KTAggressionEvent& /*act*/) {}
    virtual const std::vector<KTAggressionEvent>* WitnessedActs() const { return nullptr; }
    // Elements the selection acts on: whether one takes an interaction of that kind at the point
    // from the actor (-1: none).
    virtual bool AcceptsInteraction(uint32_t /*kind*/, const QFGeoPoint2D& /*point*/, int32_t /*actorId*/)
    {
        return false;
    }
    // Elements the characters act on: an interaction of that mode at the point by the actor, with
    // its flag word; false when the element does not take it.
    virtual bool Interact(int32_t /*mode*/, const QFGeoPoint2D& /*point*/, int32_t /*actorId*/,
                          uint16_t /*flags*/)
    {
        return false;
    }
    // ---- end of what the messages and the end test ask ----

    // ---- What the world's queries, detection lists and stimuli ask of the elements ----
    // Humans: whether the character falls under the class mask (bit 0 player characters, bit 1
    // civilians, bits 2 to 4 soldiers by their type).
    virtual bool MatchesClassMask(uint32_t /*mask*/) const { return false; }
    // Where the line and radius queries find the element: by default its placement's world
    // position (humans: their body point). The point is always the placement's world point
    // raised by 0 to KTEngine::QueryPointRise: its x is the map x and its y less its height over
    // the world point's is the map y, which the world's buckets rely on. False for an element
    // without a placement.
    virtual bool GetQueryPoint3D(QFVector3& out) const;
    // Humans: the element of that id into (out of) the detection list of that number; the
    // removal answers whether a record was found.
    virtual bool AddDetectable(int32_t /*elementId*/, uint32_t /*list*/) { return false; }
    virtual bool RemoveFromCategoryList(int32_t /*elementId*/, uint32_t /*list*/) { return false; }
    // Humans: set once the world has introduced the human to the NPCs' list 1.
    virtual void SetIntroduced() {}
    // Humans: whether the stimulus reaches them. Non-player characters: the stimulus handed to
    // their AI as an event of that code (the AI's answer), and the marker shown over them when a
    // player character heard them (its countdown set to 100).
    virtual bool CanHearStimulus(const KTPerception& /*stimulus*/) const { return false; }
    virtual bool SendPerceptionStimulus(int32_t /*code*/, const KTPerception& /*stimulus*/) { return false; }
    virtual void InitMarkCountdown() {}
    // Humans lying on the ground: the flag of a human with a lying neighbour, and the gate flag
    // the human sets when it lies on a door's gate (MarkIfOnGate tests it).
    virtual bool IsPaired() const { return false; }
    virtual void SetPaired(bool /*paired*/) {}
    virtual void MarkIfOnGate() {}
    virtual void ClearGateFlag() {}
    // Targets: a target that is not shown is perceived by the player characters (and hidden
    // when the level loads); one flagged for the NPCs is perceived by them too.
    virtual bool IsShownTarget() const { return true; }
    virtual bool IsDetectedByNpcs() const { return false; }
    // ---- end of the queries' and stimuli's block ----

    // ---- What the developer overlays read (KTEngineOverlays.cpp) ----
    // Humans: where others aim at it, where it sees from, and its current frame's hand point at
    // its posture's height (world points); false for an element without a body.
    virtual bool GetBodyPoints(QFVector3& /*target*/, QFVector3& /*eye*/, QFVector3& /*anchor*/) const
    {
        return false;
    }
    // Humans: the point and radius of the noise they make now; false for none.
    virtual bool GetNoiseSource(QFGeoPoint2D& /*point*/, uint16_t& /*radius*/) const { return false; }
    // Actors: set while the actor lies on a door's gate (its shape is then not shown).
    virtual bool HasGateFlag() const { return false; }
    // The anchor of the element's frame on the map; without a placement, its standing point.
    virtual QFGeoPoint2D GetScreenPosition() const;
    // The light at the element's place (0 unlit).
    virtual float GetLightLevel() const { return 0.0f; }
    // Non-player characters: their AI's log drawn on the screen.
    virtual void DrawAILog() {}
    // ---- end of what the overlays read ----

    // The creation counter: the id the next element gets.
    static int32_t NextId();
    static void ResetIds(int32_t next = 0);

protected:
    uint32_t m_kind;
    int32_t m_id;
    KTElementClassCode m_classCode = KTElementClassCode::None;
    uint8_t m_inWorld = 1;
};

// The order of the step's depth sort of the element list: back to front, and by id among
// elements of equal depth, so that the order never depends on how the list was built.
bool KTDrawsBefore(KTWorldElement& a, KTWorldElement& b);
