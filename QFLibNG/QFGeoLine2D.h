#pragma once
// The infinite line through two points. Rays and segments share this layout; only the way the
// intersection routines bound the figure differs.

#include "QFLibNG/QFGeoIntersection.h"
#include "QFLibNG/QFGeoPoint2D.h"

class QFGeoSegment2D;

class QFGeoLine2D {
public:
    QFGeoLine2D() = default;
    QFGeoLine2D(const QFGeoPoint2D& start_, const QFGeoPoint2D& end_) : start(start_), end(end_) {}

    QFGeoVector2D Direction() const { return end - start; }
    void SetEndFromVector(const QFGeoVector2D& v) { end = start + v; }
    // A horizontal line answers its start's x (XAt), a vertical one its start's y (YAt).
    float XAt(float y) const;
    float YAt(float x) const;

    QFGeoIntersection IntersectSegment(const QFGeoSegment2D& segment) const;

    QFGeoPoint2D start;
    QFGeoPoint2D end;
};
