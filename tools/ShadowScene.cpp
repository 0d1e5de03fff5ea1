/*
 * Builds small level scenes in memory and turns what the shadow viewer makes of them into text and
 * pictures. The builder's shape calls add their objects to one grid, which Compile finishes and
 * hands to the caller. ShadowMapWorld supplies the map surface and makes itself the current world,
 * so it must live as long as the computation that uses it. Pixels enter the surface through
 * ToScreenFormat and come back through ToRgb when it is saved.
 */
#include "tools/ShadowScene.h"

#include <cstdio>
#include <fstream>

#include "QFLibNG/QFDrawManager.h"
#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTSectorSightArea.h"
#include "game/level/KTSightObstacle.h"
#include "game/level/KTSightObstacleRecord.h"
#include "tools/LevelPainter.h"
#include "tools/LevelZoneFiles.h"

namespace fixtures {

ShadowSceneBuilder::ShadowSceneBuilder(uint32_t columns, uint32_t rows)
{
    KTLevelCounters::ResetForMission();
    m_grid = std::make_unique<KTFastFindGrid>();
    m_grid->SetSize(columns, rows);
    m_grid->SetFloorCount(1);
}

// Defaulted here because the header only forward-declares KTFastFindGrid, and the unique_ptr needs
// the complete type to delete it.
ShadowSceneBuilder::~ShadowSceneBuilder() = default;

// Takes the corners in the order given and spans the volume from the base height to each corner's
// own top. The planes need three corners, so a shorter outline is registered with its planes
// untouched.
KTSightObstacle* ShadowSceneBuilder::Outline(const std::vector<QFVector3>& corners, float base,
                                             uint32_t flags)
{
    auto* o = new KTSightObstacle(flags);
    // Negative bases become 0 as well: -5 and 0.05 both give 0, while 0.5 stays. The vertices, the
    // bounds and the base plane share this value.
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
        // Exchanging c0 and c2 reverses the winding and so turns the normal round. The base plane
        // takes the same corner order, which keeps both planes facing the same way.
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
    // A height of 50 gives a slab from 40 to 50; a height of 5 asks for a base of -5, which
    // Outline raises to 0.
    KTSightObstacle* o = Prism(x0, y0, x1, y1, height - 10.0f, height, FloorFlags);
    // Set before Clone, so that the sector is made from an obstacle that already has its layer.
    // Later changes through the returned pointer go to the obstacle, not to the sector's object.
    o->layer = layer;
    o->sectorId = 0;
    m_grid->RegisterSector(o->Clone(), 0, true);
    return o;
}

KTSightObstacle* ShadowSceneBuilder::Record(const KTSightObstacleRecord& record)
{
    auto* o = new KTSightObstacle;
    KTSightObstacleRecord plain = record;
    plain.materialZones.clear();
    // A record that cannot be applied gives null and registers nothing; the obstacle is freed here
    // because the grid has not received it yet.
    if (!plain.ApplyTo(*o, 0)) {
        delete o;
        return nullptr;
    }
    m_grid->RegisterSightObstacle(o, 0, true);
    if (o->flags & KTSightObstacle::ProjectionAreaFlag) m_grid->RegisterSector(o->Clone(), 0, true);
    return o;
}

KTLightZone* ShadowSceneBuilder::Light(const QFVector3& centre, float radius)
{
    auto* light = new KTLightZone;
    light->centre = centre;
    // Height is folded into y: a centre of (100, 200, 50) lies at (100, 150) on the map, and a
    // radius of 80 then gives the square from (20, 70) to (180, 230).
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

CKTMask* ShadowSceneBuilder::Mask(int16_t x, int16_t y, uint16_t width, uint16_t height,
                                  const std::vector<uint8_t>& covered, uint16_t floor)
{
    // Goes through a record so that both overloads share one path. Width and height are narrowed
    // to signed 16 bits, so neither may exceed 32767.
    MaskRecord record;
    record.floor = floor;
    record.x = x;
    record.y = y;
    record.width = static_cast<int16_t>(width);
    record.height = static_cast<int16_t>(height);
    record.byteMap = MaskByteMap(covered, width, height);
    return Mask(record);
}

CKTMask* ShadowSceneBuilder::Mask(const MaskRecord& record)
{
    auto* mask = new CKTMask;
    mask->bounds = QFGeoBoundingBox2D(QFGeoPoint2D(record.x, record.y),
                                      QFGeoPoint2D(static_cast<float>(record.x + record.width),
                                                   static_cast<float>(record.y + record.height)));
    mask->kind = KTMaskFlags::BoxGather;
    mask->byteMap.assign(record.byteMap.begin(), record.byteMap.end());
    mask->PrepareCoveredBits();
    m_grid->RegisterMask(mask, record.floor, true);
    return mask;
}

std::unique_ptr<KTFastFindGrid> ShadowSceneBuilder::Compile()
{
    m_grid->CompileCellTables();
    // Compile is the last call on a builder: m_grid is null afterwards, and the other methods need
    // it.
    return std::move(m_grid);
}

uint16_t ToScreenFormat(uint16_t c, uint16_t bitDepth)
{
    if (bitDepth != 15) return c;
    // Green loses its lowest bit and red moves down by one: 0xFD2F (31, 41, 15) becomes 0x7E8F
    // (31, 20, 15).
    return static_cast<uint16_t>(((c >> 11) << 10) | (((c >> 6) & 31) << 5) | (c & 31));
}

void ToRgb(uint16_t p, uint16_t bitDepth, uint8_t rgb[3])
{
    const uint32_t r = bitDepth == 15 ? (p >> 10) & 31 : p >> 11;
    // Five-bit green is doubled to fit the six-bit scale, so full green reads 62 of 63 and comes
    // out as 250, where full red and blue give 255.
    const uint32_t g = bitDepth == 15 ? ((p >> 5) & 31) << 1 : (p >> 5) & 63;
    const uint32_t b = p & 31;
    rgb[0] = static_cast<uint8_t>(r * 255 / 31);
    rgb[1] = static_cast<uint8_t>(g * 255 / 63);
    rgb[2] = static_cast<uint8_t>(b * 255 / 31);
}

ShadowMapWorld::ShadowMapWorld(QFDrawManager& draw, const Picture565& picture) : m_draw(draw)
{
    m_surface = draw.CreateSurface(picture.width, picture.height, QFSURFACE_SYSTEMMEMORY);
    QFViewport view;
    // Without a surface or a lock the picture is left out, but the world is still registered. The
    // copy stops at the smaller of the picture and the surface.
    if (m_surface >= 0 && draw.LockViewport(m_surface, view)) {
        for (uint16_t y = 0; y < picture.height && y < view.height; ++y)
            for (uint16_t x = 0; x < picture.width && x < view.width; ++x)
                view.Row(y)[x] = ToScreenFormat(picture.pixels[static_cast<size_t>(y) * picture.width + x],
                                                draw.GetBitDepth());
        draw.UnlockViewport(view);
    }
    KTShadowWorld::SetCurrent(this);
}

ShadowMapWorld::~ShadowMapWorld()
{
    // Another world may have become current since; it stays installed.
    if (KTShadowWorld::Current() == this) KTShadowWorld::SetCurrent(nullptr);
    if (m_surface >= 0) m_draw.DeleteSurface(m_surface);
}

std::string SurfacePpm(QFDrawManager& draw, int32_t surface)
{
    QFViewport view;
    // Empty stands for a failed lock alone, since a locked surface yields at least the header. A 4
    // x 2 surface gives 11 header bytes and 24 colour bytes.
    if (!draw.LockViewport(surface, view)) return {};
    std::string ppm = "P6\n" + std::to_string(view.width) + " " + std::to_string(view.height) + "\n255\n";
    for (uint16_t y = 0; y < view.height; ++y) {
        for (uint16_t x = 0; x < view.width; ++x) {
            uint8_t rgb[3];
            ToRgb(view.Row(y)[x], view.bitDepth, rgb);
            ppm.append(reinterpret_cast<const char*>(rgb), 3);
        }
    }
    draw.UnlockViewport(view);
    return ppm;
}

bool WriteSurfacePpm(QFDrawManager& draw, int32_t surface, const std::filesystem::path& file,
                     std::string& error)
{
    // The surface is read before the file is opened, so a failed lock does not truncate an
    // existing file.
    const std::string ppm = SurfacePpm(draw, surface);
    if (ppm.empty()) {
        error = "surface " + std::to_string(surface) + " cannot be read";
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // A failed open shows up here too, as a failed write, and the flush brings out errors that
    // buffering would hold back.
    if (!out.write(ppm.data(), static_cast<std::streamsize>(ppm.size())) || !out.flush()) {
        error = file.string() + ": cannot be written";
        return false;
    }
    return true;
}

namespace {

std::string Format(const char* format, double a, double b)
{
    // Formats passed here must take exactly two doubles; text beyond 95 characters is cut.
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
    // The edge table of the last target scanned.
    uint32_t border = 0;
    for (const KTShadowEdge* edge : viewer.edges) border += edge->border;
    // The window holds its two x limits first and then its two y limits, hence indices 0 and 2 for
    // the first corner and 1 and 3 for the second.
    text += "last window (" + std::to_string(viewer.window[0]) + ", " + std::to_string(viewer.window[2]) +
            ")-(" + std::to_string(viewer.window[1]) + ", " + std::to_string(viewer.window[3]) + "), " +
            std::to_string(viewer.edges.size()) + " edges, " + std::to_string(border) + " of the border\n";
    return text;
}

}  // namespace fixtures
