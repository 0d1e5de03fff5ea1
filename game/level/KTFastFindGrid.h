#pragma once
// The spatial index of one mission's level and the owner of most of its static geometry. The
// level is cut into cells of 64 by 64 map units on every floor; each cell keeps the points,
// lines, sectors, sight obstacles and masks that touch it, each floor the same plus its
// patches. Objects are registered into growable lists while the level files are read;
// CompileCellTables then turns them into flat tables that every query reads.

#include <cstdint>
#include <utility>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFPointList2D.h"
#include "QFLibNG/QFVector.h"
#include "game/level/KTGridList.h"
#include "game/level/KTGridReaders.h"
#include "game/level/KTRepulsivePoint.h"

class CKTMask;
class KTDoor;
class KTGateBase;
class KTGreyZone;
class KTGridLine;
class KTLevelElement;
class KTLevelMobile;
class KTMaterialZone;
class KTMapPoint;
class KTMapPosition;
class KTPatch;
class KTSector;
class KTSectorBuilding;
class KTSectorMotionArea;
class KTSightObstacle;
class QFFile;
class QFSurfaceHost;
class QFVector3;
class KTSectorScript;
struct KTScriptRecord;
class KTMapPointRef;

// One entry of the mission's script objects: a script point's record or a script sector.
struct KTScriptObjectRef {
    KTScriptRecord* point = nullptr;
    KTSectorScript* sector = nullptr;
    KTMapPointRef* place = nullptr;  // the script point whose record point is
};

// Before compiling: the growable lists of one cell (A to E) and of one floor (A to F).
struct KTGridCell {
    QFVector<KTMapPoint*> points;
    QFVector<KTGridLine*> lines;
    QFVector<KTSector*> sectors;
    QFVector<KTSightObstacle*> obstacles;
    QFVector<CKTMask*> masks;
};
struct KTGridFloor : KTGridCell {
    QFVector<KTPatch*> patches;
};

// After compiling: a count and a plain array (null when the count is 0).
template <class T>
struct KTCompiledList {
    uint32_t count = 0;
    T** items = nullptr;
};
struct KTCompiledCell {
    KTCompiledList<KTMapPoint> points;
    KTCompiledList<KTGridLine> lines;
    KTCompiledList<KTSector> sectors;
    KTCompiledList<KTSightObstacle> obstacles;
    KTCompiledList<CKTMask> masks;
};
struct KTCompiledFloor : KTCompiledCell {
    KTCompiledList<KTPatch> patches;
};

// Switches of a static repulsive point: which element kinds it acts on.
namespace KTRepulsionFlags {
constexpr uint32_t PlayerCharacters = 1;
constexpr uint32_t Soldiers = 2;
constexpr uint32_t Civilians = 4;
}  // namespace KTRepulsionFlags

class KTFastFindGrid {
public:
    static constexpr uint32_t CellSize = 64;

    // Publishes the grid as the current one; the destructor clears it.
    KTFastFindGrid();
    virtual ~KTFastFindGrid();
    KTFastFindGrid(const KTFastFindGrid&) = delete;
    KTFastFindGrid& operator=(const KTFastFindGrid&) = delete;

    static KTFastFindGrid* GetInstance();

    // Columns and the map's rows; four more rows are kept beyond the bounds.
    bool SetSize(uint32_t columns, uint32_t mapRows);
    // The floor count of the level's motion chunk: floors 0 to count exist (count is an extra
    // floor above the highest). Sizes the growable lists; registration may start.
    void SetFloorCount(uint16_t floorCount);

    uint32_t Columns() const { return m_columns; }
    uint32_t Rows() const { return m_rows; }  // the stored count: map rows + 4
    uint16_t FloorCount() const { return m_floorCount; }
    const QFGeoBoundingBox2D& Bounds() const { return m_bounds; }
    bool IsCompiled() const { return m_compiledCells != nullptr; }

    // Registration: the object, its floor, and whether it also enters the floor's own list
    // (which the grid deletes or saves per floor). Only before CompileCellTables.
    void RegisterSector(KTSector* sector, uint16_t floor, bool toFloor);
    void RegisterSectorLines(KTSector* sector, uint16_t floor, bool toFloor);
    void RegisterSectorPoints(KTSector* sector, uint16_t floor, bool toFloor);
    void RegisterLine(KTGridLine* line, uint16_t floor, bool toFloor);
    void RegisterLines(const QFVector<KTGridLine*>& lines, uint16_t floor, bool toFloor);
    void RegisterPoint(KTMapPoint* point, uint16_t floor, bool toFloor);
    void RegisterPoints(const QFVector<KTRepulsivePoint*>& points, uint16_t floor, bool toFloor);
    void RegisterMask(CKTMask* mask, uint16_t floor, bool toFloor);
    // Always on floor 0, whatever floor is given.
    void RegisterSightObstacle(KTSightObstacle* obstacle, uint16_t floor, bool toFloor);
    // Appends to the patch table (and the floor's list); the patch's sectors are its reader's.
    void AddPatch(KTPatch* patch, uint16_t floor, bool toFloor);
    // A patch that read its record: into the patch table and its floor's list, with the
    // sectors of both states, and the trigger sector with its lines. The grid owns them all.
    void RegisterPatch(KTPatch* patch, uint16_t floor);
    // The grey zones, which the grid owns; CompileCellTables links the door zones to their
    // patches.
    void AddGreyZone(KTGreyZone* zone);
    QFVector<KTGreyZone*>& GreyZones() { return m_greyZones; }
    // A floor's masks and floor 0's sight obstacles by their index in the floor's list; null
    // when there is none at that index.
    CKTMask* FloorMask(uint16_t floor, uint32_t index) const;
    uint32_t FloorMaskCount(uint16_t floor) const;
    KTSightObstacle* FloorSightObstacle(uint32_t index) const;
    uint32_t FloorSightObstacleCount() const;

    // Copies every growable list into its flat table and releases the lists.
    void CompileCellTables();
    // The per-tick step of every building and building part.
    void Tick();

    // Tables by id and the grid's other tables.
    QFVector<KTSector*>& Sectors() { return m_sectors; }
    QFVector<KTGridLine*>& Lines() { return m_lines; }
    QFVector<KTGateBase*>& Gates() { return m_gates; }
    QFVector<KTPatch*>& Patches() { return m_patches; }
    QFVector<KTSightObstacle*>& ProjectionAreas() { return m_projectionAreas; }
    QFVector<KTSightObstacle*>& SightObstaclesInFileOrder() { return m_obstaclesInFileOrder; }
    QFVector<KTSector*>& TickList() { return m_tickList; }
    QFVector<KTSector*>& LightZones() { return m_lightZones; }
    QFPointList2D& SizeClassHalfExtents() { return m_sizeClassHalfExtents; }
    KTSectorMotionArea* outsideSector = nullptr;
    uint32_t defaultGroundMaterial = 0;

    // The compiled tables (null before compiling).
    const KTCompiledCell* CompiledCell(uint32_t index) const;
    const KTCompiledFloor* CompiledFloor(uint16_t floor) const;
    uint32_t CellIndex(uint16_t floor, uint32_t row, uint32_t column) const
    {
        return (static_cast<uint32_t>(floor) * m_rows + row) * m_columns + column;
    }
    // Column or row of a coordinate, clamped into 0 .. count - 1.
    static uint32_t CellOf(float value, uint32_t count)
    {
        if (count == 0 || !(value >= 0.0f)) return 0;
        if (value >= static_cast<float>(count) * CellSize) return count - 1;
        const uint32_t cell = static_cast<uint32_t>(static_cast<int32_t>(value)) >> 6;
        return cell < count ? cell : count - 1;
    }

    // Static repulsive points, kept by id. Returns the new point's id.
    uint32_t AddStaticRepulsivePoint(const KTMapPosition& position, float inner, float ramp, uint32_t flags);
    void RemoveStaticRepulsivePoint(uint32_t id);
    uint32_t StaticRepulsivePointCount() const { return static_cast<uint32_t>(m_staticPoints.size()); }
    const KTRepulsivePoint& StaticRepulsivePointAt(uint32_t i) const { return m_staticPoints.at(i); }
    uint16_t StaticRepulsivePointFloor(uint32_t i) const { return m_staticPointFloors.at(i); }

    // References in archives, by the index of the object in its table; -1 (or 0xFFFF) for none.
    // An unknown sector or line is fatal; an unknown gate, projection area, sight obstacle or
    // patch is refused with a report and the call answers false.
    bool SerializeSectorRef(QFFile& file, KTSector*& sector);
    bool SerializeSectorIndex(QFFile& file, KTSector*& sector);  // level data, reading only
    bool SerializeLineRef(QFFile& file, KTGridLine*& line);
    bool SerializeDoorRef(QFFile& file, KTGateBase*& gate);
    bool SerializeProjectionAreaRef(QFFile& file, KTSightObstacle*& area);
    bool SerializeSightObstacleRef(QFFile& file, KTSightObstacle*& obstacle);
    bool SerializePatchRef(QFFile& file, KTPatch*& patch);

    // Collection queries: they append to the caller's list and never clear it; entries that
    // were there before are neither tested nor removed. The cell collectors take the active
    // objects whose kind word (a sight obstacle's flags) holds every bit of the mask, and
    // append only what the list does not hold yet.
    void CollectInCell(KTGridList<KTSector>& list, uint32_t cell, uint32_t mask) const;
    void CollectPointsInCell(KTGridList<KTMapPoint>& list, uint32_t cell, uint32_t mask) const;
    void CollectLinesInCell(KTGridList<KTGridLine>& list, uint32_t cell, uint32_t mask) const;
    void CollectMasksInCell(KTGridList<CKTMask>& list, uint32_t cell, uint32_t mask) const;
    void CollectSightObstaclesInCell(KTGridList<KTSightObstacle>& list, uint32_t cell, uint32_t mask) const;

    // Sectors of every cell the box covers (the box is clamped to the cells).
    void CollectInRect(KTGridList<KTSector>& list, uint16_t floor, const QFGeoBoundingBox2D& box,
                       uint32_t mask) const;
    // Sectors whose outline holds the point (edges included); nothing off the cells.
    void CollectSectorsAt(KTGridList<KTSector>& list, int16_t floor, const QFGeoPoint2D& point,
                          uint32_t mask) const;

    // Points of the cells the box covers, with no precise pass; with mask bit 2 also the
    // obstacle lines of mobile elements lying wholly inside the box.
    void GatherPointsInRect(KTGridList<KTMapPoint>& points, KTGridList<KTGridLine>& lines, uint16_t floor,
                            const QFGeoBoundingBox2D& box, uint32_t mask) const;
    void CollectElementPartsInRect(KTGridList<KTGridLine>& lines, uint16_t floor,
                                   const QFGeoBoundingBox2D& box) const;
    // The static repulsive points on the floor, inside the box, that act on the element kind
    // (12 player characters, 20 soldiers, 4 civilians).
    bool GatherRepulsivePoints(KTGridList<KTRepulsivePoint>& list, uint16_t floor,
                               const QFGeoBoundingBox2D& box, uint32_t elementKind);

    // Lines touching the box, and lines meeting the segment.
    void GatherLinesInRect(KTGridList<KTGridLine>& list, uint16_t floor, const QFGeoBoundingBox2D& box,
                           uint32_t mask) const;
    void GatherLinesAlongSegment(KTGridList<KTGridLine>& list, uint16_t floor, const QFGeoSegment2D& segment,
                                 uint32_t mask) const;
    // Obstacle lines of the mobile elements whose zone meets the box, touching the box.
    void CollectMobileLinesInRect(KTGridList<KTGridLine>& list, uint16_t floor,
                                  const QFGeoBoundingBox2D& box) const;
    // The obstacle lines and points of the mobile elements meeting the box, and the elements.
    bool GatherCompoundObjectsInRect(KTGridList<KTLevelMobile>& elements, KTGridList<KTMapPoint>& points,
                                     KTGridList<KTGridLine>& lines, uint16_t floor,
                                     const QFGeoBoundingBox2D& box) const;
    // Switches the obstacle lines of one sector on the floor. The readers of the tables are
    // stopped while it runs.
    void SetSectorLinesActive(uint8_t active, uint16_t floor, const KTSector* sector);

    // Masks of kind bit 1 whose box meets the query box and whose hit test holds at the point;
    // the Ex form: kind bit 2 and the opacity test, at height 0 or at the 3-D point's height.
    // Every mask of kind bit 2 is also on the extra floor (FloorCount()), whatever its layer.
    void GatherMasksInRect(KTGridList<CKTMask>& list, uint16_t floor, const QFGeoBoundingBox2D& box,
                           const QFGeoPoint2D& point) const;
    void GatherMasksInRectEx(KTGridList<CKTMask>& list, uint16_t floor, const QFGeoBoundingBox2D& box,
                             const QFGeoPoint2D& point, bool flag) const;
    void GatherMasksInRectEx(KTGridList<CKTMask>& list, uint16_t floor, const QFGeoBoundingBox2D& box,
                             const QFVector3& point, bool flag) const;
    // Every active mask of the floor's cells under the box whose bounds lie within the box.
    void GatherMasksWithin(KTGridList<CKTMask>& list, uint16_t floor, const QFGeoBoundingBox2D& box) const;
    // Sight obstacles whose box meets the box or the segment; with flags bit 1 or 2 also those
    // of the mobile elements.
    void GatherSightObstaclesInRect(KTGridList<KTSightObstacle>& list, uint16_t floor,
                                    const QFGeoBoundingBox2D& box, uint32_t flags) const;
    void GatherSightObstaclesAlongSegment(KTGridList<KTSightObstacle>& list, uint16_t floor,
                                          const QFGeoSegment2D& segment, uint32_t flags) const;

    // Segment test and ray casts against the ground plane z = 0 and the sight obstacles whose
    // flags hold every bit of flags (x, y map units, z the height). TestSegment: true when the
    // segment is free. The casts: true when free, else the first hit and its obstacle (null for
    // the ground); the Ex form also gives the face's normal and its kind (KTRayHit).
    bool TestSegment(const QFVector3& a, const QFVector3& b, int flags) const;
    // The cells of floor 0 within a box that hold sight obstacles, and the mobile elements
    // whose box meets it, gathered once for the tests of many segments that lie in the box (a
    // blast's lines from its centre): each test then reads those and none of the rows.
    // TestSegmentWithin answers as TestSegment; a segment that leaves the box is tested as
    // TestSegment tests it.
    struct ObstacleCells {
        QFGeoBoundingBox2D box;
        std::vector<std::pair<uint32_t, uint32_t>> cells;  // column, row; row by row, each by column
        std::vector<KTLevelMobile*> mobiles;               // in the world's order
    };
    void GatherObstacleCells(const QFGeoBoundingBox2D& box, ObstacleCells& out) const;
    bool TestSegmentWithin(const ObstacleCells& near, const QFVector3& a, const QFVector3& b,
                           int flags) const;
    static bool TestSegmentObstacles(const QFVector3& a, const QFVector3& b,
                                     const KTGridList<KTSightObstacle>& list);
    // The segment's height as slope * coordinate + offset: true for x, false for y. A segment
    // with no extent in x and y gets slope 0 and its start's height.
    static bool LineHeightParameters(const QFVector3& a, const QFVector3& b, float& slope, float& offset);
    bool CastRay(const QFVector3& a, const QFVector3& b, QFVector3& hit, KTSightObstacle*& obstacle,
                 int flags) const;
    bool CastRayEx(const QFVector3& a, const QFVector3& b, QFVector3& hit, QFVector3& normal, int& hitKind,
                   KTSightObstacle*& obstacle, int flags) const;
    // The cast of a ray that is not vertical through the given candidates, as CastRayEx runs it
    // on the ones it gathers.
    static bool CastRayThrough(const QFVector3& a, const QFVector3& b,
                               const KTGridList<KTSightObstacle>& candidates, QFVector3& hit,
                               QFVector3& normal, int& hitKind, KTSightObstacle*& obstacle);
    bool CastRayDown(const QFVector3& a, float zEnd, QFVector3& hit, KTSightObstacle*& obstacle,
                     int flags) const;
    bool CastRayUp(const QFVector3& a, float zEnd, QFVector3& hit, KTSightObstacle*& obstacle,
                   int flags) const;

    // Area and placement queries over the floor's obstacle lines (kind bit 2, active).
    static constexpr uint32_t PushPasses = 50;
    bool IsAreaFree(const QFGeoBoundingBox2D& area, uint16_t floor);
    bool ClampAreaIntoLevel(QFGeoBoundingBox2D& area, uint16_t floor);
    bool PushAreaFree(QFGeoBoundingBox2D& area, const QFGeoPoint2D& reference, uint16_t floor);
    bool PushAreaFreeEx(QFGeoBoundingBox2D& area, const QFGeoPoint2D& reference, uint16_t floor);
    bool SweepArea(const QFGeoPoint2D& from, const QFGeoPoint2D& to, uint16_t floor,
                   const QFGeoPoint2D& halfExtents);
    bool SweepAreaEx(const QFGeoPoint2D& from, const QFGeoPoint2D& to, uint16_t floor,
                     const QFGeoPoint2D& halfExtents);
    bool IsAreaFreeAt(const QFGeoPoint2D& from, const QFGeoPoint2D& to, uint16_t floor,
                      const QFGeoBoundingBox2D& shape);
    bool IsSegmentFree(const QFGeoPoint2D& a, const QFGeoPoint2D& b, uint16_t floor);
    bool IsInsideGrid(const QFGeoPoint2D& point) const;
    bool FitPlayerFootprintAt(KTMapPosition& position);
    bool FindPlaceNearObject(const KTLevelElement& object, KTMapPosition& position);

    // The swept shape of SweepArea: side segments R and Q and the search box, by the signs of
    // the motion. False when there is no motion.
    static bool SweepShape(const QFGeoPoint2D& from, const QFGeoPoint2D& to, const QFGeoPoint2D& halfExtents,
                           QFGeoSegment2D& R, QFGeoSegment2D& Q, QFGeoBoundingBox2D& search);

    // Point queries. ProjectOnFloor: the first surface under the map point (a ray cast with the
    // flags from high above), else the ground. GetPointOnFloor: the point on the surface plane of
    // the projection area under the position in its walkable area, else on the ground.
    void ProjectOnFloor(QFVector3& out, const QFGeoPoint2D& mapPoint, int flags) const;
    QFVector3 GetPointOnFloor(const KTMapPosition& position) const;
    // Light: the ambient light where no light zone of the floor holds the point, else the
    // brightest zone's value (the darkest when none is above 0). The 3-D form asks on the
    // surface under the point.
    float GetLightAt(const QFVector3& point) const;
    float GetLightAtMapPoint(const QFGeoPoint2D& point, uint16_t floor) const;
    int32_t IndexOfLightZone(const KTSector* zone) const;
    // The material under a map point: the projection area's zones, else the zones of the point's
    // cell on floor 0, else the level's default; zone is the zone that gave it, or null.
    int32_t GetMaterialAt(KTMaterialZone*& zone, const KTSightObstacle* area,
                          const QFGeoPoint2D& point) const;
    // The patch showing the door: its own, else the first whose door list holds it.
    KTPatch* FindPatchOfDoor(const KTDoor* door) const;
    // The building a door leads into whose inside stays hidden: a building (not one of the
    // parts a building is cut into) at either end of the door; null when neither end is one.
    KTSector* FindBuildingOfRoom(const KTDoor* door) const;
    // The level's buildings, in the sector table's order; the parts a building is cut into are
    // not among them. Scripts name a building by its place here.
    std::vector<KTSectorBuilding*> Buildings() const;
    // At mission start: every actor standing in the level joins the occupants of the script
    // sectors of its floor that hold its map point. No handler runs.
    void LinkElementsToSectors();
    // Every grey zone in order: the view's surfaces, a fresh visibility, revealed by the
    // console, drawn over the view, their masks over a strip of the background.
    void SetGreyZonesSurface(int32_t view, int32_t level);
    void ResetGreyZones();
    void RevealAllGreyZones();
    // The view surface may hold the view turned about a wrap point (see KTGreyZone::Draw).
    void DrawGreyZones(QFSurfaceHost& host, const QFGeoPoint2D& origin, const QFGeoPoint2D& viewSize,
                       const QFGeoPoint2D& wrap = QFGeoPoint2D());
    void DrawGreyZoneMasks(QFSurfaceHost& host, const QFGeoPoint2D& origin, const QFGeoBoundingBox2D& region,
                           const QFGeoPoint2D& wrap = QFGeoPoint2D());
    // The savegame part of the level: the patches floor by floor, the gates, the sectors, the
    // grey zones and the static repulsive points with their floors. Read into a level loaded
    // from the same files; reading stops every patch first.
    bool Serialize(QFFile& file);
    // Where the ray from the point, away from direction k (0 to 15), leaves the level rectangle,
    // and a point beyond it where a character's box lies wholly outside. The edge point keeps
    // the caller's value when no edge is crossed.
    void FindLevelEdgeExit(QFGeoPoint2D& edge, QFGeoPoint2D& outside, const QFGeoPoint2D& point,
                           uint32_t direction) const;
    // Reinforcement doors made by the mission's AI chunk; the grid owns them.
    void AddReinforcementGate(KTGateBase* gate);
    // The script records of the mission's script points and sectors, in reading order.
    QFVector<KTScriptObjectRef>& ScriptObjects() { return m_scriptObjects; }
    // A sector that is read but takes no place in the table or the cells (a script sector left
    // unregistered): the grid owns it, and neither the savegame nor an id reaches it.
    void KeepUnlisted(KTSector* sector) { m_unlisted.Add(sector); }

    // The threads that read the compiled tables; see KTGridReaders.
    KTGridReaders& Readers() { return m_readers; }

private:
    struct CellRange {
        uint32_t c0, c1, r0, r1;
    };
    CellRange RangeOf(float minX, float minY, float maxX, float maxY) const
    {
        return {CellOf(minX, m_columns), CellOf(maxX, m_columns), CellOf(minY, m_rows), CellOf(maxY, m_rows)};
    }
    QFGeoBoundingBox2D CellBox(uint32_t column, uint32_t row) const;
    // Fatal unless registration may go on for that floor.
    void CheckRegistration(uint16_t floor) const;
    KTGridCell& CellRecord(uint16_t floor, uint32_t row, uint32_t column);
    void ReleaseCompiled();
    template <class Visit>
    void ForCellsOfBox(uint16_t floor, const QFGeoBoundingBox2D& box, Visit visit) const;
    // The cells of the range on the floor that hold something of one list kind, by the bits of
    // the rows kept for that kind: visit(column, row), row by row, each row by column.
    template <class Visit>
    void ForHeldCells(uint16_t floor, const CellRange& r, const std::vector<uint64_t>& held,
                      Visit visit) const;
    // Of those, the cells whose box the segment meets.
    template <class Collect>
    void ForCellsOfSegment(uint16_t floor, const QFGeoSegment2D& segment, const std::vector<uint64_t>& held,
                           Collect collect) const;
    // GatherSightObstaclesAlongSegment on floor 0 for a segment that lies in the box of the
    // gathered cells.
    void GatherSightObstaclesAlongSegment(KTGridList<KTSightObstacle>& list, const ObstacleCells& near,
                                          const QFGeoSegment2D& segment, uint32_t flags) const;
    bool Sweep(const QFGeoPoint2D& from, const QFGeoPoint2D& to, uint16_t floor,
               const QFGeoPoint2D& halfExtents, bool withMobiles);
    // The line push of the area queries: moves the area out in front of the line.
    static void PushOut(QFGeoBoundingBox2D& area, const KTGridLine& line, const QFGeoPoint2D& side);

    QFGeoBoundingBox2D m_bounds;
    uint32_t m_columns = 0;
    uint32_t m_rows = 0;
    uint16_t m_floorCount = 0;
    bool m_floorsSet = false;
    std::vector<KTGridFloor> m_floorRecords;
    std::vector<KTGridCell> m_cellRecords;
    KTCompiledFloor* m_compiledFloors = nullptr;
    KTCompiledCell* m_compiledCells = nullptr;
    // One block per list kind; the compiled lists point into them.
    std::vector<KTMapPoint*> m_poolPoints;
    std::vector<KTGridLine*> m_poolLines;
    std::vector<KTSector*> m_poolSectors;
    std::vector<KTSightObstacle*> m_poolObstacles;
    std::vector<CKTMask*> m_poolMasks;
    std::vector<KTPatch*> m_poolPatches;
    // Which compiled cells hold sight obstacles, and which hold lines: a bit per cell, rows of
    // m_rowWords words, floor by floor. A segment passes over a row of empty cells with a test of
    // a word or two.
    uint32_t m_rowWords = 0;
    std::vector<uint64_t> m_cellsWithObstacles;
    std::vector<uint64_t> m_cellsWithLines;

    QFVector<KTSightObstacle*> m_projectionAreas;
    QFVector<KTSector*> m_sectors;
    QFVector<KTGateBase*> m_gates;
    QFVector<KTPatch*> m_patches;
    QFVector<KTGreyZone*> m_greyZones;
    QFVector<KTSector*> m_tickList;
    QFVector<KTGridLine*> m_lines;
    QFVector<KTSector*> m_lightZones;
    QFVector<KTSightObstacle*> m_obstaclesInFileOrder;
    QFVector<KTScriptObjectRef> m_scriptObjects;
    QFVector<KTSector*> m_unlisted;
    QFPointList2D m_sizeClassHalfExtents;
    std::vector<KTRepulsivePoint> m_staticPoints;
    std::vector<uint16_t> m_staticPointFloors;
    KTGridReaders m_readers;
    // The area queries' own list of gathered lines, kept so that they allocate nothing.
    KTGridList<KTGridLine> m_scratchLines;
};
