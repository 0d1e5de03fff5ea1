#pragma once
// An obstacle mask: the part of the level picture that hides what stands behind it. A box of
// the picture with a run-length byte map of the covering pixels, and one or two outlines
// (polylines over x) that tell which points count as behind. A mask may also be bound to sight
// obstacles, whose heights then decide whether a point is hidden.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFPointList2D.h"
#include "QFLibNG/QFVector.h"

class KTFastFindGrid;
class KTSightObstacle;
class QFFile;
class QFVector3;

namespace KTMaskFlags {
constexpr uint32_t Outline1 = 1;
constexpr uint32_t Outline2 = 2;  // also registered on the extra floor; the hidden-point test
constexpr uint32_t BoxGather = 4;
constexpr uint32_t Obstacles = 16;
}  // namespace KTMaskFlags

class CKTMask {
public:
    QFGeoBoundingBox2D bounds;
    uint32_t kind = 0;  // the record's flags
    uint8_t active = 1;
    QFPointList2D outline1;
    QFPointList2D outline2;
    std::vector<uint8_t> byteMap;
    QFVector<KTSightObstacle*> obstacles;  // not owned

    virtual ~CKTMask() = default;

    // The mask record; the grid supplies the level's sight obstacles in file order. A short
    // record, or an obstacle index beyond the level's obstacles, is reported and answers false.
    bool Load(QFFile& file, KTFastFindGrid& grid);

    // Is the point behind outline 1 (outline 2): on its smaller-y side, within its x range.
    virtual bool HitTest(const QFGeoPoint2D& point) const;
    bool HitTestOutline2(const QFGeoPoint2D& point) const;
    // Is the 3-D point hidden: behind outline 2, or under a bound obstacle's underside (with
    // useUnderside) or top. The 2-D form asks at height 0.
    bool IsOpaqueAt(const QFVector3& point, bool useUnderside) const;
    virtual bool IsOpaqueAt(const QFGeoPoint2D& point, bool useUnderside) const;
    // Byte i of the byte map; 0 beyond its end.
    uint8_t ByteAt(uint32_t i) const { return i < byteMap.size() ? byteMap[i] : 0; }

    // The byte map's covered pixels as bit words, for the sprites' draws: box row r's words from
    // r x coveredWordsPerRow, bit x % 64 of word x / 64 for box column x (one clear word past
    // each row's last). Made by PrepareCoveredBits, which Load calls; empty before, when draws
    // read the byte map itself. A byte map changed later is seen once it is called again.
    std::vector<uint64_t> coveredBits;
    uint32_t coveredWordsPerRow = 0;
    void PrepareCoveredBits();

    // Decodes one row entry of a byte map (a length byte, then its packets) at offset into one
    // value per pixel (1 covered), at most groups x 8 pixels; answers the offset of the next
    // row, or the size of the map when the entry runs past its end.
    static size_t DecodeRow(const std::vector<uint8_t>& map, size_t offset, uint32_t groups,
                            std::vector<uint8_t>& pixels);

private:
    static bool Behind(const QFPointList2D& outline, const QFGeoPoint2D& point);
};
