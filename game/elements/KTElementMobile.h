#pragma once
// Moving scenery: an element that runs along one way of the level's network of ways, back and
// forth, carrying its visible parts (masked effects), its own zone with the lines and corner
// points that characters collide with, and its sight obstacles. At each way point it runs the
// small program stored with the point (animation, speed, acceleration towards a later point,
// pause, turn) before it heads for the next one.

#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "game/elements/KTElement.h"
#include "game/level/KTLevelMobile.h"
#include "game/level/KTSectorZone.h"
#include "game/navigation/KTPath.h"
#include "game/sequences/KTSequenceActor.h"

class KTElementFXMasked;
class KTGridLine;
class KTRepulsivePoint;
class KTSightObstacle;
class KTSoundSource;
class KTWayPoint;

// Opcodes of the way-point programs.
namespace KTMobileOp {
constexpr uint8_t Animation = 0x80;
constexpr uint8_t Speed = 0x81;
constexpr uint8_t Accelerate = 0x82;
constexpr uint8_t Pause = 0x83;
constexpr uint8_t FlipExtremities = 0x84;
constexpr uint8_t Animation2 = 0x85;
constexpr uint8_t Direction = 0x86;
}  // namespace KTMobileOp

class KTElementMobile : public KTElement, public KTLevelMobile, public KTSequenceActor {
public:
    static constexpr float StillRate = 1000000.0f;
    static constexpr float LeastTargetSpeed = 0.1f;
    // How far a shaking part wanders from its place, per axis: at most this share of the speed a
    // tick, and never beyond ShakeLimit.
    static constexpr float ShakeStep = 0.1f;
    static constexpr float ShakeLimit = 1.0f;
    static constexpr int32_t SourceCount = 3;
    // The level samples of the three sound sources: twice the first, then the loop.
    static constexpr int32_t OnceSample = 117;
    static constexpr int32_t LoopSample = 116;

    KTElementMobile();
    ~KTElementMobile() override;

    // The CART record; false when it cannot be read (reported).
    bool LoadFromLevel(QFFile& file, KTEngine& world) override;
    // Placed at the start way point: the parts, zone, lines, points and obstacles moved there,
    // the point's program run. The loader calls it after the record; tests after SetWay.
    void PlaceAtStart();
    bool Update() override;
    // The parts are drawn through the whole, in part order.
    void Display() override;
    bool Serialize(QFFile& file) override;

    // Script codes 149 to 152; false for any other.
    bool HandleScriptCode(uint32_t code);

    // ---- What the sequence elements ask: the scripts' codes 149 to 152 ----
    int32_t SequenceActorId() const override { return Id(); }
    // A mobile element takes no commands.
    bool ReceiveCommand(KTSequenceElement& /*command*/) override { return false; }
    void OnCommandEnded(KTSequenceElement& /*command*/) override {}
    // Codes 149 to 152 are carried out and their element is done; any other is left alone.
    void HandleScriptMessage(KTSequenceElement& command) override;
    void StopCurrentAction(uint32_t /*level*/) override {}

    // With the sound flag set: the three sound sources, handed to the sound system, which keeps
    // them; the element keeps their indexes in its source list.
    void CreateSounds() override;
    void SetActive(bool active);
    void SetDirection(uint32_t direction);
    void SetPartsArea(KTSightObstacle* area);
    uint32_t GetWayDirection() const;

    // The parts, owned by the world once the mobile joins it.
    uint32_t PartCount() const override { return static_cast<uint32_t>(m_parts.size()); }
    KTWorldElement* Part(uint32_t index) const override;
    void DropPart(KTWorldElement* part) override;
    // A part made by a test or a loader: the mobile becomes its owner.
    void AddPart(KTElementFXMasked* part);
    KTElementFXMasked* MaskedPart(uint32_t index) const { return m_parts[index]; }

    KTLevelMobile* AsLevelMobile() override { return this; }
    uint16_t Floor() const override { return m_placement.layer; }
    QFGeoBoundingBox2D Bounds() const override { return bounds; }
    QFGeoBoundingBox2D ZoneBounds() const override { return zone.bounds; }
    uint32_t ObstacleLineCount() const override { return static_cast<uint32_t>(lines.size()); }
    KTGridLine* ObstacleLine(uint32_t index) const override;
    uint32_t ObstaclePointCount() const override { return static_cast<uint32_t>(points.size()); }
    KTMapPoint* ObstaclePoint(uint32_t index) const override;
    uint32_t SightObstacleCount() const override { return static_cast<uint32_t>(sightObstacles.size()); }
    KTSightObstacle* SightObstacle(uint32_t index) const override { return sightObstacles[index].get(); }

    // The way point whose program runs, null while travelling.
    KTWayPoint* CurrentWayPoint() const;

    uint8_t stopped = 0;
    std::vector<std::unique_ptr<KTSightObstacle>> sightObstacles;
    KTSectorZone zone;
    std::vector<std::unique_ptr<KTRepulsivePoint>> points;
    std::vector<std::unique_ptr<KTGridLine>> lines;
    int32_t startWayPoint = 0;
    KTPath path;
    int32_t currentWayPoint = -1;  // index in the way; -1 while travelling
    int32_t commandOffset = -1;    // into the current point's data; -1 when no list runs
    int16_t commandsLeft = 0;
    int32_t pauseValue = 0;
    float speed = 10.0f;
    float targetSpeed = 0.0f;
    float acceleration = 0.0f;
    uint8_t steadyParts = 0;
    QFGeoBoundingBox2D bounds;
    std::vector<QFGeoPoint2D> partOffsets;
    int32_t animationId = 0;
    uint8_t autoOrient = 0;
    uint8_t startStopped = 0;
    QFGeoPoint2D pivot;
    int32_t carriedElement = -1;
    uint8_t soundFlag = 0;
    int32_t valueA = 10, valueB = 5;
    QFGeoPoint2D companions[2];
    QFVector3 referencePosition{0, 0, 0};
    uint8_t soundFlagB = 1;
    // The sound sources by their index in the sound system's source list; -1 for none.
    int32_t soundSources[SourceCount] = {-1, -1, -1};
    uint8_t thirdSourcePlaying = 0;
    // While set, every move lets each part wander around its place (its part offset).
    uint8_t shake = 0;
    // Unit direction of travel towards the target way point.
    QFGeoVector2D travel;

private:
    // One tick's run of the current point's program; then, once done, on to the next point.
    void RunArrival();
    // Runs commands while the counter lasts and the last one continues; false when the
    // program's data ends early (reported).
    bool RunCommands();
    // Starts the point's program: header, direction condition, seeded choice, list counter.
    // False: the point has nothing to run.
    bool StartProgram();
    void LeaveWayPoint();
    bool ReadRecord(QFFile& file, KTEngine& world);
    // The point's "ReachPoint" handler, told of this element, while scripts are on.
    void ReachPoint(KTWayPoint& point);
    void Move(float s);
    // The part's new wander offset for a move at speed s; the part moves by the change.
    QFGeoVector2D Shake(size_t part, float s);
    void MoveGeometry(const QFGeoVector2D& d);
    // The zone's outline, its box, the sight obstacles, the outline lines and the corner points.
    void MoveObstacles(const QFGeoVector2D& d, bool obstaclePartsOnly);
    // The sound source of that slot in the sound system's list, null for none.
    KTSoundSource* Source(int32_t slot) const;
    bool SerializeSources(QFFile& file);
    void CrossBonds();
    const std::vector<uint8_t>* Program() const;

    std::vector<KTElementFXMasked*> m_parts;  // owned by the world once added
};
