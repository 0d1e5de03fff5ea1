// The grid's questions about one point of the level: the surface under it, its light, its
// ground material, where a line from it leaves the level; and the reinforcement gates.

#include "QFLibNG/QFGeoIntersection.h"
#include "QFLibNG/QFGeoRay2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTMaterialZone.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSectorScript.h"
#include "game/level/KTSightObstacle.h"

// Turns flat map points into points on the level's surfaces and back, a world point (x, y, z)
// standing at map point (x, y - z), and reads what lies at a spot: light, material, building,
// patch. Heights come from the ray casts, which answer true for a free path and false with hit
// filled in; zones come from the compiled cells, so before the grid is compiled those lookups find
// nothing. GetLightAt joins both: the cast gives surface and floor, and GetLightAtMapPoint takes
// over from there. The loops over sectors, patches and grey zones step over null slots.
void KTFastFindGrid::ProjectOnFloor(QFVector3& out, const QFGeoPoint2D& m, int flags) const
{
    const float top = static_cast<float>(m_rows) * CellSize;
    QFVector3 hit;
    KTSightObstacle* obstacle = nullptr;
    // Both ends lie on y - z = m.y, so the whole ray stays over one map point and the first
    // surface met from the start is taken. With top 1000 and m.y 100 it runs from y 1000, z 900 to
    // y 100, z 0. An end at exactly z 0 is no ground hit, so a free ray leads to the else branch.
    if (!CastRay(QFVector3(m.x, top, top - m.y), QFVector3(m.x, m.y, 0.0f), hit, obstacle, flags)) {
        out = hit;
    } else {
        out.Set(m.x, m.y, 0.0f);
    }
}

QFVector3 KTFastFindGrid::GetPointOnFloor(const KTMapPosition& position) const
{
    float z = 0.0f;
    if (position.sector && (position.sector->kind & KTSectorKind::ZoneFamily)) {
        const KTSectorMotionArea* area = AsMotionArea(position.sector);
        const KTSightObstacle* surface = area ? area->FindProjectionAreaAt(position) : nullptr;
        if (surface) {
            const QFTriangle& p = surface->topPlane;
            // Solves z = a*x + b*y + c together with y = position.y + z, since position carries
            // map y and not world y. With a 0, b 0.5, c 10 and position.y 100 this gives 60 / 0.5
            // = 120; at world y 220 the plane is 0.5 * 220 + 10 = 120 as well.
            z = (p.a * position.x + p.b * position.y + p.c) / (1.0f - p.b);
        }
    }
    return QFVector3(position.x, position.y + z, z);
}

float KTFastFindGrid::GetLightAt(const QFVector3& point) const
{
    QFVector3 hit;
    KTSightObstacle* obstacle = nullptr;
    // CastRayDown takes no top above its start, so starting 0.1 higher keeps the surface the point
    // stands on within reach despite rounding.
    if (CastRayDown(QFVector3(point.x, point.y, point.z + 0.1f), 0.0f, hit, obstacle, 4)) {
        return KTLightZone::ambientLight;
    }
    // Without an obstacle the hit is on the ground, hence floor 0. Below, hit.y - hit.z folds the
    // height back into map y: y 220 at z 120 becomes 100.
    const uint16_t floor = obstacle ? static_cast<uint16_t>(obstacle->layer) : 0;
    return GetLightAtMapPoint(QFGeoPoint2D(hit.x, hit.y - hit.z), floor);
}

float KTFastFindGrid::GetLightAtMapPoint(const QFGeoPoint2D& point, uint16_t floor) const
{
    KTGridList<KTSector> zones;
    CollectSectorsAt(zones, static_cast<int16_t>(floor), point, KTSectorKind::LightZone);
    if (zones.IsEmpty()) return KTLightZone::ambientLight;
    float best = 0.0f, darkest = 0.0f;
    bool any = false;
    for (uint32_t i = 0; i < zones.Count(); ++i) {
        const float light = static_cast<const KTLightZone*>(zones[i])->LightAt(point);
        if (i == 0 || light > best) best = light;
        if (i == 0 || light < darkest) darkest = light;
        any = any || light > 0.0f;
    }
    // One zone with light above zero is enough for the brightest to win; otherwise the darkest
    // does. Zones of 0.5 and -0.2 give 0.5, zones of 0 and -0.3 give -0.3.
    return any ? best : darkest;
}

int32_t KTFastFindGrid::IndexOfLightZone(const KTSector* zone) const
{
    for (uint32_t i = 0; i < m_lightZones.Count(); ++i) {
        if (m_lightZones.At(i) == zone) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t KTFastFindGrid::GetMaterialAt(KTMaterialZone*& zone, const KTSightObstacle* area,
                                      const QFGeoPoint2D& point) const
{
    zone = nullptr;
    // A given area settles the matter alone: the first of its zones to contain the point wins, and
    // failing that its ground material counts, with zone left null. The grid's cells are not
    // asked.
    if (area) {
        for (uint32_t i = 0; i < area->materialZones.Count(); ++i) {
            KTMaterialZone* z = area->materialZones.At(i);
            if (z->ContainsPoint(point)) {
                zone = z;
                return z->material;
            }
        }
        return static_cast<int32_t>(area->groundMaterial);
    }
    const int32_t x = static_cast<int32_t>(point.x), y = static_cast<int32_t>(point.y);
    // The signs are tested before the casts to unsigned, which would turn -1 into a huge column.
    if (IsCompiled() && x >= 0 && y >= 0 && static_cast<uint32_t>(x) < m_columns * CellSize &&
        static_cast<uint32_t>(y) < m_rows * CellSize) {
        KTGridList<KTSector> list;
        CollectInCell(list,
                      CellIndex(0, static_cast<uint32_t>(y) / CellSize, static_cast<uint32_t>(x) / CellSize),
                      KTSectorKind::MaterialZone);
        for (uint32_t i = 0; i < list.Count(); ++i) {
            if (list[i]->ContainsPoint(point)) {
                zone = static_cast<KTMaterialZone*>(list[i]);
                return zone->material;
            }
        }
    }
    return static_cast<int32_t>(defaultGroundMaterial);
}

KTSector* KTFastFindGrid::FindBuildingOfRoom(const KTDoor* door) const
{
    if (!door) return nullptr;
    // End A is asked before end B, so a door between two buildings gives the one at A.
    for (KTSector* end : {door->endA.sector, door->endB.sector}) {
        if (end && (end->kind & KTSectorKind::Building) && !(end->kind & KTSectorKind::BuildingPart))
            return end;
    }
    return nullptr;
}

std::vector<KTSectorBuilding*> KTFastFindGrid::Buildings() const
{
    std::vector<KTSectorBuilding*> buildings;
    for (uint32_t i = 0; i < m_sectors.Count(); ++i) {
        KTSector* sector = m_sectors.At(i);
        if (sector && (sector->kind & KTSectorKind::Building) && !(sector->kind & KTSectorKind::BuildingPart))
            buildings.push_back(static_cast<KTSectorBuilding*>(sector));
    }
    return buildings;
}

KTPatch* KTFastFindGrid::FindPatchOfDoor(const KTDoor* door) const
{
    if (!door) return nullptr;
    // The door's own link answers at once; the search through the patches' door lists serves doors
    // without one.
    if (door->patch) return door->patch;
    for (uint32_t i = 0; i < m_patches.Count(); ++i) {
        KTPatch* patch = m_patches.At(i);
        for (uint32_t d = 0; patch && d < patch->doors.Count(); ++d) {
            if (patch->doors.At(d) == door) return patch;
        }
    }
    return nullptr;
}

void KTFastFindGrid::LinkElementsToSectors()
{
    const KTLevelWorld* world = KTLevelWorld::Current();
    if (!world) return;
    for (uint32_t i = 0; i < world->ActorCount(); ++i) {
        const KTLevelActor* actor = world->Actor(i);
        if (!actor) continue;
        const KTMapPosition at = actor->MapPosition();
        if (!m_bounds.Contains(at)) continue;
        KTGridList<KTSector> sectors;
        CollectSectorsAt(sectors, static_cast<int16_t>(at.layer), at, KTSectorKind::Script);
        for (uint32_t s = 0; s < sectors.Count(); ++s) {
            // Nothing here empties occupants first, so a call adds to what they hold. The cast
            // passes over a sector with the Script bits that is no KTSectorScript.
            if (auto* script = dynamic_cast<KTSectorScript*>(sectors[s]))
                script->occupants.Append(actor->ElementId());
        }
    }
}

void KTFastFindGrid::SetGreyZonesSurface(int32_t view, int32_t level)
{
    for (uint32_t i = 0; i < m_greyZones.Count(); ++i) {
        if (m_greyZones.At(i)) m_greyZones.At(i)->SetSurfaces(view, level);
    }
}

void KTFastFindGrid::ResetGreyZones()
{
    for (uint32_t i = 0; i < m_greyZones.Count(); ++i) {
        if (m_greyZones.At(i)) m_greyZones.At(i)->ResetVisibility();
    }
}

void KTFastFindGrid::RevealAllGreyZones()
{
    for (uint32_t i = 0; i < m_greyZones.Count(); ++i) {
        if (m_greyZones.At(i)) m_greyZones.At(i)->Enter();
    }
}

void KTFastFindGrid::DrawGreyZones(QFSurfaceHost& host, const QFGeoPoint2D& origin,
                                   const QFGeoPoint2D& viewSize, const QFGeoPoint2D& wrap)
{
    for (uint32_t i = 0; i < m_greyZones.Count(); ++i) {
        if (m_greyZones.At(i)) m_greyZones.At(i)->Draw(host, origin, viewSize, wrap);
    }
}

void KTFastFindGrid::DrawGreyZoneMasks(QFSurfaceHost& host, const QFGeoPoint2D& origin,
                                       const QFGeoBoundingBox2D& region, const QFGeoPoint2D& wrap)
{
    for (uint32_t i = 0; i < m_greyZones.Count(); ++i) {
        if (m_greyZones.At(i)) m_greyZones.At(i)->DrawMask(host, origin, region, wrap);
    }
}

void KTFastFindGrid::FindLevelEdgeExit(QFGeoPoint2D& edge, QFGeoPoint2D& outside, const QFGeoPoint2D& p,
                                       uint32_t direction) const
{
    QFGeoPoint2D q;
    q.FromDirection16(direction, 1.0f);
    // The ray runs against direction, from p through p - q, and the steps at the end move the same
    // way.
    const QFGeoRay2D ray(p, QFGeoPoint2D(p.x - q.x, p.y - q.y));
    const QFGeoPoint2D lo = m_bounds.min, hi = m_bounds.max;
    const QFGeoSegment2D edges[4] = {
        QFGeoSegment2D(QFGeoPoint2D(lo.x, lo.y), QFGeoPoint2D(hi.x, lo.y)),
        QFGeoSegment2D(QFGeoPoint2D(hi.x, lo.y), QFGeoPoint2D(hi.x, hi.y)),
        QFGeoSegment2D(QFGeoPoint2D(hi.x, hi.y), QFGeoPoint2D(lo.x, hi.y)),
        QFGeoSegment2D(QFGeoPoint2D(lo.x, hi.y), QFGeoPoint2D(lo.x, lo.y)),
    };
    // The nearest cut is kept. If no side is cut in a single point, edge keeps the caller's value
    // and outside starts from that.
    float best = 1e15f;
    for (const QFGeoSegment2D& e : edges) {
        const QFGeoIntersection cut = ray.IntersectSegment(e);
        const QFGeoPoint2D* at = cut.Kind() == QFGeoIntersection::Point ? cut.GetPoint() : nullptr;
        if (!at) continue;
        const float d = (*at - p).LengthSquared(1.0f);
        if (d < best) {
            best = d;
            edge = *at;
        }
    }
    // Out until a character's box there no longer meets the level.
    outside = edge;
    for (int32_t step = 0; step < 100000; ++step) {
        // The box reaches 50 to either side, so on the way out over a side at x 1000 it comes
        // clear once outside.x passes 1050, after about five steps. The limit on steps ends the
        // loop whatever the length of q.
        outside = QFGeoPoint2D(outside.x - 10.0f * q.x, outside.y - 10.0f * q.y);
        const QFGeoBoundingBox2D box(outside.x - 50.0f, outside.y - 70.0f, outside.x + 50.0f,
                                     outside.y + 20.0f);
        if (!box.Intersects(m_bounds)) break;
    }
}

void KTFastFindGrid::AddReinforcementGate(KTGateBase* gate)
{
    if (gate) m_gates.Add(gate);
}
