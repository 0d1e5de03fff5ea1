#pragma once
// The closed piece between two points: grid lines, sight lines, shots.

#include "QFLibNG/QFGeoRay2D.h"

class QFGeoBoundingBox2D;

class QFGeoSegment2D : public QFGeoRay2D {
public:
    QFGeoSegment2D() = default;
    QFGeoSegment2D(const QFGeoPoint2D& start_, const QFGeoPoint2D& end_) : QFGeoRay2D(start_, end_) {}
    QFGeoSegment2D(const QFGeoLine2D& figure) : QFGeoRay2D(figure) {}

    QFGeoIntersection Intersect(const QFGeoSegment2D& other) const;
    QFGeoIntersection IntersectLine(const QFGeoLine2D& line) const { return line.IntersectSegment(*this); }
    QFGeoIntersection IntersectRay(const QFGeoRay2D& ray) const { return ray.IntersectSegment(*this); }

    // Exact tests with no tolerance; the crossing tests reject with the ends' boxes first.
    bool Crosses(const QFGeoSegment2D& other) const;
    bool IsCrossedByRay(const QFGeoRay2D& ray) const { return ray.CrossesSegment(*this); }
    bool IntersectsBox(const QFGeoBoundingBox2D& box) const;
    bool ContainsPoint(const QFGeoPoint2D& p) const;
    bool ProjectsInside(const QFGeoPoint2D& p) const;
    float DistanceTo(const QFGeoPoint2D& p) const;
    void ClosestPoint(const QFGeoPoint2D& p, QFGeoPoint2D& out) const;
};
