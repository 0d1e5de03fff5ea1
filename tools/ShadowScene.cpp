#include "tools/ShadowScene.h"

#include <cstdio>

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTSightObstacle.h"
#include "game/level/KTSightObstacleRecord.h"

namespace fixtures {

ShadowSceneBuilder::ShadowSceneBuilder(uint32_t columns, uint32_t rows)
{
    KTLevelCounters::ResetForMission();
    m_grid = std::make_unique<KTFastFindGrid>();
    m_grid->SetSize(columns, rows);
    m_grid->SetFloorCount(1);
}

ShadowSceneBuilder::~ShadowSceneBuilder() = default;

KTSightObstacle* ShadowSceneBuilder::Outline(const std::vector<QFVector3>& corners, float base,
                                             uint32_t flags)
{
    auto* o = new KTSightObstacle(flags);
    const float b = base < 0.1f ? 0.0f : base;
    for (const QFVector3& c : corners) {
        o->AddVertex(c, b);
        o->bounds3.Extend(c.x, c.y, b);
        o->bounds3.Extend(c.x, c.y, c.z);
    }
    o->outline.GetConvexity();
    if (corners.size() >= 3) {
        const QFVector3 &c0 = corners[0], &c1 = corners[1], &c2 = corners[2];
        o->topPlane.SetCorners(c1, c2, c0);
        o->basePlane.SetCorners(QFVector3(c1.x, c1.y, b), QFVector3(c2.x, c2.y, b), QFVector3(c0.x, c0.y, b));
        o->topPlane.Update();
        o->basePlane.Update();
        if (o->topPlane.GetNormal().z < 0.0f) {
            o->topPlane.SetCorners(c1, c0, c2);
            o->basePlane.SetCorners(QFVector3(c1.x, c1.y, b), QFVector3(c0.x, c0.y, b),
                                    QFVector3(c2.x, c2.y, b));
            o->topPlane.Update();
            o->basePlane.Update();
        }
    }
    m_grid->RegisterSightObstacle(o, 0, true);
    return o;
}

KTSightObstacle* ShadowSceneBuilder::Prism(float x0, float y0, float x1, float y1, float base, float top,
                                           uint32_t flags)
{
    return Outline(
        {QFVector3(x0, y0, top), QFVector3(x1, y0, top), QFVector3(x1, y1, top), QFVector3(x0, y1, top)},
        base, flags);
}

KTSightObstacle* ShadowSceneBuilder::Floor(float x0, float y0, float x1, float y1, float height,
                                           int16_t layer)
{
    KTSightObstacle* o = Prism(x0, y0, x1, y1, height - 10.0f, height, FloorFlags);
    o->layer = layer;
    o->sectorId = 0;
    return o;
}

KTSightObstacle* ShadowSceneBuilder::Record(const KTSightObstacleRecord& record)
{
    auto* o = new KTSightObstacle;
    KTSightObstacleRecord plain = record;
    plain.materialZones.clear();
    if (!plain.ApplyTo(*o, 0)) {
        delete o;
        return nullptr;
    }
    m_grid->RegisterSightObstacle(o, 0, true);
    return o;
}

KTLightZone* ShadowSceneBuilder::Light(const QFVector3& centre, float radius)
{
    auto* light = new KTLightZone;
    light->centre = centre;
    light->centre2D = QFGeoPoint2D(centre.x, centre.y - centre.z);
    light->radius = radius;
    light->strength = 1.0f;
    const QFGeoPoint2D c = light->centre2D;
    light->AddPoint(QFGeoPoint2D(c.x - radius, c.y - radius));
    light->AddPoint(QFGeoPoint2D(c.x + radius, c.y - radius));
    light->AddPoint(QFGeoPoint2D(c.x + radius, c.y + radius));
    light->AddPoint(QFGeoPoint2D(c.x - radius, c.y + radius));
    light->outline.GetConvexity();
    light->layer = 0;
    m_grid->RegisterSector(light, 0, true);
    return light;
}

std::unique_ptr<KTFastFindGrid> ShadowSceneBuilder::Compile()
{
    m_grid->CompileCellTables();
    return std::move(m_grid);
}

namespace {

std::string Format(const char* format, double a, double b)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string Box(const QFGeoBoundingBox2D& box)
{
    if (!box.IsValid()) return "invalid";
    return Format("(%g, %g)", box.min.x, box.min.y) + "-" + Format("(%g, %g)", box.max.x, box.max.y);
}

}  // namespace

std::string DumpRun(KTShadowRun& run)
{
    std::string text;
    const uint32_t n = run.Count();
    for (uint32_t i = 0; i < n; ++i) {
        const KTShadowVertexRef ref = run.At(static_cast<int32_t>(i));
        if (i) text += ' ';
        text += std::to_string(ref.pointIndex) + (ref.level ? "t" : "b");
    }
    return text;
}

std::string DumpShadowViewer(KTShadowPolygon& viewer)
{
    std::string text = "eye " + Format("(%g, %g", viewer.eye.x, viewer.eye.y) +
                       Format(", %g) range %g", viewer.eye.z, viewer.viewRange) + "\n";
    text +=
        "cone " + Box(viewer.coneBox) + ", " + std::to_string(viewer.coneFan.PointCount()) + " fan points\n";
    text += "screen " + Box(viewer.screenBox) + "\n";
    const uint32_t nt = viewer.targets.Count();
    for (uint32_t i = 0; i < nt; ++i) {
        const KTShadowTarget& t = *viewer.targets.At(static_cast<int32_t>(i));
        text += "target " + std::to_string(i) + ": " +
                (t.obstacle ? "floor " + std::to_string(t.obstacle->serial) + " layer " +
                                  std::to_string(t.obstacle->layer)
                            : std::string("ground")) +
                Format(", radius %g (raw %g)", t.radius, t.rawRadius) + ", box " + Box(t.box) + ", " +
                std::to_string(t.clipped.PointCount()) + " outline points\n";
    }
    const uint32_t ni = viewer.obstacleItems.Count();
    for (uint32_t i = 0; i < ni; ++i) {
        KTShadowObstacleItem& item = *viewer.obstacleItems.At(static_cast<int32_t>(i));
        text += "item " + std::to_string(i) + ": obstacle " + std::to_string(item.obstacle->serial) +
                (item.topSeen ? " top" : "") + (item.baseSeen ? " base" : "") +
                (item.castsOnLevel ? " level" : "") + (item.castsOnUpper ? " upper" : "") + "\n";
        const uint32_t nr = item.runs.Count();
        for (uint32_t r = 0; r < nr; ++r)
            text += "  run " + DumpRun(*item.runs.At(static_cast<int32_t>(r))) + "\n";
    }
    for (const KTShadowCastRecord& cast : viewer.castRecords) {
        text += "cast target " + std::to_string(cast.target) + " item " + std::to_string(cast.item) +
                (cast.fromBelow ? " from below"
                 : cast.upper   ? " upper"
                                : " level") +
                Format(", eye height %g\n", cast.eyeHeight, 0);
        for (const std::vector<QFVector3>& polygon : cast.polygons) {
            text += "  polygon";
            for (const QFVector3& p : polygon) text += Format(" (%g, %g", p.x, p.y) + Format(", %g)", p.z, 0);
            text += "\n";
        }
    }
    return text;
}

}  // namespace fixtures
