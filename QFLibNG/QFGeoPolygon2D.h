#pragma once
// A polygon over a list of points, closed implicitly from the last point to the first, with the
// cached classes of its outline. Reading a point moves the list's cursor, so reads are not const.

#include <cstdint>

#include "QFLibNG/QFGeoOutlineClasses.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFList.h"

class QFGeoVectorPolygon2D;

class QFGeoPolygon2D : public QFGeoOutlineClasses {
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
        InvalidateClasses();
    }
    void RemoveAt(uint32_t index)
    {
        m_points.RemoveAt(static_cast<int32_t>(index));
        InvalidateClasses();
    }
    void Clear()
    {
        m_points.Clear();
        InvalidateClasses();
    }

private:
    QFList<QFGeoPoint2D> m_points;
};
