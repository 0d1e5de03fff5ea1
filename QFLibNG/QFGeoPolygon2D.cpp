#include "QFLibNG/QFGeoPolygon2D.h"

#include "QFLibNG/QFGeoVectorPolygon2D.h"

void QFGeoPolygon2D::CopyFrom(const QFGeoPolygon2D& other)
{
    if (this == &other) return;
    m_points = other.m_points;
    m_convexity = other.m_convexity;
    m_orientation = other.m_orientation;
    m_convexityValid = other.m_convexityValid;
    m_orientationValid = other.m_orientationValid;
}

void QFGeoPolygon2D::CopyFromVector(const QFGeoVectorPolygon2D& other)
{
    Clear();
    for (uint32_t i = 0; i < other.PointCount(); ++i) Add(other.Point(i));
    m_convexity = other.m_convexity;
    m_orientation = other.m_orientation;
    m_convexityValid = other.m_convexityValid;
    m_orientationValid = other.m_orientationValid;
}
