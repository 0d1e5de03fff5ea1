#pragma once
// A control that owns one renderer and forwards drawing, boxes, text and resources to it: the
// drawing half of a control, written once for every renderer type. Update and HandlePointer
// stay with each control class; GetState tells which of the renderer's states shows the
// control's current look.

#include <concepts>
#include <cstdint>
#include <string>

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFUIRenderer.h"

template <class Renderer>
class QFRenderedControl : public QFControl {
public:
    QFRenderedControl() = default;

    void SetDrawTarget(int32_t surface) override { m_renderer.SetDrawTarget(surface); }
    void ReleaseResources() override { m_renderer.ReleaseResource(); }
    // -1 never equals a drawn picture: both back buffers are drawn again.
    void Invalidate() override
    {
        m_renderer.SetDrawn(0, -1);
        m_renderer.SetDrawn(1, -1);
    }
    // Never null: the status tells whether this back buffer (the frame's lowest bit) is up to
    // date.
    QFDrawRecord* CollectDraw(uint32_t frame) override
    {
        m_renderer.SetFrameNumber(frame);
        m_drawRecord.box = m_renderer.Box();
        m_drawRecord.status = CompareDrawn(GetState());
        m_drawRecord.next = nullptr;
        m_drawRecord.control = this;
        return &m_drawRecord;
    }
    void SetBox(const QFGeoBoundingBox2D& box) override
    {
        m_renderer.SetBox(box);
        m_box = m_renderer.Box();
    }
    void MoveTo(const QFGeoPoint2D& point) override
    {
        QFControl::MoveTo(point);
        m_renderer.MoveTo(point);
    }

    // The renderer state of the current look; NoState draws nothing.
    virtual int32_t GetState() = 0;
    virtual void SetResource(int32_t id)
    {
        m_renderer.SetResource(id);
        m_box = m_renderer.Box();
    }
    // The text is the control's name and the renderer's text.
    virtual void SetText(const std::u16string& text)
    {
        m_name = text;
        m_renderer.SetText(text);
    }
    // Resource 0 is none; a box without a width takes the resource's size.
    virtual bool CreateWithResource(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                                    int32_t resource)
    {
        if (resource == 0) resource = -1;
        Create(name, box, id);
        m_renderer.SetBox(box);
        m_renderer.SetResource(resource);
        m_renderer.SetId(id);
        m_renderer.SetText(name);
        if (m_box.max.x - m_box.min.x == 0) m_box = m_renderer.Box();
        return true;
    }
    // How the state compares with the picture drawn into the current back buffer, through the
    // renderer's token of the state: -1 nothing to compare with, 0 a state that draws nothing.
    virtual QFDrawStatus CompareDrawn(int32_t state)
    {
        const int32_t drawn = m_renderer.Drawn(m_renderer.FrameNumber());
        const int32_t token = state == QFUIRenderer::NoState ? 0 : StateToken(state);
        if (token == -1) return QFDrawStatus::ClearAndDraw;
        if (token == drawn) return QFDrawStatus::UpToDate;
        return token != 0 ? QFDrawStatus::Draw : QFDrawStatus::Clear;
    }

    Renderer& GetRenderer() { return m_renderer; }

protected:
    // Renderers with a token of their own (caption, list box) answer it; the others the
    // state's surface, which the button renderer gives only while it is the one drawn.
    int32_t StateToken(int32_t state)
    {
        if constexpr (requires(Renderer & r) {
                          {
                              r.GetStateToken(state)
                              } -> std::convertible_to<int32_t>;
                      })
            return m_renderer.GetStateToken(state);
        else
            return m_renderer.GetStateSurface(state);
    }

    Renderer m_renderer;
};
