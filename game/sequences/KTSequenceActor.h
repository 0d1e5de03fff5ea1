#pragma once
// What a sequence element asks of the actor that runs it: the element hands itself over as a
// command, hears when the actor is done with it, and carries the scripts' commands. The actor
// classes implement it; a sequence element names its actor by element id and reaches it through
// the manager's resolver for the one call.

#include <cstdint>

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
};
