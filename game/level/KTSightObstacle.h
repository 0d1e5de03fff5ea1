#pragma once
// A sight obstacle as the grid sees it; obstacles with flag bit 4 are projection areas, the
// raised surfaces elements stand on. The level's obstacle records are read into these.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoVectorPolygon2D.h"
#include "QFLibNG/QFTriangle.h"
#include "QFLibNG/QFVector.h"
#include "QFLibNG/QFVector3.h"

class KTMaterialZone;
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
    // The outline's vertices in order with their heights, closed from the last to the first,
    // and the same vertices on the ground.
    QFVector<QFVector3> outline;
    QFGeoVectorPolygon2D footprint;
    // The heights of the top and of the underside over a map point; an obstacle that stands on
    // the ground has the ground plane for underside, and only its top is tested.
    // Both start as the ground plane, normal up, until the level data gives them.
    static QFTriangle GroundPlane()
    {
        QFTriangle plane(QFVector3(0, 0, 0), QFVector3(1, 0, 0), QFVector3(0, 1, 0));
        plane.Update();
        return plane;
    }
    QFTriangle top = GroundPlane();
    QFTriangle bottom = GroundPlane();
    bool standsOnGround = true;
    // What a thrown object keeps of its speed along and across the surface it bounces on.
    float horizontalRestitution = 1.0f;
    float verticalRestitution = 1.0f;
    // The ground material of a projection area.
    int32_t material = 0;
    // The material zones lying on a projection area, in the level's order; not owned.
    QFVector<KTMaterialZone*> materialZones;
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
