/*
 * Copies a polygon's points together with its cached outline classes.
 */
#include "QFLibNG/QFGeoPolygon2D.h"

#include "QFLibNG/QFGeoVectorPolygon2D.h"

void QFGeoPolygon2D::CopyFrom(const QFGeoPolygon2D& other)
{
    if (this == &other) return;
    m_points = other.m_points;
    CopyClassesFrom(other);
}

void QFGeoPolygon2D::CopyFromVector(const QFGeoVectorPolygon2D& other)
{
    Clear();
    for (uint32_t i = 0; i < other.PointCount(); ++i) Add(other.Point(i));
    // Must come last: Clear and Add both reset the flags.
    CopyClassesFrom(other);
}
