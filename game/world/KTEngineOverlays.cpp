// The developer's views over the scene: each is a byte switch of the world (the developer
// console sets them), drawn at the end of every scene in a fixed order, cut to the view. Lines,
// frames and texts go to the overlay canvas, circles, arcs and filled boxes to the debug
// drawing, and the grid's zones, lines and sight obstacles draw themselves. Lines and boxes
// are drawn relative to the view's corner, as the grid's own debug drawing does.
#include <cstdio>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFGeoIntersection.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "game/level/KTDoor.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorLine.h"
#include "game/level/KTSectorScript.h"
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTPathFinder.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTEngine.h"

// Shared by all worlds and kept between frames: it is the radius at which the humans' noise
// ripples start, and DrawNoiseOverlay moves it on once per call.
uint16_t KTEngine::noisePhase = 0;

namespace {

// 16-bit colours of the views.
constexpr uint16_t White = 0xFFFF;
constexpr uint16_t NumberedZoneColour = 0xF000;
constexpr uint16_t MaterialZoneColour = 175;
constexpr uint16_t RaisedLineColour = 0xDFF0;
constexpr uint16_t GroundPointColour = 0xF800;
constexpr uint16_t BodyPointColour = 0;
constexpr uint16_t HeightLineColour = 255;
constexpr uint16_t TargetPointColour = 0xAFFA;
constexpr uint16_t EyeColour = 0xFC00;
constexpr uint16_t FacingColour = 0;
constexpr uint16_t OuterRadiusColour = 0xDDDD;
constexpr uint16_t InspectedColour = 0xFA00;
constexpr uint16_t ProjectionZoneColour = 2000;
constexpr uint16_t DoorLineColour = 255;
constexpr uint16_t DoorSecondPointColour = 0x0CC0;
constexpr uint16_t DoorFirstPointColour = 0xFA00;

// The grid's type masks the views collect.
constexpr uint32_t MotionMask = 2;
constexpr uint32_t RaisedLinesMask = 4;
constexpr uint32_t ScriptZoneMask = 8;
constexpr uint32_t MaterialZoneMask = 16;
constexpr uint32_t ProjectionZoneMask = 32;
constexpr uint32_t RailroadMask = 0x4000;
// Sight obstacle flags of the two obstacle views.
constexpr uint32_t Obstacles3DFlags = 2;
constexpr uint32_t ProjectionFlags = 4;

constexpr float FacingLength = 10.0f;
// The index is the placement's material number, so the order of the names must follow that
// numbering. The count is taken from the table and guards the lookup in DrawNoiseOverlay.
const char* const MaterialNames[] = {"ground", "wood", "stone", "grass", "leaves", "water", "bush", "ice"};
constexpr uint32_t MaterialCount = sizeof MaterialNames / sizeof MaterialNames[0];

QFGeoBoundingBox2D Square(const QFGeoPoint2D& centre, float side)
{
    const float half = side / 2.0f;
    return QFGeoBoundingBox2D(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
}

// The centre is handed on in the coordinates it comes in, without the view's corner taken off as
// DrawClippedLine does. Nothing is drawn when there is no debug drawing.
void Fill(const QFGeoPoint2D& centre, float side, uint16_t colour)
{
    if (KTLevelDebugDraw* debug = KTLevelDebugDraw::Current()) debug->FillRect(Square(centre, side), colour);
}

// A world point as the map shows it: lifted by its height.
QFGeoPoint2D Shown(const QFVector3& p) { return QFGeoPoint2D(p.x, p.y - p.z); }

// The collectors take what meets the box's far edges too: the views stop one unit short.
QFGeoBoundingBox2D PulledIn(const QFGeoBoundingBox2D& box)
{
    // A view from 0 to 640 becomes 0 to 639, so a zone that begins exactly at 640 is not
    // collected.
    return QFGeoBoundingBox2D(box.min.x, box.min.y, box.max.x - 1.0f, box.max.y - 1.0f);
}

KTPositionInterface* PlacementOf(KTWorldElement& element)
{
    KTPlacementElement* placed = element.AsPlacement();
    return placed ? &placed->Placement() : nullptr;
}

// A zone that is not a script sector gives 0, the number that DrawScriptZones draws in white.
uint16_t ZoneNumber(const KTSector& zone)
{
    const auto* script = dynamic_cast<const KTSectorScript*>(&zone);
    return script ? script->recordValue : 0;
}

}  // namespace

// The grid's floors run from 0 to its floor count, the count itself included.
std::vector<uint16_t> KTEngine::Layers() const
{
    // A floor count of 2 gives the layers 0, 1 and 2.
    std::vector<uint16_t> layers(static_cast<size_t>(m_grid.FloorCount()) + 1);
    for (size_t i = 0; i < layers.size(); ++i) layers[i] = static_cast<uint16_t>(i);
    return layers;
}

// ---- The canvas of the running game ----

void KTDrawManagerOverlayCanvas::DrawLine(int32_t surface, const QFGeoPoint2D& from, const QFGeoPoint2D& to,
                                          uint16_t colour)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DrawLine(surface, from, to, colour);
}

void KTDrawManagerOverlayCanvas::DrawFrame(int32_t surface, const QFGeoBoundingBox2D& box, uint16_t colour)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DrawFrame(surface, box, colour, 0);
}

void KTDrawManagerOverlayCanvas::DrawText(const QFGeoPoint2D& at, const std::string& text)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // Tested before the conversion because a float outside the 16-bit range has no defined result
    // when converted. The negated form also turns away NaN, which fails these comparisons. Text
    // that starts left of or above the screen is dropped as a whole.
    if (!draw || !(at.x >= 0.0f && at.x <= UINT16_MAX && at.y >= 0.0f && at.y <= UINT16_MAX)) return;
    // The text goes in as an argument, so a percent sign in it is printed and not read as a
    // format.
    draw->DrawTextFormatted(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), "%s", text.c_str());
}

void KTDrawManagerOverlayCanvas::DrawTitbitText(const std::string& text, const QFGeoBoundingBox2D& box,
                                                uint32_t style)
{
    if (KTTitbitManager* titbits = KTTitbitManager::Current()) titbits->DrawText(text, box, style, false);
}

void KTEngine::SetOverlayCanvas(KTWorldOverlayCanvas* canvas)
{
    // Null brings back the world's own canvas, so the drawing code needs no null test. Another
    // canvas is kept by pointer and must outlive its use here; the view gets the same one.
    m_overlayCanvas = canvas ? canvas : &m_drawManagerCanvas;
    m_view.SetOverlayCanvas(m_overlayCanvas);
}

// ---- Drawing pieces ----

void KTEngine::DrawClippedLine(int32_t surface, const QFGeoBoundingBox2D& box, const QFGeoPoint2D& from,
                               const QFGeoPoint2D& to, uint16_t colour)
{
    // Clips in world coordinates, then shifts to the view. With the view's corner at (100, 50), a
    // line from (90, 60) to (120, 60) is cut to start at (100, 60) and drawn from (0, 10) to (20,
    // 10).
    const QFGeoIntersection clip = box.ClipSegment(QFGeoSegment2D(from, to));
    const QFGeoSegment2D* piece = clip.GetSegment();
    if (!piece) return;
    const QFGeoVector2D corner(box.min.x, box.min.y);
    m_overlayCanvas->DrawLine(surface, piece->start.Minus(corner), piece->end.Minus(corner), colour);
}

void KTEngine::DrawClippedBox(int32_t surface, const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& box,
                              uint16_t colour)
{
    // Each side is clipped by itself, so a box that reaches beyond the view shows just its visible
    // sides and gets no edge along the view's border.
    const QFGeoPoint2D a = box.min, b(box.max.x, box.min.y), c = box.max, d(box.min.x, box.max.y);
    DrawClippedLine(surface, view, a, b, colour);
    DrawClippedLine(surface, view, b, c, colour);
    DrawClippedLine(surface, view, c, d, colour);
    DrawClippedLine(surface, view, d, a, colour);
}

void KTEngine::DrawGridObjects(int32_t surface, const QFGeoBoundingBox2D& box, uint16_t layer, uint32_t mask,
                               uint16_t colour)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    KTGridList<KTSector> sectors;
    m_grid.CollectInRect(sectors, layer, PulledIn(box), mask);
    for (KTSector* sector : sectors) sector->Draw(*draw, surface, box, colour);
}

void KTEngine::DrawGridLines(int32_t /*surface*/, const QFGeoBoundingBox2D& box, uint16_t layer,
                             uint32_t mask, uint16_t colour)
{
    // The lines draw on the back buffer, whatever the surface.
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    KTGridList<KTGridLine> lines;
    m_grid.GatherLinesInRect(lines, layer, PulledIn(box), mask);
    for (KTGridLine* line : lines) line->Draw(*draw, box, colour);
}

void KTEngine::DrawSightObstacles(int32_t surface, const QFGeoBoundingBox2D& box, uint32_t flags,
                                  uint16_t colour)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    KTGridList<KTSightObstacle> obstacles;
    // Collects from layer 0 only and with the full box, whereas the grid's zones and lines are
    // taken from the layer asked for and with the pulled-in box.
    m_grid.GatherSightObstaclesInRect(obstacles, 0, box, flags);
    for (KTSightObstacle* obstacle : obstacles) obstacle->Draw(*draw, surface, box, colour);
}

// Circles run from start in steps of RippleSpacing and stay below the radius: with a spacing of
// 20, a start of 5 and a radius of 50 they are 5, 25 and 45. A start that grows from frame to
// frame makes them travel outwards.
void KTEngine::DrawNoiseRipples(const QFGeoPoint2D& point, uint16_t radius, uint32_t start)
{
    KTLevelDebugDraw* debug = KTLevelDebugDraw::Current();
    // The lock must succeed before a circle is drawn and be given back afterwards, so no return
    // may be put between the two.
    if (!debug || !debug->LockTarget()) return;
    for (float r = static_cast<float>(start); r < static_cast<float>(radius); r += RippleSpacing)
        debug->DrawCircle(point, r, White);
    debug->UnlockTarget();
}

void KTEngine::DrawDoors(int32_t surface, const QFGeoBoundingBox2D& box)
{
    QFVector<KTGateBase*>& gates = m_grid.Gates();
    for (uint32_t i = 0; i < gates.Count(); ++i) {
        KTGateBase* gate = gates.At(i);
        const auto* door =
            gate && gate->kind == KTGateKind::Door ? dynamic_cast<const KTDoor*>(gate) : nullptr;
        if (!door) continue;
        // A closed door is one line between its two ends; an open one is drawn as two lines
        // meeting at doorPoint, which then gets a white square. The squares follow the lines so
        // that the door's own lines do not cover them.
        const QFGeoPoint2D first = door->endA, second = door->endB, third = door->doorPoint;
        if (door->IsClosed()) {
            DrawClippedLine(surface, box, second, first, DoorLineColour);
        } else {
            DrawClippedLine(surface, box, second, third, DoorLineColour);
            DrawClippedLine(surface, box, third, first, DoorLineColour);
        }
        Fill(second, 4.0f, DoorSecondPointColour);
        if (!door->IsClosed()) Fill(third, 4.0f, White);
        Fill(first, 4.0f, DoorFirstPointColour);
    }
}

void KTEngine::DrawTeleportWarning()
{
    if (!(developerSwitches & TeleportSwitch)) return;
    // The banner spans the screen's full width and is 30 high, so the text is centred whatever the
    // resolution. It hangs on a bit of developerSwitches rather than on a byte switch of its own.
    const QFGeoBoundingBox2D banner(0.0f, 0.0f, GraphicConfig().screenSize.x, 30.0f);
    m_overlayCanvas->DrawTitbitText(TeleportWarning, banner, CentredText);
}

void KTEngine::DrawPathGraph(const QFGeoBoundingBox2D& box, uint16_t sizeClass, bool nodes, bool edges)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // A size class the path finder does not have would ask for a graph that does not exist, so
    // nothing is drawn for it.
    if (!draw || sizeClass >= m_pathFinder->SizeClassCount()) return;
    if (nodes) m_pathFinder->DrawNodes(*draw, box, sizeClass);
    if (edges) m_pathFinder->DrawEdges(*draw, box, sizeClass);
}

// ---- The views ----

void KTEngine::DrawOverlays(int32_t surface)
{
    // Taken once, so that the views of this frame share one box. A view called later paints over
    // the earlier ones where they share a target.
    const QFGeoBoundingBox2D box = ViewBox();
    if (scriptZoneDisplay) DrawScriptZones(surface, box);
    if (noiseDisplay) DrawNoiseOverlay(surface, box);
    if (elevationDisplay) DrawElevation(surface, box);
    if (actorInfoDisplay) DrawActorInfo(surface, box);
    if (aiDisplay) DrawInspectedAI(surface, box);
    DrawTeleportWarning();
    if (obstacle3DDisplay) DrawSightObstacles(surface, box, Obstacles3DFlags, White);
    if (motionDisplay) DrawMotionObstacles(surface, box);
    if (pathGraphDisplay) DrawFirstPCPathGraph(box);
    if (projectionDisplay) DrawProjectionAreas(surface, box);
    if (companyDisplay) DrawCompanyNumbers(surface, box);
    if (railroadDisplay) DrawRailroadsAndLight(surface, box);
}

void KTEngine::DrawScriptZones(int32_t surface, const QFGeoBoundingBox2D& box)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const QFGeoVector2D corner(box.min.x, box.min.y);
    for (uint16_t layer : Layers()) {
        KTGridList<KTSector> zones;
        m_grid.CollectInRect(zones, layer, PulledIn(box), ScriptZoneMask);
        for (KTSector* zone : zones) {
            const uint16_t number = ZoneNumber(*zone);
            // Without a draw manager the outline is left out, but the number still goes to the
            // canvas.
            if (draw) zone->Draw(*draw, surface, box, number != 0 ? NumberedZoneColour : White);
            // The label is placed at the first outline point, so a zone without points cannot have
            // one.
            if (zone->outline.PointCount() == 0) continue;
            const QFGeoPoint2D at = zone->outline.Point(0).Minus(corner);
            m_overlayCanvas->DrawTitbitText(std::to_string(number),
                                            QFGeoBoundingBox2D(at.x, at.y, at.x + 40.0f, at.y + 20.0f),
                                            CentredText);
        }
    }
}

// Shows the material zones of layer 0, then the material and noise of the humans, then the single
// noise events. It also moves time on: the phase and the events' ages grow by one step per call,
// so nothing ages here while the view is switched off.
void KTEngine::DrawNoiseOverlay(int32_t surface, const QFGeoBoundingBox2D& box)
{
    DrawGridObjects(surface, box, 0, MaterialZoneMask, MaterialZoneColour);

    const QFGeoVector2D corner(box.min.x, box.min.y);
    for (const std::vector<int32_t>* list : {&m_pcs, &m_npcs})
        for (int32_t id : *list) {
            KTWorldElement* human = FindById(id);
            KTPositionInterface* placement = human ? PlacementOf(*human) : nullptr;
            if (!placement) continue;
            // Converted to unsigned, a negative material becomes a very large number, so one
            // comparison keeps out both ends.
            const auto material = static_cast<uint32_t>(placement->material);
            if (material < MaterialCount)
                m_overlayCanvas->DrawText(placement->mapPosition.Minus(corner) + QFGeoVector2D(10.0f, 40.0f),
                                          MaterialNames[material]);
            QFGeoPoint2D point;
            uint16_t radius = 0;
            if (human->GetNoiseSource(point, radius)) DrawNoiseRipples(point, radius, noisePhase);
        }

    noisePhase = static_cast<uint16_t>(noisePhase + NoisePhaseStep);
    // The excess is kept rather than set to 0: with a wrap of 20 and a step of 3, 19 goes to 22
    // and then to 2.
    if (noisePhase >= NoisePhaseWrap) noisePhase = static_cast<uint16_t>(noisePhase - NoisePhaseWrap);

    for (auto event = m_noiseEvents.begin(); event != m_noiseEvents.end();) {
        // The age doubles as the radius of the innermost ripple, so an event is finished when its
        // age passes its range. At an age equal to the range it stays for one more round without a
        // circle.
        if (static_cast<float>(event->age) > static_cast<float>(event->stimulus.range) * 1.0f) {
            event = m_noiseEvents.erase(event);
            continue;
        }
        DrawNoiseRipples(event->stimulus.position, event->stimulus.range, event->age);
        // An age that would pass the 16 bits is beyond every radius: the noise goes now rather
        // than starting again from near 0.
        if (event->age > UINT16_MAX - NoiseAgeStep) {
            event = m_noiseEvents.erase(event);
            continue;
        }
        event->age = static_cast<uint16_t>(event->age + NoiseAgeStep);
        ++event;
    }
}

void KTEngine::DrawElevation(int32_t surface, const QFGeoBoundingBox2D& box)
{
    for (uint16_t layer : Layers()) DrawGridLines(surface, box, layer, RaisedLinesMask, RaisedLineColour);
    for (KTWorldElement* element : std::vector<KTWorldElement*>(m_elements)) {
        const uint32_t kind = element->Kind();
        if (!element->InWorld() || !(KTElementKind::IsHuman(kind) || KTElementKind::IsTarget(kind) ||
                                     KTElementKind::CategoryOf(kind) == KTElementCategory::Mobile))
            continue;
        const KTPositionInterface* placement = PlacementOf(*element);
        if (!placement) continue;
        const QFVector3& world = placement->worldPosition;
        const QFGeoPoint2D ground(world.x, world.y);
        // The wider square goes first: where both points coincide, the one 4 wide leaves a rim of
        // 1 around it.
        Fill(placement->mapPosition, 6.0f, GroundPointColour);
        Fill(ground, 4.0f, BodyPointColour);
        // The line's length is the height: a world point (200, 300, 40) is shown at (200, 260), 40
        // above its foot at (200, 300).
        DrawClippedLine(surface, box, ground, Shown(world), HeightLineColour);
    }
}

void KTEngine::DrawActorInfo(int32_t surface, const QFGeoBoundingBox2D& box)
{
    KTLevelDebugDraw* debug = KTLevelDebugDraw::Current();
    for (KTWorldElement* element : std::vector<KTWorldElement*>(m_elements)) {
        const uint32_t kind = element->Kind();
        const bool human = KTElementKind::IsHuman(kind);
        if (!element->InWorld() || !(human || KTElementKind::CategoryOf(kind) == KTElementCategory::Object ||
                                     KTElementKind::IsMaskedEffect(kind) || KTElementKind::IsTarget(kind)))
            continue;
        KTPlacementElement* placed = element->AsPlacement();
        if (!placed) continue;
        const KTPositionInterface& placement = placed->Placement();
        QFVector3 target, eye, anchor;
        // The three points count only if GetBodyPoints returns true; elements that are not human
        // are not asked.
        if (human && element->GetBodyPoints(target, eye, anchor)) {
            Fill(Shown(target), 4.0f, TargetPointColour);
            Fill(Shown(eye), 2.0f, EyeColour);
            Fill(Shown(anchor), 4.0f, White);
        }
        const bool actor = element->AsPathActor() != nullptr;
        if (actor) DrawClippedLine(surface, box, placement.mapPosition, placement.previousMapPosition, White);
        DrawClippedBox(surface, box, placement.GetMapBox(), White);
        if (!(actor && element->HasGateFlag())) {
            KTGridList<KTRepulsivePoint> points;
            KTGridList<KTSectorLine> lines;
            placed->CollectShape(points, lines, *placed);
            if (!points.IsEmpty()) {
                if (!debug || !debug->LockTarget()) return;
                for (KTRepulsivePoint* point : points) {
                    // The whole circle for a point that repels in every direction.
                    const bool whole = (point->kind & KTRepulsivePoint::AllDirections) != 0;
                    const QFGeoVector2D from = whole ? QFGeoVector2D(1.0f, 0.0f) : point->directionA;
                    const QFGeoVector2D to = whole ? from : point->directionB;
                    debug->DrawArc(*point, point->innerRadius, from, to, White);
                    debug->DrawArc(*point, point->outerRadius, from, to, OuterRadiusColour);
                }
                debug->UnlockTarget();
            }
        }
        if (human) Fill(element->GetScreenPosition(), 4.0f, White);
        QFGeoPoint2D facing;
        // FacingLength scales the direction: a facing of (0.6, 0.8) puts the end of the line (6,
        // 8) away from the map position.
        facing.FromDirection16(static_cast<uint32_t>(placement.direction), KTPositionInterface::GroundFactor);
        DrawClippedLine(
            surface, box, placement.mapPosition,
            placement.mapPosition + QFGeoVector2D(FacingLength * facing.x, FacingLength * facing.y),
            FacingColour);
    }
}

void KTEngine::DrawInspectedAI(int32_t surface, const QFGeoBoundingBox2D& box)
{
    // Unless the view's inspected element is found and is an NPC, nothing is drawn. The NPC draws
    // its log itself, and the frame follows the screen box that the player control reports.
    KTWorldElement* npc = FindById(m_view.InspectedElement());
    if (!npc || !KTElementKind::IsNpc(npc->Kind())) return;
    npc->DrawAILog();
    DrawClippedBox(surface, box, KTWorldPlayerControl::Get().ScreenBox(*npc), InspectedColour);
}

void KTEngine::DrawMotionObstacles(int32_t surface, const QFGeoBoundingBox2D& box)
{
    for (uint16_t layer : Layers()) {
        DrawGridObjects(surface, box, layer, MotionMask, White);
        DrawGridLines(surface, box, layer, MotionMask, RaisedLineColour);
    }
    // The doors are not taken by layer, so they are drawn once, after all the layers, and not
    // again for each of them.
    DrawDoors(surface, box);
}

void KTEngine::DrawFirstPCPathGraph(const QFGeoBoundingBox2D& box)
{
    // Without a player character there is no size class to show.
    KTWorldElement* pc = m_pcs.empty() ? nullptr : FindById(m_pcs.front());
    const KTPositionInterface* placement = pc ? PlacementOf(*pc) : nullptr;
    // A negative size class must stop here: converted to 16 bits, -1 would be 65535. The upper
    // bound is tested in DrawPathGraph.
    if (!placement || placement->sizeClass < 0) return;
    DrawPathGraph(box, static_cast<uint16_t>(placement->sizeClass), true, true);
}

void KTEngine::DrawProjectionAreas(int32_t surface, const QFGeoBoundingBox2D& box)
{
    DrawSightObstacles(surface, box, ProjectionFlags, White);
    // Any inspected element with a placement will do here, not only an NPC. Its area is drawn
    // before the projection zones, which may therefore cover it.
    KTWorldElement* inspected = FindById(m_view.InspectedElement());
    const KTPositionInterface* placement = inspected ? PlacementOf(*inspected) : nullptr;
    if (QFDrawManager* draw = QFDrawManager::GetInstance(); draw && placement && placement->projectionArea)
        placement->projectionArea->Draw(*draw, surface, box, InspectedColour);
    for (uint16_t layer : Layers())
        DrawGridObjects(surface, box, layer, ProjectionZoneMask, ProjectionZoneColour);
}

// The companies have no numbers to show.
void KTEngine::DrawCompanyNumbers(int32_t, const QFGeoBoundingBox2D&) {}

void KTEngine::DrawRailroadsAndLight(int32_t surface, const QFGeoBoundingBox2D& box)
{
    for (uint16_t layer : Layers()) DrawGridObjects(surface, box, layer, RailroadMask, White);
    const QFGeoVector2D corner(box.min.x, box.min.y);
    for (KTWorldElement* element : std::vector<KTWorldElement*>(m_elements)) {
        const uint32_t kind = element->Kind();
        // Humans get a figure even when they are not in the world, objects only while they are.
        const bool shown =
            KTElementKind::IsHuman(kind) ||
            (KTElementKind::CategoryOf(kind) == KTElementCategory::Object && element->InWorld());
        const KTPositionInterface* placement = shown ? PlacementOf(*element) : nullptr;
        if (!placement) continue;
        char text[32];
        // Four significant digits: 0.123456 becomes 0.1235. The size argument keeps snprintf
        // inside the buffer, and the text is ended in either case.
        std::snprintf(text, sizeof text, "%.4g", static_cast<double>(element->GetLightLevel()));
        const QFGeoPoint2D at = placement->mapPosition.Minus(corner);
        // The box reaches 20 to the left and 40 to the right, so the centred text has its middle
        // 10 to the right of the map position.
        m_overlayCanvas->DrawTitbitText(
            text, QFGeoBoundingBox2D(at.x - 20.0f, at.y, at.x + 40.0f, at.y + 20.0f), CentredText);
    }
}
