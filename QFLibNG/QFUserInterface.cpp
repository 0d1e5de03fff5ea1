/*
 * Passes input to the widgets, chooses the tooltip from their answers and redraws the screen.
 * RouteEvent updates keys and pointer, collects the widgets' messages into one chain and hands it
 * to ChooseTooltip, which sets the tooltip state that DrawTooltip reads. With a background
 * surface, Update redraws only what the widgets report and keeps a tooltip record for each of two
 * back buffers; without one it updates every widget. Frame then puts the cursor on the picture and
 * flips. The tooltip records count updates, so each Update should be followed by one flip.
 */
#include "QFLibNG/QFUserInterface.h"

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFTextLayout.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFWidget.h"

namespace {

QFDrawManager* DrawManagerOr(QFDrawManager* set) { return set ? set : QFDrawManager::GetInstance(); }

// For these codes a message's source is a control; ChooseTooltip relies on this to choose its
// cast.
bool IsControlRecord(QFUIMessageCode code)
{
    return code == QFUIMessageCode::PointerOver || code == QFUIMessageCode::PointerOverDisabled;
}

}  // namespace

QFUserInterface::QFUserInterface() = default;

QFUserInterface::~QFUserInterface()
{
    // The font stays its owner's, but it must not draw through a cache that is gone.
    if (m_tooltipFont && m_tooltipFont->Target() == &m_cache) m_tooltipFont->Detach();
}

bool QFUserInterface::AddWidget(QFWidget* widget)
{
    // A widget already in the list is refused, as it would otherwise get each event and update
    // twice.
    if (m_widgets.Find(widget, 1) >= 0) return false;
    m_widgets.Add(widget);
    widget->SetDrawTarget(m_target);
    return true;
}

// Compares addresses only and never reads through item. The widget itself and its direct children
// count.
bool QFUserInterface::BelongsTo(QFWidget* widget, const void* item)
{
    if (!item) return false;
    if (item == widget) return true;
    for (uint32_t i = 0; i < widget->ChildCount(); ++i)
        if (widget->ChildAt(i) == item) return true;
    return false;
}

// Null removes all widgets; an unknown widget returns false before anything is changed.
bool QFUserInterface::RemoveWidgets(QFWidget* widget)
{
    int32_t index = -1;
    if (widget) {
        index = m_widgets.Find(widget, 1);
        if (index < 0) return false;
    }
    // Whatever the removed widgets hold is not asked or compared again: their controls may be
    // deleted with them, while a shown tooltip keeps its own copies.
    for (uint32_t i = 0; i < m_widgets.Count(); ++i) {
        QFWidget* removed = m_widgets.At(i);
        if (widget && removed != widget) continue;
        if (BelongsTo(removed, m_capture)) m_capture = nullptr;
        if (BelongsTo(removed, m_tooltipItem)) {
            m_tooltipItem = nullptr;
            m_hoverCount = 0;
        }
    }
    if (widget)
        m_widgets.RemoveAt(static_cast<uint32_t>(index));
    else
        m_widgets.Clear();
    return true;
}

// Null stands for all widgets.
void QFUserInterface::SetWidgetsVisible(QFWidget* widget, bool visible)
{
    if (widget) {
        widget->SetVisible(visible);
        return;
    }
    for (uint32_t i = 0; i < m_widgets.Count(); ++i) m_widgets.At(i)->SetVisible(visible);
}

bool QFUserInterface::SetDrawTarget(int32_t surface)
{
    m_drawManager = QFDrawManager::GetInstance();
    m_target = surface;
    m_cache.SetTarget(surface);
    for (uint32_t i = 0; i < m_widgets.Count(); ++i) m_widgets.At(i)->SetDrawTarget(surface);
    if (m_pointer) m_pointer->SetDrawTarget(surface);
    return true;
}

// Null leaves the manager without a tooltip font, and DrawTooltip then draws nothing.
void QFUserInterface::SetTooltipFont(QFFont* font)
{
    // A font replaced goes off the cache, so that none is left drawing through it once the
    // manager is gone.
    if (m_tooltipFont && m_tooltipFont != font && m_tooltipFont->Target() == &m_cache)
        m_tooltipFont->Detach();
    m_tooltipFont = font;
    if (font) font->Attach(&m_cache, 0);
}

// The capture, the widgets and the tooltip state are not touched.
void QFUserInterface::Reset()
{
    m_keys.Clear();
    if (m_pointer) m_pointer->Reset();
}

bool QFUserInterface::SetPointerPosition(const QFGeoPoint2D& position)
{
    // The pointer is created by the first RouteEvent; until then there is no position to set.
    if (!m_pointer) return false;
    m_pointer->SetPosition(position);
    return true;
}

bool QFUserInterface::SetPointerHotSpot(const QFGeoVector2D& hotSpot)
{
    if (!m_pointer) return false;
    m_pointer->SetHotSpot(hotSpot);
    return true;
}

QFUIMessage* QFUserInterface::RouteEvent(const QFMouseRecord& mouse, const uint8_t* keys, uint8_t busy)
{
    // Keys and pointer are brought up to date even while busy, so the first event handled
    // afterwards does not start from old state.
    m_keys.Update(keys);
    if (!m_pointer) {
        m_pointer = std::make_unique<QFUIPointer>();
        m_pointer->Place(QFGeoPoint2D(0, 0), QFGeoVector2D(0, 0));
        m_pointer->SetDrawTarget(0);
    }
    m_pointer->Update(mouse, m_background != 0);

    QFPointerEvent event;
    event.position = m_pointer->Position();
    event.wheel = mouse.wheel;
    event.edges = m_pointer->Edges();
    event.keys = &m_keys;
    event.owner = this;

    QFUIMessage* head = nullptr;
    if (!busy) {
        // A hidden capture is dropped first, so this same event already goes to the widgets.
        if (m_capture && !m_capture->IsVisible()) m_capture = nullptr;
        if (m_capture) {
            head = m_capture->HandlePointer(event);
        } else {
            QFUIMessage* tail = nullptr;
            // An answer can be a chain of its own, so the next one is hung on its last message. If
            // the first widget answers with two messages, the second with none and the third with
            // one, the result is a chain of three in list order.
            for (uint32_t i = 0; i < m_widgets.Count(); ++i) {
                QFUIMessage* answer = m_widgets.At(i)->HandleInput(event);
                if (!answer) continue;
                if (tail)
                    tail->next = answer;
                else
                    head = answer;
                tail = QFUIMessageTail(answer);
            }
        }
    }
    // While busy the chain is empty, which hides the tooltip and starts its delay again.
    ChooseTooltip(head);
    return head;
}

void QFUserInterface::HideTooltip()
{
    m_tooltipShown = 0;
    m_tooltipItem = nullptr;
    m_hoverCount = 0;
}

void QFUserInterface::ChooseTooltip(QFUIMessage* chain)
{
    QFUIMessage* item = nullptr;
    // The last matching message wins, so a later widget in the list takes precedence over an
    // earlier one.
    for (QFUIMessage* m = chain; m; m = m->next)
        if (IsControlRecord(m->code) || m->code == QFUIMessageCode::Widget) item = m;
    if (!item || !item->source) {
        HideTooltip();
        return;
    }
    const bool control = IsControlRecord(item->code);
    // Both casts are written out, but only the pointer that fits the message code is used below.
    auto* asControl = static_cast<QFControl*>(item->source);
    auto* asWidget = static_cast<QFWidget*>(item->source);
    const bool qualifies = control ? asControl->HasTooltip() : asWidget->HasTooltip();
    if (!qualifies) {
        // A tooltip already shown for this same item stays up even though the item no longer
        // offers one.
        if (!(m_tooltipShown && item->source == m_tooltipItem)) HideTooltip();
        return;
    }
    if (item->source != m_tooltipItem) {
        m_tooltipItem = item->source;
        m_hoverCount = 0;
        m_tooltipShown = 0;
        return;
    }
    ++m_hoverCount;
    // The first event over an item only notes it. With a delay of 3 the next three count to 3, and
    // the fourth after the first shows the tooltip. The text and fill are copied again on each
    // later event, so changes appear while it is shown.
    if (m_hoverCount > m_tooltipDelay) {
        m_tooltipShown = 1;
        m_tooltipText = control ? asControl->TooltipText() : asWidget->TooltipText();
        m_tooltipFill = control && asControl->HasTooltipFill() ? 1 : 0;
        m_tooltipFillColour = control ? asControl->TooltipFillColour() : 0;
    }
}

void QFUserInterface::RestoreFromBackground(const QFGeoBoundingBox2D* box)
{
    QFDrawManager* dm = DrawManagerOr(m_drawManager);
    if (!dm || m_background == 0) return;
    // The same rectangle serves as source and destination, so the background must be laid out like
    // the screen.
    dm->Blit(m_background, box, 0, box, 0);
}

void QFUserInterface::Update(uint32_t frame)
{
    // With no background there is nothing to restore from, so everything is drawn in every update.
    if (m_background == 0) {
        for (uint32_t i = 0; i < m_widgets.Count(); ++i) m_widgets.At(i)->Update();
        DrawTooltip(0);
        return;
    }
    ++m_updateCounter;
    // The low bit names the buffer being drawn: update 7 uses record 1, update 8 record 0. A
    // record therefore describes what was drawn two updates ago.
    const uint32_t b = m_updateCounter & 1;
    // The old tooltip has to be erased and the controls under it invalidated before CollectDraw
    // asks what needs drawing; otherwise they would be missing from the records.
    if (m_tooltipDrawn[b]) {
        m_tooltipDrawn[b] = 0;
        RestoreFromBackground(&m_tooltipBox[b]);
        for (uint32_t i = 0; i < m_widgets.Count(); ++i) m_widgets.At(i)->InvalidateRect(m_tooltipBox[b]);
    }
    for (uint32_t i = 0; i < m_widgets.Count(); ++i) {
        for (QFDrawRecord* r = m_widgets.At(i)->CollectDraw(frame); r; r = r->next) {
            switch (r->status) {
                case QFDrawStatus::Draw:
                    r->control->Update();
                    break;
                case QFDrawStatus::Clear:
                    RestoreFromBackground(&r->box);
                    break;
                case QFDrawStatus::ClearAndDraw:
                    RestoreFromBackground(&r->box);
                    r->control->Update();
                    break;
                case QFDrawStatus::UpToDate:
                    break;
            }
        }
    }
    // Drawn last, to lie above the controls.
    DrawTooltip(b);
}

void QFUserInterface::DrawTooltip(uint32_t buffer)
{
    if (!m_tooltipShown || !m_tooltipFont || m_tooltipText.empty() || !m_pointer) return;
    QFDrawManager* dm = DrawManagerOr(m_drawManager);
    if (!dm) return;
    QFFont& font = *m_tooltipFont;
    const auto h = static_cast<float>(font.Height());
    QFGeoVector2D cursor;
    if (QFThreadedInput* input = QFThreadedInput::GetInstance()) cursor = input->Cursor().GetCursorSize();
    const QFGeoPoint2D pointer = m_pointer->Position();
    QFGeoPoint2D anchor(pointer.x + cursor.x, pointer.y + cursor.y - h);

    QFTextLayout layout;
    layout.SetOption(1);
    layout.Layout(font, m_tooltipText, QFGeoPoint2D(0, 0), QFTextLayout::Left);
    QFGeoBoundingBox2D box = layout.Box();
    // Moved to start at the origin, so that adding the anchor below gives the final place.
    box = box.OffsetBack(QFGeoVector2D(box.min.x, box.min.y));
    const float w = box.max.x - box.min.x;

    const QFGeoVector2D screen = dm->GetSurfaceSize(0);
    // With a screen 800 wide, the pointer at 700, a cursor 32 wide and a text of 120, the right
    // end would be 852, so the tooltip goes left of the pointer, to 580.
    if (screen.x < anchor.x + w) {
        if (pointer.x - w > 0) {
            anchor = QFGeoPoint2D(pointer.x - w, pointer.y + cursor.y - h);
        } else {
            // Too wide for either side: the text is wrapped between the anchor and the screen's
            // right edge. This box is already in screen coordinates, so the anchor is zeroed to
            // keep the offset below from being added twice.
            box = QFGeoBoundingBox2D(anchor.x, anchor.y, screen.x, anchor.y + kWrappedTooltipLines * h);
            anchor = QFGeoPoint2D(0, 0);
        }
    }
    QFGeoBoundingBox2D placed = box.Offset(QFGeoVector2D(anchor.x, anchor.y));
    // A box ending at 610 on a screen 600 high moves up by 10.
    if (placed.max.y > screen.y) placed.TranslateBack(QFGeoVector2D(0, placed.max.y - screen.y));

    // Option 1 was for the measuring pass; it is taken back before the text is laid out in its
    // final place.
    layout.SetOption(0);
    if (m_tooltipFill) dm->Fill(m_target, &placed, m_tooltipFillColour, 0);
    layout.Wrap(font, m_tooltipText, placed, QFTextLayout::Left, 0);
    // The place is needed only to erase the tooltip when this buffer comes round again, which
    // happens only with a background.
    if (m_background != 0) {
        m_tooltipDrawn[buffer & 1] = 1;
        m_tooltipBox[buffer & 1] = placed;
    }
}

// Fills both back buffers, with one flip between them; the second picture is left for the caller
// to flip. A frame number of 10 draws 10 and 11 and comes back as 12, so the alternation of
// buffers goes on unbroken.
void QFUserInterface::RedrawAll(uint32_t* frame)
{
    const uint32_t n = frame ? *frame : 0;
    for (uint32_t i = 0; i < m_widgets.Count(); ++i) m_widgets.At(i)->Invalidate();
    RestoreFromBackground(nullptr);
    Update(n);
    Frame();
    RestoreFromBackground(nullptr);
    Update(n + 1);
    if (frame) *frame = n + 2;
}

void QFUserInterface::RedrawRegion(const QFGeoBoundingBox2D& box)
{
    // Two passes with a flip each, so that the region is restored in both buffers. The controls in
    // it are only invalidated here; a later Update draws them.
    for (int pass = 0; pass < 2; ++pass) {
        RestoreFromBackground(&box);
        for (uint32_t i = 0; i < m_widgets.Count(); ++i) m_widgets.At(i)->InvalidateRect(box);
        Frame();
    }
}

void QFUserInterface::Frame()
{
    QFDrawManager* dm = DrawManagerOr(m_drawManager);
    if (!dm) return;
    QFThreadedInput* input = QFThreadedInput::GetInstance();
    if (!input) {
        dm->Flip();
        return;
    }
    // The input thread moves and draws the same cursor on the front surface meanwhile: its
    // save, draw and restore must not interleave with a pass of the thread across the flip.
    platform::LockGuard guard(input->CursorLock());
    QFSoftwareCursor& cursor = input->Cursor();
    // The pixels are saved before the cursor is drawn, or the cursor itself would be saved, and
    // they are put back only after the flip has shown it.
    cursor.SaveUnderCursor();
    cursor.DrawCursorNow();
    dm->Flip();
    cursor.RestoreUnderCursor(false);
}
