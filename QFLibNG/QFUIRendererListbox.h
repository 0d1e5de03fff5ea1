#pragma once
// The renderer of the list controls: a vertical scroll bar (a track and a thumb composed from six
// state pictures: track top, middle, bottom, thumb top, middle, bottom) at the right edge of the
// box, and item texts laid out line by line in the column left of it with one of two font sets.
// The list keeps its items and scroll position; the renderer keeps the line cursor of one pass.

#include <cstdint>
#include <string>

#include "QFLibNG/QFUIRenderer.h"

class QFUIRendererListbox : public QFUIRenderer {
public:
    // Item flags: alignment (left, right, centred, justified), style (first font; second font
    // for 0x10 and 0x20), indent, alternate font set.
    static constexpr uint32_t AlignMask = 0xF00;
    static constexpr uint32_t AlignRight = 0x100;
    static constexpr uint32_t AlignCentred = 0x200;
    static constexpr uint32_t AlignJustified = 0x300;
    static constexpr uint32_t StyleMask = 0xF0;
    static constexpr uint32_t StyleSecond = 0x10;
    static constexpr uint32_t StyleSecondToo = 0x20;
    static constexpr uint32_t Indented = 0x1000;
    static constexpr uint32_t Alternate = 0x2000;

    QFUIRendererListbox() = default;
    // The strips go with the renderer.
    ~QFUIRendererListbox() override;

    // The main set (alternate false) or the alternate set; fonts of unequal heights are
    // reported and false returned, the fonts kept.
    bool SetFonts(QFFont* first, QFFont* second, QFFont* third, bool alternate);
    bool ResetScroll();
    // One item of `lines` lines at the line cursor; false when it does not lie wholly inside the
    // box (what is inside is drawn).
    bool DrawItem(const std::u16string& text, uint32_t lines, uint32_t flags);
    QFGeoBoundingBox2D ItemBox(uint32_t first, uint32_t lines, uint32_t flags);
    // Lines of the text column the text needs; 0 without a first main font of some height.
    uint32_t LineCount(const std::u16string& text, uint32_t flags);
    int VisibleLines() const;
    bool SetScrollPosition(uint32_t first, uint32_t total);
    // Track pixels per list line; the largest int over no lines.
    int TrackStep() const;
    QFGeoBoundingBox2D TrackBox();
    QFGeoBoundingBox2D ThumbBox();
    bool Draw();
    // Always -1: a list is cleared and drawn again in every update.
    int32_t GetStateToken(int32_t) const { return -1; }

    float ThumbSize() const { return m_thumbSize; }
    float ThumbPosition() const { return m_thumbPosition; }
    uint16_t TotalLines() const { return m_totalLines; }
    uint16_t LineCursor() const { return m_lineCursor; }
    int32_t ThumbStrip() const { return m_thumbStrip; }
    int32_t TrackStrip() const { return m_trackStrip; }
    // The scroll bar's six pictures; unlike SetResource the box keeps its size, since the pictures
    // are pieces of the bar, not the list's picture.
    void BindResource(int32_t id) { m_resourceId = id; }

protected:
    // The first main font's height, 0 without it.
    int32_t LineHeight() const;
    float TrackWidth();
    float PictureWidth(uint32_t state);
    QFFont* ItemFont(uint32_t flags) const;

    // First, third, second, in that order, for both sets.
    QFFont* m_mainFonts[3] = {};
    QFFont* m_alternateFonts[3] = {};
    int32_t m_thumbStrip = -1;
    int32_t m_trackStrip = -1;
    QFGeoPoint2D m_unused;
    float m_thumbSize = 0;
    float m_thumbPosition = 0;
    uint16_t m_thumbStripHeight = 0;
    uint16_t m_lineCursor = 0;
    uint16_t m_totalLines = 0;
    uint16_t m_indent = 20;
};
