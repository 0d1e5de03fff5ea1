/*
 * Builds, moves, saves and draws the prisms that block sight, and keeps a one-entry sight cache
 * that is good for a single world tick. An obstacle gets its shape from a record, from AddVertex
 * or from one of the two Make methods. The corners, planes and boxes describe the same prism
 * several times over, so code that changes one has to carry the others along. Screen positions are
 * the map point with the height taken off y, which the boxes, the drawing and the sight area
 * share.
 */
#include "game/level/KTSightObstacle.h"

#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFGeoIntersection.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTSectorSightArea.h"
#include "game/level/KTSightObstacleRecord.h"

namespace {

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTsightobstacle", line, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

// Reports nothing itself, so that the caller can report the failure with its own line.
template <class T>
bool Field(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0;
}

// The mission world's tick; 0 without a running mission.
uint32_t WorldTick()
{
    const KTLevelWorld* world = KTLevelWorld::Current();
    return world ? world->WorldTick() : 0;
}

QFVector3 TopOf(const KTSightObstaclePoint& p) { return QFVector3(p.x, p.y, p.top); }
QFVector3 BaseOf(const KTSightObstaclePoint& p) { return QFVector3(p.x, p.y, p.base); }

}  // namespace

float KTSightCache::Get(uint32_t observerKey) const
{
    // Reset leaves the value in place, so without the test for 0 a reset cache would answer key 0
    // at tick 0 with the old value. A value stored at tick 50 is a miss at tick 51.
    if (observerKey == 0 || observerKey != key || tick != WorldTick()) return 0.0f;
    return value;
}

void KTSightCache::Set(uint32_t observerKey, float newValue)
{
    key = observerKey;
    value = newValue;
    tick = WorldTick();
}

void KTSightCache::Reset()
{
    key = 0;
    tick = 0;
}

KTSightCache& KTSightCache::Ground()
{
    static KTSightCache ground;
    return ground;
}

KTSightObstacle::KTSightObstacle() : serial(KTLevelCounters::sightObstacleSerial++) {}

KTSightObstacle::KTSightObstacle(uint32_t flagWord)
    : flags(flagWord), serial(KTLevelCounters::sightObstacleSerial++)
{
}

// Leaves bounds3 and the two planes to the caller. A corner at (10, 50) with top 20 extends the
// screen box to (10, 30). One base other than 0 clears the ground flag, and later corners do not
// set it again.
void KTSightObstacle::AddVertex(const QFVector3& vertex, float base)
{
    points.Add(KTSightObstaclePoint{vertex.x, vertex.y, vertex.z, base});
    outline.Add(QFGeoPoint2D(vertex.x, vertex.y));
    mapBox.Extend(QFGeoPoint2D(vertex.x, vertex.y));
    screenBox.Extend(QFGeoPoint2D(vertex.x, vertex.y - vertex.z));
    if (base != 0.0f) grounded = false;
}

int32_t KTSightObstacle::Build(QFFile& file, const QFVector<KTMaterialZone*>& table, uint32_t record)
{
    const uint32_t start = file.Position();
    KTSightObstacleRecord read;
    // The steps stop at the first failure, so zones are attached only to an obstacle the record
    // was applied to.
    if (!read.Read(file) || !read.ApplyTo(*this, record) ||
        !read.AttachZones(*this, table, KTFastFindGrid::GetInstance(), record)) {
        return -1;
    }
    return static_cast<int32_t>(file.Position() - start);
}

bool KTSightObstacle::BuildLegacy(QFFile& file)
{
    // The same record up to the area byte, without the ground rule for the bases; the pair
    // comes as layer, then sector id.
    uint16_t n = 0;
    if (!Field(file, n)) return Failed(file, __LINE__);
    // A corner takes 16 bytes, so 3 corners need 48. The count is checked before memory is
    // reserved or a corner read for it.
    if (static_cast<uint64_t>(n) * 16 > KTLevelChunkRead::Left(file)) {
        return ReportError(false, "KTsightobstacle", __LINE__,
                           "Serialize failed reason is %u corners of a sight obstacle do not fit in %u bytes",
                           n, KTLevelChunkRead::Left(file));
    }
    KTSightObstacleRecord record;
    record.corners.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        KTSightObstacleRecord::Corner c;
        // The base comes before the top here, while Serialize puts the top first.
        if (!Field(file, c.x) || !Field(file, c.y) || !Field(file, c.base) || !Field(file, c.top))
            return Failed(file, __LINE__);
        record.corners.push_back(c);
    }
    for (float& v : record.box) {
        if (!Field(file, v)) return Failed(file, __LINE__);
    }
    if (!Field(file, record.areaByte)) return Failed(file, __LINE__);
    // The layer and sector id are in the file only when the area byte is not 0; reading them
    // regardless would misplace all that follows.
    if (record.areaByte && (!Field(file, record.layer) || !Field(file, record.sectorId)))
        return Failed(file, __LINE__);
    // Read only to step over the record's last field.
    float dropped = 0.0f;
    if (!Field(file, record.byteA) || !Field(file, record.byteB) || !Field(file, record.byteC) ||
        !Field(file, record.groundMaterial) || !Field(file, heightSpeedFactor) ||
        !Field(file, groundSpeedFactor) || !Field(file, legacyFlag) || !Field(file, dropped)) {
        return Failed(file, __LINE__);
    }
    return record.ApplyTo(*this, 0);
}

KTSectorSightArea* KTSightObstacle::Clone()
{
    // The sector copies the corners and screen box as they are now, and each call makes a new one
    // and replaces the pointer.
    sightArea = new KTSectorSightArea(*this);
    return sightArea;
}

void KTSightObstacle::Offset(const QFGeoVector2D& v) { OffsetParts(QFVector3(v.x, v.y, 0)); }

void KTSightObstacle::OffsetParts(const QFVector3& v)
{
    for (uint32_t i = 0; i < points.Count(); ++i) {
        KTSightObstaclePoint& p = points.At(i);
        p.x += v.x;
        p.y += v.y;
        p.top += v.z;
        p.base += v.z;
    }
    topPlane.Translate(v);
    basePlane.Translate(v);
    bounds3.xmin += v.x;
    bounds3.xmax += v.x;
    bounds3.ymin += v.y;
    bounds3.ymax += v.y;
    bounds3.zmin += v.z;
    bounds3.zmax += v.z;
    mapBox.Translate(QFGeoVector2D(v.x, v.y));
    // Height counts against y on the screen: a move by (4, 10, 6) shifts this box by (4, 4).
    screenBox.Translate(QFGeoVector2D(v.x, v.y - v.z));
}

void KTSightObstacle::Draw(QFDrawManager& drawManager, int32_t surface, const QFGeoBoundingBox2D& view,
                           uint16_t colour) const
{
    const uint16_t n = static_cast<uint16_t>(points.Count());
    if (n == 0) return;
    const QFGeoVector2D origin(view.min.x, view.min.y);
    auto line = [&](const QFGeoPoint2D& a, const QFGeoPoint2D& b) {
        // An edge with no segment inside the view gives null below and is not drawn.
        const QFGeoIntersection clipped = view.ClipSegment(QFGeoSegment2D(a, b));
        if (const QFGeoSegment2D* s = clipped.GetSegment())
            drawManager.DrawLine(surface, s->start.Minus(origin), s->end.Minus(origin), colour);
    };
    // Starting from the last corner makes the first pass draw the closing edges.
    const KTSightObstaclePoint& last = points.At(n - 1u);
    QFGeoPoint2D previousTop(last.x, last.y - last.top), previousBase(last.x, last.y - last.base);
    for (uint16_t i = 0; i < n; ++i) {
        const KTSightObstaclePoint& p = points.At(i);
        const QFGeoPoint2D top(p.x, p.y - p.top), base(p.x, p.y - p.base);
        line(top, base);
        line(previousBase, base);
        line(previousTop, top);
        previousTop = top;
        previousBase = base;
    }
}

bool KTSightObstacle::Serialize(QFFile& file)
{
    const bool reading = file.IsReading();
    // The count itself is not in the file, so a reading obstacle must already hold as many points
    // as were written.
    const uint32_t n = points.Count();
    for (uint32_t i = 0; i < n; ++i) {
        // Works on a copy, so a corner whose fields cannot all be read keeps its old values.
        KTSightObstaclePoint p = points.At(i);
        if (!Field(file, p.x) || !Field(file, p.y) || !Field(file, p.top) || !Field(file, p.base))
            return Failed(file, __LINE__);
        // The outline may hold fewer corners than the points. The map position then stands in, so
        // that a flat point goes with each corner and the layout stays the same.
        QFGeoPoint2D flat = i < outline.PointCount() ? outline.Point(i) : QFGeoPoint2D(p.x, p.y);
        flat.Serialize(file);
        if (reading) {
            points.At(i) = p;
            if (i < outline.PointCount()) {
                outline.SetPoint(flat, i);
            } else {
                outline.Add(flat);
            }
        }
    }
    // The planes and boxes report their own failures; the ground byte closes the record.
    topPlane.Serialize(file);
    basePlane.Serialize(file);
    bounds3.Serialize(file);
    mapBox.Serialize(file);
    screenBox.Serialize(file);
    uint8_t onGround = grounded ? 1 : 0;
    if (!Field(file, onGround)) return Failed(file, __LINE__);
    if (reading) grounded = onGround != 0;
    return true;
}

// Appends its corners, while the planes are taken from points 0 to 2, so the obstacle should hold
// no points beforehand. The boxes are left alone.
void KTSightObstacle::MakeUnitSquare()
{
    // A flat square lying at height 1.0: top and base meet.
    constexpr float kHeight = 1.0f;
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& c : corners) {
        points.Add(KTSightObstaclePoint{c[0], c[1], kHeight, kHeight});
        outline.Add(QFGeoPoint2D(c[0], c[1]));
    }
    grounded = false;
    outline.GetConvexity();
    topPlane = QFTriangle(TopOf(points.At(0)), TopOf(points.At(1)), TopOf(points.At(2)));
    basePlane = QFTriangle(BaseOf(points.At(0)), BaseOf(points.At(1)), BaseOf(points.At(2)));
    topPlane.Update();
    basePlane.Update();
    flags = BlockTest1Flag | UnitSquareFlag;
}

// With position (0, 0, 0), direction (0, 2) and size (10, 4, 30) the centre is about (0, 16.38).
// The corners lie at x -5 and 5 and y about 14.74 and 18.02, with heights from 0 to 30.
void KTSightObstacle::MakeOrientedBox(const QFVector3& position, const QFGeoVector2D& direction,
                                      const QFVector3& size)
{
    // The view's foreshortening of the ground's y axis (cos 35 degrees).
    constexpr float kSlant = 0.81915206f;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A zero direction gives zero axes instead of a division by zero, and all four corners then
    // fall on the position.
    float ux = length > 0.0f ? direction.x / length : 0.0f, uy = length > 0.0f ? direction.y / length : 0.0f;
    // The cross axis is taken before the slant is applied; taken afterwards, its x part would be
    // shortened as well.
    float wx = -uy, wy = ux;
    uy *= kSlant;
    wy *= kSlant;
    const float cx = position.x + 20.0f * ux, cy = position.y + 20.0f * uy;
    const float base = position.z, top = position.z + size.z;
    const float hw = size.x / 2.0f, hu = size.y / 2.0f;
    const float k[4][2] = {{cx - hw * wx - hu * ux, cy - hw * wy - hu * uy},
                           {cx - hw * wx + hu * ux, cy - hw * wy + hu * uy},
                           {cx + hw * wx + hu * ux, cy + hw * wy + hu * uy},
                           {cx + hw * wx - hu * ux, cy + hw * wy - hu * uy}};
    // Both must be emptied first, since Extend only widens them and the box's former place would
    // stay included.
    bounds3.Reset();
    screenBox.Invalidate();
    // The box always has exactly four corners, however many the obstacle held before.
    points.Clear();
    outline.Clear();
    for (const auto& c : k) {
        points.Add(KTSightObstaclePoint{c[0], c[1], top, base});
        outline.Add(QFGeoPoint2D(c[0], c[1]));
        bounds3.Extend(c[0], c[1], base);
        bounds3.Extend(c[0], c[1], top);
        // Tops and bases both count here, whereas AddVertex extends the screen box by the top
        // alone.
        screenBox.Extend(QFGeoPoint2D(c[0], c[1] - top));
        screenBox.Extend(QFGeoPoint2D(c[0], c[1] - base));
    }
    // Holds even with the base at height 0, so the underside's own plane counts and not just the
    // top.
    grounded = false;
    topPlane = QFTriangle(TopOf(points.At(0)), TopOf(points.At(1)), TopOf(points.At(2)));
    basePlane = QFTriangle(BaseOf(points.At(0)), BaseOf(points.At(1)), BaseOf(points.At(2)));
    // Each plane is updated after its three corners are set, as GroundPlane does.
    topPlane.Update();
    basePlane.Update();
    mapBox.Extend(QFGeoPoint2D(bounds3.xmin, bounds3.ymin));
    mapBox.Extend(QFGeoPoint2D(bounds3.xmax, bounds3.ymax));
}
