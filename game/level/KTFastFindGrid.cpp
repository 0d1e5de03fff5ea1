/*
 * Builds the level's cell index, compiles it into flat tables and turns object pointers into table
 * indexes for archives. Control runs in a fixed order: SetSize, SetFloorCount, the Register
 * methods, then CompileCellTables, which empties the growable lists and closes registration. A
 * registered object can sit in several places at once (a table by id, a floor's list, many cells),
 * but the destructor deletes it through just one of them. The archive methods rely on the same
 * order of tables when saving and loading.
 */
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTCurrentLevel.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/CKTMask.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTMapPoint.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSector.h"
#include "game/level/KTSightObstacle.h"

namespace {

// The current grid, not owned here. The grid constructed last takes the place, KTSetCurrentGrid
// can point it elsewhere, and it is null once the current grid is destroyed.
KTFastFindGrid* g_grid = nullptr;

bool FileFailed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTFastFindGrid", line, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

// A reference read from an archive that names nothing in its table.
bool UnknownIndex(const char* what, int32_t index, uint32_t size, int32_t line)
{
    return ReportError(false, "KTFastFindGrid", line,
                       "Serialize failed reason is unknown %s index %d (table of %u)", what, index, size);
}

// Appends one growable list to the shared pool and points the compiled list at its part. With 5
// entries already in the pool, a list of 3 gets items = data + 5 and the pool grows to 8. The pool
// must have its full capacity reserved beforehand: a reallocation would leave the lists compiled
// earlier pointing at freed memory.
template <class T>
void CompileList(const QFVector<T*>& from, KTCompiledList<T>& to, std::vector<T*>& pool)
{
    to.count = from.Count();
    if (to.count == 0) {
        to.items = nullptr;
        return;
    }
    to.items = pool.data() + pool.size();
    for (uint32_t i = 0; i < to.count; ++i) pool.push_back(from.At(i));
}

}  // namespace

KTFastFindGrid::KTFastFindGrid() { g_grid = this; }

void KTSetCurrentGrid(KTFastFindGrid* grid) { g_grid = grid; }

KTFastFindGrid* KTFastFindGrid::GetInstance() { return g_grid; }

// The bounds come from the map's own rows, while m_rows includes the extra ones. For 10 columns
// and 8 map rows, m_rows is 12 and the bounds run from 0 to 639 in x and 0 to 511 in y.
// SetFloorCount multiplies these sizes, so they must be set before it.
bool KTFastFindGrid::SetSize(uint32_t columns, uint32_t mapRows)
{
    m_columns = columns;
    m_rows = mapRows + 4;
    m_bounds.Set(QFGeoPoint2D(0.0f, 0.0f), QFGeoPoint2D(static_cast<float>(columns * CellSize) - 1.0f,
                                                        static_cast<float>(mapRows * CellSize) - 1.0f));
    return true;
}

// Allocates one record per floor and one per cell, and can succeed once per grid. Floors are
// counted from 0 to floorCount, hence the + 1: with floorCount 2, 10 columns and 12 rows there are
// 3 * 10 * 12 = 360 cells. A refused call leaves the grid without floors.
void KTFastFindGrid::SetFloorCount(uint16_t floorCount)
{
    if (IsCompiled() || m_floorsSet) {
        ReportError(true, "KTFastFindGrid", __LINE__, "VERBOTEN : The grid's floors are already set.");
        return;
    }
    // The cells of every floor are allocated here: their number is checked first.
    const uint64_t cells = (static_cast<uint64_t>(floorCount) + 1) * m_columns * m_rows;
    if (m_columns == 0 || cells > (uint64_t(1) << 24)) {
        ReportError(true, "KTFastFindGrid", __LINE__,
                    "VERBOTEN : A grid of %u x %u cells on %u floors is refused.", m_columns, m_rows,
                    static_cast<uint32_t>(floorCount) + 1);
        return;
    }
    m_floorCount = floorCount;
    m_floorRecords.resize(static_cast<size_t>(floorCount) + 1);
    m_cellRecords.resize(static_cast<size_t>(cells));
    m_floorsSet = true;
}

// The box used to decide whether a shape touches a cell. In a grid of 10 columns and 12 rows,
// column 3 of row 2 spans 192 to 256 in x and 128 to 192 in y, while column 9 runs from 576 out to
// a million.
QFGeoBoundingBox2D KTFastFindGrid::CellBox(uint32_t column, uint32_t row) const
{
    // Coordinates beyond the cells clamp into the edge cells, so the edge cells also hold what
    // lies beyond them: a query clamped into an edge cell then finds it there.
    constexpr float kBeyond = 1.0e6f;
    const float x = static_cast<float>(column * CellSize), y = static_cast<float>(row * CellSize);
    return QFGeoBoundingBox2D(column == 0 ? -kBeyond : x, row == 0 ? -kBeyond : y,
                              column + 1 >= m_columns ? kBeyond : x + CellSize,
                              row + 1 >= m_rows ? kBeyond : y + CellSize);
}

// Gives no result back, and the Register methods index the floor and cell records right after it,
// so it has to be their first step. A floor equal to m_floorCount is still valid.
void KTFastFindGrid::CheckRegistration(uint16_t floor) const
{
    if (IsCompiled()) {
        ReportError(true, "KTFastFindGrid", __LINE__, "VERBOTEN : Registering into a compiled grid.");
    } else if (!m_floorsSet) {
        ReportError(true, "KTFastFindGrid", __LINE__,
                    "VERBOTEN : Registering before the level's floors are known.");
    } else if (floor > m_floorCount) {
        ReportError(true, "KTFastFindGrid", __LINE__,
                    "VERBOTEN : Registering on floor %u of a grid of floors 0 to %u.", floor, m_floorCount);
    }
}

KTGridCell& KTFastFindGrid::CellRecord(uint16_t floor, uint32_t row, uint32_t column)
{
    return m_cellRecords[CellIndex(floor, row, column)];
}

// Puts the sector into the table at its id, then into the cells its outline touches. Ids may
// arrive in any order: with 3 entries in the table, id 5 adds nulls at 3 and 4 and lands at 5, and
// a later sector 4 replaces its null. Readers of the table must therefore expect null entries.
void KTFastFindGrid::RegisterSector(KTSector* sector, uint16_t floor, bool toFloor)
{
    CheckRegistration(floor);
    if (!sector) return;
    if (sector->id >= m_sectors.Count()) {
        while (m_sectors.Count() < sector->id) m_sectors.Add(nullptr);
        m_sectors.Add(sector);
    } else {
        m_sectors.SetAt(sector->id, sector);
    }
    if (sector->kind & KTSectorKind::LightZone) m_lightZones.Add(sector);
    // A sector without an outline stays in the table, so references by id still find it, but it
    // enters no floor list and no cell.
    if (sector->outline.PointCount() == 0) return;
    if (toFloor) m_floorRecords[floor].sectors.Add(sector);
    const QFGeoBoundingBox2D& b = sector->bounds;
    const CellRange r = RangeOf(b.min.x, b.min.y, b.max.x, b.max.y);
    for (uint32_t row = r.r0; row <= r.r1; ++row) {
        for (uint32_t col = r.c0; col <= r.c1; ++col) {
            // The bounds give the candidate cells and the outline decides: a slanted or hollow
            // shape leaves out the cells that just its box covers.
            if (sector->outline.IntersectsBox(CellBox(col, row)))
                CellRecord(floor, row, col).sectors.Add(sector);
        }
    }
}

void KTFastFindGrid::RegisterSectorLines(KTSector* sector, uint16_t floor, bool toFloor)
{
    CheckRegistration(floor);
    if (!sector) return;
    QFVector<KTGridLine*> lines;
    // The local vector just carries the new lines. Each goes into m_lines by its own id, and the
    // destructor deletes it from there.
    sector->BuildLines(lines);
    RegisterLines(lines, floor, toFloor);
}

void KTFastFindGrid::RegisterSectorPoints(KTSector* sector, uint16_t floor, bool toFloor)
{
    CheckRegistration(floor);
    if (!sector) return;
    QFVector<KTRepulsivePoint*> points;
    sector->BuildRepulsivePoints(points);
    RegisterPoints(points, floor, toFloor);
}

// Works as RegisterSector does, gaps in the id table included, with the segment as the test for
// each cell.
void KTFastFindGrid::RegisterLine(KTGridLine* line, uint16_t floor, bool toFloor)
{
    CheckRegistration(floor);
    if (!line) return;
    if (line->id >= m_lines.Count()) {
        while (m_lines.Count() < line->id) m_lines.Add(nullptr);
        m_lines.Add(line);
    } else {
        m_lines.SetAt(line->id, line);
    }
    if (toFloor) m_floorRecords[floor].lines.Add(line);
    // The line's box gives the range and the segment test thins it out. A line from (10, 10) to
    // (150, 90) covers columns 0 to 2 and rows 0 to 1, six cells, but runs through four: it
    // crosses x = 64 at y = 41, y = 64 at x = 104 and x = 128 at y = 77.
    const CellRange r = RangeOf(line->MinX(), line->MinY(), line->MaxX(), line->MaxY());
    for (uint32_t row = r.r0; row <= r.r1; ++row) {
        for (uint32_t col = r.c0; col <= r.c1; ++col) {
            if (CellBox(col, row).IntersectsSegment(line->segment))
                CellRecord(floor, row, col).lines.Add(line);
        }
    }
}

void KTFastFindGrid::RegisterLines(const QFVector<KTGridLine*>& lines, uint16_t floor, bool toFloor)
{
    for (uint32_t i = 0; i < lines.Count(); ++i) RegisterLine(lines.At(i), floor, toFloor);
}

// A point lies in exactly one cell: (130, 70) goes to column 2, row 1. The destructor finds points
// through the floor lists, so toFloor also decides whether the grid deletes the point.
void KTFastFindGrid::RegisterPoint(KTMapPoint* point, uint16_t floor, bool toFloor)
{
    CheckRegistration(floor);
    if (!point) return;
    if (toFloor) m_floorRecords[floor].points.Add(point);
    CellRecord(floor, CellOf(point->y, m_rows), CellOf(point->x, m_columns)).points.Add(point);
}

void KTFastFindGrid::RegisterPoints(const QFVector<KTRepulsivePoint*>& points, uint16_t floor, bool toFloor)
{
    for (uint32_t i = 0; i < points.Count(); ++i) RegisterPoint(points.At(i), floor, toFloor);
}

// Masks have no outline test: every cell under the bounds gets the mask, so a query may meet one
// in a cell where nothing of it shows. As with points, the floor's list carries the ownership.
void KTFastFindGrid::RegisterMask(CKTMask* mask, uint16_t floor, bool toFloor)
{
    CheckRegistration(floor);
    if (!mask) return;
    if (toFloor) m_floorRecords[floor].masks.Add(mask);
    const QFGeoBoundingBox2D& b = mask->bounds;
    const CellRange r = RangeOf(b.min.x, b.min.y, b.max.x, b.max.y);
    for (uint32_t row = r.r0; row <= r.r1; ++row) {
        for (uint32_t col = r.c0; col <= r.c1; ++col) CellRecord(floor, row, col).masks.Add(mask);
    }
}

void KTFastFindGrid::RegisterSightObstacle(KTSightObstacle* obstacle, uint16_t, bool toFloor)
{
    CheckRegistration(0);
    if (!obstacle) return;
    if (toFloor) m_floorRecords[0].obstacles.Add(obstacle);
    const QFGeoBoundingBox2D& b = obstacle->mapBox;
    // An obstacle without a valid box enters no cell. It has already joined floor 0's list by
    // then, where its place counts for SerializeSightObstacleRef.
    if (!b.IsValid()) return;
    const CellRange r = RangeOf(b.min.x, b.min.y, b.max.x, b.max.y);
    for (uint32_t row = r.r0; row <= r.r1; ++row) {
        for (uint32_t col = r.c0; col <= r.c1; ++col) {
            if (obstacle->outline.IntersectsBox(CellBox(col, row)))
                CellRecord(0, row, col).obstacles.Add(obstacle);
        }
    }
}

// Patches enter no cell. Their place in m_patches is the number SerializePatchRef writes, so they
// must be added in the same order when a savegame is loaded as when it was written.
void KTFastFindGrid::AddPatch(KTPatch* patch, uint16_t floor, bool toFloor)
{
    CheckRegistration(floor);
    if (!patch) return;
    m_patches.Add(patch);
    if (toFloor) m_floorRecords[floor].patches.Add(patch);
}

void KTFastFindGrid::CompileCellTables()
{
    if (IsCompiled()) {
        ReportError(true, "KTFastFindGrid", __LINE__,
                    "VERBOTEN : The grid's cell tables are already compiled.");
        return;
    }
    // A level that never gave a floor count is compiled with floor 0 alone.
    if (!m_floorsSet) SetFloorCount(0);
    // Every pointer goes into its pool once: reserving the totals keeps the arrays in place.
    size_t points = 0, lines = 0, sectors = 0, obstacles = 0, masks = 0, patches = 0;
    // Takes the cell type, which a floor record derives from, so one lambda counts both. The
    // patches, which floors alone have, are added separately.
    auto count = [&](const KTGridCell& c) {
        points += c.points.Count();
        lines += c.lines.Count();
        sectors += c.sectors.Count();
        obstacles += c.obstacles.Count();
        masks += c.masks.Count();
    };
    for (const KTGridCell& c : m_cellRecords) count(c);
    for (const KTGridFloor& f : m_floorRecords) {
        count(f);
        patches += f.patches.Count();
    }
    m_poolPoints.reserve(points);
    m_poolLines.reserve(lines);
    m_poolSectors.reserve(sectors);
    m_poolObstacles.reserve(obstacles);
    m_poolMasks.reserve(masks);
    m_poolPatches.reserve(patches);

    auto compile = [this](const KTGridCell& from, KTCompiledCell& to) {
        CompileList(from.points, to.points, m_poolPoints);
        CompileList(from.lines, to.lines, m_poolLines);
        CompileList(from.sectors, to.sectors, m_poolSectors);
        CompileList(from.obstacles, to.obstacles, m_poolObstacles);
        CompileList(from.masks, to.masks, m_poolMasks);
    };
    // From this assignment on IsCompiled answers true, and any further registration is refused.
    m_compiledCells = new KTCompiledCell[m_cellRecords.size()];
    for (size_t i = 0; i < m_cellRecords.size(); ++i) compile(m_cellRecords[i], m_compiledCells[i]);
    // Rounded up to whole words: 64 columns need 1 word per row, 100 columns need 2. Each row
    // starts on a fresh word, so bits of two rows never share one.
    m_rowWords = (m_columns + 63) / 64;
    const size_t rows = m_columns ? m_cellRecords.size() / m_columns : 0;
    m_cellsWithObstacles.assign(rows * m_rowWords, 0);
    m_cellsWithLines.assign(rows * m_rowWords, 0);
    for (uint32_t i = 0; i < m_cellRecords.size(); ++i) {
        // Cell i lies in row i / columns (counted over every floor), column i % columns.
        const size_t word = static_cast<size_t>(i / m_columns) * m_rowWords + (i % m_columns) / 64;
        const uint64_t bit = uint64_t{1} << (i % m_columns % 64);
        if (m_compiledCells[i].obstacles.count) m_cellsWithObstacles[word] |= bit;
        if (m_compiledCells[i].lines.count) m_cellsWithLines[word] |= bit;
    }
    m_compiledFloors = new KTCompiledFloor[m_floorRecords.size()];
    for (size_t i = 0; i < m_floorRecords.size(); ++i) {
        compile(m_floorRecords[i], m_compiledFloors[i]);
        CompileList(m_floorRecords[i].patches, m_compiledFloors[i].patches, m_poolPatches);
    }
    // The records are not needed any more: queries read only the compiled tables.
    std::vector<KTGridCell>().swap(m_cellRecords);
    std::vector<KTGridFloor>().swap(m_floorRecords);
    // Both level files are read: the door grey zones find their patches and doors.
    for (uint32_t i = 0; i < m_greyZones.Count(); ++i) m_greyZones.At(i)->LinkDoor(*this);
}

// The limit is worked out in 64 bits so that the cell count is compared in full. An index past the
// last cell, or a call before compiling, gives null.
const KTCompiledCell* KTFastFindGrid::CompiledCell(uint32_t index) const
{
    if (!m_compiledCells || index >= (static_cast<uint64_t>(m_floorCount) + 1) * m_columns * m_rows)
        return nullptr;
    return &m_compiledCells[index];
}

const KTCompiledFloor* KTFastFindGrid::CompiledFloor(uint16_t floor) const
{
    if (!m_compiledFloors || floor > m_floorCount) return nullptr;
    return &m_compiledFloors[floor];
}

void KTFastFindGrid::Tick()
{
    for (uint32_t i = 0; i < m_tickList.Count(); ++i) {
        if (KTSector* sector = m_tickList.At(i)) sector->Tick();
    }
}

// The point and its floor go into two parallel vectors that must grow and shrink together. The
// flags are split into one switch per kind: 5 acts on player characters and civilians but not on
// soldiers. The stored copy must keep the local point's id, because that id is what the caller
// later hands to RemoveStaticRepulsivePoint.
uint32_t KTFastFindGrid::AddStaticRepulsivePoint(const KTMapPosition& position, float inner, float ramp,
                                                 uint32_t flags)
{
    KTRepulsivePoint point;
    point.Set(position, inner, ramp, nullptr);
    point.layer = position.layer;
    point.actsOnPCs = (flags & KTRepulsionFlags::PlayerCharacters) ? 1 : 0;
    point.actsOnSoldiers = (flags & KTRepulsionFlags::Soldiers) ? 1 : 0;
    point.actsOnCivilians = (flags & KTRepulsionFlags::Civilians) ? 1 : 0;
    m_staticPoints.push_back(point);
    m_staticPointFloors.push_back(position.layer);
    return point.id;
}

// Erases the same position from both vectors, so point and floor stay paired. Later entries move
// down by one: callers must hold on to the id, not to an index. An unknown id is reported and
// changes nothing.
void KTFastFindGrid::RemoveStaticRepulsivePoint(uint32_t id)
{
    for (size_t i = 0; i < m_staticPoints.size(); ++i) {
        if (m_staticPoints[i].id == id) {
            m_staticPoints.erase(m_staticPoints.begin() + static_cast<std::ptrdiff_t>(i));
            m_staticPointFloors.erase(m_staticPointFloors.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
    ReportError(false, "KTFastFindGrid", __LINE__,
                "ACHTUNG : Trying to delete inexisting static repulsive point (ID : %d)",
                static_cast<int32_t>(id));
}

namespace {

// Sectors and lines are referenced by their id, which is their place in the grid's table; an id
// outside the table is fatal both ways, with the same text for both kinds. Read from a savegame,
// it is the file's fault, not the program's: the load fails and the game goes on.
template <class T>
bool SerializeIdRef(QFFile& file, T*& object, QFVector<T*>& table)
{
    // Stays -1 when a null object is written, which reads back as null.
    int32_t index = -1;
    if (!file.IsReading()) {
        if (object) {
            if (object->id >= table.Count()) {
                ReportError(true, "KTFastFindGrid", __LINE__, "VERBOTEN : Serializing unknown sector.");
                return false;
            }
            index = static_cast<int32_t>(object->id);
        }
        if (file.ReadWriteValue(index) < 0) return FileFailed(file, __LINE__);
        return true;
    }
    if (file.ReadWriteValue(index) < 0) return FileFailed(file, __LINE__);
    if (index == -1) {
        object = nullptr;
        return true;
    }
    // A refused index leaves the caller's pointer as it was.
    if (index < -1 || static_cast<uint32_t>(index) >= table.Count())
        return ReportError(CountReadFault(), "KTFastFindGrid", __LINE__,
                           "VERBOTEN : Serializing unknown sector.");
    // Where the ids have a gap, the table holds null, and the caller then gets null just as for
    // -1.
    object = table.At(static_cast<uint32_t>(index));
    return true;
}

}  // namespace

bool KTFastFindGrid::SerializeSectorRef(QFFile& file, KTSector*& sector)
{
    return SerializeIdRef(file, sector, m_sectors);
}

// Level data holds an unsigned 16-bit index, unlike the signed 32-bit one of SerializeSectorRef,
// so the two cannot read each other's data. 0xFFFF means no sector, which leaves 65534 as the
// highest index that can name one.
bool KTFastFindGrid::SerializeSectorIndex(QFFile& file, KTSector*& sector)
{
    uint16_t index = 0xFFFF;
    if (!file.IsReading()) {
        // Level data is written by the tools, never by the game.
        return ReportError(false, "KTFastFindGrid", __LINE__, "Serialize failed reason is %s",
                           "sector indexes are only read");
    }
    if (file.ReadWriteValue(index) < 0) return FileFailed(file, __LINE__);
    if (index == 0xFFFF) {
        sector = nullptr;
        return true;
    }
    if (index >= m_sectors.Count())
        return ReportError(CountReadFault(), "KTFastFindGrid", __LINE__,
                           "VERBOTEN : Serializing unknown sector.");
    sector = m_sectors.At(index);
    return true;
}

bool KTFastFindGrid::SerializeLineRef(QFFile& file, KTGridLine*& line)
{
    return SerializeIdRef(file, line, m_lines);
}

namespace {

// The table references that are not fatal: gates, projection areas, patches. Written as the
// position searched from the front; read back only when inside the table.
template <class Index, class T>
bool SerializeTableRef(QFFile& file, T*& object, QFVector<T*>& table, const char* what, int32_t line)
{
    // The template's Index type is the width in the archive, 32 bits for gates and 16 for
    // projection areas and patches, so changing it changes the file format. The line number is
    // handed in so that a report points at the calling method and not at this shared code.
    Index index = -1;
    if (!file.IsReading()) {
        if (object) index = static_cast<Index>(table.Find(object, 1));
        if (file.ReadWriteValue(index) < 0) return FileFailed(file, line);
        return true;
    }
    if (file.ReadWriteValue(index) < 0) return FileFailed(file, line);
    if (index == -1) {
        object = nullptr;
        return true;
    }
    if (index < 0 || static_cast<uint32_t>(index) >= table.Count()) {
        return UnknownIndex(what, index, table.Count(), line);
    }
    object = table.At(static_cast<uint32_t>(index));
    return true;
}

}  // namespace

bool KTFastFindGrid::SerializeDoorRef(QFFile& file, KTGateBase*& gate)
{
    return SerializeTableRef<int32_t>(file, gate, m_gates, "gate", __LINE__);
}

bool KTFastFindGrid::SerializeProjectionAreaRef(QFFile& file, KTSightObstacle*& area)
{
    return SerializeTableRef<int16_t>(file, area, m_projectionAreas, "projection area", __LINE__);
}

bool KTFastFindGrid::SerializePatchRef(QFFile& file, KTPatch*& patch)
{
    return SerializeTableRef<int16_t>(file, patch, m_patches, "patch", __LINE__);
}

// Unlike the other references, this one writes no searched position but the serial less one:
// serial 1 becomes 0, and serial 0 becomes -1, which reads back as none. Reading takes the number
// as a place in floor 0's list, so obstacles must be registered there in the order of their
// serials.
bool KTFastFindGrid::SerializeSightObstacleRef(QFFile& file, KTSightObstacle*& obstacle)
{
    int16_t index = -1;
    if (!file.IsReading()) {
        if (obstacle) index = static_cast<int16_t>(static_cast<int32_t>(obstacle->serial) - 1);
        if (file.ReadWriteValue(index) < 0) return FileFailed(file, __LINE__);
        return true;
    }
    if (file.ReadWriteValue(index) < 0) return FileFailed(file, __LINE__);
    if (index == -1) {
        obstacle = nullptr;
        return true;
    }
    // Floor 0's list of sight obstacles, compiled or still growing.
    uint32_t size = 0;
    KTSightObstacle* const* items = nullptr;
    // Compiling keeps the order of the list, so an index means the same obstacle in both forms.
    if (const KTCompiledFloor* floor = CompiledFloor(0)) {
        size = floor->obstacles.count;
        items = floor->obstacles.items;
    } else if (!m_floorRecords.empty()) {
        size = m_floorRecords[0].obstacles.Count();
    }
    if (index < 0 || static_cast<uint32_t>(index) >= size) {
        return UnknownIndex("sight obstacle", index, size, __LINE__);
    }
    // Null items here mean the grid is not compiled. A compiled but empty list also has null
    // items, but its size of 0 has already refused every index above.
    obstacle = items ? items[index] : m_floorRecords[0].obstacles.At(static_cast<uint32_t>(index));
    return true;
}

// Frees the tables and pools, not the objects they point to. Swapping with an empty vector gives
// the memory back, which clear need not do. Afterwards IsCompiled answers false and the compiled
// lookups give null.
void KTFastFindGrid::ReleaseCompiled()
{
    delete[] m_compiledCells;
    m_compiledCells = nullptr;
    m_rowWords = 0;
    std::vector<uint64_t>().swap(m_cellsWithObstacles);
    std::vector<uint64_t>().swap(m_cellsWithLines);
    delete[] m_compiledFloors;
    m_compiledFloors = nullptr;
    std::vector<KTMapPoint*>().swap(m_poolPoints);
    std::vector<KTGridLine*>().swap(m_poolLines);
    std::vector<KTSector*>().swap(m_poolSectors);
    std::vector<KTSightObstacle*>().swap(m_poolObstacles);
    std::vector<CKTMask*>().swap(m_poolMasks);
    std::vector<KTPatch*>().swap(m_poolPatches);
}

// Each object must be reachable through exactly one of the deleting lists. Sectors and lines also
// stand in floor lists but are deleted through their id tables, so the floor loops pass over them.
// A point, mask, obstacle or patch listed on two floors would be deleted twice.
KTFastFindGrid::~KTFastFindGrid()
{
    // Just the first projection area is deleted through this table, so it must not be on floor 0's
    // obstacle list as well.
    if (m_projectionAreas.Count() > 0) delete m_projectionAreas.At(0);
    // The floors' lists own their points, sight obstacles, masks and patches.
    auto deleteOwned = [](uint32_t n, auto item) {
        for (uint32_t i = 0; i < n; ++i) delete item(i);
    };
    if (m_compiledFloors) {
        // The counter is wider than m_floorCount: a 16-bit one would wrap to 0 after 65535 and the
        // loop would never end.
        for (uint32_t f = 0; f <= m_floorCount; ++f) {
            const KTCompiledFloor& floor = m_compiledFloors[f];
            deleteOwned(floor.points.count, [&](uint32_t i) { return floor.points.items[i]; });
            deleteOwned(floor.masks.count, [&](uint32_t i) { return floor.masks.items[i]; });
            deleteOwned(floor.obstacles.count, [&](uint32_t i) { return floor.obstacles.items[i]; });
            deleteOwned(floor.patches.count, [&](uint32_t i) { return floor.patches.items[i]; });
        }
    } else {
        for (KTGridFloor& floor : m_floorRecords) {
            deleteOwned(floor.points.Count(), [&](uint32_t i) { return floor.points.At(i); });
            deleteOwned(floor.masks.Count(), [&](uint32_t i) { return floor.masks.At(i); });
            deleteOwned(floor.obstacles.Count(), [&](uint32_t i) { return floor.obstacles.At(i); });
            deleteOwned(floor.patches.Count(), [&](uint32_t i) { return floor.patches.At(i); });
        }
    }
    // Null entries left by gaps in the ids need no test, since deleting null does nothing.
    for (uint32_t i = 0; i < m_sectors.Count(); ++i) delete m_sectors.At(i);
    for (uint32_t i = 0; i < m_unlisted.Count(); ++i) delete m_unlisted.At(i);
    for (uint32_t i = 0; i < m_lines.Count(); ++i) delete m_lines.At(i);
    for (uint32_t i = 0; i < m_gates.Count(); ++i) delete m_gates.At(i);
    for (uint32_t i = 0; i < m_greyZones.Count(); ++i) delete m_greyZones.At(i);
    // Comes after the loops above, because the compiled floor lists they walk point into the pools
    // freed here.
    ReleaseCompiled();
    // If another grid has become current in the meantime, it stays so.
    if (g_grid == this) g_grid = nullptr;
}
