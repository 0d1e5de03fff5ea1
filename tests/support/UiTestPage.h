#pragma once
// The toolkit's test page: a 400 x 300 widget at (200, 150) over a gradient background with a
// bitmap, a button (lit while the pointer is over it, pressed while held, with a filled
// tooltip) and a caption, all thin test controls over the renderers and one resource of four
// state pictures with key-coloured corners. Helpers route moves, clicks and keys through the
// page's interface and read surface 0 back. Built over the process-wide draw manager (800 x 600,
// 5-6-5), which must exist and outlive the page. Later toolkit issues add their controls here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFRenderedControl.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFUserInterface.h"
#include "QFLibNG/QFWidget.h"
#include "support/TestSupport.h"

namespace uipage {

inline constexpr int32_t kStatesResource = 10;
// Pictures of a menu slider's segment: normal, lit and selected, solid 64 x 32 in the first three
// state colours.
inline constexpr int32_t kSegmentResource = 11;
inline constexpr uint16_t kSegmentWidth = 64;
// The edit field's pictures (the game's edit field resource): looks 0 to 4 of kFieldWidth x
// kFieldHeight in kFieldColours, a caret of kCaretWidth x kCaretHeight in kCaretColour as picture 5.
inline constexpr int32_t kFieldResource = 277;
inline constexpr uint16_t kFieldWidth = 404;
inline constexpr uint16_t kFieldHeight = 24;
inline constexpr uint16_t kFieldColours[5] = {0x8410, 0x2104, 0x3186, 0x0010, 0x4208};
inline constexpr uint16_t kCaretWidth = 2;
inline constexpr uint16_t kCaretHeight = 14;
inline constexpr uint16_t kCaretColour = 0xFFFF;
// A list's scroll bar: track top, middle and bottom 8 pixels wide, thumb top, middle and bottom 4
// wide, each solid in its colour of kScrollbarColours.
inline constexpr int32_t kScrollbarResource = 77;
inline constexpr uint16_t kScrollbarColours[6] = {0xF800, 0x8410, 0xF800, 0xFFE0, 0xFD20, 0xFFE0};
inline constexpr uint16_t kScrollbarCap = 7;
// The menu texts of the page's resource file: "action a" to "action p" for the key list's
// actions (73 to 88), "key" for every other id up to 160.
inline constexpr int32_t kMenuTextCount = 160;
// A cursor of the page's resource: a 16 x 16 square of kCursorColour, for interface frames.
inline constexpr uint16_t kCursor = 20;
inline constexpr uint16_t kCursorSize = 16;
inline constexpr uint16_t kCursorColour = 0xF81F;
inline constexpr uint16_t kKey = 0x07C0;  // the draw manager's colour key in 5-6-5
inline constexpr int kCorner = 3;         // key-coloured corner squares of each state picture
inline constexpr uint16_t kPictureWidth = 96;
inline constexpr uint16_t kPictureHeight = 32;
// The pictures of states 0 normal, 1 lit, 2 pressed, 3 disabled (no pure blue: the button's
// blend would darken it).
inline constexpr uint16_t kStateColours[4] = {0x4208, 0xFFE0, 0xF800, 0x8410};
inline constexpr uint16_t kTooltipFill = 0x0000;
inline const QFGeoBoundingBox2D kWidgetBox{200, 150, 600, 450};
inline const QFGeoBoundingBox2D kBitmapBox{220, 170, 316, 202};
inline const QFGeoBoundingBox2D kButtonBox{350, 170, 446, 202};
inline const QFGeoBoundingBox2D kCaptionBox{220, 250, 580, 270};
inline constexpr char16_t kTooltip[] = u"press to go on";
inline constexpr char16_t kCaption[] = u"the test page";
// Block glyphs 4 pixels wide, 8 high; each glyph pixel tells glyph, column and row.
inline constexpr char16_t kFontCodes[] = u" abcdefghijklmnopqrstuvwxyz";
inline constexpr int32_t kFontHeight = 8;

// The background's pixel at (x, y): red rises to the right, green downwards.
uint16_t Gradient(int x, int y);
// True for a pixel a glyph of the page's font left.
bool IsGlyphPixel(uint16_t pixel);

// Shows its look's picture; makes no answer.
class UiTestBitmap : public QFRenderedControl<QFUIRendererBitmap> {
public:
    int32_t look = 3;
    int32_t GetState() override { return look; }
    void Update() override { m_renderer.SetState(GetState()); }
    QFUIMessage* HandlePointer(const QFPointerEvent&) override { return nullptr; }
};

// Lit while the pointer is over it (PointerOver), pressed while the left button is held after a
// press on it (it captures the pointer meanwhile), Activated on the release over it.
class UiTestButton : public QFRenderedControl<QFUIRendererButton> {
public:
    enum Look : int32_t { Normal = 0, Lit = 1, Down = 2, Disabled = 3 };
    int32_t look = Normal;
    int32_t activations = 0;

    UiTestButton() { m_renderer.SetBlend(0x001F, 50); }
    int32_t GetState() override { return look; }
    void Update() override { m_renderer.SetState(GetState()); }
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
};

// A caption in the page's font, centred in its box; it remembers its drawn token itself.
class UiTestCaption : public QFRenderedControl<QFUIRendererFrame> {
public:
    int32_t GetState() override { return 0; }
    void Update() override;
    QFUIMessage* HandlePointer(const QFPointerEvent&) override { return nullptr; }
};

// The scratch folder and the page's resource file, read by a new process-wide resource manager
// before any control takes it.
struct UiTestPageFiles {
    UiTestPageFiles();
    ~UiTestPageFiles();
    testsupport::ScratchDir dir;
    std::unique_ptr<QFResourceManager> resources;
};

class UiTestPage : public UiTestPageFiles {
public:
    UiTestPage();
    ~UiTestPage();
    UiTestPage(const UiTestPage&) = delete;
    UiTestPage& operator=(const UiTestPage&) = delete;

    // The background and every control in both back buffers (RedrawAll), the second presented:
    // the next Draw goes to the buffer of frame 0 again.
    void Open();
    // One update of the current frame, then the frame number moves on.
    void Draw();

    QFUIMessage* Route(const QFMouseRecord& mouse);
    // The pointer to (x, y) by one relative move.
    QFUIMessage* MoveTo(float x, float y);
    // Moves there, then `events` - 1 events without movement: the last one's chain.
    QFUIMessage* Hover(float x, float y, int events);
    // Moves there, presses and releases the left button: the release's chain.
    QFUIMessage* Click(float x, float y);
    // Down for one event, up for the next: the release's chain.
    QFUIMessage* Key(uint8_t scanCode);

    // Surface 0 (the back buffer), rows top first, 800 per row.
    std::vector<uint16_t> ReadScreen();
    static uint16_t At(const std::vector<uint16_t>& pixels, int x, int y)
    {
        return pixels[size_t(y) * 800 + x];
    }

    std::unique_ptr<QFPictureSurfaceCache> captionCache;
    std::unique_ptr<QFBitmapFont> captionFont;
    std::unique_ptr<QFBitmapFont> tooltipFont;
    int32_t background = -1;
    QFUserInterface ui;
    QFWidget widget;
    UiTestBitmap bitmap;
    UiTestButton button;
    UiTestCaption caption;
    uint8_t keys[256] = {};
    uint32_t frame = 0;
};

}  // namespace uipage
