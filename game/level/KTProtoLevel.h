#pragma once
// The readers of the proto-level's geometry chunks, and what they keep beside the grid: the
// motion area records and the graph of the pathfinder, the sight obstacle records, the material
// zones and the connections between gates. The mission world's loader calls the readers in
// file order (MOVE first; MAT before SGHT, SGHT before BOND; MOVE before LIFT, BUIL and CORN),
// then, once the cell tables are compiled, links the gates and checks their strap points.
//
// Every index a chunk carries (sectors, sight obstacles, material zones, graph references) is
// checked against its table: one that names nothing stops loading with a report naming the
// chunk.

#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFVector.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTMotionArea.h"
#include "game/level/KTPathGraphRecord.h"
#include "game/level/KTSightObstacleRecord.h"

class KTFastFindGrid;
class KTMaterialZone;
class KTSector;
class KTSightObstacle;
class QFFile;

class KTProtoLevel {
public:
    explicit KTProtoLevel(KTFastFindGrid& grid);
    ~KTProtoLevel();
    KTProtoLevel(const KTProtoLevel&) = delete;
    KTProtoLevel& operator=(const KTProtoLevel&) = delete;

    // The grid's half of MOVE (the chunk is begun by the caller), and the whole chunk: begun,
    // the grid's half, the pathfinder's graph, ended.
    void LoadMotion(QFFile& file);
    void LoadMotionChunk(QFFile& file);
    void LoadSightObstacles(QFFile& file);
    void LoadBonds(QFFile& file);
    void LoadMaterials(QFFile& file);
    void LoadLifts(QFFile& file);
    void LoadBuildings(QFFile& file);
    void LoadCorners(QFFile& file);
    void LoadLightZones(QFFile& file);

    // After CompileCellTables: connections for every pair of gates, then the strap points.
    void LinkGates();
    void CheckStrapPoints();

    // Per floor, the areas of the motion chunk and their empty twins (owned).
    std::vector<std::vector<std::unique_ptr<KTMotionArea>>> activeAreas;
    std::vector<std::vector<std::unique_ptr<KTMotionArea>>> inactiveAreas;
    KTPathGraphRecord graph;
    // The sight obstacles' records in file order, beside the grid's obstacles.
    std::vector<KTSightObstacleRecord> obstacleRecords;
    // In reading order; the grid's sector table owns them.
    QFVector<KTMaterialZone*> materialZones;
    // Every connection between gates (owned).
    QFVector<KTGateConnection*> connections;

private:
    // Puts the sector into the grid's table at its id, so the grid owns it from here on.
    void Adopt(KTSector* sector);
    // The walkable area a chunk names by its index in the grid's sector table; fatal when there
    // is none.
    KTSectorMotionArea* AreaAt(uint32_t index, const char* chunk);

    KTFastFindGrid& m_grid;
    KTSightObstacle* m_ground = nullptr;  // entry 0 of the grid's projection areas, the grid's
};
