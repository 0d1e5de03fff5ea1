#pragma once
// A sight obstacle: a prism of the level, an outline of corners in the map plane with a base
// and a top height each, closed at the top by a plane. It stops lines of sight and of fire, and
// one with the projection-area bit is a floor elements stand on. The level's obstacle records
// are read into these; the mobile elements carry their own and move them with themselves.

#include <cstdint>

#include "QFLibNG/QFBox3.h"
#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoVectorPolygon2D.h"
#include "QFLibNG/QFTriangle.h"
#include "QFLibNG/QFVector.h"
#include "QFLibNG/QFVector3.h"

class KTMaterialZone;
class KTSectorSightArea;
class QFDrawManager;
class QFFile;

struct KTSightObstaclePoint {
    float x = 0.0f;
    float y = 0.0f;
    float top = 0.0f;   // the height of the floor surface at the corner
    float base = 0.0f;  // the height of the underside
};

// One value per observer and per world tick: what the sight code worked out for this obstacle
// (or, the global one, for the ground) the last time it was asked. The key is the observer's
// element id + 1, so that 0 names no observer and never hits.
struct KTSightCache {
    uint32_t key = 0;
    float value = 0.0f;
    uint32_t tick = 0;

    // The stored value while key and the world's tick are the stored ones; 0.0 otherwise, and a
    // stored 0.0 reads as a miss.
    float Get(uint32_t observerKey) const;
    void Set(uint32_t observerKey, float newValue);
    // Forgets key and tick; the value stays.
    void Reset();

    // The ground's cache, for the places with no obstacle under them.
    static KTSightCache& Ground();
};

class KTSightObstacle {
public:
    static constexpr uint32_t BlockTest1Flag = 0x01;
    static constexpr uint32_t BlockTest2Flag = 0x02;
    static constexpr uint32_t ProjectionAreaFlag = 0x04;
    static constexpr uint32_t Test1ExtraFlag = 0x08;
    static constexpr uint32_t UnitSquareFlag = 0x10;
    static constexpr uint32_t ShadowFlag = 0x20;

    uint32_t flags = BlockTest1Flag | BlockTest2Flag;
    uint32_t serial = 0;
    uint8_t active = 1;
    QFBox3 bounds3;
    QFGeoBoundingBox2D mapBox;
    // The box of the corners as seen on the screen: each corner lifted by its top height.
    QFGeoBoundingBox2D screenBox;
    // The corners in outline order with their heights, closed from the last to the first, and
    // the same corners on the ground.
    QFVector<KTSightObstaclePoint> points;
    QFGeoVectorPolygon2D outline;
    // The heights of the top and of the underside over a map point; an obstacle that stands on
    // the ground has the ground plane for underside, and only its top is tested.
    // Both start as the ground plane, normal up, until the level data gives them.
    static QFTriangle GroundPlane()
    {
        QFTriangle plane(QFVector3(0, 0, 0), QFVector3(1, 0, 0), QFVector3(0, 1, 0));
        plane.Update();
        return plane;
    }
    QFTriangle topPlane = GroundPlane();
    QFTriangle basePlane = GroundPlane();
    bool grounded = true;
    // The layer and the sector id of a projection area; -1 for none.
    int16_t layer = -1;
    int16_t sectorId = -1;
    // What an element moving over the area keeps of its motion: across the surface (the
    // height) and along it (the ground); a thrown object bounces with them.
    float heightSpeedFactor = 1.0f;
    float groundSpeedFactor = 1.0f;
    // The ground material of a projection area.
    uint32_t groundMaterial = 0;
    // Kept from the older record form; nothing reads it.
    uint8_t legacyFlag = 0;
    // The material zones lying on a projection area, in the level's order; not owned.
    QFVector<KTMaterialZone*> materialZones;
    // Built by Clone; owned through the grid's sector table once registered.
    KTSectorSightArea* sightArea = nullptr;
    KTSightCache sightCache;

    // Both take the next serial number; the first blocks both segment tests.
    KTSightObstacle();
    explicit KTSightObstacle(uint32_t flagWord);
    virtual ~KTSightObstacle() = default;
    KTSightObstacle(const KTSightObstacle&) = delete;
    KTSightObstacle& operator=(const KTSightObstacle&) = delete;

    // Appends a corner (x, y at top height z) with its base height, to the points, the outline,
    // the map box and the screen box.
    void AddVertex(const QFVector3& vertex, float base = 0.0f);

    // One record of the mobile elements' sight obstacles: read, applied and its material zones
    // attached from the table given (registered with the current grid). Answers the bytes
    // read, -1 when the record is short (reported); record names it in the fatal reports.
    int32_t Build(QFFile& file, const QFVector<KTMaterialZone*>& table, uint32_t record = 0);
    // The older record form: the pair as layer then sector id, the two speed factors and the
    // legacy byte; no shadow byte and no zones. False when the record is short (reported).
    bool BuildLegacy(QFFile& file);

    // Makes the sight area sector of this obstacle (the corners lifted by their top heights).
    KTSectorSightArea* Clone();
    // Moves the obstacle in the map plane; the outline and the sight area stay.
    void Offset(const QFGeoVector2D& v);
    // Moves the obstacle in three dimensions; the screen box follows the map point moved up by
    // the height change. The outline and the ground flag stay.
    void OffsetParts(const QFVector3& v);
    // The debug wireframe: per corner the vertical edge, then the base and the top edge from the
    // previous corner, each clipped to the view box and drawn relative to its minimum corner.
    void Draw(QFDrawManager& drawManager, int32_t surface, const QFGeoBoundingBox2D& view,
              uint16_t colour) const;
    // The geometry of the points the obstacle already holds, the planes, the boxes and the
    // ground flag; no class signature.
    bool Serialize(QFFile& file);

    // The unit square (0, 0) to (1, 1) with base height 1.0 and flag word 0x11.
    void MakeUnitSquare();
    // Four corners round position + 20 along the direction, size.x across it and size.y along
    // it (the y components foreshortened as the view does), from position.z to position.z +
    // size.z.
    void MakeOrientedBox(const QFVector3& position, const QFGeoVector2D& direction, const QFVector3& size);
};
