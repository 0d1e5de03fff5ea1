/*
 * Draws debug marks given in map coordinates onto the surface the scene uses. SetTarget must come
 * first, since it supplies the surface and the view that clipping and the shift to the target rely
 * on. Boxes, polygons and lines are cut to the view and handed to the draw manager. Circles and
 * arcs are written pixel by pixel instead, so they need the target locked, and they are cut at the
 * viewport's edges and not at the view's.
 */
#include "game/console/KTDebugDraw.h"

#include <cmath>
#include <limits>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFGeoIntersection.h"
#include "QFLibNG/QFGeoPolygon2D.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFGeoVectorPolygon2D.h"
#include "game/world/KTEngine.h"

namespace {

constexpr float TwoPi = 6.28318530718f;
// Past this a float no longer steps by one pixel: the midpoint walk would never end.
constexpr float LargestRadius = 4194304.0f;

// The midpoint ellipse in floating point, half axes a (across) and b (up and down): every
// offset of the first quadrant's walk, from (0, b) down to the horizontal axis.
template <class Plot>
void WalkEllipse(float a, float b, Plot plot)
{
    // The walk has two parts. While the curve is flat, x grows by one each time and the sign of p,
    // the ellipse equation at the midpoint between the two candidate pixels, decides whether y
    // drops; once it is steep, y drops each time and p decides whether x grows. With a = b = 5 the
    // points are (0,5), (1,5), (2,5), (3,4), then (4,3), (5,2), (5,1), (5,0).
    const float a2 = a * a, b2 = b * b;
    float x = 0.0f, y = b;
    float p = b2 - a2 * b + a2 * 0.25f;
    plot(x, y);
    while ((x + 1.0f) * b2 < (y - 0.5f) * a2) {
        if (p < 0.0f) {
            p += b2 * (2.0f * x + 3.0f);
        } else {
            p += b2 * (2.0f * x + 3.0f) + a2 * (2.0f - 2.0f * y);
            y -= 1.0f;
        }
        x += 1.0f;
        plot(x, y);
    }
    // The steep part tests a different midpoint, half a step across and a whole step down, so p is
    // computed afresh from the last point plotted.
    p = (x + 0.5f) * (x + 0.5f) * b2 + (y - 1.0f) * (y - 1.0f) * a2 - a2 * b2;
    // With a fractional b, y misses zero and the last point lies less than one pixel below the
    // axis. A radius of 0 skips both loops and leaves the single point (0, 0).
    while (y > 0.0f) {
        if (p < 0.0f) {
            p += b2 * (2.0f * x + 2.0f) + a2 * (3.0f - 2.0f * y);
            x += 1.0f;
        } else {
            p += a2 * (3.0f - 2.0f * y);
        }
        y -= 1.0f;
        plot(x, y);
    }
}

// Must hold before WalkEllipse is called: an infinite y would stay above zero however often one is
// taken from it.
bool Drawable(float radius) { return std::isfinite(radius) && std::fabs(radius) <= LargestRadius; }

// The angle of a direction from +x by increasing angle (towards +y), in [0, 2 pi).
float AngleOf(float x, float y)
{
    const float angle = std::atan2(y, x);
    return angle < 0.0f ? angle + TwoPi : angle;
}

void Plot(const QFViewport& viewport, float x, float y, uint16_t colour)
{
    // Tested on the floats, before the casts: -0.5 would truncate to 0 and land in the first
    // column or row.
    if (!KTDebugDraw::IsInside(QFGeoPoint2D(x, y), viewport.width, viewport.height)) return;
    // The pitch is halved because it counts bytes and a pixel has two. The row is widened first so
    // that the product cannot overflow 32 bits.
    viewport.pixels[static_cast<intptr_t>(static_cast<int32_t>(y)) * (viewport.pitch / 2) +
                    static_cast<int32_t>(x)] = colour;
}

bool Fillable(const QFGeoBoundingBox2D& box)
{
    return box.IsValid() && box.max.x > box.min.x && box.max.y > box.min.y;
}

}  // namespace

KTDebugDraw::KTDebugDraw(QFDrawManager& draw) : m_draw(draw) {}

KTDebugDraw::~KTDebugDraw()
{
    // One unlock is enough at any depth, because only the outermost LockTarget locked the
    // viewport.
    if (m_lockDepth > 0) m_draw.UnlockViewport(m_viewport);
}

uint16_t KTDebugDraw::ConvertColour(uint32_t rgb) const { return ConvertColour(rgb, m_draw.GetBitDepth()); }

uint16_t KTDebugDraw::ConvertColour(uint32_t rgb, uint16_t bitDepth)
{
    // Each channel keeps its top bits and moves to its place: 0xFF8040 gives 0x7E08 at 15 bits and
    // 0xFC08 at 16, where green keeps six bits.
    switch (bitDepth) {
        case 15:
            return static_cast<uint16_t>(((rgb & 0xF80000) >> 9) | ((rgb & 0xF800) >> 6) |
                                         ((rgb & 0xFC) >> 3));
        case 16:
            return static_cast<uint16_t>(((rgb & 0xF80000) >> 8) | ((rgb & 0xFC00) >> 5) |
                                         ((rgb & 0xFC) >> 3));
        default:
            return 0;
    }
}

// ---- Where things land ----

QFGeoVector2D KTDebugDraw::Shift() const
{
    // With the screen offset at (100, 50) and the view starting at (300, 200), the shift is (-200,
    // -150) and map point (310, 220) lands on (110, 70).
    const QFGeoPoint2D& offset = KTEngine::CurrentSceneFrame().screenOffset;
    return QFGeoVector2D(offset.x - m_view.min.x, offset.y - m_view.min.y);
}

QFGeoPoint2D KTDebugDraw::OnTarget(const QFGeoPoint2D& p) const { return p + Shift(); }

void KTDebugDraw::SetTarget(int32_t surface, const QFGeoBoundingBox2D& view)
{
    // Call this outside a lock: a viewport already locked stays that of the former surface.
    m_target = surface;
    m_view = view;
}

// ---- Boxes and markers ----

void KTDebugDraw::FillRect(const QFGeoBoundingBox2D& box, uint16_t colour)
{
    if (!m_view.IsValid() || !box.IsValid()) return;
    // Cut first and moved after, since the view is in map coordinates like the box.
    QFGeoBoundingBox2D cut = m_view.Intersection(box);
    if (!Fillable(cut)) return;
    cut.Translate(Shift());
    m_draw.Fill(m_target, &cut, colour, 0);
}

void KTDebugDraw::Square(const QFGeoPoint2D& p, float h, uint16_t colour)
{
    FillRect(QFGeoBoundingBox2D(p.x - h, p.y - h, p.x + h, p.y + h), colour);
}

void KTDebugDraw::DrawDottedLine(const QFGeoPoint2D& from, const QFGeoPoint2D& to, float& phase, float step,
                                 float halfSize, uint16_t colour)
{
    const QFGeoVector2D d = to - from;
    if (d.x == 0.0f && d.y == 0.0f) return;
    // A step that does not move on would never reach the end.
    if (!(step > 0.0f)) return;
    const float length = d.Length(1.0f);
    // phase is the distance still to go to the next dot. A segment shorter than that gets no dot
    // and only uses up its length, so the spacing carries on across a chain of segments.
    if (length < phase) {
        phase -= length;
        return;
    }
    const QFGeoVector2D u(d.x / length, d.y / length);
    const float rest = length - phase;
    const float steps = std::trunc(rest / step);
    const QFGeoPoint2D first(from.x + u.x * phase, from.y + u.y * phase);
    // What is left of the step after the last dot goes over to the next segment. With length 10,
    // phase 2 and step 3 the dots lie at 2, 5 and 8, and phase becomes 3 - 8 + 6 = 1.
    phase = step - rest + steps * step;
    for (float i = 0.0f; i <= steps; i += 1.0f)
        Square(QFGeoPoint2D(first.x + u.x * i * step, first.y + u.y * i * step), halfSize, colour);
}

void KTDebugDraw::DrawTravellingDot(const QFGeoPoint2D& from, const QFGeoPoint2D& to, float& distance,
                                    float halfSize, uint16_t colour)
{
    const QFGeoVector2D d = to - from;
    if (d.x == 0.0f && d.y == 0.0f) return;
    const float length = d.Length(1.0f);
    // Past the end the dot starts again at from, and the caller's distance is reset with it.
    // Moving the distance on is left to the caller.
    if (length < distance) distance = 0.0f;
    const float along = distance / length;
    const QFGeoPoint2D at =
        distance == 0.0f ? from : QFGeoPoint2D(from.x + d.x * along, from.y + d.y * along);
    Square(at, halfSize, colour);
}

// ---- Outlines ----

void KTDebugDraw::DrawPolygon(const QFGeoVectorPolygon2D& polygon, uint32_t rgb, uint32_t strength)
{
    if (!m_view.IsValid()) return;
    QFGeoPolygon2D whole(polygon), clipped;
    m_view.ClipPolygon(whole, clipped);
    const uint32_t n = clipped.PointCount();
    if (n < 3) return;
    // The map picture under the outline is what the fill tints.
    const KTEngine* world = KTEngine::Current();
    if (!world || world->mapSurface < 0) return;
    QFGeoPolygon2D outline;
    // Starting with the last point closes the outline: n corners become n + 1 points with equal
    // ends.
    outline.Add(clipped.Point(n - 1));
    for (uint32_t i = 0; i < n; ++i) outline.Add(clipped.Point(i));
    const QFGeoPoint2D& offset = KTEngine::CurrentSceneFrame().screenOffset;
    // These offsets are Shift() negated, leading from the target back to the map picture.
    m_draw.DrawPolygon(world->mapSurface, m_target, outline, 2, static_cast<int32_t>(m_view.min.x - offset.x),
                       static_cast<int32_t>(m_view.min.y - offset.y), rgb, strength);
}

void KTDebugDraw::DrawPath(const std::vector<std::unique_ptr<KTWayPoint>>&, uint32_t) {}

// ---- Circles ----

bool KTDebugDraw::LockTarget()
{
    // Locks nest: only the first call locks the viewport, later ones just count, and each
    // successful call needs its own UnlockTarget. After a failure the depth stays 0 and the circle
    // methods that use the locked target draw nothing.
    if (m_lockDepth > 0) {
        ++m_lockDepth;
        return true;
    }
    if (!m_draw.LockViewport(m_target, m_viewport)) return false;
    m_lockDepth = 1;
    return true;
}

void KTDebugDraw::UnlockTarget()
{
    if (m_lockDepth == 0) return;
    if (--m_lockDepth == 0) m_draw.UnlockViewport(m_viewport);
}

void KTDebugDraw::DrawCircle(const QFGeoPoint2D& centre, float radius, uint16_t colour)
{
    if (m_lockDepth > 0) DrawCircle(m_viewport, centre, radius, colour);
}

void KTDebugDraw::DrawArc(const QFGeoPoint2D& centre, float radius, const QFGeoVector2D& from,
                          const QFGeoVector2D& to, uint16_t colour)
{
    if (m_lockDepth == 0 || !Drawable(radius)) return;
    const float start = AngleOf(from.x, from.y);
    float span = AngleOf(to.x, to.y) - start;
    // Keeps the span positive when the arc crosses the +x axis: from (0, -1) to (1, 0) it is -3/2
    // pi + 2 pi, a quarter turn. Equal directions give 0, which is taken as the full circle.
    if (span < 0.0f) span += TwoPi;
    if (span == 0.0f) {
        DrawRoundCircle(m_viewport, centre, radius, colour);
        return;
    }
    const QFGeoPoint2D c = OnTarget(centre);
    const QFViewport& viewport = m_viewport;
    auto within = [&](float x, float y) {
        // The centre itself has no direction; this keeps the single point of a zero radius.
        if (x == 0.0f && y == 0.0f) return true;
        float turn = AngleOf(x, y) - start;
        if (turn < 0.0f) turn += TwoPi;
        return turn <= span;
    };
    WalkEllipse(radius, radius, [&](float x, float y) {
        // The walk covers one quadrant only, so each mirror image is tested against the arc on its
        // own.
        for (const auto& [ox, oy] : {std::pair{x, y}, {-x, -y}, {x, -y}, {-x, y}})
            if (within(ox, oy)) Plot(viewport, c.x + ox, c.y + oy, colour);
    });
}

void KTDebugDraw::DrawCircle(const QFViewport& viewport, const QFGeoPoint2D& centre, float radius,
                             uint16_t colour) const
{
    if (!viewport.pixels || !Drawable(radius)) return;
    const QFGeoPoint2D c = OnTarget(centre);
    WalkEllipse(radius, radius * Flattening,
                [&](float x, float y) { PlotSymmetric(viewport, c, QFGeoPoint2D(x, y), colour); });
}

void KTDebugDraw::DrawRoundCircle(const QFViewport& viewport, const QFGeoPoint2D& centre, float radius,
                                  uint16_t colour) const
{
    if (!viewport.pixels || !Drawable(radius)) return;
    const QFGeoPoint2D c = OnTarget(centre);
    WalkEllipse(radius, radius,
                [&](float x, float y) { PlotSymmetric(viewport, c, QFGeoPoint2D(x, y), colour); });
}

void KTDebugDraw::PlotSymmetric(const QFViewport& viewport, const QFGeoPoint2D& c, const QFGeoPoint2D& o,
                                uint16_t colour)
{
    Plot(viewport, c.x + o.x, c.y + o.y, colour);
    Plot(viewport, c.x - o.x, c.y - o.y, colour);
    Plot(viewport, c.x + o.x, c.y - o.y, colour);
    Plot(viewport, c.x - o.x, c.y + o.y, colour);
}

bool KTDebugDraw::IsInside(const QFGeoPoint2D& point, uint16_t width, uint16_t height)
{
    return point.x >= 0.0f && point.x < static_cast<float>(width) && point.y >= 0.0f &&
           point.y < static_cast<float>(height);
}

// ---- Lines and the gauge ----

void KTDebugDraw::DrawSegment(const QFGeoSegment2D& segment, uint16_t colour)
{
    if (!m_view.IsValid()) return;
    const QFGeoIntersection clip = m_view.ClipSegment(segment);
    const QFGeoSegment2D* piece = clip.GetSegment();
    // Null when clipping leaves no piece of the segment to draw.
    if (!piece) return;
    m_draw.DrawLine(m_target, OnTarget(piece->start), OnTarget(piece->end), colour);
}

void KTDebugDraw::DrawPolyline(const std::vector<QFGeoPoint2D>& points, uint16_t colour)
{
    for (size_t i = 1; i < points.size(); ++i) m_draw.DrawLine(m_target, points[i - 1], points[i], colour);
}

void KTDebugDraw::DrawClippedPolyline(const std::vector<QFGeoPoint2D>& points, uint16_t colour)
{
    // Each edge is clipped on its own, so a line that leaves the view and returns is drawn in
    // separate pieces. Fewer than two points draw nothing.
    for (size_t i = 1; i < points.size(); ++i) DrawSegment(QFGeoSegment2D(points[i - 1], points[i]), colour);
}

void KTDebugDraw::DrawGauge(const QFGeoPoint2D& point, float value, uint16_t background, uint16_t fill)
{
    // The point is already a screen position, so nothing is shifted here. The background goes
    // first and the fill over it; at 0.25 the fill is 16 wide.
    const QFGeoBoundingBox2D screen(QFGeoPoint2D(0.0f, 0.0f), m_view.max);
    const QFGeoBoundingBox2D boxes[] = {
        QFGeoBoundingBox2D(point.x, point.y, point.x + 64.0f, point.y + 14.0f),
        QFGeoBoundingBox2D(point.x, point.y, point.x + 64.0f * value, point.y + 14.0f)};
    const uint16_t colours[] = {background, fill};
    for (int i = 0; i < 2; ++i) {
        QFGeoBoundingBox2D cut = screen.Intersection(boxes[i]);
        if (cut.IsValid() && cut.IsOrdered()) m_draw.Fill(m_target, &cut, colours[i], 0);
    }
    const float x = std::trunc(point.x) + 24.0f, y = std::trunc(point.y);
    // Written as a negation so that NaN is refused too; the casts to 16 bits below need values in
    // range.
    if (!(x >= 0.0f && x <= std::numeric_limits<uint16_t>::max() && y >= 0.0f &&
          y <= std::numeric_limits<uint16_t>::max()))
        return;
    // The added 0.005 rounds to the nearest per cent, where the cast alone would cut off: 0.337
    // prints 34.
    m_draw.DrawTextLine(static_cast<uint16_t>(x), static_cast<uint16_t>(y), "%d",
                        static_cast<int>((value + 0.005f) * 100.0f));
}
