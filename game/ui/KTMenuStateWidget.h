#pragma once
// The menus' plain picture control: state picture 0 of its resource, or a surface handed in at
// run time, pressed only on its picture's opaque pixels. KTMenuPicture is the same control
// under a type of its own, the pages' picture frames and the base of their picture controls.
// A page that hands in a surface takes it back (ResetPicture) and frees it itself.

#include <cstdint>

#include "QFLibNG/QFRenderedControl.h"
#include "game/ui/KTUIRendererPicture.h"

// Draws nothing (state 255); each control says how it takes the pointer.
class KTMenuStateWidgetBase : public QFRenderedControl<KTUIRendererPicture> {
public:
    KTMenuStateWidgetBase() = default;
    ~KTMenuStateWidgetBase() override;

    int32_t GetState() override { return QFUIRenderer::NoState; }
};

class KTMenuStateWidget : public KTMenuStateWidgetBase {
public:
    KTMenuStateWidget() = default;
    ~KTMenuStateWidget() override;

    void Update() override { m_renderer.SetState(GetState()); }
    // Over an opaque pixel: a click presses (Activated, ActivatedAgain when the last record was
    // a press), else PointerOver. Elsewhere the hot key's tap presses; otherwise nothing. A hidden
    // control takes nothing.
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    // 0 shown, 255 hidden.
    int32_t GetState() override { return IsVisible() ? 0 : QFUIRenderer::NoState; }

    // The surface replaces the state picture; the control's box follows the renderer's.
    void SetPicture(int32_t surface);
    void ResetPicture();

private:
    QFUIMessage* Press();
};

class KTMenuPicture : public KTMenuStateWidget {
public:
    KTMenuPicture() = default;
    ~KTMenuPicture() override;
};
