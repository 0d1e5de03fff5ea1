#include "game/level/KTSightObstacleRecord.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTSightObstacle.h"

namespace {

constexpr uint32_t kCornerBytes = 16;

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTSightObstacle", line, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

using KTLevelChunkRead::Left;

}  // namespace

bool KTSightObstacleRecord::Read(QFFile& file)
{
    uint16_t n = 0;
    if (file.ReadWriteValue(n) < 0) return Failed(file, __LINE__);
    // The corners are sized from the count: it must fit in what is left of the file.
    if (static_cast<uint64_t>(n) * kCornerBytes > Left(file)) {
        return ReportError(false, "KTSightObstacle", __LINE__,
                           "Serialize failed reason is %u corners of a sight obstacle do not fit in %u bytes",
                           n, Left(file));
    }
    corners.assign(n, Corner{});
    for (Corner& c : corners) {
        if (file.ReadWriteValue(c.x) < 0 || file.ReadWriteValue(c.y) < 0 || file.ReadWriteValue(c.base) < 0 ||
            file.ReadWriteValue(c.top) < 0) {
            return Failed(file, __LINE__);
        }
        if (!(c.base >= GroundBase)) c.base = 0.0f;
    }
    for (float& v : box) {
        if (file.ReadWriteValue(v) < 0) return Failed(file, __LINE__);
    }
    if (file.ReadWriteValue(areaByte) < 0) return Failed(file, __LINE__);
    sectorId = -1;
    layer = -1;
    if (areaByte && (file.ReadWriteValue(sectorId) < 0 || file.ReadWriteValue(layer) < 0))
        return Failed(file, __LINE__);
    uint16_t m = 0;
    if (file.ReadWriteValue(byteA) < 0 || file.ReadWriteValue(byteB) < 0 || file.ReadWriteValue(byteC) < 0 ||
        file.ReadWriteValue(byteD) < 0 || file.ReadWriteValue(groundMaterial) < 0 ||
        file.ReadWriteValue(m) < 0) {
        return Failed(file, __LINE__);
    }
    if (static_cast<uint64_t>(m) * 2 > Left(file)) {
        return ReportError(
            false, "KTSightObstacle", __LINE__,
            "Serialize failed reason is %u material zones of a sight obstacle do not fit in %u bytes", m,
            Left(file));
    }
    materialZones.assign(m, 0);
    for (uint16_t& index : materialZones) {
        if (file.ReadWriteValue(index) < 0) return Failed(file, __LINE__);
    }
    return true;
}

uint32_t KTSightObstacleRecord::Size() const
{
    return 27 + kCornerBytes * static_cast<uint32_t>(corners.size()) + (areaByte ? 4 : 0) + 7 +
           2 * static_cast<uint32_t>(materialZones.size());
}

uint32_t KTSightObstacleRecord::Flags(uint32_t flags) const
{
    if (areaByte) flags |= KTSightObstacle::ProjectionAreaFlag;
    flags = byteA ? (flags | 0x02) : (flags & ~0x02u);
    flags = byteB ? (flags | 0x01) : (flags & ~0x01u);
    if (byteD) flags |= 0x20;
    if (byteB) flags = byteC ? (flags | 0x08) : (flags & ~0x08u);
    return flags;
}

void KTSightObstacleRecord::ScreenBox(float& minX, float& minY, float& maxX, float& maxY) const
{
    minX = box[0];
    maxX = box[3];
    minY = 1e30f;
    maxY = -1e30f;
    for (const Corner& c : corners) {
        const float y = c.y - c.top;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
}

void KTSightObstacleRecord::ApplyTo(KTSightObstacle& obstacle) const
{
    obstacle.flags = Flags(obstacle.flags);
    for (const Corner& c : corners) obstacle.AddVertex(QFVector3(c.x, c.y, c.top));
    obstacle.bounds = QFGeoBoundingBox2D(box[0], box[1], box[3], box[4]);
    obstacle.floor = static_cast<uint16_t>(layer);
    obstacle.sectorIndex = static_cast<uint16_t>(sectorId);
    obstacle.material = groundMaterial;
    // Planes through the first three corners, at their top and at their base heights; the base
    // plane turns with the top plane when that one faces down.
    if (corners.size() < 3) return;
    QFVector3 t[3], b[3];
    bool grounded = true;
    for (size_t i = 0; i < corners.size(); ++i) {
        if (corners[i].base != 0.0f) grounded = false;
        if (i < 3) {
            t[i] = QFVector3(corners[i].x, corners[i].y, corners[i].top);
            b[i] = QFVector3(corners[i].x, corners[i].y, corners[i].base);
        }
    }
    obstacle.standsOnGround = grounded;
    obstacle.top = QFTriangle(t[1], t[2], t[0]);
    obstacle.bottom = QFTriangle(b[1], b[2], b[0]);
    obstacle.top.Update();
    obstacle.bottom.Update();
    if (obstacle.top.GetNormal().z < 0.0f) {
        obstacle.top = QFTriangle(t[1], t[0], t[2]);
        obstacle.bottom = QFTriangle(b[1], b[0], b[2]);
        obstacle.top.Update();
        obstacle.bottom.Update();
    }
}
