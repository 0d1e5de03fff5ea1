/*
 * Loads light zones, keeps actors' lists of them current and computes the light they give. Loading
 * reads the outline through KTSector first, because the radius is measured from it, then registers
 * the zone and its lines on the floors of the linked sectors. From then on a crossed line leads to
 * OnElementCrossed, which adds the zone to the actor's list or takes it out. The light queries
 * differ only in how they measure distance; both end in LightAtDistance, which blends strength
 * with the shared ambientLight.
 */
#include "game/level/KTLightZone.h"

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelActor.h"

float KTLightZone::ambientLight = 0.5f;

namespace {

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTLightZone", line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

}  // namespace

bool KTLightZone::Load(QFFile& file, KTFastFindGrid& grid, bool clamp)
{
    if (!KTSector::Load(file, grid, clamp)) return false;
    int16_t strengthField = 0;
    uint16_t linkCount = 0;
    if (file.ReadWriteValue(centre.x) < 0 || file.ReadWriteValue(centre.y) < 0 ||
        file.ReadWriteValue(centre.z) < 0 || file.ReadWriteValue(strengthField) < 0 ||
        file.ReadWriteValue(linkCount) < 0) {
        return Failed(file, __LINE__);
    }
    // The field counts in steps of 0.05, so 10 gives a strength of 0.5; a negative field makes the
    // zone darker than the ambient light.
    strength = static_cast<float>(strengthField) * 0.05f;
    // Height is folded into y to match the map view: a source at (100, 200, 50) appears at (100,
    // 150).
    centre2D = QFGeoPoint2D(centre.x, centre.y - centre.z);
    radius = 0.0f;
    // The radius reaches to the outline point farthest from the map centre. An empty outline
    // leaves it at 0, and LightAtDistance then answers the ambient light for every distance.
    for (uint32_t i = 0; i < outline.PointCount(); ++i) {
        const float d = (outline.Point(i) - centre2D).Length(1.0f);
        if (d > radius) radius = d;
    }
    QFVector<uint16_t> floors;
    for (uint32_t i = 0; i < linkCount; ++i) {
        uint16_t sectorIndex = 0, spare = 0;
        if (file.ReadWriteValue(sectorIndex) < 0 || file.ReadWriteValue(spare) < 0)
            return Failed(file, __LINE__);
        KTSector* sector = sectorIndex < grid.Sectors().Count() ? grid.Sectors().At(sectorIndex) : nullptr;
        if (!sector) {
            ReportError(
                true, "KTLightZone", __LINE__,
                "VERBOTEN : LZ2  : a light zone lights sector %u, which is not among the %u sectors read "
                "so far !",
                sectorIndex, grid.Sectors().Count());
            return false;
        }
        // Several linked sectors may share a floor; listing each floor once keeps the zone and its
        // lines from being registered there repeatedly.
        if (floors.Find(sector->layer, 1) < 0) floors.Add(sector->layer);
    }
    if (floors.Count() == 0) return false;
    QFVector<KTGridLine*> lines;
    BuildLines(lines);
    for (uint32_t i = 0; i < floors.Count(); ++i) {
        grid.RegisterSector(this, floors.At(i), true);
        grid.RegisterLines(lines, floors.At(i), true);
    }
    return true;
}

void KTLightZone::Draw(QFDrawManager& draw, int32_t surface, const QFGeoBoundingBox2D& view, uint16_t colour)
{
    KTSector::Draw(draw, surface, view, colour);
    QFGeoBoundingBox2D mark(centre2D.x - 2.0f, centre2D.y - 2.0f, centre2D.x + 2.0f, centre2D.y + 2.0f);
    if (!mark.Intersects(view)) return;
    // Clips the mark to the view and shifts it to view coordinates: with the centre at x 101 and
    // the view starting at 100, the mark's 99 to 103 becomes 0 to 3.
    mark.Set(QFGeoPoint2D(std::max(mark.min.x, view.min.x) - view.min.x,
                          std::max(mark.min.y, view.min.y) - view.min.y),
             QFGeoPoint2D(std::min(mark.max.x, view.max.x) - view.min.x,
                          std::min(mark.max.y, view.max.y) - view.min.y));
    // The mark goes to the back buffer whatever surface the outline went to.
    draw.Fill(0, &mark, colour, 0);
}

void KTLightZone::BuildLines(QFVector<KTGridLine*>& lines) { BuildOutlineLines(lines, LineKind); }

void KTLightZone::OnElementCrossed(KTLevelElement* element)
{
    auto* actor = dynamic_cast<KTLevelActor*>(element);
    if (!actor) return;
    // A crossing does not say which way the element went, so its position decides between entering
    // and leaving.
    if (Contains(element)) {
        actor->LightZones().Add(this);
    } else {
        RemoveFromElement(element);
    }
}

void KTLightZone::RemoveFromElement(KTLevelElement* element)
{
    auto* actor = dynamic_cast<KTLevelActor*>(element);
    if (!actor) return;
    QFVector<KTLightZone*>& zones = actor->LightZones();
    const int32_t at = zones.Find(this, 1);
    // An actor that does not list the zone is left unchanged, so leaving twice does no harm.
    if (at >= 0) zones.RemoveAt(static_cast<uint32_t>(at));
}

float KTLightZone::LightAtDistance(float d) const
{
    // This return also keeps a radius of 0 out of the division below.
    if (d >= radius) return ambientLight;
    // With strength 0.8 and ambient 0.5, half the radius gives 0.9, while the centre gives 1.3 and
    // is cut to 1.
    float v = (1.0f - d / radius) * strength + ambientLight;
    if (v > 1.0f) v = 1.0f;
    if (v < 0.0f) v = 0.0f;
    return v;
}

float KTLightZone::LightAt(const QFGeoPoint2D& point) const
{
    return LightAtDistance((point - centre2D).Length(1.0f));
}

float KTLightZone::StrengthAt(const QFVector3& point) const
{
    const float dx = point.x - centre.x, dy = point.y - centre.y, dz = point.z - centre.z;
    return LightAtDistance(std::sqrt(dx * dx + dy * dy + dz * dz));
}
