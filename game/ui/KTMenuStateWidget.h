#pragma once
// The menus' plain picture control: state picture 0 of its resource, or a surface handed in at
// run time, pressed only on its picture's opaque pixels. KTMenuPicture is the same control
// under a type of its own, the pages' picture frames and the base of their picture controls.
// A page that hands in a surface takes it back (ResetPicture) and frees it itself.

#include <cstdint>

#include "QFLibNG/QFRenderedControl.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTUIRendererPicture.h"

// Draws nothing (state 255); each control says how it takes the pointer.
class KTMenuStateWidgetBase : public QFRenderedControl<KTUIRendererPicture> {
public:
    KTMenuStateWidgetBase() = default;
    ~KTMenuStateWidgetBase() override;

    void Update() override { m_renderer.SetState(GetState()); }
    int32_t GetState() override { return QFUIRenderer::NoState; }
};

// A push picture: 0 shown, 255 hidden; it takes the pointer as KTMenuPushHandling does.
class KTMenuStateWidget : public KTMenuPushPicture<KTMenuStateWidgetBase> {
public:
    KTMenuStateWidget() = default;
    ~KTMenuStateWidget() override;

    // The surface replaces the state picture; the control's box follows the renderer's.
    void SetPicture(int32_t surface);
    void ResetPicture();
};

class KTMenuPicture : public KTMenuStateWidget {
public:
    KTMenuPicture() = default;
    ~KTMenuPicture() override;
};
