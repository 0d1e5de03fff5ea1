/*
 * Draws a control's state by looking up the surface that its resource holds for that state and
 * blitting it into the box; the frame renderer also lays a text caption over it. SetState drives
 * the drawing and records the surface in CurrentDrawn, which the button's GetStateSurface later
 * compares against. A resource id of -1 means no resource, and a box of zero width takes its size
 * from the resource. The draw target has to be set first, because without a draw manager the
 * bitmap and button renderers look up surfaces but blit nothing.
 */
#include "QFLibNG/QFUIRenderer.h"

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFTextLayout.h"

namespace {

const char* const kSource = "QFUIRenderer";

float WidthOf(const QFGeoBoundingBox2D& box) { return box.max.x - box.min.x; }

}  // namespace

QFUIRenderer::QFUIRenderer() : m_resources(QFResourceManager::GetInstance()) {}

void QFUIRenderer::SetDrawTarget(int32_t surface)
{
    m_drawManager = QFDrawManager::GetInstance();
    m_target = surface;
}

// Keeps the min corner and moves only the max corner; on failure the box stays as it was.
bool QFUIRenderer::SizeFromResource()
{
    QFGeoPoint2D size;
    if (!m_resources || !m_resources->GetResourceSize(static_cast<uint32_t>(m_resourceId), size))
        return ReportError(false, kSource, __LINE__, "Unable to retrieve the size of a resource");
    m_box = QFGeoBoundingBox2D(m_box.min, QFGeoPoint2D(m_box.min.x + size.x, m_box.min.y + size.y));
    return true;
}

bool QFUIRenderer::SetResource(int32_t id)
{
    // The id is kept even when the call returns false for an invalid box, so a later SetBox or
    // MoveTo can still take the size from it.
    m_resourceId = id;
    if (!m_box.IsValid()) return false;
    if (id == -1) return true;
    QFGeoPoint2D size;
    if (!m_resources || !m_resources->GetResourceSize(static_cast<uint32_t>(id), size))
        return ReportError(false, kSource, __LINE__, "Unable to retrieve the size of a resource");
    const float width = WidthOf(m_box);
    // Only the width is compared: a 40 x 10 box given a 40 x 20 resource keeps its height of 10,
    // while a 30 wide box becomes 40 x 20.
    if (width == 0 || width != size.x)
        m_box = QFGeoBoundingBox2D(m_box.min, QFGeoPoint2D(m_box.min.x + size.x, m_box.min.y + size.y));
    return true;
}

void QFUIRenderer::SetBox(const QFGeoBoundingBox2D& box)
{
    m_box = box;
    if (m_box.IsValid() && WidthOf(m_box) == 0 && m_resourceId != -1) SizeFromResource();
}

void QFUIRenderer::MoveTo(const QFGeoPoint2D& point)
{
    // A valid box keeps its size as it moves; an invalid one starts afresh from the point alone
    // and may then be sized from the resource.
    if (m_box.IsValid())
        m_box = QFGeoBoundingBox2D(
            point, QFGeoPoint2D(point.x + WidthOf(m_box), point.y + m_box.max.y - m_box.min.y));
    else
        m_box = QFGeoBoundingBox2D(point);
    if (WidthOf(m_box) == 0 && m_resourceId != -1) SizeFromResource();
}

// Returns -1 when there is no resource to ask and 0 when the lookup for the state fails.
int32_t QFUIRenderer::GetStateSurface(int32_t state)
{
    if (m_resourceId == -1 || !m_resources) return -1;
    int32_t surface = 0;
    if (!m_resources->GetStateSurface(static_cast<uint32_t>(m_resourceId), static_cast<uint32_t>(state),
                                      surface))
        return 0;
    return surface;
}

void QFUIRenderer::ReleaseResource()
{
    if (m_resourceId != -1 && m_resources) m_resources->Release(static_cast<uint32_t>(m_resourceId));
}

// The point is relative to the surface's own top left corner, not to the screen. A pixel in the
// colour key counts as a miss, so only the visible shape of the bitmap is hit.
bool QFUIRenderer::HitTest(const QFGeoPoint2D& point)
{
    if (!m_resources || m_resourceId == -1) return false;
    const auto id = static_cast<uint32_t>(m_resourceId);
    int32_t surface = 0;
    if (m_state >= 1) {
        if (!m_resources->GetStateSurface(id, static_cast<uint32_t>(m_state), surface)) surface = 0;
    } else if (!m_resources->GetStateSurfaceUnchecked(id, 0, surface)) {
        surface = 0;
    }
    // A state without a surface borrows the shape of the first of states 1 to 3 that has one.
    for (uint32_t fallback = 1; surface == 0 && fallback <= 3; ++fallback)
        if (!m_resources->GetStateSurfaceUnchecked(id, fallback, surface)) surface = 0;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (surface == 0 || !draw) return false;
    QFViewport view;
    if (!draw->LockViewport(surface, view)) return false;
    const float x = std::trunc(point.x), y = std::trunc(point.y);
    bool hit = false;
    if (x >= 0 && y >= 0 && x < view.width && y < view.height)
        hit = view.PixelAt(static_cast<uint16_t>(x), static_cast<uint16_t>(y)) != draw->GetColorKey(surface);
    // Reached on a hit and on a miss alike; a return added between lock and unlock would leave the
    // surface locked.
    draw->UnlockViewport(view);
    return hit;
}

bool QFUIRenderer::FetchStateSurface(int32_t state, int32_t& surface)
{
    if (m_resources && m_resources->GetStateSurface(static_cast<uint32_t>(m_resourceId),
                                                    static_cast<uint32_t>(state), surface))
        return true;
    return ReportError(false, kSource, __LINE__, "Unable to retrieve a resource for the bitmap renderer");
}

bool QFUIRendererBitmap::SetState(int32_t state)
{
    // The state is stored before the lookup, so it changes even if that fails, while CurrentDrawn
    // then still names the earlier surface.
    m_state = state;
    if (state == NoState) {
        CurrentDrawn() = 0;
        return false;
    }
    int32_t surface = 0;
    if (!FetchStateSurface(state, surface)) return false;
    CurrentDrawn() = surface;
    // Surface 0 means nothing to draw for this state and still counts as success.
    if (surface != 0 && m_drawManager)
        m_drawManager->Blit(surface, nullptr, m_target, &m_box, QFBLIT_COLORKEY);
    return true;
}

bool QFUIRendererButton::SetState(int32_t state)
{
    m_state = state;
    if (state == NoState || m_resourceId == -1) {
        CurrentDrawn() = 0;
        return false;
    }
    int32_t surface = 0;
    if (!FetchStateSurface(state, surface)) return false;
    CurrentDrawn() = surface;
    if (surface != 0 && m_drawManager)
        m_drawManager->BlitSoftware(surface, nullptr, m_target, &m_box, m_blendColour, m_blendPercentage,
                                    QFBLIT_COLORKEY);
    return true;
}

int32_t QFUIRendererButton::GetStateSurface(int32_t state)
{
    const int32_t surface = QFUIRenderer::GetStateSurface(state);
    // Gives the surface only if it is the one last recorded as drawn; -1 tells the caller that the
    // state's picture is not the current one.
    return surface == CurrentDrawn() ? surface : -1;
}

QFUIRendererImage::QFUIRendererImage() { m_id = 0; }

QFUIRendererImage::~QFUIRendererImage()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // Only a surface of its own is deleted, with -1 meaning there is none; the draw manager may
    // already be gone.
    if (m_ownSurface != -1 && draw) draw->DeleteSurface(m_ownSurface);
}

// Moves the percentage one step towards its target once the delay has run out, one call per unit
// of delay. Rising from 0 to 100 gives 9, 18 and so on to 99, then 108 is cut to 100 and the fade
// settles on the twelfth step. Landing exactly on the target does not settle it; the next step
// overshoots and does.
int16_t QFUIRendererImage::Step()
{
    if (m_settled) return static_cast<int16_t>(m_targetPercentage);
    const int32_t target = m_targetPercentage;
    if (m_delay > 0) {
        --m_delay;
    } else if (m_rising) {
        m_percentage = static_cast<int16_t>(m_percentage + 9);
        if (m_percentage > target) {
            m_percentage = static_cast<int16_t>(target);
            m_settled = 1;
        }
    } else {
        m_percentage = static_cast<int16_t>(m_percentage - 7);
        if (m_percentage < target) {
            m_percentage = static_cast<int16_t>(target);
            m_settled = 1;
        }
    }
    return std::clamp<int16_t>(m_percentage, 0, 100);
}

bool QFUIRendererFrame::SetFonts(QFFont* font0, QFFont* font1, QFFont* font2, QFFont* font3)
{
    m_fontState0 = font0;
    m_fontState1 = font1;
    m_fontState2 = font2;
    m_fontState3 = font3;
    return true;
}

QFFont* QFUIRendererFrame::StateFont(int32_t state) const
{
    // A marked frame has no caption font in any state, which suppresses the caption and makes its
    // token 0.
    if (m_marked) return nullptr;
    switch (state) {
        case 0:
            return m_fontState0;
        case 2:
            return m_fontState2;
        case 3:
            return m_fontState3;
        default:
            return m_fontState1;
    }
}

bool QFUIRendererFrame::SetState(int32_t state)
{
    // The picture goes first so that the caption lies on top of it. Its result is ignored: a
    // failed bitmap still leaves the caption drawn and the call successful.
    if (m_resourceId != 0) QFUIRendererButton::SetState(state);
    m_state = state;
    if (state == NoState) {
        CurrentDrawn() = 0;
        return false;
    }
    if (QFFont* font = StateFont(state))
        DrawCaption(*font, false);
    else
        CurrentDrawn() = 0;
    return true;
}

// A box with width wraps the text inside it and returns the number of lines; otherwise the min
// corner serves as an anchor for a single line. Both ways store the text left over in
// m_overflowText, even when only measuring.
uint16_t QFUIRendererFrame::DrawCaption(QFFont& font, bool measureOnly)
{
    QFTextLayout layout;
    layout.SetOption(measureOnly ? 1 : 0);
    if (m_box.IsValid() && WidthOf(m_box) > 0) {
        const uint16_t lines =
            layout.Wrap(font, m_text, m_box, static_cast<uint32_t>(m_layoutFlags), m_lineOverlap);
        m_overflowText = layout.RestText();
        return lines;
    }
    QFGeoPoint2D anchor;
    const auto width = static_cast<float>(font.TextExtent(m_text));
    switch (m_layoutFlags) {
        case QFTextLayout::Left:
            anchor = m_box.min;
            break;
        case QFTextLayout::Centred:
            // For a text 60 wide at x = 100, centring starts it at 70 and right alignment at 40.
            // The shift is already in the anchor, so the layout below is told Left.
            anchor = QFGeoPoint2D(m_box.min.x - width / 2, m_box.min.y);
            break;
        case QFTextLayout::Right:
            anchor = QFGeoPoint2D(m_box.min.x - width, m_box.min.y);
            break;
        default:
            break;
    }
    layout.Layout(font, m_text, anchor, QFTextLayout::Left);
    m_overflowText = layout.RestText();
    return 1;
}

int32_t QFUIRendererFrame::CaptionHeight()
{
    if (!m_fontState1) return 0;
    // Measures with the font of state 1 whatever the current state: three lines of a font 12 high
    // give 36.
    return DrawCaption(*m_fontState1, true) * m_fontState1->Height();
}

int32_t QFUIRendererFrame::GetStateToken(int32_t state) const
{
    if (m_redrawAlways) return -1;
    if (state < 0 || state > 3) return 0;
    // Adding 1 keeps state 0 with a font (token 1) apart from a state without a caption (token 0).
    return StateFont(state) ? state + 1 : 0;
}
