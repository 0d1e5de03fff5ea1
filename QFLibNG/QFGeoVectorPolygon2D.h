#pragma once
// A polygon over a vector of points, closed implicitly from the last point to the first, with
// the cached classes of its outline.

#include <cstdint>

#include "QFLibNG/QFGeoOutlineClasses.h"
#include "QFLibNG/QFPointList2D.h"

class QFGeoBoundingBox2D;

class QFGeoVectorPolygon2D : public QFGeoOutlineClasses {
public:
    QFGeoVectorPolygon2D() = default;
    QFGeoVectorPolygon2D(const QFGeoVectorPolygon2D& other) { CopyFrom(other); }
    QFGeoVectorPolygon2D& operator=(const QFGeoVectorPolygon2D& other)
    {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    void CopyFrom(const QFGeoVectorPolygon2D& other);

    uint32_t PointCount() const { return m_points.Count(); }
    const QFGeoPoint2D& Point(uint32_t index) const { return m_points.At(index); }
    const QFPointList2D& Points() const { return m_points; }
    void Add(const QFGeoPoint2D& p);
    // Before the index; at the end when the index equals the count.
    void Insert(const QFGeoPoint2D& p, uint32_t index);
    void SetPoint(const QFGeoPoint2D& p, uint32_t index);
    void Clear();

    // Computed only when the stored class no longer describes the points.
    uint16_t GetConvexity() const;
    // Crossing count towards +x; points on the outline count as inside.
    bool ContainsPoint(const QFGeoPoint2D& p) const;
    bool IntersectsBox(const QFGeoBoundingBox2D& box) const;

private:
    QFPointList2D m_points;
};
