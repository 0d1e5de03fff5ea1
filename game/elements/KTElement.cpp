/*
 * Gives a world element its place on the map, its visibility, its light and its saved form. The
 * methods that move it write a point into m_placement, call its Update and then usually
 * ResetHeightOffset. PushSeen and PopSeen keep a count that decides whether it is displayed.
 * UpdateLightZones collects the light zones at the current map position, and UpdateLightLevel
 * computes the brightness from that list, so the position must be settled first. The fast find
 * grid may be absent, and the methods that use it check for that.
 */
#include "game/elements/KTElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSurfaceHost.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridList.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"

namespace {
bool Failed(QFFile& file)
{
    return ReportError(false, "KTelement", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}
}  // namespace

// The light level is only a starting value, 0 for humans and 0.5 for the rest, until
// UpdateLightLevel computes one. Without a current world the shade colour keeps its default.
KTElement::KTElement(uint32_t kind, bool shown)
    : KTWorldElement(kind),
      lightLevel(KTElementKind::CategoryOf(kind) == KTElementCategory::Human ? 0.0f : 0.5f),
      m_placement(kind),
      m_shown(shown ? 1 : 0)
{
    SetDisplayed(shown, true);
    if (const KTEngine* world = KTEngine::Current()) shadeColour = world->shadowColour;
}

KTElement::~KTElement()
{
    // A negative surface means none was made. The draw manager may no longer exist when the
    // element dies, hence the second check.
    if (outlineSurface >= 0)
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DeleteSurface(outlineSurface);
}

uint16_t KTElement::OutlineColour() const
{
    // The array holds bytes, two per colour with the low byte first, and the index counts colours.
    // Index 3 reads bytes 6 and 7; 0x34 followed by 0x12 gives 0x1234. An index past the end gives
    // 0.
    if (outlineColourIndex >= sizeof outlineColours / 2) return 0;
    const uint32_t at = outlineColourIndex * 2;
    return static_cast<uint16_t>(outlineColours[at] | (outlineColours[at + 1] << 8));
}

KTMapPosition KTElement::MapPosition() const
{
    KTMapPosition position;
    m_placement.GetMapPosition(position);
    return position;
}

bool KTElement::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTElement");
    // Older files lack this field; skipping it keeps the following reads in step and leaves
    // m_seenOnce as it was.
    if (file.Version() >= KTArchiveVersion::ElementSeenOnce && file.ReadWriteValue(m_seenOnce) < 0)
        return Failed(file);
    // Read into a copy, so an id from the file never replaces the element's own. A mismatch is
    // reported, but loading goes on.
    int32_t id = m_id;
    if (file.ReadWriteValue(id) < 0) return Failed(file);
    if (file.IsReading() && id != m_id)
        ReportError(false, "KTelement", __LINE__, "STRENG VERBOTEN ! Creation order error !");
    // These values pass through locals and reach the members only after the whole block was read.
    // The other fields are read straight into place, so a failed read can leave the element partly
    // changed.
    uint8_t world = m_inWorld;
    uint16_t classCode = static_cast<uint16_t>(m_classCode);
    float px = pendingPosition.x, py = pendingPosition.y;
    if (file.ReadWrite(outlineColours, sizeof outlineColours) < 0 ||
        file.ReadWriteValue(outlineColourIndex) < 0 || file.ReadWriteValue(outlineWidth) < 0 ||
        file.ReadWriteValue(world) < 0 || file.ReadWriteValue(pending2D) < 0 ||
        file.ReadWriteValue(pending3D) < 0 || file.ReadWriteValue(classCode) < 0 ||
        file.ReadWriteValue(px) < 0 || file.ReadWriteValue(py) < 0 ||
        file.ReadWriteValue(pendingPosition3D.x) < 0 || file.ReadWriteValue(pendingPosition3D.y) < 0 ||
        file.ReadWriteValue(pendingPosition3D.z) < 0 || file.ReadWriteValue(leftMap) < 0 ||
        file.ReadWriteValue(m_shown) < 0 || file.ReadWriteValue(crushed) < 0 ||
        file.ReadWriteValue(m_seen) < 0 || file.ReadWriteValue(m_heard) < 0)
        return Failed(file);
    if (file.IsReading()) {
        m_inWorld = world;
        // Elements never change class: the class code read is the one the element was built with.
        pendingPosition = QFGeoPoint2D(px, py);
    }
    IDisplayable::Serialize(file);
    if (KTSprite* sprite = RecordSprite()) return sprite->Serialize(file);
    // An element without a sprite of its own still reads or writes a sprite record, through a
    // temporary one on the same placement, so the file holds one either way.
    KTSprite bare(m_placement);
    return bare.Serialize(file);
}

void KTElement::SetPosture(uint16_t posture)
{
    KTPositionInterface& p = m_placement;
    // Death is final: a dead element can only become a carried dead one, and any other request,
    // even Dead again, changes nothing.
    if (p.posture == KTPosture::Dead && posture != KTPosture::CarriedDead) return;
    p.previousPosture = p.posture;
    p.posture = posture;
    p.postureFlag = 0;
    // The footprint is relative to the element's point and is moved to its map position: -5 to 5
    // at x 100 becomes 95 to 105.
    p.shapeBox = p.GetFootprintBox(p.posture).Offset(QFGeoVector2D(p.mapPosition.x, p.mapPosition.y));
    // Taken from the footprint itself, so a posture without a valid footprint leaves an invalid
    // shape box.
    p.shapeBox.valid = p.GetFootprintBox(p.posture).valid;
}

void KTElement::PushSeen()
{
    // Only the step from 0 to 1 switches the display on. After two pushes and one pop the count is
    // 1 and the element stays visible.
    if (m_seen++ == 0) {
        SetDisplayed(true, false);
        m_shown = 1;
        m_seenOnce = 1;
    }
}

void KTElement::PopSeen()
{
    // A surplus pop is ignored rather than taking the count below zero. m_seenOnce stays set after
    // the last pop.
    if (m_seen == 0) return;
    if (--m_seen == 0) {
        SetDisplayed(false, false);
        m_shown = 0;
    }
}

KTWorldElement* KTElement::FindById(int32_t id, const std::vector<KTWorldElement*>& elements)
{
    for (KTWorldElement* element : elements)
        if (element && element->Id() == id) return element;
    return nullptr;
}

void KTElement::Project(QFSurfaceHost& host, int32_t surface, const QFGeoBoundingBox2D& visible,
                        const QFGeoPoint2D& origin, uint16_t colour, uint16_t brightness) const
{
    const auto& line = m_placement.trajectory;
    if (line.empty()) return;
    // A brightness other than 0 replaces the given colour with a blue-green that has no red. At
    // 100, green is 231 and blue 191, which in 16 bits gives 57 << 5 | 23 = 0x0737. Up to 110
    // green stays within its own bits.
    if (brightness != 0) {
        const uint32_t green = brightness * 231u / 100u;
        const uint32_t blue = brightness * 191u / 100u;
        colour = host.BitDepth() == 15 ? static_cast<uint16_t>(((green >> 3) << 5) | (blue >> 3))
                                       : static_cast<uint16_t>(((green >> 2) << 5) | (blue >> 3));
    }
    QFViewport view;
    // From here to Unlock there must be no early return, or the surface would stay locked.
    if (!host.LockViewport(surface, view)) return;
    auto dot = [&](float x, float y, float z) {
        // Height lifts a point up the screen. The dot is two units wide and high, clipped to the
        // visible box.
        const float sx = x, sy = y - z;
        const float left = std::max(sx - 1.0f, visible.min.x), right = std::min(sx + 1.0f, visible.max.x);
        const float top = std::max(sy - 1.0f, visible.min.y), bottom = std::min(sy + 1.0f, visible.max.y);
        if (left >= right || top >= bottom) return;
        // Shifts the visible box so that its minimum lands on the origin. With a minimum of 200
        // and an origin of 10, a dot at x 250 covers pixels 59 and 60.
        const int32_t dx = static_cast<int32_t>(origin.x - visible.min.x);
        const int32_t dy = static_cast<int32_t>(origin.y - visible.min.y);
        for (int32_t py = static_cast<int32_t>(top) + dy; py < static_cast<int32_t>(bottom) + dy; ++py)
            for (int32_t px = static_cast<int32_t>(left) + dx; px < static_cast<int32_t>(right) + dx; ++px)
                if (px >= 0 && py >= 0 && px < view.width && py < view.height) view.Row(py)[px] = colour;
    };
    QFVector3 from = m_placement.worldPosition;
    float carried = 0.0f;  // distance walked since the last dot
    for (const KTTrajectoryRecord& point : line) {
        const float ex = point.x - from.x, ey = point.y - from.y, ez = point.z - from.z;
        const float length = std::sqrt(ex * ex + ey * ey + ez * ez);
        // Spacing runs along the whole path, not per segment. If it were 10, two segments of 14
        // would go like this: a dot at 10 leaves 4 carried, so the next dot falls 6 into the
        // second segment, and 8 are carried on.
        float at = ProjectDotSpacing - carried;
        // The length test keeps a segment without extent from dividing by zero.
        while (at <= length && length > 0.0f) {
            const float t = at / length;
            dot(from.x + ex * t, from.y + ey * t, from.z + ez * t);
            at += ProjectDotSpacing;
        }
        carried = length - (at - ProjectDotSpacing);
        from = QFVector3{point.x, point.y, point.z};
    }
    host.Unlock(surface);
}

void KTElement::MoveLike(const KTElement& other, bool useAnchor, bool findFree, bool copyDirection)
{
    const KTPositionInterface& from = other.m_placement;
    m_placement.previousWorldPosition = m_placement.worldPosition;
    m_placement.previousMapPosition = m_placement.mapPosition;
    m_placement.projectionArea = from.projectionArea;
    m_placement.layer = from.layer;
    m_placement.sector = from.sector;
    // When the other element is out of the world, only its area and map point are taken over;
    // direction, anchor and the search for a free place are skipped.
    if (!other.InWorld()) {
        SetInWorld(false);
        m_placement.SetMapPoint(from.mapPosition);
        m_placement.Update();
        return;
    }
    SetInWorld(true);
    // Directions run from 0 to 15. Target and current direction are set together so that they do
    // not differ.
    if (copyDirection) m_placement.direction = m_placement.targetDirection = from.direction & 0xF;
    QFGeoPoint2D target = useAnchor ? other.GetScreenPosition() : from.mapPosition;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (findFree && grid) {
        QFGeoBoundingBox2D box =
            m_placement.GetFootprintBox(m_placement.posture).Offset(QFGeoVector2D(target.x, target.y));
        // Needs the layer copied above. On success the centre of the box becomes the target;
        // otherwise the target stays as it was.
        if (grid->PushAreaFree(box, from.mapPosition, m_placement.layer))
            target = QFGeoPoint2D(0.5f * (box.min.x + box.max.x), 0.5f * (box.min.y + box.max.y));
    }
    m_placement.SetMapPoint(target);
    m_placement.Update();
    ResetHeightOffset();
}

void KTElement::SetSectorByIndex(uint16_t index)
{
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    // A missing grid is reported like a bad index, and the element keeps its old sector.
    if (!grid || index >= grid->Sectors().Count()) {
        ReportError(false, "KTelement", __LINE__, "VERBOTEN : Sector index %u names no sector !",
                    static_cast<unsigned>(index));
        return;
    }
    m_placement.sector = grid->Sectors().At(index);
}

bool KTElement::TestLine(const QFVector3& start, const QFVector3& target, float arc, float gravity,
                         float bounce)
{
    return m_placement.ComputeTrajectoryTo(start, target, arc, gravity, bounce);
}

void KTElement::ApplyPendingPosition()
{
    m_placement.SetMapPoint(pendingPosition);
    // Marks the request as used up, so it is not applied a second time.
    pending2D = 0;
    m_placement.Update();
    ResetHeightOffset();
}

void KTElement::ApplyPendingPosition3D()
{
    m_placement.worldPosition = pendingPosition3D;
    // Assigned, not added: only the world position counts as valid now, and the old map position
    // no longer does.
    m_placement.placementFlags = KTPlacementValid::World;
    pending3D = 0;
    m_placement.Update();
    ResetHeightOffset();
}

void KTElement::SetArea(uint16_t floor, KTSector* area)
{
    // Changes neither the point nor anything derived from it, as Update is not called.
    m_placement.layer = floor;
    m_placement.sector = area;
}

void KTElement::SetMapPoint(const QFGeoPoint2D& point)
{
    m_placement.SetMapPosition(KTMapPosition(point.x, point.y, m_placement.layer, m_placement.sector));
}

void KTElement::AfterLevelLoad(uint8_t displaySwitch)
{
    // Has to come before the light zones, which are looked up by map position. Elements that are
    // neither human nor object keep the light level they have.
    m_placement.Update();
    SetGraphicSwitch(displaySwitch);
    const auto category = KTElementKind::CategoryOf(m_kind);
    if (category == KTElementCategory::Human || category == KTElementCategory::Object) UpdateLightZones();
}

void KTElement::UpdateLightZones()
{
    m_lightZones.Clear();
    if (KTFastFindGrid* grid = KTFastFindGrid::GetInstance()) {
        KTGridList<KTSector> zones;
        // Asking only for the light zone kind is what makes the static_cast below valid.
        grid->CollectSectorsAt(zones, static_cast<int16_t>(m_placement.layer), m_placement.mapPosition,
                               KTLightZone::Kind);
        for (uint32_t i = 0; i < zones.Count(); ++i) m_lightZones.Add(static_cast<KTLightZone*>(zones[i]));
    }
    // Also runs without a grid: the empty list then gives the ambient light.
    UpdateLightLevel();
}

void KTElement::UpdateLightLevel()
{
    if (m_lightZones.Count() == 0) {
        lightLevel = KTAmbientLight();
        return;
    }
    // Starts at the lowest float so that the first zone always counts. The brightest zone wins, so
    // 0.3 and 0.7 give 0.7, and the ambient light is not mixed in.
    lightLevel = std::numeric_limits<float>::lowest();
    for (uint32_t i = 0; i < m_lightZones.Count(); ++i)
        lightLevel = std::max(lightLevel, m_lightZones.At(i)->LightAt(m_placement.mapPosition));
}

bool KTElement::SeparationBox(QFGeoBoundingBox2D& box)
{
    if (!KTElementKind::IsHuman(m_kind) || Posture() != KTPosture::Standing) return false;
    // The cast gives null both for no sector and for a sector of another type. The caller's box is
    // written only when the answer is true.
    const auto* area = dynamic_cast<const KTSectorMotionArea*>(m_placement.sector);
    if (!area || !area->hasLooseCornerLines) return false;
    box = m_placement.GetMapBox();
    return true;
}

bool KTElement::Standing(QFGeoPoint2D& point, uint16_t& floor, QFGeoBoundingBox2D& area) const
{
    point = m_placement.mapPosition;
    floor = m_placement.layer;
    // An element without a footprint yet stands on its point.
    area = m_placement.GetMapBox().valid ? m_placement.GetMapBox() : QFGeoBoundingBox2D(point);
    return true;
}
