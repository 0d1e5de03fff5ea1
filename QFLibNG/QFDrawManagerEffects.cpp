// The draw manager's software effects: the surfaces are locked by id and handed, as viewports,
// to the kernels of QFSoftBlit, QFWideLine and QFPolygonFill.

#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFGeoPolygon2D.h"
#include "QFLibNG/QFSoftBlit.h"
#include "QFLibNG/QFWideLine.h"

namespace {

constexpr const char* kSource = "QFDrawManager";

// Copies the corners unchanged, so the maximum stays exclusive: a box from (10, 20) to (14, 23)
// covers 4 by 3 pixels.
QFBlitBox ToBox(const QFGeoBoundingBox2D& b) { return {b.min.x, b.min.y, b.max.x, b.max.y}; }

// The boxes as the kernels take them; null stays null.
struct Boxes {
    QFBlitBox source, destination;
    const QFBlitBox* s = nullptr;
    const QFBlitBox* d = nullptr;
    Boxes(const QFGeoBoundingBox2D* sb, const QFGeoBoundingBox2D* db)
    {
        // The pointer is set only when a box was given. Without one the box member stays unset and
        // must not be read, which is why the kernels get the pointer.
        if (sb) source = ToBox(*sb), s = &source;
        if (db) destination = ToBox(*db), d = &destination;
    }
};

// Converts the points in polygon order, one corner for each, because the fill takes a plain array.
// A polygon without points gives an empty vector.
std::vector<QFPolygonCorner> CornersOf(QFGeoPolygon2D& polygon)
{
    std::vector<QFPolygonCorner> corners(polygon.PointCount());
    for (uint32_t i = 0; i < polygon.PointCount(); ++i) {
        const QFGeoPoint2D p = polygon.Point(i);
        corners[i] = {p.x, p.y};
    }
    return corners;
}

// The common frame of the translucent, shaded and shadowed blits: lock the source, then the
// destination unless it is the source; draw; release the source, then the destination.
template <class Draw>
bool WithSourceAndDestination(QFDrawManager& dm, int32_t sourceId, int32_t destinationId, bool namedIds,
                              Draw draw)
{
    QFViewport source, destination;
    if (!dm.LockViewport(sourceId, source)) {
        if (namedIds)
            return ReportError(false, kSource, __LINE__, "Cannot get source surface viewport id = %d",
                               sourceId);
        return ReportError(false, kSource, __LINE__, "Cannot get source surface viewport");
    }
    // The ids are compared exactly as passed in. When they are equal the surface is locked once,
    // and the matching condition below keeps it from being released twice.
    const bool own = destinationId != sourceId;
    if (own && !dm.LockViewport(destinationId, destination)) {
        // The source is already locked here and must be given back, or it would stay locked for
        // this thread after the failure.
        dm.Unlock(sourceId);
        if (namedIds)
            return ReportError(false, kSource, __LINE__, "Cannot get destination surface viewport id = %d",
                               destinationId);
        return ReportError(false, kSource, __LINE__, "Cannot get destination surface viewport");
    }
    // For a blit within one surface both arguments are the same viewport object. The second
    // viewport was never filled in that case and must not be handed on.
    bool drawn = draw(source, own ? destination : source);
    // A failed release replaces the draw result, but the destination is still released afterwards.
    if (!dm.Unlock(sourceId))
        drawn = ReportError(false, kSource, __LINE__, "Release of the source surface failed");
    if (own && !dm.Unlock(destinationId))
        drawn = ReportError(false, kSource, __LINE__, "Release of the destination surface failed");
    return drawn;
}

}  // namespace

bool QFDrawManager::AlphaBlit(int32_t sourceId, const QFGeoBoundingBox2D* sourceBox, int32_t destinationId,
                              const QFGeoBoundingBox2D* destinationBox, int32_t alphaId, uint32_t flags)
{
    // The kernel gets the pixel format through the flag bits, so the stored code is merged into
    // the caller's flags.
    flags |= m_pixelFormatCode;
    QFViewport source, alpha, destination;
    if (!LockViewport(sourceId, source))
        return ReportError(false, kSource, __LINE__, "Cannot get source surface viewport");
    // Alpha and destination borrow the source's viewport when they share its id. With source 5,
    // alpha 5 and destination 1, surface 5 is locked once and serves as both source and alpha,
    // while surface 1 gets its own lock.
    const bool ownAlpha = alphaId != sourceId, ownDestination = destinationId != sourceId;
    if (ownAlpha && !LockViewport(alphaId, alpha)) {
        Unlock(sourceId);
        return ReportError(false, kSource, __LINE__, "Cannot get alpha surface viewport");
    }
    if (ownDestination && !LockViewport(destinationId, destination)) {
        Unlock(sourceId);
        // Alpha is released only if it took its own lock; otherwise the source's unlock has
        // already covered it.
        if (ownAlpha) Unlock(alphaId);
        return ReportError(false, kSource, __LINE__, "Cannot get destination surface viewport");
    }
    const Boxes boxes(sourceBox, destinationBox);
    const bool drawn = QFSoftBlit::AlphaBlit(source, boxes.s, ownDestination ? destination : source, boxes.d,
                                             ownAlpha ? alpha : source, flags);
    // The locks are released in reverse order of locking. A failed release is reported but, unlike
    // in the two-surface blits, leaves the draw result as it was.
    if (ownDestination && !Unlock(destinationId))
        ReportError(false, kSource, __LINE__, "Cannot release destination surface viewport");
    if (ownAlpha && !Unlock(alphaId))
        ReportError(false, kSource, __LINE__, "Cannot release alpha surface viewport");
    if (!Unlock(sourceId)) ReportError(false, kSource, __LINE__, "Cannot release source surface viewport");
    return drawn;
}

bool QFDrawManager::BlitTranslucent(int32_t sourceId, const QFGeoBoundingBox2D* sourceBox,
                                    int32_t destinationId, const QFGeoBoundingBox2D* destinationBox,
                                    uint16_t percent, uint32_t flags)
{
    const Boxes boxes(sourceBox, destinationBox);
    return WithSourceAndDestination(*this, sourceId, destinationId, true, [&](QFViewport& s, QFViewport& d) {
        return QFSoftBlit::Translucent(s, boxes.s, d, boxes.d, percent, flags);
    });
}

bool QFDrawManager::BlitSoftware(int32_t sourceId, const QFGeoBoundingBox2D* sourceBox, int32_t destinationId,
                                 const QFGeoBoundingBox2D* destinationBox, uint16_t marker, uint16_t percent,
                                 uint32_t flags)
{
    const Boxes boxes(sourceBox, destinationBox);
    return WithSourceAndDestination(*this, sourceId, destinationId, false, [&](QFViewport& s, QFViewport& d) {
        return QFSoftBlit::Software(s, boxes.s, d, boxes.d, marker, percent, flags);
    });
}

bool QFDrawManager::BlitShadowed(int32_t sourceId, const QFGeoBoundingBox2D* sourceBox, int32_t destinationId,
                                 const QFGeoBoundingBox2D* destinationBox, uint16_t marker, uint16_t percent,
                                 uint16_t tint, uint32_t flags)
{
    const Boxes boxes(sourceBox, destinationBox);
    return WithSourceAndDestination(*this, sourceId, destinationId, false, [&](QFViewport& s, QFViewport& d) {
        return QFSoftBlit::Shadowed(s, boxes.s, d, boxes.d, marker, percent, tint, flags);
    });
}

bool QFDrawManager::DrawWideLine(int32_t id, const QFGeoPoint2D& start, const QFGeoPoint2D& end,
                                 float thickness, uint16_t colour)
{
    // Equal points are turned away before any lock is taken, and without a report.
    if (start == end) return false;
    QFViewport viewport;
    if (!LockViewport(id, viewport))
        return ReportError(false, kSource, __LINE__, "Cannot get source surface viewport");
    const bool drawn = QFWideLine::Draw(viewport, start.x, start.y, end.x, end.y, thickness, colour);
    Unlock(id);
    return drawn;
}

bool QFDrawManager::PreparePolygonEdges(QFGeoPolygon2D& polygon, const QFGeoVector2D& offset)
{
    // The corner array lives only for this call; what lasts is the edge data in m_polygonFill,
    // which DrawPolygon's fill then works from.
    const std::vector<QFPolygonCorner> corners = CornersOf(polygon);
    return m_polygonFill.PrepareEdges(corners.data(), corners.size(), offset.x, offset.y);
}

bool QFDrawManager::DrawPolygon(int32_t sourceId, int32_t destinationId, QFGeoPolygon2D& polygon,
                                uint32_t scale, int32_t originX, int32_t originY, uint32_t colour,
                                uint32_t opacity)
{
    // Runs before any surface is locked, so a failure has nothing to release. The fill below uses
    // the edges left in m_polygonFill, so no other polygon may be prepared in between.
    if (!PreparePolygonEdges(polygon, QFGeoVector2D())) return false;
    // Both ids are normalised before they are compared. Source 0 with destination 1 becomes 1 and
    // 1, which counts as one surface and takes one lock.
    if (sourceId == 0) sourceId = 1;
    if (destinationId == 0) destinationId = 1;
    QFViewport destination, source;
    // The destination is locked first here, the opposite of the blits, so when the source lock
    // fails it is the destination that has to be given back.
    if (!LockViewport(destinationId, destination))
        return ReportError(false, kSource, __LINE__, "Cannot get source surface viewport");
    const bool own = sourceId != destinationId;
    if (own && !LockViewport(sourceId, source)) {
        Unlock(destinationId);
        return ReportError(false, kSource, __LINE__, "Cannot get source surface viewport");
    }
    m_polygonFill.Fill(own ? source : destination, destination, scale, originX, originY, colour, opacity);
    if (own) Unlock(sourceId);
    Unlock(destinationId);
    return true;
}

uint16_t QFDrawManager::PackRGB(uint8_t red, uint8_t green, uint8_t blue) const
{
    // The packing follows m_bitDepth at the time of the call, so a packed colour belongs to that
    // depth and should be packed again after it changes.
    return QFWideLine::PackRGB(m_bitDepth, red, green, blue);
}

bool QFDrawManager::IsVisible(const QFGeoBoundingBox2D& box) const
{
    // Tests against the current screen size, not the size of a surface. At 640 by 480 the screen
    // box ends at (640, 480), exclusive, so its last pixel is (639, 479).
    return box.Intersects(QFGeoBoundingBox2D(0, 0, m_width, m_height));
}
