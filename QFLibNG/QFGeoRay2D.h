#pragma once
// The half line that starts at its first point and passes through its second.

#include "QFLibNG/QFGeoLine2D.h"

class QFGeoRay2D : public QFGeoLine2D {
public:
    QFGeoRay2D() = default;
    QFGeoRay2D(const QFGeoPoint2D& start_, const QFGeoPoint2D& end_) : QFGeoLine2D(start_, end_) {}
    QFGeoRay2D(const QFGeoLine2D& figure) : QFGeoLine2D(figure) {}

    QFGeoIntersection IntersectSegment(const QFGeoSegment2D& segment) const;
    bool CrossesSegment(const QFGeoSegment2D& segment) const;
};
