#pragma once
// A polygon over a list of points, closed implicitly from the last point to the first. Its
// cache flags follow the same rule as the vector polygon's: every change of the points clears
// both. Reading a point moves the list's cursor, so reads need the polygon itself, not a copy.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFList.h"

class QFGeoVectorPolygon2D;

class QFGeoPolygon2D {
public:
    QFGeoPolygon2D() = default;
    QFGeoPolygon2D(const QFGeoPolygon2D& other) { CopyFrom(other); }
    explicit QFGeoPolygon2D(const QFGeoVectorPolygon2D& other) { CopyFromVector(other); }
    QFGeoPolygon2D& operator=(const QFGeoPolygon2D& other)
    {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    void CopyFrom(const QFGeoPolygon2D& other);
    void CopyFromVector(const QFGeoVectorPolygon2D& other);

    uint32_t PointCount() const { return m_points.Count(); }
    QFGeoPoint2D Point(uint32_t index) { return m_points.At(static_cast<int32_t>(index)); }
    void Add(const QFGeoPoint2D& p)
    {
        m_points.Append(p);
        Invalidate();
    }
    void RemoveAt(uint32_t index)
    {
        m_points.RemoveAt(static_cast<int32_t>(index));
        Invalidate();
    }
    void Clear()
    {
        m_points.Clear();
        Invalidate();
    }

    uint16_t StoredConvexity() const { return m_convexity; }
    uint16_t StoredOrientation() const { return m_orientation; }
    bool IsConvexityValid() const { return m_convexityValid; }
    bool IsOrientationValid() const { return m_orientationValid; }

private:
    void Invalidate()
    {
        m_convexityValid = false;
        m_orientationValid = false;
    }

    QFList<QFGeoPoint2D> m_points;
    uint16_t m_convexity = 3;
    uint16_t m_orientation = 7;
    bool m_convexityValid = true;
    bool m_orientationValid = true;
};
