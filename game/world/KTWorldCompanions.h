#pragma once
// The world's companions that other subsystems build: the sound system's part the world step
// and the view use, the sequence manager, the titbits and the in-game interface's parts the
// view draws with. Until their owners register, the world runs with none and the step and the
// view skip what they would do.

#include <cstdint>
#include <memory>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTCodes.h"

class QFFile;

// The slowed world's jingles, numbered as the sound system numbers them.
enum class KTSlowMotionJingle : int32_t { Start = 5, Abort = 6, End = 7 };

class KTWorldSound {
public:
    virtual ~KTWorldSound() = default;
    virtual void SetMode(SoundMode mode, bool flag) = 0;
    virtual void PlayJingle(KTSlowMotionJingle jingle) = 0;
    // The 3-D listener: the centre of the view in map coordinates and the floor band it shows.
    virtual void SetListener(const QFGeoPoint2D& point, uint32_t band) = 0;
    // The proto-level's sound sources: the whole "SND " chunk at the file's position.
    virtual void ReadLevelSounds(QFFile& file) = 0;
};

class KTWorldSequences {
public:
    virtual ~KTWorldSequences() = default;
    virtual void RemoveFinished() = 0;
    // Starts at most limit queued sequence elements from the head of the queue.
    virtual void RunQueuedElements(uint32_t limit) = 0;
    // A damage sequence element of group 1 with the command for the victim, in a sequence of
    // its own without an owner.
    virtual void CreateDamageElement(int32_t victimId, ActorCommand command) = 0;
};

class KTWorldTitbits {
public:
    virtual ~KTWorldTitbits() = default;
    virtual void Update() = 0;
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

// What finishing a loaded level and starting its mission ask of the subsystems beside the
// world: the view, the colour cycles, the NPCs' notice of the others, the aggression rating,
// the campaign's mission counters, the mission script, the sprites' frame sounds, the AI and
// the sound listener. Elements are named by id.
class KTWorldMissionStart {
public:
    virtual ~KTWorldMissionStart() = default;
    virtual void StepColourCycles() = 0;
    virtual void CenterViewOnElement(int32_t id) = 0;
    virtual int32_t ViewBand() = 0;
    // The initial notice: the NPCs learn of the element.
    virtual void AnnounceToNpcs(int32_t id) = 0;
    // The campaign: the mission's aggression score to 0, the second mission counter to 70.
    virtual void ResetMissionAggression() = 0;
    virtual void RatePCAggression(int32_t pcId) = 0;
    // The mission script's "Initialize" handler on the world's script object.
    virtual void RunScriptInitialize() = 0;
    virtual void UnregisterFrameSounds(int32_t effectId) = 0;
    virtual void PlaceNpcsInitially() = 0;
    virtual void CentreSoundListener() = 0;
};

// The black bands drawn over the view for cut scenes. The world owns its one movie effect.
class KTWorldMovieEffect {
public:
    virtual ~KTWorldMovieEffect() = default;
    // The view box in map coordinates.
    virtual void Draw(const QFGeoBoundingBox2D& viewBox) = 0;
};

// The in-game interface's parts the view uses: the movie effect it makes for the world, the
// surfaces of its root and of its current overlay, and the drag-and-drop manager.
class KTWorldInterface {
public:
    virtual ~KTWorldInterface() = default;
    virtual std::unique_ptr<KTWorldMovieEffect> CreateMovieEffect() = 0;
    virtual int32_t RootSurface() = 0;
    // False while no overlay is shown.
    virtual bool CurrentOverlaySurface(int32_t& surface) = 0;
    // Moves and draws the dragged picture on the surface.
    virtual void UpdateDragDrop(int32_t surface) = 0;
};

struct KTWorldCompanions {
    KTWorldSound* sound = nullptr;
    KTWorldSequences* sequences = nullptr;
    KTWorldTitbits* titbits = nullptr;
    KTWorldMissionStart* start = nullptr;
    KTWorldInterface* ui = nullptr;
};
