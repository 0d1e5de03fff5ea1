#pragma once
// One step of the sound options' level slider: a picture that lights under the pointer, shows
// itself pressed while the left button is held on it, and becomes the slider's selected step on
// the click that ends such a press. The steps of one slider are linked in a ring, so that
// selecting one unselects the others of its slider and of no other. A quick second click comes
// as a double click alone and ends a press as a click does. The slider
// (KTMenuFrameControl) hands every pointer event on to its steps and drops their answers.
//
// Pointer states: 0 idle, 1 over, 2 released over, 3 pressed. Pictures (GetState): 0 while
// hidden; idle 1, over or released 2, pressed 3, each 3 more while selected; an idle unselected
// step of an inactive control draws nothing.

#include <cstdint>

#include "game/ui/KTMenuRenderedControls.h"

class KTMenuSoundStep : public KTMenuValueWidgetBase {
public:
    enum PointerState : int32_t { Idle = 0, Over = 1, Released = 2, Held = 3 };
    // The pictures of a selected step follow those of an unselected one.
    static constexpr int32_t kSelectedOffset = 3;

    KTMenuSoundStep() = default;
    ~KTMenuSoundStep() override;

    // A hidden step ignores the pointer.
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    // Set-value: true selects the step and unselects every other step of its ring; false
    // unselects this one only.
    void SetFocused(bool selected) override { Select(selected); }
    void Select(bool selected);
    int32_t GetState() override;

    bool IsSelected() const { return m_selected != 0; }
    // The next step of the slider (not owned); the last links back to the first.
    void SetLink(KTMenuSoundStep* next) { m_link = next; }
    KTMenuSoundStep* Link() const { return m_link; }

private:
    QFUIMessage* Report(QFUIMessageCode code);

    uint8_t m_selected = 0;
    KTMenuSoundStep* m_link = nullptr;
};
