#pragma once
// The rendered controls the menus build on, one per renderer type, and the two families of
// pictures drawn straight on them. Each instance draws its renderer with the look GetState
// names; as instances they show nothing (255) and leave the pointer to the controls.
//
// Push pictures (shown as picture 0, hidden as 255, drawn in every update so a hidden one hands
// its renderer 255) and value pictures (showing the picture numbered by their value, drawn only
// while visible) both take the pointer as KTMenuPushHandling does.

#include <cstdint>

#include "QFLibNG/QFRenderedControl.h"
#include "QFLibNG/QFUIRenderer.h"
#include "QFLibNG/QFUIRendererListbox.h"
#include "game/ui/KTMenuPushHandling.h"
#include "game/ui/KTUIRendererPortrait.h"

class KTMenuValueWidgetBase : public QFRenderedControl<QFUIRendererButton> {
public:
    ~KTMenuValueWidgetBase() override;
    void Update() override { m_renderer.SetState(GetState()); }
    int32_t GetState() override { return QFUIRenderer::NoState; }
};

// Its token is the caption's: the state plus 1 while the state has a font.
class KTMenuButtonBase : public QFRenderedControl<QFUIRendererFrame> {
public:
    ~KTMenuButtonBase() override;
    void Update() override { m_renderer.SetState(GetState()); }
    int32_t GetState() override { return QFUIRenderer::NoState; }
};

class KTMenuPortraitWidgetBase : public QFRenderedControl<KTUIRendererPortrait> {
public:
    ~KTMenuPortraitWidgetBase() override;
    void Update() override { m_renderer.SetState(GetState()); }
    int32_t GetState() override { return QFUIRenderer::NoState; }
};

// A list draws its rows itself (Update stays with the lists); nothing it drew is ever taken as
// up to date, so every update clears and draws it.
class KTMenuListControlBase : public QFRenderedControl<QFUIRendererListbox> {
public:
    ~KTMenuListControlBase() override;
    int32_t GetState() override { return QFUIRenderer::NoState; }
    QFDrawStatus CompareDrawn(int32_t) override { return QFDrawStatus::ClearAndDraw; }
};

class KTMenuRenderedWidget : public QFRenderedControl<QFUIRendererBitmap> {
public:
    ~KTMenuRenderedWidget() override;
    void Update() override { m_renderer.SetState(GetState()); }
    int32_t GetState() override { return QFUIRenderer::NoState; }
};

template <class Base>
class KTMenuPushPicture : public Base {
public:
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        return KTMenuPushHandling(*this, this->m_renderer, event);
    }
    int32_t GetState() override { return this->IsVisible() ? 0 : QFUIRenderer::NoState; }
};

template <class Base>
class KTMenuValuePicture : public Base {
public:
    // A hidden value picture keeps what its renderer drew; the window clears its box.
    void Update() override
    {
        if (this->IsVisible()) Base::Update();
    }
    int32_t GetState() override { return this->IsVisible() ? m_value : QFUIRenderer::NoState; }
    // The number of the picture shown.
    void SetValue(int32_t value) { m_value = value; }
    int32_t GetValue() const { return m_value; }

protected:
    int32_t m_value = 0;
};

class KTMenuPushButton : public KTMenuPushPicture<KTMenuValueWidgetBase> {
public:
    ~KTMenuPushButton() override;
};

// Also the interface's separator.
class KTMenuIconButtonBase : public KTMenuPushPicture<KTMenuRenderedWidget> {
public:
    ~KTMenuIconButtonBase() override;
};

class KTMenuPortraitWidget : public KTMenuPushPicture<KTMenuPortraitWidgetBase> {
public:
    ~KTMenuPortraitWidget() override;
};

class KTMenuValueWidget : public KTMenuValuePicture<KTMenuPushButton> {
public:
    ~KTMenuValueWidget() override;
};

class KTMenuIconButton : public KTMenuValuePicture<KTMenuIconButtonBase> {
public:
    ~KTMenuIconButton() override;
};

// A portrait chosen by number (a gauge step, a face) that cross-fades when it changes.
class KTMenuTextPanel : public KTMenuValuePicture<KTMenuPortraitWidget> {
public:
    ~KTMenuTextPanel() override;
};
