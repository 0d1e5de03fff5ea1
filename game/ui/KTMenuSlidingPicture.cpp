/*
 * Plays a picture's opening by counting down one step per CollectDraw call and resizing the
 * renderer's box about the control's centre, while the control's own box stays unchanged. Create
 * sets the count; once it is 0 the step returns at once.
 */
#include "game/ui/KTMenuSlidingPicture.h"

KTMenuSlidingPicture::~KTMenuSlidingPicture() = default;

bool KTMenuSlidingPicture::Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                                  int32_t resource, uint32_t steps)
{
    if (!CreateWithResource(name, box, id, resource)) return false;
    m_steps = steps;
    m_remaining = steps;
    return true;
}

QFDrawRecord* KTMenuSlidingPicture::CollectDraw(uint32_t frame)
{
    OpeningStep();
    return KTMenuPicture::CollectDraw(frame);
}

void KTMenuSlidingPicture::OpeningStep()
{
    if (m_remaining == 0) return;
    --m_remaining;
    // Without steps (never made through Create) there is no opening to show: the full box.
    if (m_remaining > 0 && m_steps > 0) {
        // Half the share of the opening done, since it is applied to both sides of the centre.
        // With 10 steps the first pass leaves 9, so f is 0.05 and the box a tenth of full size;
        // the tenth pass leaves 0 and takes the full box below.
        const float f = (1.0f - float(m_remaining) / float(m_steps)) * 0.5f;
        const QFGeoPoint2D centre = m_box.Center();
        const float halfW = (m_box.max.x - m_box.min.x) * f, halfH = (m_box.max.y - m_box.min.y) * f;
        m_renderer.SetBox(
            QFGeoBoundingBox2D(centre.x - halfW, centre.y - halfH, centre.x + halfW, centre.y + halfH));
    } else {
        m_remaining = 0;
        m_renderer.SetBox(m_box);
    }
    Invalidate();
}
