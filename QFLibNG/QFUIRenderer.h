#pragma once
// Renderers draw one control from a picture resource (a set of state pictures, each a surface
// of the draw manager). A renderer owns its control's screen box, remembers which picture it
// drew into each of the two back buffers and answers the pixel hit test of its control. The
// base and the plain renderers are here: bitmap (keyed picture per state), button (picture per
// state drawn with a blend), image (a fading percentage) and frame (picture plus caption).

#include <cstdint>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class QFDrawManager;
class QFFont;
class QFResourceManager;

class QFUIRenderer {
public:
    // The state that draws nothing.
    static constexpr int32_t NoState = 255;

    QFUIRenderer();
    virtual ~QFUIRenderer() = default;
    QFUIRenderer(const QFUIRenderer&) = delete;
    QFUIRenderer& operator=(const QFUIRenderer&) = delete;

    // The process-wide draw manager and the surface drawn on; nothing is drawn.
    virtual void SetDrawTarget(int32_t surface);
    // The box keeps its size; a box without a width is sized from the resource.
    virtual void MoveTo(const QFGeoPoint2D& point);
    // A box without a width is sized from the resource.
    virtual void SetBox(const QFGeoBoundingBox2D& box);

    // -1: none. A box whose width is not the resource's takes the resource's size.
    bool SetResource(int32_t id);
    const QFGeoBoundingBox2D& Box() const { return m_box; }
    // 0 when the resource has no picture for the state, -1 without a resource.
    int32_t GetStateSurface(int32_t state);
    // The pictures come back from the resource file on their next use.
    void ReleaseResource();
    // The point relative to the box's minimum corner: true over a pixel that is not the key.
    bool HitTest(const QFGeoPoint2D& point);

    void SetId(int32_t id) { m_id = id; }
    int32_t Id() const { return m_id; }
    void SetText(const std::u16string& text) { m_text = text; }
    const std::u16string& Text() const { return m_text; }
    int32_t ResourceId() const { return m_resourceId; }
    int32_t State() const { return m_state; }
    // The frame number's lowest bit picks the back buffer.
    void SetFrameNumber(uint32_t frame) { m_frameNumber = frame; }
    uint32_t FrameNumber() const { return m_frameNumber; }
    // The picture drawn into back buffer 0 or 1: 0 nothing, -1 forgotten (drawn again).
    int32_t Drawn(uint32_t buffer) const { return m_drawn[buffer & 1]; }
    void SetDrawn(uint32_t buffer, int32_t surface) { m_drawn[buffer & 1] = surface; }
    int32_t Target() const { return m_target; }

protected:
    int32_t& CurrentDrawn() { return m_drawn[m_frameNumber & 1]; }
    // The box from its minimum corner to the resource's size; false (reported) when the size
    // cannot be read.
    bool SizeFromResource();
    // The state's picture, reported as missing for the bitmap renderers.
    bool FetchStateSurface(int32_t state, int32_t& surface);

    QFResourceManager* m_resources;
    QFGeoBoundingBox2D m_box;
    QFDrawManager* m_drawManager = nullptr;
    int32_t m_target = 0;
    int32_t m_id = 0;
    std::u16string m_text;
    int32_t m_resourceId = -1;
    int32_t m_state = 0;
    int32_t m_drawn[2] = {0, 0};
    uint32_t m_frameNumber = 0;
};

class QFUIRendererBitmap : public QFUIRenderer {
public:
    // The state's picture keyed into the box; 255 draws nothing.
    bool SetState(int32_t state);
};

class QFUIRendererButton : public QFUIRenderer {
public:
    // The state's picture blended into the box; 255 or no resource draws nothing.
    bool SetState(int32_t state);
    // The state's picture only while it is the one drawn into the current back buffer, else -1:
    // every change of a button's picture is a clear and a redraw.
    int32_t GetStateSurface(int32_t state);
    void SetBlend(uint16_t colour, uint16_t percentage)
    {
        m_blendColour = colour;
        m_blendPercentage = percentage;
    }

protected:
    uint16_t m_blendColour = 0x001F;
    uint16_t m_blendPercentage = 50;
};

class QFUIRendererImage : public QFUIRenderer {
public:
    QFUIRendererImage();
    ~QFUIRendererImage() override;

    // The percentage to draw with this step.
    int16_t Step();
    // Where the percentage goes, which way and after how many steps.
    void Start(uint16_t target, bool rising, int16_t delay)
    {
        m_targetPercentage = target;
        m_rising = rising ? 1 : 0;
        m_delay = delay;
        m_settled = 0;
    }
    void SetPercentage(int16_t percentage) { m_percentage = percentage; }
    bool IsSettled() const { return m_settled != 0; }
    // The image's own surface, deleted with the renderer.
    void SetOwnSurface(int32_t surface) { m_ownSurface = surface; }
    int32_t OwnSurface() const { return m_ownSurface; }

protected:
    uint16_t m_targetPercentage = 100;
    int32_t m_ownSurface = -1;
    uint8_t m_rising = 1;
    uint8_t m_settled = 1;
    int16_t m_percentage = 0;
    int16_t m_delay = 0;
    uint8_t m_gameFlag = 0;
    int32_t m_gameValue = 0;
};

class QFUIRendererFrame : public QFUIRendererButton {
public:
    // The caption fonts of states 0 to 3 (not owned).
    bool SetFonts(QFFont* font0, QFFont* font1, QFFont* font2, QFFont* font3);
    // One font for the caption in every state.
    bool SetFont(QFFont* font) { return SetFonts(font, font, font, font); }
    // The picture (for a resource other than 0), then the caption in the state's font.
    bool SetState(int32_t state);
    // The caption in the box (wrapped) or from an anchor (a box without width); the lines.
    uint16_t DrawCaption(QFFont& font, bool measureOnly);
    // The state-1 font, as set (a mark does not change it).
    QFFont* CaptionFont() const { return m_fontState1; }
    // The caption's height in the state-1 font, 0 without it.
    int32_t CaptionHeight();
    const std::u16string& OverflowText() const { return m_overflowText; }
    // -1 while drawn in every update; else the state plus 1 when its font is set, 0 when not.
    int32_t GetStateToken(int32_t state) const;

    void SetLayoutFlags(int32_t flags) { m_layoutFlags = flags; }
    void SetLineOverlap(uint16_t overlap) { m_lineOverlap = overlap; }
    void SetRedrawAlways(bool always) { m_redrawAlways = always ? 1 : 0; }
    // While marked no state has a font: the caption is left out of the drawing and the state
    // token changes, so that a marked text is drawn again without it.
    void SetMarked(bool marked) { m_marked = marked ? 1 : 0; }
    bool IsMarked() const { return m_marked != 0; }

protected:
    QFFont* StateFont(int32_t state) const;

    // States 1, 0, 2, 3, in this order.
    QFFont* m_fontState1 = nullptr;
    QFFont* m_fontState0 = nullptr;
    QFFont* m_fontState2 = nullptr;
    QFFont* m_fontState3 = nullptr;
    int32_t m_layoutFlags = 2;
    uint16_t m_lineOverlap = 0;
    std::u16string m_overflowText;
    uint8_t m_redrawAlways = 0;
    uint8_t m_marked = 0;
};
