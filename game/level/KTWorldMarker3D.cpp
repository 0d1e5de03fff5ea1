#include "game/level/KTWorldMarker3D.h"

#include "game/level/KTLevelSprite.h"
#include "game/level/KTMarkerModel.h"
#include "game/level/KTMissionView.h"

KTWorldMarker3D::KTWorldMarker3D(std::unique_ptr<KTLevelSprite> sprite, KTLevelCanvas& canvas, KTLevelFrames& frames)
    : m_sprite(std::move(sprite)), m_canvas(canvas), m_frames(frames)
{
}

KTWorldMarker3D::~KTWorldMarker3D()
{
    if (m_surface != -1) m_canvas.DeleteSurface(m_surface);
}

void KTWorldMarker3D::RenderModel()
{
    m_surface = KTPrepareMarkerModel(*m_sprite, m_canvas, m_frames, FrameResource, FrameCount, m_surface);
}

void KTWorldMarker3D::Draw(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& screen,
                           const QFGeoPoint2D& mapPoint, int16_t layer, uint16_t intensity)
{
    // Advanced before the visibility test, once per frame of the mission world however many
    // places are drawn in it.
    const KTMissionView* mission = KTMissionView::Current();
    const uint32_t counter = mission ? mission->FrameCounter() : 0;
    if (counter != m_lastFrameCounter) {
        m_lastFrameCounter = counter;
        m_frame = m_frame == FrameCount - 1 ? 0 : static_cast<uint16_t>(m_frame + 1);
    }
    m_sprite->SetMapPoint(mapPoint);
    m_sprite->ApplyScreenPosition();
    m_sprite->SetLayer(layer);
    if (!m_sprite->UpdateScreenBox(view)) return;
    m_sprite->ApplyHeight();
    m_sprite->SetFrame(0, m_frame);
    m_sprite->Draw(m_surface, true);
    QFGeoBoundingBox2D source, destination;
    if (!m_sprite->IntersectsRect(view, source, destination, screen)) return;
    if (intensity == 100) {
        m_canvas.AlphaBlit(m_surface, source, target, destination, m_surface, 0x101);
    } else {
        m_canvas.BlitTranslucent(m_surface, source, target, destination, intensity, 1);
    }
}
