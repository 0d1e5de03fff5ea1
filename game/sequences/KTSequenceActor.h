#pragma once
// What a sequence element asks of the actor that runs it: the element hands itself over as a
// command, hears when the actor is done with it, and carries the scripts' commands. The actor
// classes implement it; a sequence element names its actor by element id and reaches it through
// the manager's resolver for the one call.

#include <cstdint>

#include "game/level/KTMapPosition.h"

class KTLevelActor;
class KTSectorLink;
class KTSequenceElement;

class KTSequenceActor {
public:
    virtual ~KTSequenceActor() = default;
    virtual int32_t SequenceActorId() const = 0;
    // The command handed over: false when the actor does not take it (its state says why).
    virtual bool ReceiveCommand(KTSequenceElement& command) = 0;
    // The command has ended (done, refused or cancelled); the actor forgets it.
    virtual void OnCommandEnded(KTSequenceElement& command) = 0;
    // A command sent by the scripts rather than planned into orders.
    virtual void HandleScriptMessage(KTSequenceElement& command) = 0;
    // Cancels the actor's current command and its queued ones for the level (6 stop, 8
    // teleport).
    virtual void StopCurrentAction(uint32_t level) = 0;
    // The actor's class of the command (0 to 10); an actor that computes none answers 8.
    virtual int32_t GetCommandClass(const KTSequenceElement& /*command*/) { return 8; }
    // What a new command does to one the actor already has: 0 it is refused, 1 it waits behind,
    // 2 it goes first and the other waits, 3 it replaces the other.
    virtual int32_t CompareCommands(const KTSequenceElement& /*current*/,
                                    const KTSequenceElement& /*incoming*/)
    {
        return 1;
    }
    // The actor is of the human category (its kind word's low two bits 0): only then do a
    // chain's commands compare, and a cancellation asks it for the class.
    virtual bool InHumanCategory() const { return false; }

    // ---- What the movement elements and their builders ask ----
    // Where the actor stands: point, floor and area.
    virtual KTMapPosition SequenceMapPosition() const { return {}; }
    // The actor as the level's link search sees it; null for one that walks no route.
    virtual const KTLevelActor* SequenceLevelActor() const { return nullptr; }
    // The gate the actor stands in while it crosses, and from which end (1: from end B).
    virtual const KTSectorLink* SequenceCrossingLink() const { return nullptr; }
    virtual uint8_t SequenceCrossingSide() const { return 0; }
    virtual bool IsPlayerCharacterActor() const { return false; }
    // The actor speaks the voice line (2: it refuses a walk it cannot make).
    virtual void SpeakSequenceLine(int32_t /*line*/) {}
    // The main and the stopping motion of a movement element (600 for none).
    virtual int32_t SelectAnimationA(const KTSequenceElement& /*command*/) { return 600; }
    virtual int32_t SelectAnimationC(const KTSequenceElement& /*command*/) { return 600; }
};
