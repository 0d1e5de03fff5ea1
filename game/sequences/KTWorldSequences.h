#pragma once
// What the world step asks of the sequence manager, the world's member that starts and ends
// the sequences of orders; until the manager lands the world runs without one.

#include <cstdint>

#include "game/app/KTCodes.h"

class KTSequenceElement;
class QFFile;

class KTWorldSequences {
public:
    virtual ~KTWorldSequences() = default;
    virtual void RemoveFinished() = 0;
    // Starts at most limit queued sequence elements from the head of the queue.
    virtual void RunQueuedElements(uint32_t limit) = 0;
    // A damage sequence element of group 1 with the command and the life and stun damage for
    // the victim, in a sequence of its own without an owner.
    virtual void CreateDamageElement(int32_t victimId, ActorCommand command, int32_t lifeDamage,
                                     int32_t stunDamage) = 0;
};

// A sequence element that waits a number of world steps before it ends.
class KTTimedElement {
public:
    virtual ~KTTimedElement() = default;
    virtual int32_t StepsLeft() const = 0;
    virtual void SetStepsLeft(int32_t steps) = 0;
    // Ends the element (its state 0, with the flag set).
    virtual void End() = 0;
};

// Where a command that names no actor goes when it starts: the world runs it itself (its camera,
// its timers, its freeze flag, ...). Without a world installed nothing runs it, and the command
// stays as it is.
class KTActorlessCommands {
public:
    virtual ~KTActorlessCommands() = default;
    virtual void RunSequence(KTSequenceElement& element) = 0;
    // An element reference of a sequence record: the element's id, -1 for none; a read answers
    // -1 for an id no element of the world has.
    virtual bool SerializeElementReference(QFFile& file, int32_t& id) = 0;
    // The same through the current world; without one the id is kept as it is.
    static bool SerializeElementId(QFFile& file, int32_t& id);
    static KTActorlessCommands* Current();
    static void SetCurrent(KTActorlessCommands* runner);
};
