#pragma once
// The vector of 2-D points, with the template's stale flag.

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFVector.h"

class QFPointList2D : public QFVector<QFGeoPoint2D> {
public:
    // The segment from point i to point i + 1; there is no wrap to point 0.
    QFGeoSegment2D SegmentAt(uint32_t i) const { return QFGeoSegment2D(At(i), At(i + 1)); }
    // Moves every point; nothing else changes.
    void Translate(const QFGeoVector2D& v);
};

// Empty, built at start-up; the pathfinder hands it out where it has no points to give.
extern QFPointList2D g_emptyPointList2D;
