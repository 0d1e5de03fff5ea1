/*
 * Fills the grid from the chunks of a level file, one reader per chunk. The sector readers share a
 * pattern: create the object, hand it to the grid's sector table, load it from the file, then
 * register it on a floor. Later chunks name earlier objects by their index in those tables, so
 * reading order and table positions are part of the format. Two passes over the finished gate list
 * then connect the gates and check their strap points.
 */
#include "game/level/KTProtoLevel.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPointList2D.h"
#include "game/app/KTChunks.h"
#include "game/level/KTBond.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTMaterialZone.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorCorner.h"
#include "game/level/KTSectorLift.h"
#include "game/level/KTSectorSightArea.h"
#include "game/level/KTSightObstacle.h"

namespace {

// Each reader passes its version along with its chunk tag when it opens the chunk.
constexpr uint32_t kMotionVersion = 1;
constexpr uint32_t kLiftVersion = 2;
constexpr uint32_t kBuildingVersion = 4;
constexpr uint32_t kCornerVersion = 1;
constexpr uint32_t kMaterialVersion = 1;
constexpr uint32_t kSightVersion = 2;
constexpr uint32_t kBondVersion = 1;
constexpr uint32_t kLightVersion = 1;

using KTLevelChunkRead::Left;
using KTLevelChunkRead::Read;
using KTLevelChunkRead::ReadChunkRecords;
using KTLevelChunkRead::ReadCount;
using KTLevelChunkRead::RecordRead;

// Building and building-part entries, and the door list entry.
constexpr uint32_t kEntryBuilding = 0;
constexpr uint32_t kEntryDoors = 1;
constexpr uint32_t kEntryBuildingPart = 2;

// The types allowed for a door in the list that stands outside buildings and lifts; LoadBuildings
// stops at any other type.
bool IsPlainDoorType(KTDoorType type)
{
    return type == KTDoorType::Default || type == KTDoorType::Gate || type == KTDoorType::SecondGate;
}

}  // namespace

KTProtoLevel::KTProtoLevel(KTFastFindGrid& grid) : m_grid(grid) {}

// Only the connections are deleted by hand. The motion areas go with their unique_ptrs, and the
// sectors and obstacles seen through raw pointers here belong to the grid.
KTProtoLevel::~KTProtoLevel()
{
    for (uint32_t i = 0; i < connections.Count(); ++i) delete connections.At(i);
}

// Keeps the rule that a sector's table index equals its id, which is what lets chunks name sectors
// by index. With 3 entries and id 5, two nulls are added and the sector lands at 5; an id below
// the count goes into its existing slot. The id must be set before the call, and most readers call
// this before Load so that a sector whose load fails already has an owner.
void KTProtoLevel::Adopt(KTSector* sector)
{
    QFVector<KTSector*>& table = m_grid.Sectors();
    while (table.Count() < sector->id) table.Add(nullptr);
    if (table.Count() == sector->id) {
        table.Add(sector);
    } else {
        table.SetAt(sector->id, sector);
    }
}

// An index past the end of the table and a sector that AsMotionArea turns down end in the same
// report.
KTSectorMotionArea* KTProtoLevel::AreaAt(uint32_t index, const char* chunk)
{
    QFVector<KTSector*>& table = m_grid.Sectors();
    KTSectorMotionArea* area = index < table.Count() ? AsMotionArea(table.At(index)) : nullptr;
    if (!area) {
        ReportError(true, "KTFastFindGrid", __LINE__,
                    "VERBOTEN : %s : sector %u is no walkable area of the %u sectors read so far !", chunk,
                    index, table.Count());
    }
    return area;
}

// Reads floor by floor, and in each floor group by group: main sector, outline segments, then the
// zones inside it. A failed read returns at once, so the outside sector is made only after every
// floor has been read.
void KTProtoLevel::LoadMotion(QFFile& file)
{
    // Every floor's cells are allocated from the count: each floor takes at least its group count.
    uint16_t floorCount = 0;
    if (!ReadCount(file, floorCount, 2, "MOVE")) return;
    m_grid.SetFloorCount(floorCount);
    activeAreas.clear();
    inactiveAreas.clear();
    for (uint16_t f = 0; f < floorCount; ++f) {
        activeAreas.emplace_back();
        inactiveAreas.emplace_back();
        uint16_t groups = 0;
        // The 15 is the smallest size of a group: lift flag 1, level 4, segment count 2, reserved
        // 4 and zone count 2 make 13, and 2 remain for what the sector's Load reads.
        if (!ReadCount(file, groups, 15, "MOVE")) return;
        for (uint32_t g = 0; g < groups; ++g) {
            uint8_t liftFlag = 0;
            uint32_t level = 0;
            if (!Read(file, liftFlag) || !Read(file, level)) return;
            // The class has to be chosen now, because LoadLifts later finds this same object in
            // the table and casts it to KTSectorLift.
            KTSectorMotionArea* main = liftFlag ? new KTSectorLift : new KTSectorMotionArea;
            Adopt(main);
            main->levelValue = level;
            main->kind |= KTSectorKind::Zone;
            // A lift's own record comes with the lift chunk; here only its outline.
            if (!main->KTSector::Load(file, m_grid, false)) return;
            // Registration follows Load because it enters the points and lines of the outline that
            // Load has just read.
            main->layer = f;
            m_grid.RegisterSector(main, f, true);
            m_grid.RegisterSectorPoints(main, f, true);
            m_grid.RegisterSectorLines(main, f, true);

            activeAreas[f].push_back(std::make_unique<KTMotionArea>());
            // This refers to the heap object and not to the vector's slot, so it stays valid when
            // the vector grows.
            KTMotionArea& record = *activeAreas[f].back();
            record.mainSector = main;
            uint16_t segments = 0;
            if (!ReadCount(file, segments, 8, "MOVE")) return;
            for (uint32_t s = 0; s < segments; ++s) {
                int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                if (!Read(file, x1) || !Read(file, y1) || !Read(file, x2) || !Read(file, y2)) return;
                record.outline.Add(QFGeoSegment2D(QFGeoPoint2D(x1, y1), QFGeoPoint2D(x2, y2)));
            }
            // The value is not used, but it must be read to bring the file to the zone count.
            uint32_t reserved = 0;
            if (!Read(file, reserved)) return;
            // One twin per group keeps index g the same in both lists of the floor.
            inactiveAreas[f].push_back(std::make_unique<KTMotionArea>());
            uint16_t zones = 0;
            if (!ReadCount(file, zones, 6, "MOVE")) return;
            for (uint32_t z = 0; z < zones; ++z) {
                if (!Read(file, level)) return;
                auto* zone = new KTSectorZone;
                Adopt(zone);
                // The record only refers to the zone; the sector table owns it since Adopt.
                record.zones.Append(zone);
                zone->levelValue = level;
                if (!zone->Load(file, m_grid, false)) return;
                zone->layer = f;
                m_grid.RegisterSector(zone, f, true);
                m_grid.RegisterSectorPoints(zone, f, true);
                m_grid.RegisterSectorLines(zone, f, true);
            }
        }
    }
    // This sector takes a slot in the table as well, so the indexes in later chunks count it. It
    // gets no outline and is registered on no floor here.
    auto* outside = new KTSectorMotionArea;
    Adopt(outside);
    m_grid.outsideSector = outside;
}

// The graph follows the grid's half within the same chunk, so the two reads cannot be swapped. Its
// half extents are copied to the grid, where CheckStrapPoints looks for them; if none arrive, that
// check warns.
void KTProtoLevel::LoadMotionChunk(QFFile& file)
{
    BeginChunk(file, KTChunkTag("MOVE"), kMotionVersion);
    LoadMotion(file);
    if (graph.Read(file)) {
        for (const KTPathGraphRecord::HalfExtent& e : graph.sizeClasses) {
            m_grid.SizeClassHalfExtents().Add(QFGeoPoint2D(e.x, e.y));
        }
    }
    EndChunk(file);
}

// Creates the zones without registering them on a floor. That is left to LoadSightObstacles, which
// picks them out of materialZones by index.
void KTProtoLevel::LoadMaterials(QFFile& file)
{
    ReadChunkRecords(file, "MAT ", kMaterialVersion, 3, [&](uint32_t, uint32_t) {
        uint8_t material = 0;
        if (!Read(file, material)) return RecordRead::Stop;
        auto* zone = new KTMaterialZone;
        Adopt(zone);
        // A material number outside the table falls back to the grid's default ground material
        // instead of stopping the load.
        zone->material = material < KTMaterialZone::MaterialCount
                             ? material
                             : static_cast<int32_t>(m_grid.defaultGroundMaterial);
        // The position in this list is the index the sight obstacle chunk uses, so zones must be
        // added in reading order.
        materialZones.Add(zone);
        return zone->Load(file, m_grid, false) ? RecordRead::Next : RecordRead::Stop;
    });
}

// Works in three steps: make sure the ground exists, register the default material zones, then
// read the obstacles. Once ok turns false the remaining loops are skipped.
void KTProtoLevel::LoadSightObstacles(QFFile& file)
{
    BeginChunk(file, KTChunkTag("SGHT"), kSightVersion);
    // The ground: the projection area of every place that has no raised surface. A level has
    // one, however many sight obstacle chunks it holds.
    QFVector<KTSightObstacle*>& areas = m_grid.ProjectionAreas();
    if (!m_ground) {
        auto ground = std::make_unique<KTSightObstacle>(KTSightObstacle::ProjectionAreaFlag);
        ground->mapBox = QFGeoBoundingBox2D(0.0f, 0.0f, 2000.0f, 2000.0f);
        ground->screenBox = ground->mapBox;
        ground->layer = 0;
        ground->sectorId = 0;
        // The pointer is taken before the release below hands ownership to the grid; being set, it
        // also keeps a second chunk from adding another ground.
        m_ground = ground.get();
        if (areas.Count() == 0) {
            areas.Add(ground.release());
        } else {
            // The ground must be entry 0, so areas that are already there move up by one.
            areas.Insert(ground.release(), 0);
        }
    }

    uint16_t defaults = 0;
    bool ok = ReadCount(file, defaults, 2, "SGHT");
    for (uint32_t i = 0; ok && i < defaults; ++i) {
        uint16_t index = 0;
        if (!(ok = Read(file, index))) break;
        if (index >= materialZones.Count()) {
            ReportError(
                true, "KTFastFindGrid", __LINE__,
                "HALT ! STEHENBLEIBEN ! : Trying to associate non-existing material with default sight "
                "obstacle !");
            ok = false;
            break;
        }
        // Default zones lie on floor 0 and belong to no obstacle, so they are registered here
        // directly.
        m_grid.RegisterSector(materialZones.At(index), 0, true);
        m_grid.RegisterSectorLines(materialZones.At(index), 0, true);
    }
    uint16_t count = 0;
    ok = ok && ReadCount(file, count, 34, "SGHT");
    for (uint32_t i = 0; ok && i < count; ++i) {
        KTSightObstacleRecord record;
        if (!record.Read(file)) break;
        auto obstacle = std::make_unique<KTSightObstacle>();
        if (!record.ApplyTo(*obstacle, i) || !record.AttachZones(*obstacle, materialZones, &m_grid, i))
            return;
        KTSectorMotionArea* area = nullptr;
        // Only an obstacle that is a projection area has to name a walkable sector; for the others
        // the index is not looked up.
        if (obstacle->flags & KTSightObstacle::ProjectionAreaFlag) {
            area = AreaAt(static_cast<uint16_t>(record.sectorId), "SGHT");
        }
        m_grid.RegisterSightObstacle(obstacle.get(), 0, true);
        KTSightObstacle* kept = obstacle.release();  // floor 0's list owns it now
        // Bonds refer to obstacles through this list, so its order must stay that of the file.
        m_grid.SightObstaclesInFileOrder().Add(kept);
        if (area) {
            areas.Add(kept);
            area->projectionAreas.Add(kept);
            // The clone is a sector of its own with its own table slot, so each projection area
            // read here also lengthens the sector table.
            KTSectorSightArea* sight = kept->Clone();
            // The sight area holds the corners as seen on the screen, and so does its box.
            float x0, y0, x1, y1;
            record.ScreenBox(x0, y0, x1, y1);
            sight->bounds = QFGeoBoundingBox2D(x0, y0, x1, y1);
            Adopt(sight);
            m_grid.RegisterSector(sight, 0, true);
        }
        // Moved only now because ScreenBox still needs the record above. Each obstacle put in the
        // file order list gets one record here, so the two lists grow in step.
        obstacleRecords.push_back(std::move(record));
    }
    EndChunk(file);
}

// Each record is the bond itself followed by a two-byte floor number, hence RecordSize + 2. Until
// the line table has the bond, the unique_ptr deletes it when a read fails.
void KTProtoLevel::LoadBonds(QFFile& file)
{
    ReadChunkRecords(file, "BOND", kBondVersion, KTBond::RecordSize + 2, [&](uint32_t i, uint32_t count) {
        auto bond = std::make_unique<KTBond>();
        if (bond->Read(file, m_grid.SightObstaclesInFileOrder()) < 0) {
            ReportError(true, "KTFastFindGrid", __LINE__, "VERBOTEN : BOND : bond %u of %u cannot be read !",
                        i, count);
            return RecordRead::Stop;
        }
        uint16_t floor = 0;
        if (!Read(file, floor)) return RecordRead::Stop;
        m_grid.RegisterLine(bond.get(), floor, true);
        bond.release();  // the grid's line table owns it now
        return RecordRead::Next;
    });
}

// Completes the lifts whose outlines LoadMotion read. The sector is found by index, and nothing
// new is added to the table.
void KTProtoLevel::LoadLifts(QFFile& file)
{
    ReadChunkRecords(file, "LIFT", kLiftVersion, 8, [&](uint32_t i, uint32_t) {
        uint16_t index = 0, skipped = 0;
        if (!Read(file, index) || !Read(file, skipped)) return RecordRead::Stop;
        QFVector<KTSector*>& table = m_grid.Sectors();
        KTSector* sector = index < table.Count() ? table.At(index) : nullptr;
        if (!sector) {
            ReportError(true, "KTFastFindGrid", __LINE__,
                        "VERBOTEN : LIFT : lift %u names sector %u of the %u sectors read so far !", i, index,
                        table.Count());
            return RecordRead::Stop;
        }
        auto* lift = dynamic_cast<KTSectorLift*>(sector);
        // Both the kind bit and the class must say lift; an index that names an ordinary area is
        // reported and ends the chunk.
        if (!(sector->kind & KTSectorKind::Lift) || !lift) {
            ReportError(true, "KTFastFindGrid", __LINE__,
                        "DA FALLEN MIR DIE OHREN AB : Illegal lift sector : %d !\n",
                        static_cast<int32_t>(sector->id));
            return RecordRead::Stop;
        }
        return lift->Load(file, m_grid, false) ? RecordRead::Next : RecordRead::Stop;
    });
}

// The chunk mixes buildings, building parts and door lists, each led by a four-byte entry code.
// Buildings go on the top floor, 2 when there are 3 floors, so the floor count from MOVE must be
// set already.
void KTProtoLevel::LoadBuildings(QFFile& file)
{
    BeginChunk(file, KTChunkTag("BUIL"), kBuildingVersion);
    uint16_t count = 0;
    const uint16_t top = static_cast<uint16_t>(m_grid.FloorCount() - 1);
    bool ok = ReadCount(file, count, 4, "BUIL");
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t entry = 0;
        if (!(ok = Read(file, entry))) break;
        // Any other code takes up just its own four bytes, and the loop goes on to the next entry.
        if (entry == kEntryBuilding || entry == kEntryBuildingPart) {
            KTSectorBuilding* building =
                entry == kEntryBuilding ? new KTSectorBuilding : new KTSectorBuildingPart;
            Adopt(building);
            building->layer = top;
            if (!(ok = building->Load(file, m_grid, false))) break;
            m_grid.TickList().Add(building);
            m_grid.RegisterSector(building, top, true);
        } else if (entry == kEntryDoors) {
            uint16_t doors = 0;
            if (!(ok = ReadCount(file, doors, 28, "BUIL"))) break;
            for (uint32_t d = 0; d < doors; ++d) {
                auto door = std::make_unique<KTDoor>();
                // This break leaves only the door loop; the false ok then ends the outer loop.
                if (!(ok = door->Load(file, m_grid, nullptr, "BUIL"))) break;
                if (!IsPlainDoorType(door->type)) {
                    ReportError(
                        true, "KTFastFindGrid", __LINE__,
                        "VERBOTEN : Non-building & non-lift doors must be of type DEFAULT or GATE (%d,%d) !",
                        static_cast<int32_t>(door->doorPoint.x), static_cast<int32_t>(door->doorPoint.y));
                    ok = false;
                    break;
                }
                // From here the grid's gate list holds the door, and LinkGates and
                // CheckStrapPoints reach it there.
                m_grid.Gates().Add(door.release());
            }
        }
    }
    EndChunk(file);
}

void KTProtoLevel::LoadCorners(QFFile& file)
{
    BeginChunk(file, KTChunkTag("CORN"), kCornerVersion);
    uint16_t count = 0;
    bool ok = ReadCount(file, count, 8, "CORN");
    for (uint32_t i = 0; ok && i < count; ++i) {
        // Loaded before it is adopted, unlike other sectors, because a corner without an outline
        // is thrown away and must not take a table slot.
        auto corner = std::make_unique<KTSectorCorner>();
        if (!(ok = corner->Load(file, m_grid, false))) break;
        uint16_t points = 0;
        if (!(ok = ReadCount(file, points, 4, "CORN"))) break;
        QFPointList2D polyline;
        for (uint32_t p = 0; ok && p < points; ++p) {
            int16_t x = 0, y = 0;
            ok = Read(file, x) && Read(file, y);
            // A failed read still adds a point, but the break below then drops the whole polyline.
            polyline.Add(QFGeoPoint2D(x, y));
        }
        uint16_t index = 0, floor = 0;
        if (!ok || !(ok = Read(file, index) && Read(file, floor))) break;
        KTSectorMotionArea* area = AreaAt(index, "CORN");
        // Without outline points there is no corner sector to keep: the area gets its own copy of
        // the polyline, and the unique_ptr deletes the corner.
        if (corner->outline.PointCount() == 0) {
            area->hasLooseCornerLines = 1;
            area->cornerPolylines.Add(new QFPointList2D(polyline));
            continue;
        }
        KTSectorCorner* kept = corner.release();
        Adopt(kept);
        kept->layer = floor;
        kept->area = area;
        m_grid.RegisterSector(kept, floor, true);
        m_grid.RegisterSectorLines(kept, floor, false);
        kept->BuildCornerLines(polyline);
    }
    EndChunk(file);
}

void KTProtoLevel::LoadLightZones(QFFile& file)
{
    ReadChunkRecords(file, "LZ2 ", kLightVersion, 18, [&](uint32_t, uint32_t) {
        auto* zone = new KTLightZone;
        Adopt(zone);
        // A zone that lights no sector stays in the table, registered nowhere.
        zone->Load(file, m_grid, false);
        // Goes on whatever Load returned, so one zone does not end the chunk.
        return RecordRead::Next;
    });
}

// Visits each pair once: three gates give (0,1), (0,2) and (1,2). No second call comes with the
// roles swapped. Nothing is cleared first, so a repeated call would go through all pairs again.
void KTProtoLevel::LinkGates()
{
    QFVector<KTGateBase*>& gates = m_grid.Gates();
    for (uint32_t i = 0; i < gates.Count(); ++i) {
        for (uint32_t j = i + 1; j < gates.Count(); ++j) gates.At(i)->LinkGates(*gates.At(j), connections);
    }
}

void KTProtoLevel::CheckStrapPoints()
{
    QFVector<KTGateBase*>& gates = m_grid.Gates();
    if (m_grid.SizeClassHalfExtents().Count() == 0) {
        // The check then tests bare points: a strap point inside a wall's reach passes unseen.
        for (uint32_t i = 0; i < gates.Count(); ++i) {
            const uint32_t kind = gates.At(i)->kind;
            // One door or jump gate is enough for the warning, which is given once; the check
            // below runs either way.
            if (kind == KTGateKind::Door || kind == KTGateKind::Jump) {
                ReportError(false, "KTProtoLevel", __LINE__,
                            "ACHTUNG : MOVE : the path graph has no size class, strap points are "
                            "checked with half extents (0,0) !");
                break;
            }
        }
    }
    for (uint32_t i = 0; i < gates.Count(); ++i) gates.At(i)->CheckStrapPoints(m_grid);
}
