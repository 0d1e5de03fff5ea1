#pragma once
// The engine's one-line text entry: a picture with a line of editable text over it. A click
// (or BeginEdit) starts the edit, which takes the pointer capture so that the field alone sees
// the input; while editing it takes the keys itself (characters through the current keyboard
// layout with the key-state table's Shift, Control and Alt, Backspace, Delete, the arrows, Home
// and End, with the table's auto-repeat), Return validates a non-empty line, Escape cancels and
// a press off the field validates. Linked fields form a chain of which a click selects one and
// deselects the others; they are then edited only through BeginEdit.
//
// Interaction states: 0 idle, 1 pointer over it, 2 selected (chained fields only), 4 pressed,
// 13 editing. Looks (GetState): 0 hidden, 1 normal, 2 pointer over, 3 selected or editing, 4
// pressed, 255 not drawn.

#include <cstdint>
#include <string>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFRenderedControl.h"
#include "QFLibNG/QFTextLineBuffer.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUIRendererInputField.h"
#include "QFLibNG/QFUserInterface.h"

template <class Renderer = QFUIRendererInputField>
class QFWidgetInputField : public QFRenderedControl<Renderer> {
public:
    enum FieldState : int32_t { Idle = 0, Over = 1, Selected = 2, Held = 4, Editing = 13 };
    enum Look : int32_t { LookHidden = 0, LookNormal = 1, LookOver = 2, LookSelected = 3, LookHeld = 4 };

    QFWidgetInputField() { this->m_renderer.SetLineBuffer(&m_line); }
    ~QFWidgetInputField() override = default;

    // The renderer draws with the first font while the field is shown, the second while hidden.
    void Update() override
    {
        const int32_t look = GetState();
        if (look == QFUIRenderer::NoState) return;
        this->m_renderer.SetTextMode(this->IsVisible() ? 1 : 2);
        this->m_renderer.Draw(look);
    }

    // Another picture is due whenever the text, the caret's place or its index moved since this
    // back buffer was drawn; else the look decides.
    QFDrawRecord* CollectDraw(uint32_t frame) override
    {
        const uint32_t n = frame & 1;
        this->m_renderer.SetFrameNumber(frame);
        this->m_drawRecord.box = this->m_renderer.Box();
        this->m_drawRecord.control = this;
        this->m_drawRecord.next = nullptr;
        const uint8_t edits = m_line.EditCount();
        const int32_t caret = m_line.CaretOffset();
        const int32_t index = m_line.CaretIndex();
        if (edits != m_drawnFlag[n] || caret != m_drawnCaret[n] || index != m_drawnLast[n]) {
            m_drawnFlag[n] = edits;
            m_drawnCaret[n] = caret;
            m_drawnLast[n] = index;
            this->m_drawRecord.status = QFDrawStatus::Draw;
        } else {
            this->m_drawRecord.status = this->CompareDrawn(GetState());
        }
        return &this->m_drawRecord;
    }

    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        if (!this->IsVisible()) return nullptr;
        const bool on = IsPointerOn(event.position);
        const bool held = (event.edges & QFUIPointer::LeftHeld) != 0;
        const bool click = (event.edges & QFUIPointer::LeftClick) != 0;
        switch (this->State()) {
            case Idle:
                if (on && !held) {
                    this->SetState(Over);
                    return Report(QFUIMessageCode::PointerOver);
                }
                return nullptr;
            case Over:
                if (on) {
                    if (held) {
                        this->SetState(Held);
                        if (event.owner) event.owner->SetCapture(this);
                    }
                } else if (!held) {
                    this->SetState(Idle);
                    ReleaseCapture(event.owner);
                }
                return nullptr;
            case Held:
                if (!on) {
                    this->SetState(Over);
                    if (click) ReleaseCapture(event.owner);
                    return nullptr;
                }
                if (!click) return nullptr;
                if (!m_link) {
                    this->SetState(Editing);
                    m_line.CacheText();
                    m_line.SetEditing(true);
                    return Report(QFUIMessageCode::EditStarted);
                }
                this->SetState(Selected);
                ReleaseCapture(event.owner);
                m_link->DeselectChain(this);
                return nullptr;
            case Selected:
                if (on && (event.edges & QFUIPointer::LeftDoubleClick))
                    return Report(QFUIMessageCode::DoubleClick);
                return nullptr;
            case Editing:
                if (!on && held) {
                    EndEdit(true, event.owner);
                    return Report(QFUIMessageCode::EditEnded);
                }
                return HandleEditing(event);
            default:
                return nullptr;
        }
    }

    // Both back buffers draw the field again from its resource's picture at the new place.
    void MoveTo(const QFGeoPoint2D& point) override
    {
        QFControl::MoveTo(point);
        this->m_renderer.SetBox(QFGeoBoundingBox2D(point.x, point.y, point.x, point.y));
    }

    int32_t GetState() override
    {
        if (!this->IsVisible()) return LookHidden;
        switch (this->State()) {
            case Idle:
                return LookNormal;
            case Over:
                return LookOver;
            case Selected:
            case Editing:
                return LookSelected;
            case Held:
                return LookHeld;
            default:
                return QFUIRenderer::NoState;
        }
    }

    // The text is the field's name and the line's; the caret goes to the start.
    void SetText(const std::u16string& text) override
    {
        ForgetDrawn();
        this->m_name = text;
        m_line.SetText(text);
    }

    // Takes the capture of the manager (when given) and keeps the text for a cancel; the other
    // fields of the chain that are selected or editing go back to idle.
    void BeginEdit(QFUserInterface* ui)
    {
        if (this->State() == Editing) return;
        if (ui) ui->SetCapture(this);
        this->SetState(Editing);
        m_line.CacheText();
        m_line.SetEditing(true);
        if (m_link) m_link->DeselectChain(this);
    }
    // A cancel puts back the text of the edit's start.
    void EndEdit(bool validate, QFUserInterface* ui)
    {
        this->SetState(m_link ? Selected : Idle);
        if (!validate) m_line.ReloadText();
        m_line.SetEditing(false);
        ForgetDrawn();
        if (ui) ui->SetCapture(nullptr);
    }
    // Not owned; a chain whose last link leads back to its first field deselects every other
    // field of it.
    void SetLink(QFWidgetInputField* field) { m_link = field; }
    QFWidgetInputField* Link() const { return m_link; }
    void Select()
    {
        if (!m_link) return;
        this->SetState(Selected);
        m_link->DeselectChain(this);
    }
    // From this field along the links up to the kept one: every selected or editing field goes
    // back to idle and leaves edit mode. A ring that does not hold the kept field is walked once.
    void DeselectChain(QFWidgetInputField* keep)
    {
        for (QFWidgetInputField* field = this; field && field != keep;) {
            if (field->State() == Selected || field->State() == Editing) {
                field->m_line.SetEditing(false);
                field->SetState(Idle);
            }
            field = field->m_link;
            if (field == this) break;
        }
    }

    // One pass over the key-state table: the keystrokes of this frame (presses and repeat
    // pulses) edit the line, the releases of Return and Escape end the edit. The last key that
    // acted decides the record.
    QFUIMessage* HandleEditing(const QFPointerEvent& event)
    {
        QFKeyState* keys = event.keys;
        if (!keys) return nullptr;
        QFUIMessage* answer = nullptr;
        for (int32_t key = 0; key < QFKeyState::kKeys; ++key) {
            const int32_t state = keys->GetState(key);
            // The separate block shares its base key's code with the top bit set.
            const uint32_t virtualKey = ScanCodeToVirtualKey(uint32_t(key) & 0x7F);
            if (state == QFKeyState::Down) {
                const int32_t repeat = keys->RepeatState(key);
                if (repeat != QFKeyState::NotHeld && repeat != QFKeyState::Pulse) continue;
                if (QFUIMessage* edited = Keystroke(key, virtualKey, keys->Raw())) answer = edited;
                continue;
            }
            // The update of the release; the tap's fall back to up a frame later is no release.
            if ((state != QFKeyState::Tapped && state != QFKeyState::DoubleTapped) || !keys->Changed(key))
                continue;
            if (virtualKey == QFVirtualKey::Return && m_line.CharCount() > 0) {
                EndEdit(true, event.owner);
                answer = Report(QFUIMessageCode::EditEnded);
                m_secondMessage =
                    QFUIMessage{QFUIMessageCode::Activated, static_cast<QFControl*>(this), 0, nullptr};
                this->m_message.next = &m_secondMessage;
            } else if (virtualKey == QFVirtualKey::Escape) {
                EndEdit(false, event.owner);
                answer = Report(QFUIMessageCode::EditEnded);
            }
        }
        return answer;
    }

    QFTextLineBuffer& GetLineBuffer() { return m_line; }
    bool IsEditing() const { return this->m_state == Editing; }

protected:
    bool IsPointerOn(const QFGeoPoint2D& point)
    {
        const QFGeoBoundingBox2D& box = this->m_box;
        return box.ContainsHalfOpen(point) &&
               this->m_renderer.HitTest(QFGeoPoint2D(point.x - box.min.x, point.y - box.min.y));
    }
    QFUIMessage* Report(QFUIMessageCode code)
    {
        this->m_message = QFUIMessage{code, static_cast<QFControl*>(this), 0, nullptr};
        return &this->m_message;
    }
    static void ReleaseCapture(QFUserInterface* ui)
    {
        if (ui) ui->SetCapture(nullptr);
    }
    void ForgetDrawn()
    {
        this->m_renderer.SetDrawn(0, -1);
        this->m_renderer.SetDrawn(1, -1);
    }

    QFUIMessage* Keystroke(int32_t key, uint32_t virtualKey, const uint8_t* raw)
    {
        switch (virtualKey) {
            case QFVirtualKey::Backspace:
                m_line.DeleteAt(-1);
                return Report(QFUIMessageCode::TextChanged);
            case QFVirtualKey::Delete:
                m_line.DeleteAt(m_line.CaretIndex() + 1);
                return Report(QFUIMessageCode::TextChanged);
            case QFVirtualKey::End:
                m_line.MoveCaret(QFTextLineBuffer::CaretEnd);
                return Report(QFUIMessageCode::TextChanged);
            case QFVirtualKey::Home:
                m_line.MoveCaret(QFTextLineBuffer::CaretHome);
                return Report(QFUIMessageCode::TextChanged);
            case QFVirtualKey::Left:
                m_line.MoveCaret(QFTextLineBuffer::CaretLeft);
                return Report(QFUIMessageCode::TextChanged);
            case QFVirtualKey::Right:
                m_line.MoveCaret(QFTextLineBuffer::CaretRight);
                return Report(QFUIMessageCode::TextChanged);
            case QFVirtualKey::Tab:
            case QFVirtualKey::Return:
            case QFVirtualKey::Escape:
            case QFVirtualKey::Up:
            case QFVirtualKey::Down:
                return nullptr;
            default:
                break;
        }
        // Room for one character and the terminator: a key that would type two is refused.
        char16_t typed[2] = {};
        const int32_t count = ScanCodeToCharWithState(uint32_t(key), typed, raw, 2);
        if (count == 0) {
            ReportError(false, "QFLibNG/QFWidgetInputField", __LINE__, "No conversion for the scan code %i\n",
                        int(key));
            return nullptr;
        }
        if (count < 2 || typed[0] == 0) return nullptr;
        m_line.InsertChar(typed[0]);
        ForgetDrawn();
        return Report(QFUIMessageCode::TextChanged);
    }

    QFTextLineBuffer m_line;
    QFWidgetInputField* m_link = nullptr;
    QFUIMessage m_secondMessage;
    // Per back buffer: what the last drawing showed.
    int32_t m_drawnCaret[2] = {0, 0};
    uint8_t m_drawnFlag[2] = {0, 0};
    int32_t m_drawnLast[2] = {0, 0};
};
