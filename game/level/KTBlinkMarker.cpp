/*
 * Swings one shared animation frame up and down by the mission's frame counter and blits it at the
 * place asked for. Draw uses the surface that Prepare sets up.
 */
#include "game/level/KTBlinkMarker.h"

#include "game/level/KTLevelSprite.h"
#include "game/level/KTMarkerModel.h"
#include "game/level/KTMissionView.h"

KTBlinkMarker::KTBlinkMarker(std::unique_ptr<KTLevelSprite> sprite, KTLevelCanvas& canvas,
                             KTLevelFrames& frames)
    : KTMarkerModel(std::move(sprite), canvas, frames)
{
}

void KTBlinkMarker::Prepare() { PrepareModel(FrameResource, FrameCount); }

void KTBlinkMarker::Draw(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& screen,
                         const QFGeoPoint2D& mapPoint, int16_t layer, uint8_t flag)
{
    const KTMissionView* mission = KTMissionView::Current();
    const uint32_t step = (mission ? mission->FrameCounter() : 0) / 3;
    // The frame moves only when the step changes, so several draws in one step show the same
    // frame. Frames 8 and 0 are each held for two steps while the direction turns, making a full
    // swing 18 steps.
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
    QFGeoBoundingBox2D source, destination;
    if (DrawToSurface(view, screen, mapPoint, layer, flag ? 1 : 0, m_frame, source, destination)) {
        m_canvas.AlphaBlit(m_surface, source, target, destination, m_surface, flag ? 0x101 : 0x201);
    }
}
