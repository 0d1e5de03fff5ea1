#pragma once
// Where one drawn object stands on the level, which way it faces and where its current motion
// heads. The same place is kept in three frames: the world position (X, Y on the ground, Z the
// height), the map position (x = X, y = Y - Z) and the screen position (the map position minus
// the sprite's anchor, floored). Validity bits say which frames are current; the others are
// derived when asked for. Each sprite holds exactly one.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTGridList.h"
#include "game/level/KTTrajectory.h"

class KTGateBase;
class KTPlacementTracker;
class KTLevelMobile;
class KTMapPosition;
class KTPlacementElement;
class KTSector;
class KTSectorLink;
class KTSightObstacle;
class QFFile;
class QFTriangle;

// Placement flags: which frames of the position are current.
namespace KTPlacementValid {
constexpr uint32_t World = 1;
constexpr uint32_t Map = 2;  // the map box with it
constexpr uint32_t Screen = 4;
constexpr uint32_t All = 7;
}  // namespace KTPlacementValid

// Motion flags: which forms of the heading are current.
namespace KTMotionValid {
constexpr uint32_t Map = 1;
constexpr uint32_t World = 2;
constexpr uint32_t All = 7;
}  // namespace KTMotionValid

// A point an object or titbit moves to in a number of steps, with the sound value it takes on.
struct KTMotionTarget {
    float x = 0, y = 0, z = 0;
    int32_t steps = 0;
    int32_t sound = 0;
};

// v multiplied by 1 / x, the reciprocal taken once.
QFVector3 DivideVector3D(const QFVector3& v, float x);

class KTPositionInterface {
public:
    // The map y axis is the ground's y compressed by this factor.
    static constexpr float GroundFactor = 0.8191520571708679f;
    static constexpr float InverseGroundFactor = 1.220774531364441f;
    static constexpr uint16_t InFlight = 0xFFFF;

    // Anticollision constants.
    static constexpr float GatherMargin = 60.0f;
    static constexpr float AheadDistance = 5.0f;
    static constexpr float ProgressTolerance = 0.49f;
    static constexpr float RadiusShrink = 0.2f;
    static constexpr float RadiusFloor = 1.0f;
    static constexpr uint16_t BlockedLimit = 50;
    static constexpr float ForcedInset = 1.0f;
    static constexpr float ForcedScale = 0.8f;
    static constexpr float ForcedFloor = 0.1f;
    static constexpr float ClampMargin = 0.2f;

    explicit KTPositionInterface(uint32_t ownerKind);

    // Construction and access.
    const QFGeoBoundingBox2D& GetFootprintBox(int32_t /*index*/) const { return footprintBox; }
    QFGeoPoint2D GetHalfExtents() const { return footprintBox.max; }
    const QFGeoBoundingBox2D& GetMapBox() const { return mapBox; }
    int16_t GetSizeClass(int32_t /*unused*/) const { return sizeClass; }
    void GetMapPosition(KTMapPosition& out) const;
    // Unlike the plain form, the map box follows the new point here too, so that the map box
    // always matches the map position it is marked valid with.
    void SetMapPosition(const KTMapPosition& position);
    void SetMapPoint(const QFGeoPoint2D& p);
    void MoveBy(const QFGeoVector2D& v);
    void SetScreenPoint(const QFGeoPoint2D& p);

    // Frames and height.
    void Update();
    void ApplyMapPosition();
    void ApplyScreenPosition();
    void RefreshPlacement();
    void SetProjectionArea(KTSightObstacle* area);
    void ChangeProjectionArea(KTSightObstacle* area);

    // Facing and heading: one turning step each, false when the target direction is faced.
    bool TurnTowardsTarget();
    bool TurnTowardsTargetFast();
    bool TurnTowardsTargetDelayed(uint8_t delay);
    void UpdateHeading(bool aim);
    void ApplyWorldMotionVector();
    void ApplyMapMotionVector();
    void SetMotionVector(float speed, uint16_t steps);
    bool HasReachedTarget();
    void SetPushFrom(const QFGeoPoint2D& p);
    void AddPush(float f);
    QFGeoVector2D TakePushStep();
    // The facing of a world vector, with the direction offset; a zero vector has none and
    // keeps the current target direction.
    int32_t DirectionOf(const QFGeoVector2D& v) const;

    // The anticollision step: this frame's move of the mover by speed along the heading, bent
    // round the obstacles near it. True when the move was adjusted, refused or forced, or a
    // compound obstacle was entered.
    bool ComputeAnticollisionStep(KTPlacementElement& mover, float speed, bool& entered, int32_t unused = 0);
    bool IsBlockedTooLong() const { return blockedSteps > BlockedLimit; }
    void ResetBlocked();
    bool RecordProgress(const QFGeoPoint2D& p);
    bool FindEnteredCompound(const QFGeoPoint2D& from, const QFGeoPoint2D& to,
                             const KTGridList<KTLevelMobile>& owners);
    void GetMotionState(QFGeoPoint2D& position, QFGeoVector2D& motion, uint8_t& detour,
                        QFGeoBoundingBox2D& progress, uint16_t& counter, float& radius) const;
    void SetMotionState(const QFGeoPoint2D& position, const QFGeoVector2D& motion, uint8_t detour,
                        const QFGeoBoundingBox2D& progress, uint16_t counter, float radius);

    // A flight worked out at once: the trajectory list from start with the given velocity (per
    // half step), gravity and bounce, and the floor, sector and projection area it comes to rest
    // on. The world, map and screen positions stay at start.
    void ComputeTrajectory(const QFVector3& start, const QFVector3& velocity, float g, float bounce);
    // The flight aimed at target; true when it ends on a floor close enough to the target, which
    // is then appended as the last record.
    bool ComputeTrajectoryTo(const QFVector3& start, const QFVector3& target, float arc, float g,
                             float bounce);

    bool Serialize(QFFile& file);

    // ---- Who is told of the map point's moves ----
    // The world's buckets of elements by place follow this placement: every change of the map
    // point (SetMapPoint and all that go through it, the motion state, a read of the saved
    // state) and every world point worked out from the map point tells them, and so does
    // Update after a write of the world point. Code outside this class never writes
    // mapPosition itself, except to put a placement back as it stood, which then calls
    // TellTracker. A copy of a placement is not followed.
    struct Tracking {
        KTPlacementTracker* tracker = nullptr;
        uint32_t entry = 0;
        Tracking() = default;
        Tracking(const Tracking&) {}
        Tracking& operator=(const Tracking&) { return *this; }
    } tracking;
    void TellTracker();

    // The fields, in the order of the saved state's owner.
    uint32_t ownerKind;
    uint32_t placementFlags = 0;
    uint32_t motionFlags = 0;
    QFVector3 worldPosition{0, 0, 0};
    QFGeoPoint2D screenPosition;
    QFGeoPoint2D mapPosition;
    // Where the owner stood before its last move.
    QFVector3 previousWorldPosition{0, 0, 0};
    QFGeoPoint2D previousMapPosition;
    QFGeoPoint2D sparePoint2;
    QFGeoPoint2D targetPoint;
    QFGeoPoint2D sweepGoal;
    QFVector3 destination{0, 0, 0};
    QFVector3 worldMotionVector{0, 0, 0};
    QFGeoVector2D mapMotionVector;
    float arrivalThreshold = 0.0f;
    uint8_t groundMeasure = 0;
    QFGeoVector2D anchor;
    // The owner's posture (1 standing) and the one before its last change; a human sizes its
    // repulsion shape by it. Every posture has the one footprint box.
    int32_t posture = 1;
    int32_t previousPosture = 1;
    int16_t sizeClass = -1;
    int16_t alternateSizeClass = -1;
    QFGeoBoundingBox2D footprintBox;
    // The current posture's box at the map position, set with the posture (not saved); and a
    // flag the owner's placement sets and a posture change clears.
    QFGeoBoundingBox2D shapeBox;
    uint8_t postureFlag = 0;
    QFGeoBoundingBox2D mapBox;
    int32_t direction = 0;
    int32_t targetDirection = 0;
    uint8_t turnDelay = 2;
    int8_t turnHysteresis = 0;
    int32_t directionOffset = 0;
    uint16_t layer = InFlight;
    KTSector* sector = nullptr;  // not owned
    uint16_t destinationLayer = InFlight;
    KTSector* destinationSector = nullptr;
    KTSightObstacle* projectionArea = nullptr;
    const QFTriangle* plane = nullptr;  // the projection area's surface
    KTGateBase* door = nullptr;
    uint8_t spareFlag = 0;
    int32_t material;
    uint8_t sweepArrival = 0;
    uint8_t anticollisionEnabled = 1;
    uint8_t detour = 0;
    uint16_t blockedSteps = 0;
    QFGeoBoundingBox2D progressBox;
    float currentRadius = 10.0f;
    float nominalRadius = 10.0f;
    int32_t targetElement = -1;  // element id, resolved through the world
    uint8_t spareFlag2 = 0;
    QFGeoVector2D pushVector;
    int32_t enteredCompound = -1;  // element id of the compound obstacle last entered
    std::vector<KTTrajectoryRecord> trajectory;
    QFVector3 stepVector{0, 0, 0};
    // ---- The link an actor is crossing (not saved) ----
    KTSectorLink* crossingLink = nullptr;  // not owned
    uint8_t crossingSide = 0;              // 1: from end B
    uint8_t arrived = 0;                   // the crossing's last step was made
    // ---- end of the crossing ----

    // The points an object or titbit moves through, filled by its element, walked by its sprite;
    // not part of the record.
    std::vector<KTMotionTarget> motionTargets;

private:
    // Map and world forms of a point or vector through the plane.
    void WorldFromMap();
    void MapFromWorld();
    void ScreenFromMap();
    QFVector3 WorldVectorOf(const QFGeoVector2D& v) const;
    void TurnOneStep();
    bool TurnSmoothly();
    void ShrinkRadius();
    // The anticollision step's parts.
    // The clearances of the step's obstacles from P, those out of reach dropped, nearest first;
    // the drop flags take the first point or line out as well.
    void ComputeObstacleDistances(const QFGeoPoint2D& P, bool dropPoint, bool dropLine);
    bool SweepToTargetFree(const QFGeoPoint2D& P);
    bool DetourExit(const QFGeoPoint2D& P, bool compound, bool& entered);
};
