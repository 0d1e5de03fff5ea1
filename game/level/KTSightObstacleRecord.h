#pragma once
// One sight obstacle of the level's SGHT chunk as the file holds it: corners with base and top
// heights, the 3-D box, the projection-area pair, the flag bytes, the ground material and the
// material zones. The level keeps the records for the sight code and fills the grid's obstacle
// from them.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFVector.h"

class KTFastFindGrid;
class KTMaterialZone;
class KTSightObstacle;
class QFFile;

struct KTSightObstacleRecord {
    struct Corner {
        float x = 0.0f, y = 0.0f, base = 0.0f, top = 0.0f;
    };
    // Bases below this count as standing on the ground.
    static constexpr float GroundBase = 0.1f;

    std::vector<Corner> corners;
    float box[6] = {};  // xmin, ymin, zmin, xmax, ymax, zmax
    uint8_t areaByte = 0;
    int16_t sectorId = -1;
    int16_t layer = -1;
    uint8_t byteA = 0, byteB = 0, byteC = 0, byteD = 0;
    uint8_t groundMaterial = 0;
    std::vector<uint16_t> materialZones;

    // Reads one record at the file's position; false (reported) when the record runs past the
    // end of the file. Base heights below 0.1 are read as 0.
    bool Read(QFFile& file);
    // The record's size in the file.
    uint32_t Size() const;
    // The flag word the record gives an obstacle that had the flags given.
    uint32_t Flags(uint32_t flags) const;
    // Fills the obstacle: flags, corners with their heights, the 3-D, map and screen boxes, the
    // layer and sector id of a projection area, the ground material, its top and base planes
    // and whether it stands on the ground. A record of fewer than three corners has no planes:
    // fatal, naming the record by its index. The material zones are AttachZones'.
    bool ApplyTo(KTSightObstacle& obstacle, uint32_t index) const;
    // Attaches the record's material zones from the table to the obstacle and registers them
    // with the grid (when there is one) on the obstacle's layer. An index outside the table is
    // fatal; the zones of an obstacle that is no projection area are left out with a warning.
    bool AttachZones(KTSightObstacle& obstacle, const QFVector<KTMaterialZone*>& table, KTFastFindGrid* grid,
                     uint32_t index) const;
    // The box of the corners seen on the screen: the record's x range and the extent of y - top.
    void ScreenBox(float& minX, float& minY, float& maxX, float& maxY) const;
};
