#pragma once
// The debug overlay's drawing kit: the developer views mark things on the picture of the
// mission in map coordinates (filled squares and boxes, dotted and travelling markers between
// two characters, circles and flattened circles, sector outlines), on the surface the scene is
// drawn on. One per mission, installed as the level's debug drawing while the console has a
// world; it runs on the main thread during the scene.
//
// A map point p lands on the target at p - view minimum + the scene's screen offset: the scene
// is drawn on the back buffer at the play ground's place.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFViewport.h"
#include "game/level/KTLevelDebugDraw.h"

class QFDrawManager;
class QFGeoSegment2D;

class KTDebugDraw final : public KTLevelDebugDraw {
public:
    // The flattening of the map's vertical axis: circles on the ground are drawn that much
    // lower than wide (cos 35 degrees as a float).
    static constexpr float Flattening = 0.81915206f;

    explicit KTDebugDraw(QFDrawManager& draw);
    ~KTDebugDraw() override;
    KTDebugDraw(const KTDebugDraw&) = delete;
    KTDebugDraw& operator=(const KTDebugDraw&) = delete;

    // A 24-bit 0xRRGGBB colour as a pixel of the draw manager's depth; 0 at a depth other than
    // 15 (5-5-5) or 16 (5-6-5).
    uint16_t ConvertColour(uint32_t rgb) const;
    static uint16_t ConvertColour(uint32_t rgb, uint16_t bitDepth);

    // ---- The level's debug drawing ----
    void SetTarget(int32_t surface, const QFGeoBoundingBox2D& view) override;
    // Clipped to the view and handed to the draw manager's polygon fill, same size, over the
    // world's map picture: the region is the map tinted towards the colour by the opacity.
    void DrawPolygon(const QFGeoVectorPolygon2D& polygon, uint32_t rgb, uint32_t strength) override;
    // The kit draws no paths.
    void DrawPath(const std::vector<std::unique_ptr<KTWayPoint>>& way, uint32_t leg) override;
    bool LockTarget() override;
    void UnlockTarget() override;
    // The flattened circle, into the locked target; nothing while it is not locked.
    void DrawCircle(const QFGeoPoint2D& centre, float radius, uint16_t colour) override;
    // The round circle's points between the two directions.
    void DrawArc(const QFGeoPoint2D& centre, float radius, const QFGeoVector2D& from, const QFGeoVector2D& to,
                 uint16_t colour) override;
    void FillRect(const QFGeoBoundingBox2D& box, uint16_t colour) override;
    void DrawDottedLine(const QFGeoPoint2D& from, const QFGeoPoint2D& to, float& phase, float step,
                        float halfSize, uint16_t colour) override;
    void DrawTravellingDot(const QFGeoPoint2D& from, const QFGeoPoint2D& to, float& distance, float halfSize,
                           uint16_t colour) override;

    // ---- Circles written straight into a locked viewport, pixel by pixel ----
    // The midpoint ellipse with horizontal half axis radius and vertical half axis radius x
    // Flattening.
    void DrawCircle(const QFViewport& viewport, const QFGeoPoint2D& centre, float radius,
                    uint16_t colour) const;
    void DrawRoundCircle(const QFViewport& viewport, const QFGeoPoint2D& centre, float radius,
                         uint16_t colour) const;
    // The four mirror images of the offset about the centre (a point of the viewport), each
    // written when inside.
    static void PlotSymmetric(const QFViewport& viewport, const QFGeoPoint2D& centre,
                              const QFGeoPoint2D& offset, uint16_t colour);
    static bool IsInside(const QFGeoPoint2D& point, uint16_t width, uint16_t height);

    // ---- Lines and the gauge, which no view of the game uses ----
    void DrawSegment(const QFGeoSegment2D& segment, uint16_t colour);
    // Joins the points as they are, on the target, neither clipped nor moved.
    void DrawPolyline(const std::vector<QFGeoPoint2D>& points, uint16_t colour);
    void DrawClippedPolyline(const std::vector<QFGeoPoint2D>& points, uint16_t colour);
    // A 64 x 14 bar at a screen point, filled to the value (0 to 1), with the value in per cent.
    void DrawGauge(const QFGeoPoint2D& point, float value, uint16_t background, uint16_t fill);

    const QFGeoBoundingBox2D& View() const { return m_view; }
    int32_t Target() const { return m_target; }

private:
    // What a map point is moved by to land on the target.
    QFGeoVector2D Shift() const;
    QFGeoPoint2D OnTarget(const QFGeoPoint2D& p) const;
    // The square of half size h at the map point, cut to the view.
    void Square(const QFGeoPoint2D& p, float h, uint16_t colour);

    QFDrawManager& m_draw;
    QFGeoBoundingBox2D m_view;  // not valid until the first scene: nothing is drawn
    int32_t m_target = 0;
    QFViewport m_viewport;
    uint32_t m_lockDepth = 0;
};
