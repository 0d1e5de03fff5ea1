/*
 * Builds a small live interface page and drives it with made-up mouse and key records. The base
 * class writes solid-coloured pictures, a cursor and texts into a resource file and opens it; the
 * page constructor then adds the background, the fonts and the controls. Once opened, the page is
 * fed events, drawn frame by frame and read back as pixels, whose colours tell what was drawn. The
 * key array, the frame number and the pointer position carry over between calls.
 */
#include "support/UiTestPage.h"

#include <gtest/gtest.h>

#include "QFLibNG/QFDrawManager.h"
#include "support/SurfacePixels.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace uipage {

uint16_t Gradient(int x, int y)
{
    // Scaled so that the last column gives the full red of 31 and the last row the full green of
    // 63; (400, 300) gives red 15 and green 31. Blue stays at 8.
    const auto r = static_cast<uint16_t>(x * 31 / 799);
    const auto g = static_cast<uint16_t>(y * 63 / 599);
    return static_cast<uint16_t>(r << 11 | g << 5 | 8);
}

bool IsGlyphPixel(uint16_t pixel)
{
    // 0x0800 x (cell + 1) + column x 32 + row: a cell of the font, a column under 4, a row under 8.
    const int cell = pixel / 0x0800 - 1;
    // Pixel 0x1045 gives cell 1, and its rest 0x45 = 69 gives column 2 and row 5. Values below
    // 0x0800 give cell -1 and fail the test, and the code count leaves out the string's closing
    // zero.
    const int column = (pixel % 0x0800) / 32, row = pixel % 32;
    return cell >= 0 && cell < int(std::size(kFontCodes)) - 1 && column < 4 && row < kFontHeight;
}

QFUIMessage* UiTestButton::HandlePointer(const QFPointerEvent& event)
{
    const bool over = m_visible && m_box.ContainsHalfOpen(event.position);
    const bool held = (event.edges & QFUIPointer::LeftHeld) != 0;
    const bool captured = event.owner && event.owner->GetCapture() == this;
    // A press that has captured the pointer keeps the button down even when the pointer slides off
    // it. Without a capture, the pointer must be over the box.
    if (held && (captured || over)) {
        if (!captured && event.owner) event.owner->SetCapture(this);
        look = Down;
        // The answer points into the button itself, so the next event that is answered overwrites
        // it.
        m_message = QFUIMessage{QFUIMessageCode::PointerOver, this, 0, nullptr};
        return &m_message;
    }
    // Let go before the test of the position, so that a release outside the box also ends the
    // capture, though it activates nothing.
    if (captured) event.owner->SetCapture(nullptr);
    look = over ? Lit : Normal;
    if (!over) return nullptr;
    const bool released = (event.edges & (QFUIPointer::LeftClick | QFUIPointer::LeftDoubleClick)) != 0;
    // Both are needed: a release over the button after a press elsewhere finds no capture and is
    // answered as a mere PointerOver.
    if (captured && released) {
        ++activations;
        m_message = QFUIMessage{QFUIMessageCode::Activated, this, 0, nullptr};
        return &m_message;
    }
    m_message = QFUIMessage{QFUIMessageCode::PointerOver, this, 0, nullptr};
    return &m_message;
}

void UiTestCaption::Update()
{
    m_renderer.SetState(GetState());
    m_renderer.SetDrawn(m_renderer.FrameNumber(), StateToken(GetState()));
}

namespace {

std::string StatePicture(uint16_t colour)
{
    fixtures::Picture565 p{kPictureWidth, kPictureHeight,
                           std::vector<uint16_t>(size_t(kPictureWidth) * kPictureHeight, colour)};
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // With a corner of 3 these are columns 0 to 2 and 93 to 95; together with rows 0 to 2
            // and 29 to 31 they make four 3 x 3 squares.
            const bool cornerX = x < kCorner || x >= kPictureWidth - kCorner;
            const bool cornerY = y < kCorner || y >= kPictureHeight - kCorner;
            if (cornerX && cornerY) p.pixels[size_t(y) * kPictureWidth + x] = kKey;
        }
    return fixtures::PictureRecord(p, 0);
}

std::unique_ptr<QFBitmapFont> LoadFont(const testsupport::ScratchDir& dir, const std::string& name)
{
    fixtures::BitmapFontFixture spec = fixtures::BlockFont(kFontCodes, kFontHeight, 4);
    spec.header.name = name;
    for (auto& [code, glyph] : spec.glyphs) glyph.leading = glyph.trailing = 0;
    testsupport::WriteFile(dir / (name + ".fnt"), fixtures::BitmapFontFile(spec));
    return std::make_unique<QFBitmapFont>(dir / (name + ".fnt"));
}

QFGeoBoundingBox2D Relative(const QFGeoBoundingBox2D& box)
{
    // The boxes are kept in screen coordinates, while the children are placed from the widget's
    // corner: kBitmapBox at (220, 170) becomes (20, 20).
    return box.OffsetBack(QFGeoVector2D(kWidgetBox.min.x, kWidgetBox.min.y));
}

}  // namespace

UiTestPageFiles::UiTestPageFiles()
{
    std::vector<std::string> records;
    for (uint16_t colour : kStateColours) records.push_back(StatePicture(colour));
    const fixtures::Picture565 cursor{
        kCursorSize, kCursorSize, std::vector<uint16_t>(size_t(kCursorSize) * kCursorSize, kCursorColour)};
    fixtures::ResFileBuilder res;
    res.States("BTTN", kStatesResource, 0, 0b1111, records);
    std::vector<std::string> field;
    for (uint16_t colour : kFieldColours)
        field.push_back(fixtures::PictureRecord(
            {kFieldWidth, kFieldHeight, std::vector<uint16_t>(size_t(kFieldWidth) * kFieldHeight, colour)},
            0));
    // Pushed after the five looks, so the caret takes index 5 in the list.
    field.push_back(fixtures::PictureRecord(
        {kCaretWidth, kCaretHeight, std::vector<uint16_t>(size_t(kCaretWidth) * kCaretHeight, kCaretColour)},
        0));
    res.PictureList(kFieldResource, 0, field);
    res.Cursor(kCursor, 1, 0, 0, 4, {fixtures::PictureRecord(cursor, 0)});
    std::vector<std::string> segments;
    for (int i = 0; i < 3; ++i)
        segments.push_back(fixtures::PictureRecord(
            fixtures::Picture565{
                kSegmentWidth, kPictureHeight,
                std::vector<uint16_t>(size_t(kSegmentWidth) * kPictureHeight, kStateColours[i])},
            0));
    res.PictureList(kSegmentResource, 0, segments);
    std::vector<std::string> bar;
    for (size_t i = 0; i < 6; ++i) {
        // Pictures 0 to 2 are the track and 3 to 5 the thumb. The middle ones, 1 and 4, are a
        // single row high, the caps 7.
        const uint16_t w = i < 3 ? 8 : 4, h = i == 1 || i == 4 ? 1 : kScrollbarCap;
        bar.push_back(fixtures::PictureRecord(
            fixtures::Picture565{w, h, std::vector<uint16_t>(size_t(w) * h, kScrollbarColours[i])}, 0));
    }
    res.PictureList(kScrollbarResource, 0, bar);
    std::vector<std::u16string> texts(kMenuTextCount, u"key");
    for (int32_t i = 0; i < 16; ++i) texts[size_t(73 + i)] = std::u16string(u"action ") + char16_t(u'a' + i);
    res.Text(QFResourceManager::kMenuTexts, texts);
    testsupport::WriteFile(dir / "page.res", res.Build());
    resources = std::make_unique<QFResourceManager>();
    EXPECT_TRUE(resources->AddResourceFile(dir / "page.res"));
}

// Runs once the derived page's controls are gone and before dir removes the folder the resource
// file lies in.
UiTestPageFiles::~UiTestPageFiles() { resources.reset(); }

UiTestPage::UiTestPage()
{
    QFDrawManager& dm = *QFDrawManager::GetInstance();

    background = dm.CreateSurface(800, 600, 0);
    QFViewport v;
    EXPECT_TRUE(dm.LockViewport(background, v));
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) v.Row(y)[x] = Gradient(x, y);
    dm.UnlockViewport(v);

    captionCache = std::make_unique<QFPictureSurfaceCache>(0);
    captionFont = LoadFont(dir, "caption");
    // The cache has to exist before this call; the tooltip font is left without one.
    captionFont->Attach(captionCache.get(), 0);
    tooltipFont = LoadFont(dir, "tooltip");

    widget.Create(u"page", kWidgetBox, 1);
    bitmap.CreateWithResource(u"bitmap", Relative(kBitmapBox), 2, kStatesResource);
    button.CreateWithResource(u"button", Relative(kButtonBox), 3, kStatesResource);
    button.SetTooltip(true);
    button.SetTooltipText(kTooltip);
    button.SetTooltipFill(true, kTooltipFill);
    caption.CreateWithResource(kCaption, Relative(kCaptionBox), 4, 0);
    // The same font goes into all four slots, so the caption's glyph pixels do not depend on which
    // slot is used.
    caption.GetRenderer().SetFonts(captionFont.get(), captionFont.get(), captionFont.get(),
                                   captionFont.get());
    widget.AddChild(&bitmap);
    widget.AddChild(&button);
    widget.AddChild(&caption);

    ui.SetDrawTarget(0);
    ui.AddWidget(&widget);
    ui.SetBackgroundSurface(background);
    ui.SetTooltipFont(tooltipFont.get());
    // As the menu loop starts: one busy event makes the pointer, which then goes where the
    // software cursor is (outside the widget).
    ui.RouteEvent(QFMouseRecord{}, keys, 1);
    ui.SetPointerPosition(QFGeoPoint2D(20, 20));
}

UiTestPage::~UiTestPage()
{
    // The widget and its controls are declared after the interface and so are destroyed before it;
    // it has to let go of them here, while they still exist.
    ui.RemoveWidgets(nullptr);
    captionFont->Detach();
    // The surface is deleted through the manager, so this is skipped when the manager is gone or
    // no surface was made.
    if (QFDrawManager* dm = QFDrawManager::GetInstance(); dm && background >= 0)
        dm->DeleteSurface(background);
}

void UiTestPage::Open()
{
    ui.RedrawAll(&frame);
    // What a menu loop's next frame does: the second buffer shown, the first one drawn next.
    ui.Frame();
}

// The update gets the number from before the increment.
void UiTestPage::Draw() { ui.Update(frame++); }

QFUIMessage* UiTestPage::Route(const QFMouseRecord& mouse) { return ui.RouteEvent(mouse, keys, 0); }

QFUIMessage* UiTestPage::MoveTo(float x, float y)
{
    // Mouse records carry relative moves, so the target is turned into a difference: from (20, 20)
    // to (360, 180) the move is (340, 160). Fractions are cut off by the casts.
    const QFGeoPoint2D at = ui.GetPointer()->Position();
    QFMouseRecord move;
    move.dx = static_cast<int16_t>(x - at.x);
    move.dy = static_cast<int16_t>(y - at.y);
    return Route(move);
}

QFUIMessage* UiTestPage::Hover(float x, float y, int events)
{
    QFUIMessage* last = MoveTo(x, y);
    // Counting starts at 1 because the move was the first event: 3 events are one move and two
    // still ones. A count below 1 still moves the pointer.
    for (int i = 1; i < events; ++i) last = Route(QFMouseRecord{});
    return last;
}

QFUIMessage* UiTestPage::Click(float x, float y)
{
    MoveTo(x, y);
    QFMouseRecord down;
    down.button0 = 1;
    // Over the test button this event takes the capture, and the empty record after it, with no
    // button down, is the release that activates it.
    Route(down);
    return Route(QFMouseRecord{});
}

QFUIMessage* UiTestPage::Key(uint8_t scanCode)
{
    keys[scanCode] = 0x80;
    Route(QFMouseRecord{});
    // Cleared before the second event, which thereby sees the key go up; left set, the key would
    // stay down for every later event, since they all pass this array.
    keys[scanCode] = 0;
    return Route(QFMouseRecord{});
}

std::vector<uint16_t> UiTestPage::ReadScreen()
{
    // Gives 480000 pixels in rows of 800, the row length At relies on.
    return testsupport::ReadSurfacePixels(*QFDrawManager::GetInstance(), 0,
                                          QFGeoBoundingBox2D(0, 0, 800, 600));
}

}  // namespace uipage
