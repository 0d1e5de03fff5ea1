/*
 * Keeps one figure of a run-time kind behind an untyped pointer, with m_kind as the only record of
 * its real type. Small figures are built in m_inline, so m_figure then points into the object
 * itself, while point lists and polygons sit on the heap. Copying, moving and releasing therefore
 * each switch on the kind to cast the pointer back. Replacing a figure follows one order: release
 * the old one while m_kind still describes it, build the new one, then set the kind.
 */
#include "QFLibNG/QFGeoIntersection.h"

#include <new>

#include "QFLibNG/QFGeoPolygon2D.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFList.h"

namespace {

// The alignment limit of 8 matches the alignas on m_inline.
template <typename Figure>
constexpr bool kFitsInside = sizeof(Figure) <= QFGeoIntersection::kInlineBytes && alignof(Figure) <= 8;
// The placement news below check nothing at run time, so this is what stops a grown figure from
// writing past m_inline. With 8-byte pointers a point takes 16 bytes, a vtable pointer and two
// floats, so a figure of two points fills all 32.
static_assert(kFitsInside<QFGeoPoint2D> && kFitsInside<QFGeoLine2D> && kFitsInside<QFGeoRay2D> &&
                  kFitsInside<QFGeoSegment2D>,
              "points, lines, rays and segments are held inside the result");

}  // namespace

QFGeoIntersection::QFGeoIntersection(const QFGeoPoint2D& point)
{
    m_figure = new (m_inline) QFGeoPoint2D(point);
    m_kind = Point;
}

QFGeoIntersection::QFGeoIntersection(const QFGeoSegment2D& segment)
{
    m_figure = new (m_inline) QFGeoSegment2D(segment);
    m_kind = Segment;
}

QFGeoIntersection& QFGeoIntersection::operator=(const QFGeoIntersection& other)
{
    if (this != &other) CopyFrom(other);
    return *this;
}

QFGeoIntersection& QFGeoIntersection::operator=(QFGeoIntersection&& other) noexcept
{
    if (this != &other) {
        // MoveFrom overwrites m_figure without looking at it, so a heap figure still held here
        // would leak.
        Release();
        MoveFrom(other);
    }
    return *this;
}

void QFGeoIntersection::MoveFrom(QFGeoIntersection& other) noexcept
{
    const void* f = other.m_figure;
    // An inline figure has to be rebuilt in this object's buffer: taking over the pointer would
    // leave it aimed at other's m_inline.
    switch (other.m_kind) {
        case Point:
            m_figure = new (m_inline) QFGeoPoint2D(*static_cast<const QFGeoPoint2D*>(f));
            break;
        case Line:
            m_figure = new (m_inline) QFGeoLine2D(*static_cast<const QFGeoLine2D*>(f));
            break;
        case Ray:
            m_figure = new (m_inline) QFGeoRay2D(*static_cast<const QFGeoRay2D*>(f));
            break;
        case Segment:
            m_figure = new (m_inline) QFGeoSegment2D(*static_cast<const QFGeoSegment2D*>(f));
            break;
        case PointList:
        case Polygon:
            m_figure = other.m_figure;  // the allocated figure changes hands
            // Without this null the Clear at the end would delete the figure that was just handed
            // over.
            other.m_figure = nullptr;
            break;
        default:
            m_figure = nullptr;
            break;
    }
    m_kind = other.m_kind;
    m_value1 = other.m_value1;
    m_value2 = other.m_value2;
    other.Clear();
}

void QFGeoIntersection::CopyFrom(const QFGeoIntersection& other)
{
    // Releasing first would destroy the source of a self-copy.
    if (this == &other) return;
    // A figure held before the copy would otherwise be lost.
    Release();
    const void* f = other.m_figure;
    switch (other.m_kind) {
        case Point:
            m_figure = new (m_inline) QFGeoPoint2D(*static_cast<const QFGeoPoint2D*>(f));
            break;
        case Line:
            m_figure = new (m_inline) QFGeoLine2D(*static_cast<const QFGeoLine2D*>(f));
            break;
        case Ray:
            m_figure = new (m_inline) QFGeoRay2D(*static_cast<const QFGeoRay2D*>(f));
            break;
        case Segment:
            m_figure = new (m_inline) QFGeoSegment2D(*static_cast<const QFGeoSegment2D*>(f));
            break;
        case PointList:
            m_figure = new QFList<QFGeoPoint2D>(*static_cast<const QFList<QFGeoPoint2D>*>(f));
            break;
        case Polygon:
            m_figure = new QFGeoPolygon2D(*static_cast<const QFGeoPolygon2D*>(f));
            break;
        default:
            m_figure = nullptr;
            break;
    }
    m_kind = other.m_kind;
    m_value1 = other.m_value1;
    m_value2 = other.m_value2;
}

// The kind picks the cast and the way to end the figure: inline ones get only a destructor call,
// as their storage belongs to this object, and heap ones are deleted. The null set at the end
// makes a second call harmless, such as the destructor's after Clear.
void QFGeoIntersection::Release() noexcept
{
    if (!m_figure) return;
    switch (m_kind) {
        case Point:
            static_cast<QFGeoPoint2D*>(m_figure)->~QFGeoPoint2D();
            break;
        case Line:
            static_cast<QFGeoLine2D*>(m_figure)->~QFGeoLine2D();
            break;
        case Ray:
            static_cast<QFGeoRay2D*>(m_figure)->~QFGeoRay2D();
            break;
        case Segment:
            static_cast<QFGeoSegment2D*>(m_figure)->~QFGeoSegment2D();
            break;
        case PointList:
            delete static_cast<QFList<QFGeoPoint2D>*>(m_figure);
            break;
        case Polygon:
            delete static_cast<QFGeoPolygon2D*>(m_figure);
            break;
        default:
            break;
    }
    m_figure = nullptr;
}

void QFGeoIntersection::Clear()
{
    Release();
    m_kind = None;
}

void QFGeoIntersection::SetPoint(const QFGeoPoint2D& point)
{
    // Copied before the release: the point may be this result's own figure.
    const QFGeoPoint2D copy(point);
    Release();
    m_figure = new (m_inline) QFGeoPoint2D(copy);
    m_kind = Point;
}

void QFGeoIntersection::SetSegment(const QFGeoSegment2D& segment)
{
    // The same aliasing as in SetPoint: the argument may be what GetSegment returned.
    const QFGeoSegment2D copy(segment);
    Release();
    m_figure = new (m_inline) QFGeoSegment2D(copy);
    m_kind = Segment;
}

// The pointer leads into this result's own buffer, so it is good only until the result is set,
// assigned, cleared or destroyed.
const QFGeoPoint2D* QFGeoIntersection::GetPoint() const
{
    return m_kind == Point ? static_cast<const QFGeoPoint2D*>(m_figure) : nullptr;
}

const QFGeoSegment2D* QFGeoIntersection::GetSegment() const
{
    return m_kind == Segment ? static_cast<const QFGeoSegment2D*>(m_figure) : nullptr;
}
