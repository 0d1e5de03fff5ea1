#pragma once
// The keyboard and focus half of the menus' lists: while the list has the keyboard focus (and
// has entries), Down and Up move the selection by one entry (scrolling the view along) and
// Return activates; the key's record comes before the pointer's of the same event. The focus
// manager reaches the list as a KTFocusTarget. The sounds (bank 20: 14 and 15 the step sound,
// 2 the activation) play for every event that answered something, each step sounding anew.

#include <cstdint>

#include "QFLibNG/QFInput.h"
#include "game/app/KTToolbox.h"
#include "game/ui/KTFocusTarget.h"
#include "game/ui/KTWidgetSoundMap.h"

template <class Base>
class KTMenuListKeys : public Base, public KTFocusTarget {
public:
    KTMenuListKeys()
    {
        m_sounds.Map(QFUIMessageCode::RowChanged, MenuSound::PointerOver);
        m_sounds.Map(QFUIMessageCode::SelectionChanged, MenuSound::PointerOver);
        m_sounds.Map(QFUIMessageCode::Activated, MenuSound::Activate);
    }

    using Base::SetFocused;

    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        QFUIMessage* chain = HandleListKeysAndPointer(event);
        m_sounds.Play(chain, this->State(), chain != nullptr);
        return chain;
    }

    QFControl* GetControl() override { return this; }
    // Gaining the focus with nothing selected selects the hovered entry, or the first visible
    // one, and reports it.
    QFUIMessage* SetFocused(uint8_t flag) override
    {
        QFUIMessage* answer = nullptr;
        if (flag && this->m_selected == Base::kNone && this->Count() > 0) {
            this->m_selected = this->m_hovered != Base::kNone ? this->m_hovered : this->m_first;
            answer = KeyAnswer(QFUIMessageCode::SelectionChanged, this->m_selected);
        }
        m_focused = flag;
        m_sounds.Play(answer, this->State(), false);
        return answer;
    }

    bool HasFocus() const { return m_focused != 0; }
    void SelectNext()
    {
        if (this->m_selected == Base::kNone) {
            this->m_selected = this->m_hovered != Base::kNone ? this->m_hovered : this->m_first;
        } else if (this->m_selected + 1u < this->Count()) {
            ++this->m_selected;
            if (static_cast<int32_t>(this->m_selected) >=
                static_cast<int32_t>(this->m_first) + this->m_renderer.VisibleLines())
                this->ScrollDown();
        }
        this->m_hovered = Base::kNone;
    }
    void SelectPrevious()
    {
        if (this->m_selected == Base::kNone) {
            this->m_selected = this->m_hovered != Base::kNone ? this->m_hovered : this->m_first;
        } else if (this->m_selected > 0) {
            --this->m_selected;
            if (this->m_selected < this->m_first) this->ScrollUp();
        }
        this->m_hovered = Base::kNone;
    }

protected:
    // Whether Down, Up and Return are looked at.
    virtual bool TakesKeys() const { return m_focused != 0; }

    // The keys, then the pointer machine: the key's record with the pointer's behind it.
    QFUIMessage* HandleListKeysAndPointer(const QFPointerEvent& event)
    {
        QFUIMessage* key = nullptr;
        if (this->Count() > 0 && TakesKeys()) {
            if (IsKeyPressed(event, QFScanCode::Down)) {
                SelectNext();
                key = KeyAnswer(QFUIMessageCode::SelectionChanged, this->m_selected);
            } else if (IsKeyPressed(event, QFScanCode::Up)) {
                SelectPrevious();
                key = KeyAnswer(QFUIMessageCode::SelectionChanged, this->m_selected);
            } else if (IsKeyPressed(event, QFScanCode::Return)) {
                key = KeyAnswer(QFUIMessageCode::Activated, 0);
            }
        }
        QFUIMessage* pointer = Base::HandlePointer(event);
        if (!key) return pointer;
        key->next = pointer;
        return key;
    }
    QFUIMessage* KeyAnswer(QFUIMessageCode code, int32_t value)
    {
        m_keyMessage = QFUIMessage{code, static_cast<QFControl*>(this), value, nullptr};
        return &m_keyMessage;
    }

    KTWidgetSoundMap m_sounds{MenuSoundBank::Lists};
    uint8_t m_focused = 0;
    QFUIMessage m_keyMessage;
};
