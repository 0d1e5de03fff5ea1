#pragma once
// The game's side of the script machine: the state every native shares (the registry of
// script objects through which scripts name world elements, the places they make, the open
// sequence recording) and what a script value names (KTScriptHandle). The state is one for
// the process; the program installs one host, which the scriptable objects tell when they are
// made and the world when it ends. The host is also what the running mission asks of the
// mission script: the world's "PostInitialize", when its class has one.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/app/KTScriptServices.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTScriptable.h"

class KTEngine;
class KTGateBase;
class KTMapPointRef;
class KTPatch;
class KTSector;
class KTSectorBuilding;
class KTSectorScript;
class KTSequence;
class KTSequenceElement;
class KTWorldElement;

class KTScript : public KTScriptHost, public KTScriptServices {
public:
    // A new scriptable object closes an open recording: the level drops to 0 and the recorded
    // sequence is forgotten.
    void ScriptableMade() override;
    // The reserved positions go, and the next mission reports its classes' missing handlers
    // anew.
    void WorldEnded() override;

    // The current mission world's "PostInitialize"; none without a world or a bound class.
    bool HasPostInitialize() override;
    void CallPostInitialize() override;

    // The open recording: 0 while none is open, else the group the next recorded element
    // takes; the recorded sequence belongs to the recording until it is launched or dropped.
    static uint32_t RecordingLevel();
    static void SetRecordingLevel(uint32_t level);
    static KTSequence* RecordedSequence();
    static void SetRecordedSequence(std::unique_ptr<KTSequence> sequence);
    static std::unique_ptr<KTSequence> TakeRecordedSequence();
    static void CloseRecording();
    // The movers of the open recording and where each will have got to, side by side.
    static std::vector<int32_t>& Movers();
    static std::vector<KTMapPosition>& ReachedPositions();
    static void ClearReservedPositions();
    // Every recording native's last step: the element joins the open recording, or, with none
    // open, the native is named in the warning, the element dropped and the answer false.
    static bool RecordCheck(std::unique_ptr<KTSequenceElement> element, const char* native);
    // Where the actor's next recorded walk starts: the end of its last one in this recording,
    // else where it stands. The walk's end (the location) becomes its reservation.
    static KTMapPosition FindReservedLocation(int32_t actorId, const KTMapPosition& location);
    // The handle GetSoundSource gave last.
    static uint32_t LastSoundSource();
    static void SetLastSoundSource(uint32_t handle);

    // The mission world the natives work on; null outside a mission.
    static KTEngine* World();

    // The registry of script objects (the world's, by element id): an element's index in it is
    // its script id. Each takes an element handle; a handle of another kind registers nothing.
    static bool RegisterObject(uint32_t element);
    // Removes the first entry of the element, the later entries moving down.
    static void UnregisterObject(uint32_t element);
    // Puts the element at index, growing the registry with empty entries up to it.
    static void SetObjectAt(uint32_t element, uint32_t index);
    // Every native's test of an element handle: false for none, for a handle of another kind
    // and for an element the registry does not hold.
    static bool IsRegisteredObject(uint32_t element);
    static uint32_t RegistrySize();

    // Appends a point to the world's locations and gives its handle; none without a world.
    static uint32_t AddLocation(std::unique_ptr<KTMapPointRef> location);

    // The view's top-left position that shows the map point in the middle of the view, inside
    // the map and inside the band of that position; the point itself outside a mission.
    static QFGeoPoint2D ComputeCameraOrigin(const QFGeoPoint2D& point);

    // What handles name, null when a handle is none, of another kind, or names nothing (an
    // element that is gone or unregistered, a slot past its table).
    static KTWorldElement* Element(uint32_t handle);
    // The element a handle names, registered or not (the few natives that test no registry).
    static KTWorldElement* AnyElement(uint32_t handle);
    static KTGateBase* Gate(uint32_t handle);
    static KTPatch* Patch(uint32_t handle);
    static KTSectorBuilding* Building(uint32_t handle);
    static KTHikingGuide::Way* Way(uint32_t handle);
    static KTSector* LightZone(uint32_t handle);
    // A location's kind: 0 a point, 1 a script line, 2 a script zone; -1 for none.
    static int32_t LocationKind(uint32_t handle);
    static KTMapPointRef* Point(uint32_t handle);
    static KTSectorScript* Zone(uint32_t handle);
};
