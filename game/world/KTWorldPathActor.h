#pragma once
// What the world's path hand-over asks of an actor whose movement waits for a path, and what a
// door switching the search graph asks of the actors standing on it. The actor classes
// implement it; the world reaches it through the actor's element for one call at a time.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"

struct KTPathRequest;
class KTSector;

class KTWorldPathActor {
public:
    virtual ~KTWorldPathActor() = default;
    // The search of the request came back with points (the start first): the waiting movement
    // element walks them, from point 1 on (point 0 when the start had to be moved). Nothing
    // happens when that element no longer waits for the actor.
    virtual void TakePath(const KTPathRequest& request, const std::vector<QFGeoPoint2D>& points) = 0;
    // The failed request's time is over: the waiting movement element is given up.
    virtual void GiveUpPath(const KTPathRequest& request) = 0;
    // Player characters say a voice line; the others are silent.
    virtual void SayVoiceLine(uint32_t /*line*/) {}
    // The floor and the sector the actor stands in, and its footprint on the map.
    virtual uint16_t PathLayer() const = 0;
    virtual const KTSector* PathSector() const = 0;
    virtual QFGeoBoundingBox2D PathFootprint() const = 0;
    // A door switched the graph under the actor: its walk is planned afresh, and with aside the
    // actor is marked as stepping aside (the world then sends it the step-aside command).
    virtual void RestartSuspendedAction() = 0;
    virtual void SetSteppingAside() = 0;
};
