/*
 * Keeps a placement's world, map and screen frames in step, turns its facing, works out its
 * heading, judges arrival and saves the state. A setter writes one frame and marks only that one
 * valid; Update and the Apply calls later derive the others through the plane of the projection
 * area. Motion vectors follow the same scheme with their own flags. Changes of the map point pass
 * through SetMapPoint, which moves the map box along and tells the tracker, so the steps that
 * derive frames set the flags again after calling it.
 */
#include "game/level/KTPositionInterface.h"

#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFTriangle.h"
#include "game/app/KTArchive.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGroundMaterialSource.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTPlacementBuckets.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPlacementWorld.h"
#include "game/level/KTSector.h"
#include "game/level/KTSightObstacle.h"

namespace {

constexpr int32_t kNoGridMaterial = 10;

// The % operator keeps the sign of its left side, hence the second round: -3 gives -3, then 13,
// then 13, while 19 gives 3.
int32_t Mod16(int32_t v) { return ((v % 16) + 16) % 16; }

}  // namespace

QFVector3 DivideVector3D(const QFVector3& v, float x)
{
    // The divisor must not be zero, so SetMotionVector needs at least one step.
    const float k = 1.0f / x;
    return QFVector3(v.x * k, v.y * k, v.z * k);
}

KTPositionInterface::KTPositionInterface(uint32_t ownerKind_) : ownerKind(ownerKind_)
{
    const KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    material = grid ? static_cast<int32_t>(grid->defaultGroundMaterial) : kNoGridMaterial;
}

void KTPositionInterface::GetMapPosition(KTMapPosition& out) const
{
    out.x = mapPosition.x;
    out.y = mapPosition.y;
    out.layer = layer;
    out.sector = sector;
}

void KTPositionInterface::SetMapPosition(const KTMapPosition& position)
{
    layer = position.layer;
    sector = position.sector;
    SetMapPoint(QFGeoPoint2D(position.x, position.y));
}

void KTPositionInterface::SetMapPoint(const QFGeoPoint2D& p)
{
    mapPosition = p;
    mapBox = footprintBox.Offset(QFGeoVector2D(p.x, p.y));
    // The box is only as valid as the footprint it was moved from.
    mapBox.valid = footprintBox.valid;
    // Assigned, not or-ed: the world and screen points belong to the old place and must be derived
    // anew.
    placementFlags = KTPlacementValid::Map;
    TellTracker();
}

void KTPositionInterface::TellTracker()
{
    if (tracking.tracker) tracking.tracker->PlacementMoved(*this);
}

void KTPositionInterface::MoveBy(const QFGeoVector2D& v) { SetMapPoint(mapPosition + v); }

void KTPositionInterface::SetScreenPoint(const QFGeoPoint2D& p)
{
    // The map point and the tracker stay behind until a later call derives the map point by adding
    // the anchor.
    screenPosition = p;
    screenPosition.Floor();
    placementFlags = KTPlacementValid::Screen;
}

// Z = (a x + b y + c) / (1 - b) for a map point; the world point is (x, y + Z, Z).
void KTPositionInterface::WorldFromMap()
{
    float z = 0.0f;
    // The plane gives Z = aX + bY + c, and Y is y + Z, so Z appears on both sides and is solved
    // for. With a = 0, b = 0.5, c = 10 and y = 20, Z is 20 / 0.5 = 40 and Y is 60; the plane at Y
    // = 60 gives 40 again.
    if (plane) z = (plane->a * mapPosition.x + plane->b * mapPosition.y + plane->c) / (1.0f - plane->b);
    worldPosition.Set(mapPosition.x, mapPosition.y + z, z);
    TellTracker();
}

void KTPositionInterface::MapFromWorld()
{
    // This leaves only the Map bit set, so callers that still hold a good world point must restore
    // its bit themselves.
    SetMapPoint(QFGeoPoint2D(worldPosition.x, worldPosition.y - worldPosition.z));
}

void KTPositionInterface::ScreenFromMap()
{
    screenPosition = mapPosition.Minus(anchor);
    screenPosition.Floor();
}

QFVector3 KTPositionInterface::WorldVectorOf(const QFGeoVector2D& v) const
{
    float z = 0.0f;
    // A vector is the difference of two points on the plane, so c cancels out. With a = 0 and b =
    // 0.5 the map vector (0, 1) rises by 1 and becomes (0, 2, 1).
    if (plane) z = (plane->a * v.x + plane->b * v.y) / (1.0f - plane->b);
    return QFVector3(v.x, v.y + z, z);
}

void KTPositionInterface::Update()
{
    using namespace KTPlacementValid;
    if (placementFlags == All) return;
    // The world point wins over the map point, and that over the screen point, which has lost its
    // fraction to flooring.
    if (placementFlags & World) {
        MapFromWorld();
        ScreenFromMap();
    } else if (placementFlags & Map) {
        ScreenFromMap();
        WorldFromMap();
    } else if (placementFlags & Screen) {
        SetMapPoint(screenPosition + anchor);
        WorldFromMap();
    }
    placementFlags = All;
}

void KTPositionInterface::ApplyMapPosition()
{
    using namespace KTPlacementValid;
    if (placementFlags & Map) return;
    // SetMapPoint overwrites the flags, so the old bits are saved first and put back with Map
    // added: Screen alone, 4, ends as 6.
    const uint32_t kept = placementFlags;
    if (kept & Screen)
        SetMapPoint(screenPosition + anchor);
    else
        MapFromWorld();
    placementFlags = kept | Map;
}

void KTPositionInterface::ApplyScreenPosition()
{
    using namespace KTPlacementValid;
    if (placementFlags & Screen) return;
    // The world point is not needed here and stays stale if it was; only the route from the world
    // point below makes all three current.
    if (placementFlags & Map) {
        ScreenFromMap();
        placementFlags |= Screen;
        return;
    }
    MapFromWorld();
    ScreenFromMap();
    placementFlags = All;
}

void KTPositionInterface::RefreshPlacement()
{
    using namespace KTPlacementValid;
    // The counterpart of ApplyMapPosition for the world point. Starting from the map point it
    // leaves the Screen bit as it was; starting from the screen point it passes through the map
    // point, so all three end up current.
    if (placementFlags & World) return;
    if (placementFlags & Map) {
        WorldFromMap();
        placementFlags |= World;
        return;
    }
    SetMapPoint(screenPosition + anchor);
    WorldFromMap();
    placementFlags = All;
}

void KTPositionInterface::SetProjectionArea(KTSightObstacle* area)
{
    projectionArea = area;
    // Points into the area itself, so the area must outlive its use here or be replaced through
    // this method.
    plane = area ? &area->topPlane : nullptr;
    // Height comes from the plane, so the world forms of the point and the heading go stale, while
    // the map forms do not depend on it.
    placementFlags &= ~KTPlacementValid::World;
    motionFlags &= ~KTMotionValid::World;
}

void KTPositionInterface::ChangeProjectionArea(KTSightObstacle* area)
{
    SetProjectionArea(area);
    if (area) {
        material = static_cast<int32_t>(area->groundMaterial);
        return;
    }
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) {
        material = kNoGridMaterial;
        return;
    }
    material = static_cast<int32_t>(grid->defaultGroundMaterial);
    // Off the level or in flight there is no cell to look in: the default material stands.
    if (layer > grid->FloorCount() || !grid->IsCompiled() || !grid->IsInsideGrid(mapPosition)) return;
    const uint32_t cell = grid->CellIndex(layer, KTFastFindGrid::CellOf(mapPosition.y, grid->Rows()),
                                          KTFastFindGrid::CellOf(mapPosition.x, grid->Columns()));
    KTGridList<KTSector> zones;
    grid->CollectInCell(zones, cell, KTSectorKind::MaterialZone);
    for (KTSector* zone : zones) {
        // The bounds reject cheaply before the outline is walked. The first zone that holds the
        // point and names a material wins; one that names none lets the search go on.
        if (!zone->bounds.Contains(mapPosition) || !zone->outline.ContainsPoint(mapPosition)) continue;
        if (const auto* source = dynamic_cast<const KTGroundMaterialSource*>(zone)) {
            material = source->GroundMaterial();
            return;
        }
    }
}

void KTPositionInterface::TurnOneStep()
{
    // The difference runs from 0 to 15: up to 7 the facing goes up, from 8 on down, so an exact
    // half turn goes down. Facing 14 with target 1 gives 3 and steps to 15, then 0, then 1. A
    // difference of 0 would also step, so callers test for it first.
    const int32_t d = Mod16(targetDirection - direction);
    direction = Mod16(direction + (d <= 7 ? 1 : -1));
}

// Makes the facing wait for a steady wish to turn. From a counter of 0, two calls only count and
// the third turns; the counter then stays at its limit, so further calls on that side turn at
// once. When the side changes, one call brings the counter back to 0, two count the other way and
// the fourth turns. The result is true during the waiting as well.
bool KTPositionInterface::TurnSmoothly()
{
    const int32_t d = Mod16(targetDirection - direction);
    if (d == 0) return false;
    if (d <= 7) {
        if (turnHysteresis >= 2)
            direction = Mod16(direction + 1);
        else if (turnHysteresis < 0)
            turnHysteresis = 0;
        else
            ++turnHysteresis;
    } else {
        if (turnHysteresis <= -2)
            direction = Mod16(direction - 1);
        else if (turnHysteresis > 0)
            turnHysteresis = 0;
        else
            --turnHysteresis;
    }
    return true;
}

bool KTPositionInterface::TurnTowardsTarget()
{
    if (detour) return TurnSmoothly();
    if (Mod16(targetDirection - direction) == 0) return false;
    TurnOneStep();
    return true;
}

bool KTPositionInterface::TurnTowardsTargetFast()
{
    const int32_t d = Mod16(targetDirection - direction);
    if (d == 0) return false;
    int32_t step;
    // Single steps at a distance of one keep the double step from overshooting. A difference of 7
    // shrinks to 5, 3, 1 and 0 in four calls.
    if (d == 1)
        step = 1;
    else if (d <= 7)
        step = 2;
    else if (d <= 14)
        step = -2;
    else
        step = -1;
    direction = Mod16(direction + step);
    return true;
}

bool KTPositionInterface::TurnTowardsTargetDelayed(uint8_t delay)
{
    // The wait runs before the facing is compared, so the result is true until it is over, even if
    // the target is already faced. With a delay of 2 the facing moves on every third call.
    if (turnDelay != 0) {
        --turnDelay;
        return true;
    }
    if (Mod16(targetDirection - direction) == 0) return false;
    turnDelay = delay;
    TurnOneStep();
    return true;
}

int32_t KTPositionInterface::DirectionOf(const QFGeoVector2D& v) const
{
    if (v.x == 0.0f && v.y == 0.0f) return targetDirection;
    // The offset can push the sector outside 0..15, so the sum is wrapped.
    return Mod16(static_cast<int32_t>(v.Sector16(GroundFactor)) + directionOffset);
}

void KTPositionInterface::UpdateHeading(bool aim)
{
    using namespace KTMotionValid;
    if (motionFlags == All) return;
    bool near = false;
    if (motionFlags & World) {
        mapMotionVector = QFGeoVector2D(worldMotionVector.x, worldMotionVector.y - worldMotionVector.z);
    } else if (motionFlags & Map) {
        worldMotionVector = WorldVectorOf(mapMotionVector);
    } else {
        mapMotionVector = targetPoint - mapPosition;
        // Closer than one unit, the direction to the target is too coarse to face by, so the
        // facing is left alone.
        near = mapMotionVector.MaxAbs(1.0f) < 1.0f;
        // Standing exactly on the target leaves no direction: the world vector keeps its last
        // value.
        if (mapMotionVector.x != 0.0f || mapMotionVector.y != 0.0f) {
            mapMotionVector.Normalize(1.0f);
            worldMotionVector = WorldVectorOf(mapMotionVector);
        }
    }
    if (aim && !near) targetDirection = DirectionOf(QFGeoVector2D(worldMotionVector.x, worldMotionVector.y));
    motionFlags = All;
}

void KTPositionInterface::ApplyWorldMotionVector()
{
    using namespace KTMotionValid;
    if (motionFlags & World) return;
    // Takes the map vector as it stands and does not look at the target point, unlike
    // UpdateHeading.
    worldMotionVector = WorldVectorOf(mapMotionVector);
    targetDirection = DirectionOf(QFGeoVector2D(worldMotionVector.x, worldMotionVector.y));
    motionFlags = All;
}

void KTPositionInterface::ApplyMapMotionVector()
{
    using namespace KTMotionValid;
    // Brings only the map form up to date; the facing and the world form are untouched.
    if (motionFlags & Map) return;
    if (motionFlags & World) {
        mapMotionVector = QFGeoVector2D(worldMotionVector.x, worldMotionVector.y - worldMotionVector.z);
    } else {
        mapMotionVector = (targetPoint - mapPosition).Normalized(1.0f);
    }
    motionFlags |= Map;
}

void KTPositionInterface::SetMotionVector(float speed, uint16_t steps)
{
    const QFVector3 scaled(worldMotionVector.x * speed, worldMotionVector.y * speed,
                           worldMotionVector.z * speed);
    // Spreads one move over several steps: heading (1, 0, 0) at speed 6 in 3 steps gives (2, 0, 0)
    // a step.
    stepVector = DivideVector3D(scaled, static_cast<float>(steps));
}

bool KTPositionInterface::HasReachedTarget()
{
    QFGeoVector2D d = targetPoint - mapPosition;
    const QFGeoVector2D plain = d;
    // Only the distance along the heading uses the stretched y; the box test at the end works in
    // plain map units.
    if (groundMeasure) d.y = d.y * InverseGroundFactor;
    if (detour && sweepArrival) {
        KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
        // On this kind of detour the goal need not be touched: a free sweep of the footprint to it
        // is enough.
        return grid && grid->SweepArea(mapPosition, sweepGoal, layer, GetHalfExtents());
    }
    // The dot product is the distance left along the heading and turns negative once the target is
    // passed, so overshooting counts as arriving. Heading (1, 0) with the target 3 behind gives
    // -3, below a threshold of 0.
    if (!detour || blockedSteps == 0) return mapMotionVector.Dot(d) <= arrivalThreshold;
    float reach = 10.0f;
    if (targetElement >= 0) {
        KTPlacementWorld* world = KTPlacementWorld::Current();
        KTPlacementElement* target = world ? world->FindElement(targetElement) : nullptr;
        // A blocked mover may never touch the target, so being near it is enough: radii of 8 and
        // 10 give a reach of 28. A target that can't be found leaves the plain 10.
        if (target) reach = target->Placement().currentRadius + currentRadius + 10.0f;
    }
    return plain.MaxAbs(1.0f) < reach;
}

void KTPositionInterface::SetPushFrom(const QFGeoPoint2D& p) { pushVector = mapPosition - p; }

void KTPositionInterface::AddPush(float f) { pushVector += f * mapMotionVector; }

QFGeoVector2D KTPositionInterface::TakePushStep()
{
    // Each call hands out a tenth of what is left, so the push fades: 10 gives 1, then 0.9, then
    // 0.81.
    const QFGeoVector2D s = pushVector * 0.1f;
    pushVector -= s;
    return s;
}

bool KTPositionInterface::Serialize(QFFile& file)
{
    auto failed = [&file] {
        return ReportError(false, "KTPositionInterface", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    };
    SerializeClassSignature(file, "KTPositionInterface");
    // However far a read gets, the map point it leaves is told.
    struct TellOnRead {
        KTPositionInterface& placement;
        bool reading;
        ~TellOnRead()
        {
            if (reading) placement.TellTracker();
        }
    } tellOnRead{*this, file.IsReading()};
    // The same calls read and write, so their order is the layout of the saved state and must not
    // change. The chain stops at the first failure.
    if (file.ReadWriteValue(placementFlags) < 0 || file.ReadWriteValue(motionFlags) < 0 ||
        file.ReadWriteValue(material) < 0 || file.ReadWriteValue(posture) < 0 ||
        file.ReadWriteValue(previousPosture) < 0 || file.ReadWriteValue(direction) < 0 ||
        file.ReadWriteValue(targetDirection) < 0 || file.ReadWriteValue(turnDelay) < 0 ||
        file.ReadWriteValue(layer) < 0 || file.ReadWriteValue(destinationLayer) < 0 ||
        file.ReadWriteValue(arrivalThreshold) < 0 || file.ReadWriteValue(groundMeasure) < 0 ||
        file.ReadWriteValue(spareFlag2) < 0 || file.ReadWriteValue(anticollisionEnabled) < 0 ||
        file.ReadWriteValue(sweepArrival) < 0 || file.ReadWriteValue(detour) < 0 ||
        file.ReadWriteValue(turnHysteresis) < 0 || file.ReadWriteValue(spareFlag) < 0 ||
        file.ReadWriteValue(directionOffset) < 0 || file.ReadWriteValue(blockedSteps) < 0 ||
        file.ReadWriteValue(currentRadius) < 0 || file.ReadWriteValue(postureFlag) < 0) {
        return failed();
    }
    if (file.IsReading()) {
        // Facings outside 0..15 would index past every direction table of the sprites.
        direction = Mod16(direction);
        targetDirection = Mod16(targetDirection);
    }

    if (KTFastFindGrid* grid = KTFastFindGrid::GetInstance()) {
        grid->SerializeSectorRef(file, sector);
        grid->SerializeSectorRef(file, destinationSector);
        grid->SerializeDoorRef(file, door);
        KTSightObstacle* area = projectionArea;
        // The layer was read above, and it decides which kind of reference follows, so it has to
        // come earlier in the record.
        if (layer != InFlight)
            grid->SerializeProjectionAreaRef(file, area);
        else
            grid->SerializeSightObstacleRef(file, area);
        if (file.IsReading()) {
            // Only the plane follows; the saved validity bits stand as they were.
            projectionArea = area;
            plane = area ? &area->topPlane : nullptr;
        }
    } else {
        // The references can only be resolved through the grid, so without one neither reading nor
        // writing can go on.
        ReportError(false, "KTPositionInterface", __LINE__, "Serialize failed reason is %s",
                    "no level is loaded");
        return false;
    }
    if (file.ReadWriteValue(targetElement) < 0) return failed();

    auto vector3 = [&file](QFVector3& v) { v.Serialize(file); };
    vector3(worldPosition);
    mapPosition.Serialize(file);
    screenPosition.Serialize(file);
    vector3(previousWorldPosition);
    sparePoint2.Serialize(file);
    previousMapPosition.Serialize(file);
    targetPoint.Serialize(file);
    sweepGoal.Serialize(file);
    vector3(destination);
    vector3(worldMotionVector);
    mapMotionVector.Serialize(file);
    pushVector.Serialize(file);
    vector3(stepVector);
    mapBox.Serialize(file);
    progressBox.Serialize(file);

    uint32_t count = static_cast<uint32_t>(trajectory.size());
    if (file.ReadWriteValue(count) < 0) return failed();
    if (file.IsReading()) {
        trajectory.clear();
        // Every record takes 24 bytes of the file: a count beyond what is left is refused
        // before anything is allocated for it.
        const uint64_t left = file.Size() > file.Position() ? file.Size() - file.Position() : 0;
        // The product is taken in 64 bits, where no 32-bit count can overflow it. Ten records need
        // 240 bytes and are refused when 200 are left.
        if (static_cast<uint64_t>(count) * sizeof(KTTrajectoryRecord) > left) {
            return ReportError(false, "KTPositionInterface", __LINE__, "Serialize failed reason is %s",
                               "trajectory longer than the file");
        }
        trajectory.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            KTTrajectoryRecord record;
            // A failure midway leaves the records read so far in the list.
            if (file.ReadWrite(&record, sizeof record) < 0) return failed();
            trajectory.push_back(record);
        }
    } else {
        for (KTTrajectoryRecord& record : trajectory) {
            if (file.ReadWrite(&record, sizeof record) < 0) return failed();
        }
    }
    return true;
}
