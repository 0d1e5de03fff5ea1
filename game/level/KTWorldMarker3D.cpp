/*
 * Animates one shared marker and blits it at each place asked for. Draw steps the frame when the
 * mission's frame counter has changed, has the base class prepare the surface, then blits by
 * intensity. RenderModel supplies the frames and has to come before drawing.
 */
#include "game/level/KTWorldMarker3D.h"

#include "game/level/KTLevelSprite.h"
#include "game/level/KTMarkerModel.h"
#include "game/level/KTMissionView.h"

KTWorldMarker3D::KTWorldMarker3D(std::unique_ptr<KTLevelSprite> sprite, KTLevelCanvas& canvas,
                                 KTLevelFrames& frames)
    : KTMarkerModel(std::move(sprite), canvas, frames)
{
}

void KTWorldMarker3D::RenderModel() { PrepareModel(FrameResource, FrameCount); }

void KTWorldMarker3D::Draw(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& screen,
                           const QFGeoPoint2D& mapPoint, int16_t layer, uint16_t intensity)
{
    // Advanced before the visibility test, once per frame of the mission world however many
    // places are drawn in it.
    const KTMissionView* mission = KTMissionView::Current();
    // Without a mission the counter reads 0, equal to the initial m_lastFrameCounter, so a fresh
    // marker stays on frame 0.
    const uint32_t counter = mission ? mission->FrameCounter() : 0;
    if (counter != m_lastFrameCounter) {
        m_lastFrameCounter = counter;
        // One frame per change, however far the counter jumped; 20 wraps to 0.
        m_frame = m_frame == FrameCount - 1 ? 0 : static_cast<uint16_t>(m_frame + 1);
    }
    QFGeoBoundingBox2D source, destination;
    if (!DrawToSurface(view, screen, mapPoint, layer, 0, m_frame, source, destination)) return;
    if (intensity == 100) {
        m_canvas.AlphaBlit(m_surface, source, target, destination, m_surface, 0x101);
    } else {
        m_canvas.BlitTranslucent(m_surface, source, target, destination, intensity, 1);
    }
}
