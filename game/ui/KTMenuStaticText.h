#pragma once
// The menus' static texts: captions (KTMenuButton, one font per state over an optional picture),
// blocks of text in two regions (KTMenuTextArea) and the map's labels over a two-part picture
// (KTMenuTextLabel). None takes the pointer, so a click passes on to what lies below. Each is
// drawn only after a change: one to-draw flag per back buffer, set by construction, SetText and
// Invalidate, cleared by the collection of that buffer; showing or hiding alone draws nothing.
// Whatever the renderer remembers of its drawing, a collected text is drawn over its box cleared
// back to the background, so that no glyph of the old text is left under the new one, and a
// hidden one collected clears its box.

#include <cstdint>
#include <string>

#include "QFLibNG/QFRenderedControl.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTUIRendererText.h"
#include "game/ui/KTUIRendererTextRows.h"

// Its token is the caption's: the state plus 1 while the state has a font.
class KTMenuTextAreaBase : public QFRenderedControl<KTUIRendererTextRows> {
public:
    ~KTMenuTextAreaBase() override;
    void Update() override { m_renderer.Render(GetState()); }
    int32_t GetState() override { return QFUIRenderer::NoState; }
};

// The label renderer sizes its box from the text and the font: a resource is its two frame
// pictures, and the control takes the renderer's box. A new text keeps the label where it is
// (the renderer's new box lies at the screen's origin until its control moves it).
class KTMenuTextLabelBase : public QFRenderedControl<KTUIRendererText> {
public:
    ~KTMenuTextLabelBase() override;
    void Update() override { m_renderer.Draw(GetState()); }
    int32_t GetState() override { return QFUIRenderer::NoState; }
    void SetResource(int32_t id) override;
    void SetText(const std::u16string& text) override;
    // A box of zero width takes the renderer's box (the text's size at (0, 0)).
    bool CreateWithResource(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                            int32_t resource) override;
};

// The to-draw flags over one of the bases.
template <class Base>
class KTMenuStaticText : public Base {
public:
    void Invalidate() override
    {
        Raise();
        Base::Invalidate();
    }
    QFDrawRecord* CollectDraw(uint32_t frame) override
    {
        uint8_t& toDraw = m_toDraw[frame & 1];
        if (toDraw != 1) return nullptr;
        toDraw = 0;
        QFDrawRecord* record = Base::CollectDraw(frame);
        record->status = this->IsVisible() ? QFDrawStatus::ClearAndDraw : QFDrawStatus::Clear;
        return record;
    }
    QFUIMessage* HandlePointer(const QFPointerEvent&) override { return nullptr; }
    int32_t GetState() override { return this->IsVisible() ? 1 : QFUIRenderer::NoState; }
    void SetText(const std::u16string& text) override
    {
        Raise();
        Base::SetText(text);
    }
    // A marked caption is drawn without its text until the mark is cleared (a frame renderer's
    // mark); either change draws it again.
    void SetMarked(bool marked)
    {
        if (this->m_renderer.IsMarked() == marked) return;
        this->m_renderer.SetMarked(marked);
        Raise();
    }
    bool IsMarked() const { return this->m_renderer.IsMarked(); }
    // Whether the back buffer of the frame's lowest bit is still to be drawn.
    bool IsToDraw(uint32_t buffer) const { return m_toDraw[buffer & 1] == 1; }

protected:
    void Raise() { m_toDraw[0] = m_toDraw[1] = 1; }

    uint8_t m_toDraw[2] = {1, 1};
};

class KTMenuButton : public KTMenuStaticText<KTMenuButtonBase> {
public:
    ~KTMenuButton() override;
};

class KTMenuTextArea : public KTMenuStaticText<KTMenuTextAreaBase> {
public:
    ~KTMenuTextArea() override;
};

class KTMenuTextLabel : public KTMenuStaticText<KTMenuTextLabelBase> {
public:
    ~KTMenuTextLabel() override;
};
