#pragma once
// Every scrolling list of the menus: a column of text entries of varying height (measured once,
// when added) with a scroll bar at the right edge, the entry under the pointer highlighted, one
// entry selected, scrolled by the wheel, by clicks on the bar beside the thumb and by dragging
// the thumb. A list is drawn again only when its first visible entry, its hovered or its
// selected entry differ from what went into that back buffer, or its entries were cleared.
//
// Pointer states (the interaction state): 0 outside, 1 over the items, 2 left button held over
// the items (the list holds the pointer), 3 held with the pointer off the items, 4 over the
// scroll bar, 5 dragging the thumb. One event answers at most one record, a later one replacing
// an earlier: 0 entered, 2 activated, 12 and 13 scrolled down and up, 14 hovered entry (its index
// or kNone), 15 selection (its index or kNone).
//
// Entry is a struct with the fields text (std::u16string), lines and flags (int32_t); the list's
// flags 0x10 (selected) and 0x20 (hovered) are added only while drawing.

#include <cmath>
#include <cstdint>
#include <string>

#include "QFLibNG/QFList.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/ui/KTMenuRenderedControls.h"

template <class Entry, class Base = KTMenuListControlBase>
class KTMenuListControl : public Base {
public:
    enum PointerState : int32_t {
        Outside = 0,
        OverItems = 1,
        HeldOverItems = 2,
        HeldOutside = 3,
        OverScrollBar = 4,
        DraggingThumb = 5,
    };
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr uint32_t kSelectedFlag = 0x10;
    static constexpr uint32_t kHoveredFlag = 0x20;

    void Update() override
    {
        Relayout();
        this->m_renderer.Draw();
        this->m_renderer.ResetScroll();
        for (uint32_t i = m_first; i < m_entries.Count(); ++i) {
            const Entry& entry = m_entries.At(static_cast<int32_t>(i));
            uint32_t flags = static_cast<uint32_t>(entry.flags);
            if (i == m_selected)
                flags |= kSelectedFlag;
            else if (i == m_hovered)
                flags |= kHoveredFlag;
            if (!DrawEntry(entry, flags)) break;
        }
    }
    void Invalidate() override { m_drawnFirst[0] = m_drawnFirst[1] = kNone; }
    QFDrawRecord* CollectDraw(uint32_t frame) override
    {
        const uint32_t b = frame & 1;
        if (m_first == m_drawnFirst[b] && m_hovered == m_drawnHovered[b] &&
            m_selected == m_drawnSelected[b] && m_contentChanged[b] == 0)
            return nullptr;
        QFDrawRecord& record = this->m_drawRecord;
        record.box = this->m_renderer.Box();
        record.control = this;
        record.next = nullptr;
        if (m_contentChanged[b]) {
            m_contentChanged[b] = 0;
            record.status = QFDrawStatus::ClearAndDraw;
        } else {
            record.status = this->CompareDrawn(GetState());
        }
        this->m_renderer.SetFrameNumber(frame);
        m_drawnFirst[b] = m_first;
        m_drawnHovered[b] = m_hovered;
        m_drawnSelected[b] = m_selected;
        return &record;
    }
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        m_answered = false;
        switch (this->State()) {
            case Outside:
                HandleOutside(event);
                break;
            case OverItems:
                HandleOverItems(event);
                break;
            case HeldOverItems:
                HandleHeldOverItems(event);
                break;
            case HeldOutside:
                HandleHeldOutside(event);
                break;
            case OverScrollBar:
                HandleOverScrollBar(event);
                break;
            case DraggingThumb:
                HandleDragging(event);
                break;
            default:
                break;
        }
        return m_answered ? &this->m_message : nullptr;
    }
    // A hidden list still answers as shown: its window decides whether it is collected.
    int32_t GetState() override { return 1; }
    // The resource is the scroll bar's pictures, taken as it is (0 stays 0) without sizing the
    // box; a box of zero width takes the renderer's.
    bool CreateWithResource(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                            int32_t resource) override
    {
        this->Create(name, box, id);
        this->m_renderer.SetBox(box);
        this->m_renderer.BindResource(resource);
        this->m_renderer.SetId(id);
        this->m_renderer.SetText(name);
        if (this->m_box.max.x - this->m_box.min.x == 0) this->m_box = this->m_renderer.Box();
        return true;
    }
    QFDrawStatus CompareDrawn(int32_t state) override
    {
        return state == QFUIRenderer::NoState ? QFDrawStatus::UpToDate : QFDrawStatus::ClearAndDraw;
    }

    // Removes every entry: nothing selected or hovered, the view at the top, both buffers drawn
    // again. The pointer state stays.
    void Clear()
    {
        m_entries.Clear();
        m_selected = m_hovered = kNone;
        m_first = 0;
        m_contentChanged[0] = m_contentChanged[1] = 1;
    }

    uint32_t Count() const { return m_entries.Count(); }
    uint16_t Selected() const { return m_selected; }
    uint16_t Hovered() const { return m_hovered; }
    uint16_t First() const { return m_first; }
    const Entry& EntryAt(uint16_t index) { return m_entries.At(index); }
    // Lines of the entries 0 to n - 1.
    uint32_t HeightOf(uint32_t n)
    {
        uint32_t lines = 0;
        for (uint32_t i = 0; i < n && i < m_entries.Count(); ++i)
            lines += static_cast<uint32_t>(m_entries.At(static_cast<int32_t>(i)).lines);
        return lines;
    }
    uint32_t Total() { return HeightOf(m_entries.Count()); }
    // At least one line lies below the view.
    bool RoomBelow()
    {
        const int visible = this->m_renderer.VisibleLines();
        return static_cast<int64_t>(Total()) >= static_cast<int64_t>(HeightOf(m_first)) + visible + 1;
    }
    // The entry whose row in the view contains the point (closed), kNone for none.
    uint16_t EntryAtPoint(const QFGeoPoint2D& point)
    {
        uint32_t offset = 0;
        for (uint32_t i = m_first; i < m_entries.Count(); ++i) {
            const Entry& entry = m_entries.At(static_cast<int32_t>(i));
            const auto lines = static_cast<uint32_t>(entry.lines);
            if (this->m_renderer.ItemBox(offset, lines, static_cast<uint32_t>(entry.flags)).Contains(point))
                return static_cast<uint16_t>(i);
            offset += lines;
        }
        return kNone;
    }
    bool InItems(const QFGeoPoint2D& point)
    {
        return this->m_box.ContainsHalfOpen(point) && !this->m_renderer.TrackBox().Contains(point);
    }
    bool OnScrollBar(const QFGeoPoint2D& point) { return this->m_renderer.TrackBox().Contains(point); }

protected:
    // One visible entry at the renderer's line cursor; false stops the drawing after it.
    virtual bool DrawEntry(const Entry& entry, uint32_t flags)
    {
        return this->m_renderer.DrawItem(entry.text, static_cast<uint32_t>(entry.lines), flags);
    }

    uint16_t Append(const Entry& entry)
    {
        m_entries.Append(entry);
        return static_cast<uint16_t>(m_entries.Count() - 1);
    }
    Entry& MutableEntry(uint16_t index) { return m_entries.At(index); }
    void MarkContentChanged() { m_contentChanged[0] = m_contentChanged[1] = 1; }

    void Relayout() { this->m_renderer.SetScrollPosition(HeightOf(m_first), Total()); }
    void Answer(QFUIMessageCode code, int32_t value)
    {
        this->m_message = QFUIMessage{code, static_cast<QFControl*>(this), value, nullptr};
        m_answered = true;
    }
    void Capture(const QFPointerEvent& event, bool on)
    {
        if (event.owner) event.owner->SetCapture(on ? static_cast<QFControl*>(this) : nullptr);
    }
    void ScrollUp()
    {
        --m_first;
        Relayout();
    }
    void ScrollDown()
    {
        ++m_first;
        Relayout();
    }
    void Wheel(const QFPointerEvent& event)
    {
        if (event.wheel > 0 && m_first > 0) {
            ScrollUp();
            Answer(QFUIMessageCode::ScrolledUp, 0);
        } else if (event.wheel < 0 && RoomBelow()) {
            ScrollDown();
            Answer(QFUIMessageCode::ScrolledDown, 0);
        }
    }
    void Unhover()
    {
        if (m_hovered == kNone) return;
        m_hovered = kNone;
        Answer(QFUIMessageCode::RowChanged, kNone);
    }
    void Hover(uint16_t entry)
    {
        if (entry == m_hovered) return;
        m_hovered = entry;
        Answer(QFUIMessageCode::RowChanged, entry);
    }

    void HandleOutside(const QFPointerEvent& event)
    {
        Relayout();
        if (InItems(event.position))
            this->SetState(OverItems);
        else if (OnScrollBar(event.position))
            this->SetState(OverScrollBar);
        else
            return;
        Answer(QFUIMessageCode::PointerOver, 0);
    }
    void HandleOverItems(const QFPointerEvent& event)
    {
        Relayout();
        const QFGeoPoint2D& p = event.position;
        const bool held = (event.edges & QFUIPointer::LeftHeld) != 0;
        if (OnScrollBar(p) && !held) {
            this->SetState(OverScrollBar);
            Unhover();
        } else if (!this->m_box.ContainsHalfOpen(p)) {
            this->SetState(Outside);
            Unhover();
        } else if (event.wheel != 0) {
            Wheel(event);
        } else if (event.edges & QFUIPointer::LeftDoubleClick) {
            Answer(QFUIMessageCode::Activated, 0);
        } else if (event.edges & QFUIPointer::RightClick) {
            if (m_selected != kNone) {
                m_selected = kNone;
                Answer(QFUIMessageCode::SelectionChanged, kNone);
            }
        } else {
            const uint16_t entry = EntryAtPoint(p);
            if (held) {
                this->SetState(HeldOverItems);
                Capture(event, true);
            }
            if (entry != m_hovered && p != m_lastPoint) {
                m_lastPoint = p;
                Hover(entry);
            }
        }
    }
    void HandleHeldOverItems(const QFPointerEvent& event)
    {
        Relayout();
        const QFGeoPoint2D& p = event.position;
        if (event.wheel != 0) Wheel(event);
        Hover(EntryAtPoint(p));
        if (!InItems(p)) {
            this->SetState(HeldOutside);
            return;
        }
        const bool click = (event.edges & QFUIPointer::LeftClick) != 0;
        const bool twice = (event.edges & QFUIPointer::LeftDoubleClick) != 0;
        if (twice && m_selected == m_hovered) {
            Capture(event, false);
            this->SetState(OverItems);
            Answer(QFUIMessageCode::Activated, 0);
        } else if (click || twice) {
            m_selected = m_hovered;
            Capture(event, false);
            this->SetState(OverItems);
            Answer(QFUIMessageCode::SelectionChanged, m_selected);
        }
    }
    void HandleHeldOutside(const QFPointerEvent& event)
    {
        const QFGeoPoint2D& p = event.position;
        const bool inBox = this->m_box.Contains(p);
        // A release ends the hold, whether it came as a click or as the second of a double
        // click: either way the button is up and the pointer must go free.
        if (event.edges & (QFUIPointer::LeftClick | QFUIPointer::LeftDoubleClick)) {
            this->SetState(inBox ? OverScrollBar : Outside);
            Capture(event, false);
            return;
        }
        if (!inBox) return;
        if (event.wheel != 0) Wheel(event);
        if (InItems(p)) this->SetState(HeldOverItems);
    }
    void HandleOverScrollBar(const QFPointerEvent& event)
    {
        Relayout();
        const QFGeoPoint2D& p = event.position;
        const bool held = (event.edges & QFUIPointer::LeftHeld) != 0;
        if (InItems(p)) {
            if (!held) this->SetState(OverItems);
            return;
        }
        if (!this->m_box.ContainsHalfOpen(p) && !OnScrollBar(p)) {
            this->SetState(Outside);
            return;
        }
        if (event.wheel != 0) {
            Wheel(event);
            return;
        }
        const QFGeoBoundingBox2D thumb = this->m_renderer.ThumbBox();
        if (event.edges & QFUIPointer::LeftClick) {
            if (p.y < thumb.min.y && m_first > 0) {
                m_lastPoint = p;
                ScrollUp();
                Answer(QFUIMessageCode::ScrolledUp, 0);
            } else if (p.y > thumb.max.y && RoomBelow()) {
                m_lastPoint = p;
                ScrollDown();
                Answer(QFUIMessageCode::ScrolledDown, 0);
            }
        } else if (held && thumb.Contains(p)) {
            m_lastPoint = p;
            Capture(event, true);
            this->SetState(DraggingThumb);
        }
    }
    void HandleDragging(const QFPointerEvent& event)
    {
        const QFGeoPoint2D& p = event.position;
        if (!(event.edges & QFUIPointer::LeftHeld)) {
            Capture(event, false);
            this->SetState(InItems(p) ? OverItems : OnScrollBar(p) ? OverScrollBar : Outside);
            return;
        }
        const float d = std::hypot(p.x - m_lastPoint.x, p.y - m_lastPoint.y);
        const int step = this->m_renderer.TrackStep();
        if (!(d > static_cast<float>(step))) return;
        // The thumb follows the pointer's way: up scrolls up, down scrolls down, and a move
        // across the bar scrolls neither.
        if (m_lastPoint.y > p.y) {
            if (m_first == 0) return;
            ScrollUp();
            m_lastPoint = p;
            Answer(QFUIMessageCode::ScrolledUp, m_first);
        } else if (m_lastPoint.y < p.y && RoomBelow()) {
            ScrollDown();
            m_lastPoint = p;
            Answer(QFUIMessageCode::ScrolledDown, m_first);
        }
    }

    QFList<Entry> m_entries;
    uint16_t m_selected = kNone;
    uint16_t m_hovered = kNone;
    uint16_t m_first = 0;
    uint16_t m_drawnSelected[2] = {kNone, kNone};
    uint16_t m_drawnHovered[2] = {kNone, kNone};
    uint16_t m_drawnFirst[2] = {kNone, kNone};
    uint8_t m_contentChanged[2] = {0, 0};
    QFGeoPoint2D m_lastPoint{-1, -1};
    bool m_answered = false;
};

// The diary's pages: entries with a key and a text.
struct KTMenuDiaryEntry {
    std::u16string key;
    std::u16string text;
    int32_t lines = 0;
    int32_t flags = 0;
};

class KTMenuDiaryText : public KTMenuListControl<KTMenuDiaryEntry> {
public:
    ~KTMenuDiaryText() override;
    // The new entry's index. Adding does not draw the list again: a page fills it right after
    // Clear, or invalidates it.
    uint16_t AddEntry(const std::u16string& text, const std::u16string& key, int32_t flags);
};

// Entries with a value of the caller's and a text.
struct KTMenuListBoxEntry {
    int32_t value = 0;
    std::u16string text;
    int32_t lines = 0;
    int32_t flags = 0;
};

class KTMenuListBoxBase : public KTMenuListControl<KTMenuListBoxEntry> {
public:
    ~KTMenuListBoxBase() override;
    // The new entry's index; as AddEntry, it draws nothing again.
    uint16_t AddItem(const std::u16string& text, int32_t value, int32_t flags);
    // kNone when nothing is selected.
    uint16_t GetSelection() const { return m_selected; }
    // The selected entry's value; 0 with nothing selected.
    int32_t GetSelectedValue();
};
