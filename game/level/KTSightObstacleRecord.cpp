/*
 * Carries one sight obstacle from the level file into the live obstacle in three stages. Read
 * fills the record in strict file order, checking both counts against the bytes left before sizing
 * a vector. ApplyTo then copies flags, corners, boxes and planes into the obstacle, using Flags
 * and ScreenBox for the derived parts. AttachZones resolves the stored zone indices through a
 * table of zones. It works from the record's own layer, which Read leaves at -1 when the area byte
 * is zero.
 */
#include "game/level/KTSightObstacleRecord.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTMaterialZone.h"
#include "game/level/KTSightObstacle.h"

namespace {

// Four 4-byte floats per corner: x, y, base and top.
constexpr uint32_t kCornerBytes = 16;

// The line is the caller's, so the report points at the read that failed.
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
        // Written as a negated test so that a NaN base becomes 0 as well, like negative ones.
        // ApplyTo relies on this exact 0 when it decides whether the obstacle is grounded.
        if (!(c.base >= GroundBase)) c.base = 0.0f;
    }
    for (float& v : box) {
        if (file.ReadWriteValue(v) < 0) return Failed(file, __LINE__);
    }
    if (file.ReadWriteValue(areaByte) < 0) return Failed(file, __LINE__);
    // Reset first, because the pair is in the file only when the area byte is set, and a reused
    // record would otherwise keep its earlier values.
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
    // 27 is the corner count (2), the box (24) and the area byte (1); 7 is the five single bytes
    // and the zone count (2). Four corners, an area pair and two zones give 27 + 64 + 4 + 7 + 4 =
    // 106. A change to the fields in Read has to be matched here.
    return 27 + kCornerBytes * static_cast<uint32_t>(corners.size()) + (areaByte ? 4 : 0) + 7 +
           2 * static_cast<uint32_t>(materialZones.size());
}

uint32_t KTSightObstacleRecord::Flags(uint32_t flags) const
{
    // The area byte and byteD can only set their bits, while byteA and byteB set or clear theirs.
    if (areaByte) flags |= KTSightObstacle::ProjectionAreaFlag;
    flags = byteA ? (flags | 0x02) : (flags & ~0x02u);
    flags = byteB ? (flags | 0x01) : (flags & ~0x01u);
    if (byteD) flags |= 0x20;
    // With byteB zero the incoming 0x08 survives whatever byteC holds: flags 0x09 with only byteA
    // and byteC set become 0x0A.
    if (byteB) flags = byteC ? (flags | 0x08) : (flags & ~0x08u);
    return flags;
}

void KTSightObstacleRecord::ScreenBox(float& minX, float& minY, float& maxX, float& maxY) const
{
    minX = box[0];
    maxX = box[3];
    // Inverted start values, so the first corner replaces both; without corners they are returned
    // as they are.
    minY = 1e30f;
    maxY = -1e30f;
    for (const Corner& c : corners) {
        // Height moves a point up the screen: y 200 with top 50 lands at 150.
        const float y = c.y - c.top;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
}

bool KTSightObstacleRecord::ApplyTo(KTSightObstacle& obstacle, uint32_t index) const
{
    // Both planes pass through the first three corners.
    if (corners.size() < 3) {
        return ReportError(true, "KTsightobstacle", __LINE__,
                           "ACHTUNG : SGHT : sight obstacle %u has %u corners, it needs at least three !",
                           index, static_cast<uint32_t>(corners.size()));
    }
    // Starts from the obstacle's present flags, so bits the record does not govern are kept.
    obstacle.flags = Flags(obstacle.flags);
    for (const Corner& c : corners) obstacle.AddVertex(QFVector3(c.x, c.y, c.top), c.base);
    obstacle.outline.GetConvexity();
    obstacle.bounds3.SetMin(box[0], box[1], box[2]);
    obstacle.bounds3.SetMax(box[3], box[4], box[5]);
    obstacle.mapBox = QFGeoBoundingBox2D(box[0], box[1], box[3], box[4]);
    float x0, y0, x1, y1;
    ScreenBox(x0, y0, x1, y1);
    obstacle.screenBox = QFGeoBoundingBox2D(x0, y0, x1, y1);
    obstacle.layer = layer;
    obstacle.sectorId = sectorId;
    obstacle.groundMaterial = groundMaterial;
    // The base plane turns with the top plane when that one faces down.
    QFVector3 t[3], b[3];
    // One corner with a raised base is enough to clear this, so the loop visits them all although
    // the planes need just three.
    bool grounded = true;
    for (size_t i = 0; i < corners.size(); ++i) {
        if (corners[i].base != 0.0f) grounded = false;
        if (i < 3) {
            t[i] = QFVector3(corners[i].x, corners[i].y, corners[i].top);
            b[i] = QFVector3(corners[i].x, corners[i].y, corners[i].base);
        }
    }
    obstacle.grounded = grounded;
    // The order 1, 2, 0 winds like 0, 1, 2; the order 1, 0, 2 used below winds the other way and
    // so turns the normal round.
    obstacle.topPlane = QFTriangle(t[1], t[2], t[0]);
    obstacle.basePlane = QFTriangle(b[1], b[2], b[0]);
    obstacle.topPlane.Update();
    obstacle.basePlane.Update();
    if (obstacle.topPlane.GetNormal().z < 0.0f) {
        obstacle.topPlane = QFTriangle(t[1], t[0], t[2]);
        obstacle.basePlane = QFTriangle(b[1], b[0], b[2]);
        obstacle.topPlane.Update();
        obstacle.basePlane.Update();
    }
    return true;
}

bool KTSightObstacleRecord::AttachZones(KTSightObstacle& obstacle, const QFVector<KTMaterialZone*>& table,
                                        KTFastFindGrid* grid, uint32_t index) const
{
    for (uint16_t zone : materialZones) {
        // Tested before the layer, so a bad index is fatal even for an obstacle whose zones would
        // be left out. Zones handled earlier in the loop stay attached.
        if (zone >= table.Count()) {
            return ReportError(
                true, "KTsightobstacle", __LINE__,
                "HALT ! STEHENBLEIBEN ! : Trying to associate non-existing material with sight "
                "obstacle !");
        }
        if (layer < 0) {
            // Only a projection area has a floor to register its zones on.
            ReportError(
                false, "KTsightobstacle", __LINE__,
                "ACHTUNG : SGHT : sight obstacle %u is no projection area, its material zone %u is left "
                "out !",
                index, zone);
            continue;
        }
        // The layer is known to be non-negative here, so the casts cannot turn -1 into 65535.
        // Without a grid the zones are still attached to the obstacle.
        if (grid) {
            grid->RegisterSector(table.At(zone), static_cast<uint16_t>(layer), true);
            grid->RegisterSectorLines(table.At(zone), static_cast<uint16_t>(layer), true);
        }
        obstacle.materialZones.Add(table.At(zone));
    }
    return true;
}
