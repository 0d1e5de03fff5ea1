#include "game/level/KTBlinkMarker.h"

#include "game/level/KTLevelSprite.h"
#include "game/level/KTMarkerModel.h"
#include "game/level/KTMissionView.h"

KTBlinkMarker::KTBlinkMarker(std::unique_ptr<KTLevelSprite> sprite, KTLevelCanvas& canvas, KTLevelFrames& frames)
    : m_sprite(std::move(sprite)), m_canvas(canvas), m_frames(frames)
{
}

KTBlinkMarker::~KTBlinkMarker()
{
    if (m_surface != -1) m_canvas.DeleteSurface(m_surface);
}

void KTBlinkMarker::Prepare()
{
    m_surface = KTPrepareMarkerModel(*m_sprite, m_canvas, m_frames, FrameResource, FrameCount, m_surface);
}

void KTBlinkMarker::Draw(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& screen,
                         const QFGeoPoint2D& mapPoint, int16_t layer, uint8_t flag)
{
    const KTMissionView* mission = KTMissionView::Current();
    const uint32_t step = (mission ? mission->FrameCounter() : 0) / 3;
    if (step != m_lastStep) {
        m_lastStep = step;
        if (m_rising) {
            if (++m_frame == FrameCount) {
                m_frame = FrameCount - 1;
                m_rising = 0;
            }
        } else if (m_frame > 0) {
            --m_frame;
        } else {
            m_rising = 1;
        }
    }
    m_sprite->SetMapPoint(mapPoint);
    m_sprite->ApplyScreenPosition();
    m_sprite->SetLayer(layer);
    if (!m_sprite->UpdateScreenBox(view)) return;
    m_sprite->ApplyHeight();
    m_sprite->SetFrame(flag ? 1 : 0, m_frame);
    m_sprite->Draw(m_surface, true);
    QFGeoBoundingBox2D source, destination;
    if (m_sprite->IntersectsRect(view, source, destination, screen)) {
        m_canvas.AlphaBlit(m_surface, source, target, destination, m_surface, flag ? 0x101 : 0x201);
    }
}
