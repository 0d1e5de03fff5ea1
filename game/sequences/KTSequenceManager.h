#pragma once
// The sequence manager as the actors and the world call it: it owns the registered sequences,
// starts their commands (at once, or through its queue), resolves the actors that commands name
// by id, builds movements, and saves the references that actors keep to its commands and orders
// as ids resolved once the whole savegame is read. The world installs its manager as the current
// one for its lifetime.

#include <cstdint>
#include <memory>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/level/KTMapPosition.h"
#include "game/sequences/KTWorldSequences.h"

class KTOrder;
class KTSequence;
class KTSequenceActor;
class KTSequenceElement;
class QFFile;

// What a movement builder is asked for: the actor and where it goes (a goal point, or a target
// element with a goal near it), with the flags and the stop distance of the walk.
struct KTMovementRequest {
    static constexpr int32_t MovementType = 19;

    int32_t actorId = -1;
    int32_t mode = MovementType;  // the walk's mode: 19 the player's orders
    KTMapPosition start;
    KTMapPosition goal;
    int32_t targetElement = -1;
    uint32_t flags = 0;
    float speed = 1.0f;
    float stopDistance = 0.0f;
};

class KTSequenceManager : public KTWorldSequences {
public:
    static KTSequenceManager* Current();
    static void SetCurrent(KTSequenceManager* manager);

    // The actor of that element id, or null.
    virtual KTSequenceActor* FindActor(int32_t actorId) = 0;
    // A one-command sequence of the command, registered and started.
    virtual void CreateSequence(std::unique_ptr<KTSequenceElement> command) = 0;
    virtual void RegisterSequence(std::unique_ptr<KTSequence> sequence) = 0;
    // Starts the command when its turn comes in the queue.
    virtual void QueueElement(KTSequenceElement& element) = 0;
    // Cancels every queued command of the actor for the level.
    virtual void CancelElementsOf(int32_t actorId, uint32_t level) = 0;
    virtual bool IsElementAlive(const KTSequenceElement* element) const = 0;
    // The live command of that id, or null.
    virtual KTSequenceElement* FindElement(int32_t id) = 0;
    // Fills the sequence with the movement; false when none can be built.
    virtual bool BuildMovementSequence(KTSequence& sequence, const KTMovementRequest& request) = 0;
    // A movement that waited for its path gives it up: the actor's requests are dropped.
    virtual void CancelPathRequests(int32_t /*actorId*/) {}

    // A reference by the archive's direction, as the referenced object's id (-1 for none). A
    // read keeps the slot, which FixPointers fills once everything is read.
    virtual bool SerializeReference(QFFile& file, KTSequenceElement*& slot) = 0;
    virtual bool SerializeOrderReference(QFFile& file, KTOrder*& slot) = 0;
    virtual void FixPointers() = 0;
    // The manager's own savegame part: its sequences, by the archive's direction.
    virtual bool Serialize(QFFile& file) = 0;
    // One sequence element that the world keeps (a timed element, the camera's), saved whole;
    // reading sets the slot to the element read, null when none could be.
    virtual bool SerializeElement(QFFile& file, KTSequenceElement*& element) = 0;
};
