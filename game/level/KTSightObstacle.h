#pragma once
// A sight obstacle as the grid sees it; obstacles with flag bit 4 are projection areas, the
// raised surfaces elements stand on. The level's obstacle records are read into these.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoVectorPolygon2D.h"
#include "QFLibNG/QFVector.h"
#include "QFLibNG/QFVector3.h"

class KTSectorSightArea;

class KTSightObstacle {
public:
    static constexpr uint32_t ProjectionAreaFlag = 4;

    uint32_t flags = 3;
    uint32_t serial = 0;
    uint8_t active = 1;
    uint16_t floor = 0;
    uint16_t sectorIndex = 0xFFFF;
    QFGeoBoundingBox2D bounds;
    uint32_t groundMaterial = 0;  // handed to the elements standing on a projection area
    // The outline's vertices in order with their heights, closed from the last to the first,
    // and the same vertices on the ground.
    QFVector<QFVector3> outline;
    QFGeoVectorPolygon2D footprint;
    // Built by Clone; owned through the grid's sector table once registered.
    KTSectorSightArea* sightArea = nullptr;

    // Takes the next serial number.
    KTSightObstacle();
    virtual ~KTSightObstacle() = default;
    KTSightObstacle(const KTSightObstacle&) = delete;
    KTSightObstacle& operator=(const KTSightObstacle&) = delete;

    void AddVertex(const QFVector3& vertex);
    // Makes the sight area sector of this obstacle (the outline lifted by its heights).
    KTSectorSightArea* Clone();
};
