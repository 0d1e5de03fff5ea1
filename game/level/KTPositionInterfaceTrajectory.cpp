// The placement's side of a flight: the flight itself is KTTrajectory's; the placement keeps its
// records and takes over where it comes to rest.
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPositionInterface.h"

namespace {

// A flight starts with the object at its start point, on no floor, sector or surface, and only
// its world position known.
void BeginFlight(KTPositionInterface& placement, const QFVector3& start)
{
    placement.trajectory.clear();
    placement.worldPosition = start;
    placement.layer = KTPositionInterface::InFlight;
    placement.sector = nullptr;
    placement.SetProjectionArea(nullptr);
    placement.placementFlags = KTPlacementValid::World;
    placement.Update();
}

void EndFlight(KTPositionInterface& placement, KTTrajectory& flight)
{
    placement.trajectory = std::move(flight.records);
    if (flight.projectionArea) {
        placement.SetProjectionArea(flight.projectionArea);
        placement.placementFlags |= KTPlacementValid::World;
    }
    placement.sector = flight.sector;
    placement.layer = flight.layer;
}

}  // namespace

void KTPositionInterface::ComputeTrajectory(const QFVector3& start, const QFVector3& velocity, float g,
                                            float bounce)
{
    BeginFlight(*this, start);
    const KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) return;
    KTTrajectory flight;
    flight.Compute(*grid, start, velocity, g, bounce);
    EndFlight(*this, flight);
}

bool KTPositionInterface::ComputeTrajectoryTo(const QFVector3& start, const QFVector3& target, float arc,
                                              float g, float bounce)
{
    BeginFlight(*this, start);
    const KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) return false;
    KTTrajectory flight;
    const bool reached = flight.ComputeTo(*grid, start, target, arc, g, bounce);
    EndFlight(*this, flight);
    return reached;
}
