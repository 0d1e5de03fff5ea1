#pragma once
// A closed polygon of the level on one floor, with kind bits that say what it is for. The base
// owns the outline, its bounds, the id, the active flag and the floor; each kind fills in the
// operations it needs (loading, drawing, saving, the lines and repulsive points it gives the
// grid, crossings, ticks and the pointer cursor).

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoVectorPolygon2D.h"
#include "QFLibNG/QFVector.h"

class KTFastFindGrid;
class KTGridLine;
class QFPointList2D;
class KTLevelElement;
class KTRepulsivePoint;
class KTSectorMotionArea;
class QFDrawManager;
class QFFile;

namespace KTSectorKind {
constexpr uint32_t Walkable = 0x00001;  // lines built for the sector carry line kind bit 1
constexpr uint32_t ZoneFamily = 0x00002;
constexpr uint32_t PatchSector = 0x00004;
constexpr uint32_t Script = 0x00008;
constexpr uint32_t MaterialZone = 0x00010;
constexpr uint32_t SightArea = 0x00020;
constexpr uint32_t Zone = 0x00040;
constexpr uint32_t Lined = 0x00080;
constexpr uint32_t PatchTrigger = 0x00100;
constexpr uint32_t Lift = 0x00200;
constexpr uint32_t Door = 0x01000;
constexpr uint32_t Building = 0x02000;
constexpr uint32_t LightZone = 0x04000;
constexpr uint32_t JumpZone = 0x08000;
constexpr uint32_t Corner = 0x10000;
constexpr uint32_t BuildingPart = 0x20000;
}  // namespace KTSectorKind

class KTGateBase;

class KTSector {
public:
    static constexpr uint16_t NoLayer = 0xFFFF;

    QFGeoVectorPolygon2D outline;  // edges: (last, first), (first, second), ...
    uint32_t kind = 0;
    uint32_t id;
    uint8_t active = 1;
    QFGeoBoundingBox2D bounds;
    uint16_t layer = NoLayer;
    KTSectorMotionArea* area = nullptr;  // set for corners and jump zones
    uint32_t levelValue = 0;             // kept for the motion areas' reader, unread here
    // A walk to a point in the sector ends at once when cancelled, rather than stopping short.
    // Nothing sets it yet.
    uint8_t directStop = 0;
    // The floor's height in map units, which scripts raise; nothing reads it yet.
    float height = 0.0f;

    // Takes the next sector id.
    KTSector();
    explicit KTSector(uint32_t kind_);
    // Copies outline, bounds, kind, active flag and layer; takes a fresh id.
    KTSector(const KTSector& other);
    KTSector& operator=(const KTSector&) = delete;
    virtual ~KTSector() = default;

    // Reads the outline record: a u16 count, then that many (i16 x, i16 y). With clamp on, the
    // points are limited to the grid's cells. A short record is reported; the points read
    // before it stay.
    virtual bool Load(QFFile& file, KTFastFindGrid& grid, bool clamp);
    // Debug display: the outline edges clipped to the view.
    virtual void Draw(QFDrawManager& draw, int32_t surface, const QFGeoBoundingBox2D& view, uint16_t colour);
    virtual void DrawLinks(QFDrawManager& draw, int32_t surface, const QFGeoBoundingBox2D& view,
                           uint16_t colour);
    // The kind's savegame part; the base saves nothing.
    virtual bool Serialize(QFFile& file);
    // Append what the sector gives the grid at the end of the list.
    virtual void BuildLines(QFVector<KTGridLine*>& lines);
    virtual void BuildRepulsivePoints(QFVector<KTRepulsivePoint*>& points);
    virtual void OnElementCrossed(KTLevelElement* element);
    // The element stands inside the sector as a level starts; nothing to do for most kinds.
    virtual void OnElementInside(KTLevelElement* element);
    virtual void Tick();
    virtual void SetPointerCursor(int32_t mode, const QFVector<KTLevelElement*>& selected);
    virtual bool IsBuildingPart() const;

    // The element's map position lies in the bounds and inside the outline (edges included).
    bool Contains(const KTLevelElement* element) const;
    bool ContainsPoint(const QFGeoPoint2D& point) const;
    // Hands the outline to the debug overlay when it has more than 2 points and the sector is
    // active.
    void DrawOutline(uint32_t colour, uint32_t opacity) const;
    void AddPoint(const QFGeoPoint2D& point);
    // The first link of the area whose crossing point (a door's door point) lies within the
    // distance of the point; null for none or for a sector that is no walkable area.
    KTGateBase* FindLinkNear(const QFGeoPoint2D& point, float distance) const;
    // ---- The walk along the outline ----
    // The way from a to b along the outline: the point of the outline nearest to a, the corners
    // passed the shorter way round, the point nearest to b. forward: the corners are passed in
    // outline order. False (nothing appended) for an outline of fewer than two points.
    virtual bool NearestOutlinePoint(const QFGeoPoint2D& a, const QFGeoPoint2D& b, QFPointList2D& path,
                                     bool& forward) const;
    // ---- end of the outline walk ----

protected:
    // One repulsive point per corner whose turn has the given sign (> 0 or < 0).
    void BuildCornerPoints(QFVector<KTRepulsivePoint*>& points, int32_t sign);
    // One plain grid line of that kind per outline edge, the closing edge (last point to
    // first) first, each naming this sector.
    void BuildOutlineLines(QFVector<KTGridLine*>& lines, uint32_t lineKind);
};
