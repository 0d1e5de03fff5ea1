/*
 * Lays out list items line by line and draws the scroll bar beside them. A pass starts with
 * ResetScroll; each DrawItem then places its text at the line cursor and moves the cursor on.
 * SetScrollPosition turns line numbers into thumb fractions, from which ThumbBox gets its pixels.
 * Draw builds two strip surfaces on first use and blits them from then on. The item column is
 * narrowed by the track strip's width, so until Draw has built that strip the items take the full
 * box width.
 */
#include "QFLibNG/QFUIRendererListbox.h"

#include <climits>
#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFTextLayout.h"

namespace {

const char* const kSource = "QFUIRendererListbox";

// The values are the state numbers in the resource and also the indices of the pictures array in
// Draw, so the order must not change.
enum : uint32_t { TrackTop, TrackMiddle, TrackBottom, ThumbTop, ThumbMiddle, ThumbBottom };
// Where each font of a set is stored.
enum : size_t { First, Third, Second };

// A font that is not set matches any height.
bool SameHeight(const QFFont* a, const QFFont* b) { return !a || !b || a->Height() == b->Height(); }

}  // namespace

QFUIRendererListbox::~QFUIRendererListbox()
{
    // The draw manager may already be gone at this point; then there is nothing to delete the
    // strips from.
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    if (m_thumbStrip != -1) draw->DeleteSurface(m_thumbStrip);
    if (m_trackStrip != -1) draw->DeleteSurface(m_trackStrip);
}

bool QFUIRendererListbox::SetFonts(QFFont* first, QFFont* second, QFFont* third, bool alternate)
{
    QFFont** set = alternate ? m_alternateFonts : m_mainFonts;
    set[First] = first;
    set[Second] = second;
    set[Third] = third;
    if (!alternate) {
        // All three pairs are compared because an unset font matches everything: with no second
        // font, only the first-third test can find a difference between those two.
        if (SameHeight(first, second) && SameHeight(first, third) && SameHeight(second, third)) return true;
        return ReportError(false, kSource, __LINE__, "Inconsistency in font.");
    }
    // Each alternate font is held against the main font of the same place, so the main set has to
    // be given first for the test to mean anything. A later change of the main set does not repeat
    // it.
    for (size_t i = 0; i < 3; ++i)
        if (!SameHeight(m_alternateFonts[i], m_mainFonts[i]))
            return ReportError(false, kSource, __LINE__, "Inconsistency in alternate font.");
    return true;
}

// Only the line cursor goes back to the top; the thumb's size and position stay as
// SetScrollPosition left them.
bool QFUIRendererListbox::ResetScroll()
{
    m_lineCursor = 0;
    return true;
}

int32_t QFUIRendererListbox::LineHeight() const
{
    return m_mainFonts[First] ? m_mainFonts[First]->Height() : 0;
}

// Reads the width from the resource picture itself, so it works before Draw has built the strips.
// It is 0 when the picture cannot be had.
float QFUIRendererListbox::PictureWidth(uint32_t state)
{
    int32_t surface = 0;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || !m_resources || m_resourceId == -1 ||
        !m_resources->GetStateSurface(static_cast<uint32_t>(m_resourceId), state, surface) || surface == 0)
        return 0;
    return draw->GetSurfaceWidth(surface);
}

float QFUIRendererListbox::TrackWidth()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    return m_trackStrip == -1 || !draw ? 0.0f : static_cast<float>(draw->GetSurfaceWidth(m_trackStrip));
}

// The set and the style are chosen independently: flags 0x2010 give the alternate set's second
// font, and a style other than 0x10 or 0x20 gives the first font.
QFFont* QFUIRendererListbox::ItemFont(uint32_t flags) const
{
    const QFFont* const* set = (flags & Alternate) ? m_alternateFonts : m_mainFonts;
    const uint32_t style = flags & StyleMask;
    return const_cast<QFFont*>(style == StyleSecond || style == StyleSecondToo ? set[Second] : set[First]);
}

QFGeoBoundingBox2D QFUIRendererListbox::ItemBox(uint32_t first, uint32_t lines, uint32_t flags)
{
    const auto h = static_cast<float>(LineHeight());
    QFGeoBoundingBox2D box(0, static_cast<float>(first) * h, m_box.max.x - m_box.min.x - TrackWidth(),
                           static_cast<float>(first + lines) * h);
    if (flags & Indented) box.min.x += m_indent;
    box.Translate(QFGeoVector2D(m_box.min.x, m_box.min.y));
    return box;
}

bool QFUIRendererListbox::DrawItem(const std::u16string& text, uint32_t lines, uint32_t flags)
{
    const QFGeoBoundingBox2D item = ItemBox(m_lineCursor, lines, flags);
    const QFGeoBoundingBox2D clip = m_box.Intersection(item);
    // An item wholly outside leaves the cursor where it was, while one partly inside is drawn
    // clipped and still moves it.
    if (!clip.IsValid()) return false;
    uint32_t layoutFlags = QFTextLayout::Left;
    switch (flags & AlignMask) {
        case AlignRight:
            layoutFlags = QFTextLayout::Right;
            break;
        case AlignCentred:
            layoutFlags = QFTextLayout::Centred;
            break;
        case AlignJustified:
            layoutFlags = QFTextLayout::Justified;
            break;
        default:
            break;
    }
    if (QFFont* font = ItemFont(flags)) {
        QFTextLayout layout;
        layout.Wrap(*font, text, clip, layoutFlags, 0);
    }
    m_lineCursor = static_cast<uint16_t>(m_lineCursor + lines);
    // Equal only when the intersection cut nothing off, which tells the caller whether the whole
    // item fitted.
    return clip == item;
}

uint32_t QFUIRendererListbox::LineCount(const std::u16string& text, uint32_t flags)
{
    QFFont* font = m_mainFonts[First];
    const int32_t h = LineHeight();
    if (!font || h <= 0) return 0;
    // Takes the track's width from its picture, not from the strip, so lines can be counted before
    // the first Draw.
    QFGeoBoundingBox2D column(0, 0, m_box.max.x - m_box.min.x - PictureWidth(TrackTop),
                              m_box.max.y - m_box.min.y);
    if (flags & Indented) column.min.x += m_indent;
    QFTextLayout layout;
    layout.SetOption(1);
    layout.Wrap(*font, text, column, QFTextLayout::Left, 0);
    const float height = layout.Box().max.y - layout.Box().min.y;
    // A started line counts as a whole one: a text 25 high at line height 12 gives 2.08, so 3.
    return static_cast<uint32_t>(std::ceil(height / static_cast<float>(h)));
}

int QFUIRendererListbox::VisibleLines() const
{
    const int32_t h = LineHeight();
    if (h <= 0) return 0;
    // A line cut off at the bottom is not counted: 100 pixels at height 12 give 8.
    return static_cast<int>(std::trunc((m_box.max.y - m_box.min.y) / static_cast<float>(h)));
}

bool QFUIRendererListbox::SetScrollPosition(uint32_t first, uint32_t total)
{
    m_totalLines = static_cast<uint16_t>(total);
    const int v = VisibleLines();
    if (v > static_cast<int>(m_totalLines) || (m_totalLines == 0 && first == 0)) {
        // Everything shows (an empty list of no visible lines too: there is nothing to divide).
        m_thumbSize = 1.0f;
        m_thumbPosition = 0.0f;
        return true;
    }
    if (static_cast<uint32_t>(v) + first > m_totalLines) m_totalLines = static_cast<uint16_t>(v + first);
    m_thumbSize = static_cast<float>(v) / static_cast<float>(m_totalLines);
    m_thumbPosition = static_cast<float>(first) / static_cast<float>(m_totalLines);
    return true;
}

int QFUIRendererListbox::TrackStep() const
{
    if (m_totalLines == 0) return INT_MAX;
    // The 2 pixels are the margin ThumbBox leaves, one at the top and one at the bottom. A box 202
    // high with 50 lines gives 4; with more lines than pixels the step is 0.
    return static_cast<int>(std::trunc((m_box.max.y - m_box.min.y - 2) / static_cast<float>(m_totalLines)));
}

QFGeoBoundingBox2D QFUIRendererListbox::TrackBox()
{
    if (m_trackStrip == -1) return QFGeoBoundingBox2D(0, 0, 0, 0);
    return QFGeoBoundingBox2D(m_box.max.x - TrackWidth(), m_box.min.y, m_box.max.x, m_box.max.y);
}

QFGeoBoundingBox2D QFUIRendererListbox::ThumbBox()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const float h = m_box.max.y - m_box.min.y;
    const float w =
        m_thumbStrip == -1 || !draw ? 0.0f : static_cast<float>(draw->GetSurfaceWidth(m_thumbStrip));
    // For a box 202 high, position 0.5 and size 0.25 give 100 to 150, and the one-pixel margin
    // then makes it 101 to 151 below the box's top.
    QFGeoBoundingBox2D box(0, (h - 2) * m_thumbPosition, w, (h - 2) * (m_thumbPosition + m_thumbSize));
    box.Translate(QFGeoVector2D(m_box.max.x - 1 - w, m_box.min.y + 1));
    return box;
}

bool QFUIRendererListbox::Draw()
{
    QFDrawManager* draw = m_drawManager ? m_drawManager : QFDrawManager::GetInstance();
    if (!draw || !m_resources || m_resourceId == -1) return true;
    int32_t pictures[6] = {};
    // One missing picture leaves the whole bar undrawn, and the result is still true.
    for (uint32_t i = 0; i < 6; ++i)
        if (!m_resources->GetStateSurface(static_cast<uint32_t>(m_resourceId), i, pictures[i]) ||
            pictures[i] == 0)
            return true;
    const auto width = [&](uint32_t i) { return static_cast<float>(draw->GetSurfaceWidth(pictures[i])); };
    const auto height = [&](uint32_t i) { return static_cast<float>(draw->GetSurfaceHeight(pictures[i])); };
    const auto boxHeight = static_cast<uint16_t>(m_box.max.y - m_box.min.y);
    // Both strips are made together and given up together, so testing one is enough.
    if (m_thumbStrip == -1) {
        m_thumbStrip = draw->CreateSurface(static_cast<uint16_t>(width(ThumbTop)), boxHeight, 0);
        m_trackStrip = draw->CreateSurface(static_cast<uint16_t>(width(TrackTop)), boxHeight, 0);
        if (m_thumbStrip < 0 || m_trackStrip < 0) {
            if (m_thumbStrip >= 0) draw->DeleteSurface(m_thumbStrip);
            if (m_trackStrip >= 0) draw->DeleteSurface(m_trackStrip);
            // Back to -1, so that the next Draw tries again and the destructor does not delete
            // them a second time.
            m_thumbStrip = m_trackStrip = -1;
            return true;
        }
        const float bottom = boxHeight - height(TrackBottom);
        QFGeoBoundingBox2D at(0, 0, width(TrackTop), height(TrackTop));
        draw->Blit(pictures[TrackTop], nullptr, m_trackStrip, &at, 0);
        // The last tile may run into the bottom piece's place, so the bottom is drawn after the
        // loop. In a strip 100 high with a top of 10, tiles of 12 and a bottom of 10, the last
        // tile covers 82 to 94 and the bottom then covers 90 to 100. A middle without height would
        // never advance y, hence the second condition.
        for (float y = height(TrackTop); y < bottom && height(TrackMiddle) > 0; y += height(TrackMiddle)) {
            at = QFGeoBoundingBox2D(0, y, width(TrackMiddle), y + height(TrackMiddle));
            draw->Blit(pictures[TrackMiddle], nullptr, m_trackStrip, &at, 0);
        }
        at = QFGeoBoundingBox2D(0, bottom, width(TrackBottom), static_cast<float>(boxHeight));
        draw->Blit(pictures[TrackBottom], nullptr, m_trackStrip, &at, 0);
    }
    const QFGeoBoundingBox2D track = TrackBox();
    draw->Blit(m_trackStrip, nullptr, m_target, &track, QFBLIT_COLORKEY);
    const QFGeoBoundingBox2D thumb = ThumbBox();
    const auto ht = static_cast<int32_t>(std::trunc(thumb.max.y - thumb.min.y));
    // Scrolling alone keeps the thumb's height, so the strip is composed again only when the
    // height changes.
    if (ht != m_thumbStripHeight) {
        const auto h = static_cast<float>(ht);
        QFGeoBoundingBox2D at(0, 0, width(ThumbTop), height(ThumbTop));
        draw->Blit(pictures[ThumbTop], nullptr, m_thumbStrip, &at, 0);
        at = QFGeoBoundingBox2D(0, h - height(ThumbBottom), width(ThumbBottom), h);
        draw->Blit(pictures[ThumbBottom], nullptr, m_thumbStrip, &at, 0);
        // Unlike the track's, the thumb's middle is not tiled: one blit is given the whole gap
        // between top and bottom.
        at = QFGeoBoundingBox2D(0, height(ThumbTop), width(ThumbBottom), h - height(ThumbBottom));
        draw->Blit(pictures[ThumbMiddle], nullptr, m_thumbStrip, &at, 0);
        m_thumbStripHeight = static_cast<uint16_t>(ht);
    }
    // The strip is as high as the box was, but only its upper ht rows belong to the current thumb;
    // rows left from a taller one stay out.
    const QFGeoBoundingBox2D part(0, 0, thumb.max.x - thumb.min.x, static_cast<float>(ht));
    draw->BlitSoftware(m_thumbStrip, &part, m_target, &thumb, 0x001F, 20, QFBLIT_COLORKEY);
    return true;
}
