#include "QFLibNG/QFGeoIntersection.h"

#include "QFLibNG/QFGeoPolygon2D.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFList.h"

QFGeoIntersection::QFGeoIntersection(const QFGeoSegment2D& segment) { SetSegment(segment); }

QFGeoIntersection& QFGeoIntersection::operator=(const QFGeoIntersection& other)
{
    if (this != &other) CopyFrom(other);
    return *this;
}

void QFGeoIntersection::CopyFrom(const QFGeoIntersection& other)
{
    if (this == &other) return;
    // A figure held before the copy would otherwise be lost.
    Release();
    const void* f = other.m_figure;
    switch (other.m_kind) {
    case Point: m_figure = new QFGeoPoint2D(*static_cast<const QFGeoPoint2D*>(f)); break;
    case Line: m_figure = new QFGeoLine2D(*static_cast<const QFGeoLine2D*>(f)); break;
    case Ray: m_figure = new QFGeoRay2D(*static_cast<const QFGeoRay2D*>(f)); break;
    case Segment: m_figure = new QFGeoSegment2D(*static_cast<const QFGeoSegment2D*>(f)); break;
    case PointList: m_figure = new QFList<QFGeoPoint2D>(*static_cast<const QFList<QFGeoPoint2D>*>(f)); break;
    case Polygon: m_figure = new QFGeoPolygon2D(*static_cast<const QFGeoPolygon2D*>(f)); break;
    default: m_figure = nullptr; break;
    }
    m_kind = other.m_kind;
    m_value1 = other.m_value1;
    m_value2 = other.m_value2;
}

void QFGeoIntersection::Release()
{
    switch (m_kind) {
    case Point: delete static_cast<QFGeoPoint2D*>(m_figure); break;
    case Line: delete static_cast<QFGeoLine2D*>(m_figure); break;
    case Ray: delete static_cast<QFGeoRay2D*>(m_figure); break;
    case Segment: delete static_cast<QFGeoSegment2D*>(m_figure); break;
    case PointList: delete static_cast<QFList<QFGeoPoint2D>*>(m_figure); break;
    case Polygon: delete static_cast<QFGeoPolygon2D*>(m_figure); break;
    default: break;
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
    auto* copy = new QFGeoPoint2D(point);
    Release();
    m_figure = copy;
    m_kind = Point;
}

void QFGeoIntersection::SetSegment(const QFGeoSegment2D& segment)
{
    auto* copy = new QFGeoSegment2D(segment);
    Release();
    m_figure = copy;
    m_kind = Segment;
}

const QFGeoPoint2D* QFGeoIntersection::GetPoint() const
{
    return m_kind == Point ? static_cast<const QFGeoPoint2D*>(m_figure) : nullptr;
}

const QFGeoSegment2D* QFGeoIntersection::GetSegment() const
{
    return m_kind == Segment ? static_cast<const QFGeoSegment2D*>(m_figure) : nullptr;
}
