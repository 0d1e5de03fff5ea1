#pragma once
// A polygon over a vector of points, closed implicitly from the last point to the first. It
// caches two classifications of its outline; every change of the points invalidates both and
// leaves the stored values as they were.

#include <cstdint>

#include "QFLibNG/QFPointList2D.h"

class QFGeoBoundingBox2D;

class QFGeoVectorPolygon2D {
public:
    enum Convexity : uint16_t { Convex = 3, Concave = 4 };
    // Positive: every turn that is not straight has a positive cross product (clockwise on the
    // screen, where y grows downwards). Unclassified: the outline is concave.
    enum Orientation : uint16_t { Unclassified = 0, Positive = 5, Negative = 6, Straight = 7 };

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

    QFPointList2D m_points;
    // The cache is filled by the reading operations.
    mutable uint16_t m_convexity = Convex;
    mutable uint16_t m_orientation = Straight;
    mutable bool m_convexityValid = true;
    mutable bool m_orientationValid = true;

    friend class QFGeoPolygon2D;
};
