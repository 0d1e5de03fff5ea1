// The draw manager's text: formatted one-line calls on the back surface for debug overlays, and
// the console overlay's output lines (plain and marked up) and input line.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFTextStyleList.h"
#include "platform/PlatformDebugOutput.h"

namespace {

constexpr const char* kSource = "QFDrawManager";
// Counts the end byte, so a plain line keeps at most 127 characters.
constexpr size_t kLineSize = 128;
constexpr size_t kMarkupSize = 512;
constexpr uint32_t kWhite = 0xFFFFFF;

// Longer texts are cut to the buffer (the last byte holds the end).
std::string Format(size_t size, const char* format, va_list args)
{
    std::string text(size, '\0');
    // The return value is the full length the text would have had, not what was stored: 200
    // characters into 128 bytes give 200, which the next line brings down to 127. A negative
    // result, a format failure, becomes an empty text.
    const int n = std::vsnprintf(text.data(), size, format, args);
    text.resize(n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), size - 1));
    return text;
}

// Both passes of ConsoleMarkupLine build their fonts here, so a run is drawn with the same face,
// size and flags it was measured with. The index must be one of the parsed runs.
const platform::GdiFont* RunFont(QFTextStyleList& list, int32_t index)
{
    const QFTextStyle& run = list.Runs().At(index);
    platform::GdiFontSpec spec;
    spec.face = list.FaceName(index);
    spec.height = run.size;
    spec.weight = (run.flags & QFTextStyle::Bold) ? 700 : 400;
    spec.italic = (run.flags & QFTextStyle::Italic) != 0;
    spec.underline = (run.flags & QFTextStyle::Underline) != 0;
    return platform::CreateGdiFont(spec);
}

// With bottom alignment, the y given to TextOut is the lower edge of the text. The opaque black
// background paints over whatever stood behind the characters.
void ConsoleStyle(platform::GdiContext& dc, uint32_t colour)
{
    dc.SetHorizontalAlign(platform::TextHorizontalAlign::Left);
    dc.SetVerticalAlign(platform::TextVerticalAlign::Bottom);
    dc.SetOpaqueBackground(true);
    dc.SetBackgroundColor(0);
    dc.SetTextColor(colour);
}

}  // namespace

// On success the record's lock stays taken until ReleaseTextDC, so each non-null result needs
// exactly one such call. On failure the lock is already given back and the caller must not
// release.
platform::GdiContext* QFDrawManager::TextDC(const RecordPtr& record)
{
    record->lock.Take();
    std::unique_ptr<platform::GdiContext> context;
    const platform::DisplayResult result = record->surface->GetDC(context);
    if (result != platform::DisplayResult::Ok) {
        platform::DebugOutput(std::to_string(static_cast<int32_t>(result)));
        ReportError(false, kSource, __LINE__, "Unable to retrieve a drawing context from a surface DxERR=%s",
                    platform::DisplayResultName(result));
        record->lock.GiveBack();
        return nullptr;
    }
    record->dc = std::move(context);
    return record->dc.get();
}

// Counterpart of a successful TextDC. The context goes back to the surface while the lock is still
// held.
void QFDrawManager::ReleaseTextDC(const RecordPtr& record)
{
    if (record->dc) record->surface->ReleaseDC(record->dc);
    record->lock.GiveBack();
}

// Returns true even when there is no surface, context or font, so the result does not tell whether
// anything was drawn.
bool QFDrawManager::DrawBackText(const platform::GdiFont* font, uint32_t colour, int32_t x, int32_t y,
                                 const char* text, bool shadow)
{
    const RecordPtr back = Find(1);
    if (!back) {
        ReportError(false, kSource, __LINE__, "Trying to output text without any surfaces");
        return true;
    }
    platform::GdiContext* dc = TextDC(back);
    if (!dc) return true;
    if (dc->SelectFont(font)) {
        dc->SetHorizontalAlign(platform::TextHorizontalAlign::Left);
        dc->SetVerticalAlign(platform::TextVerticalAlign::Top);
        dc->SetOpaqueBackground(false);
        // The shadow goes first, in black and one pixel right and down, so the coloured text
        // covers it: text at 10,20 has its shadow at 11,21.
        if (shadow) {
            dc->SetTextColor(0);
            dc->TextOut(x + 1, y + 1, text);
        }
        dc->SetTextColor(colour);
        dc->TextOut(x, y, text);
    }
    ReleaseTextDC(back);
    return true;
}

bool QFDrawManager::DrawTextFormatted(uint16_t x, uint16_t y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Format(kLineSize, format, args);
    va_end(args);
    return DrawBackText(m_consoleFonts[0], kWhite, x, y, text.c_str(), false);
}

bool QFDrawManager::DrawTextFormattedAt(uint32_t colour, uint16_t x, uint16_t y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Format(kLineSize, format, args);
    va_end(args);
    return DrawBackText(m_consoleFonts[1], colour, x, y, text.c_str(), false);
}

// Differs from DrawTextFormattedAt in its fixed white colour and in the shadow.
bool QFDrawManager::DrawTextLine(uint16_t x, uint16_t y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Format(kLineSize, format, args);
    va_end(args);
    return DrawBackText(m_consoleFonts[1], kWhite, x, y, text.c_str(), true);
}

QFDrawManager::RecordPtr QFDrawManager::ConsoleTextSurface()
{
    RecordPtr console = Find(m_consoleSurfaceId);
    if (!console) ReportError(false, kSource, __LINE__, "Trying to output text without any surfaces");
    return console;
}

// Moves the output up by one band and clears the band this frees, leaving the lowest two bands
// untouched. With an area from 0 to 200 and a band of 16, rows 16 to 168 move to 0 to 152, and
// rows 152 to 168 are cleared for the new line.
void QFDrawManager::ScrollConsole(int32_t band)
{
    const RecordPtr console = Find(m_consoleSurfaceId);
    const auto x0 = static_cast<int32_t>(m_consoleArea.min.x), y0 = static_cast<int32_t>(m_consoleArea.min.y);
    const auto x1 = static_cast<int32_t>(m_consoleArea.max.x), y1 = static_cast<int32_t>(m_consoleArea.max.y);
    // A band too tall for the area leaves nothing to move up; the band is still cleared.
    if (console && y0 + band < y1 - 2 * band && x0 < x1) {
        // Both rectangles are the area's height less three bands, so the copy moves the rows
        // without scaling them.
        const platform::DisplayRect source{x0, y0 + band, x1, y1 - 2 * band};
        const platform::DisplayRect destination{x0, y0, x1, y1 - 3 * band};
        platform::DisplayResult r;
        {
            std::lock_guard guard(console->lock.mutex);
            r = m_display->Blit(*console->surface, &destination, *console->surface, &source,
                                platform::BlitWait);
        }
        if (r != platform::DisplayResult::Ok)
            ReportError(false, kSource, __LINE__, "Error during blitting DxERR=%s",
                        platform::DisplayResultName(r));
    }
    // Clamping to the top keeps the box inside the area: with rows 0 to 200 and a band of 80, the
    // upper edge would be -40 and becomes 0, so rows 0 to 40 are cleared. A zero band gives an
    // empty box, which is not filled.
    const QFGeoBoundingBox2D clear(static_cast<float>(x0), static_cast<float>(std::max(y0, y1 - 3 * band)),
                                   static_cast<float>(x1), static_cast<float>(std::max(y0, y1 - 2 * band)));
    if (clear.max.y > clear.min.y) Fill(m_consoleSurfaceId, &clear, 0, 0);
}

bool QFDrawManager::ConsolePrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Format(kLineSize, format, args);
    va_end(args);
    return ConsoleLine(text);
}

// Returns false only when the console is closed or has no surface; a failed context still gives
// true. The scroll comes before the text, because it clears the band the text goes into.
bool QFDrawManager::ConsoleLine(const std::string& text)
{
    if (!m_consoleOpen) return false;
    const RecordPtr console = ConsoleTextSurface();
    if (!console) return false;
    const int32_t line = m_consoleLineHeight;
    ScrollConsole(line);
    if (platform::GdiContext* dc = TextDC(console)) {
        dc->SelectFont(m_consoleFonts[0]);
        ConsoleStyle(*dc, kWhite);
        // Two lines above the bottom is the lower edge of the cleared band: 168 for an area ending
        // at 200 with lines of 16.
        dc->TextOut(static_cast<int32_t>(m_consoleArea.min.x),
                    static_cast<int32_t>(m_consoleArea.max.y) - 2 * line, text);
        ReleaseTextDC(console);
    }
    if (m_consoleShown) Flip();
    return true;
}

bool QFDrawManager::DrawConsoleInput(uint16_t caret, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Format(kLineSize, format, args);
    va_end(args);
    return ConsoleInputLine(caret, text);
}

// Redraws the lowest line of the area in full: clear it, write the text, then put the caret over
// it. Unlike the output lines it does not flip, so showing the result is left to the caller.
bool QFDrawManager::ConsoleInputLine(uint16_t caret, const std::string& text)
{
    if (!m_consoleOpen) return false;
    const RecordPtr console = ConsoleTextSurface();
    if (!console) return false;
    const int32_t line = m_consoleLineHeight;
    const auto x0 = static_cast<int32_t>(m_consoleArea.min.x), y1 = static_cast<int32_t>(m_consoleArea.max.y);
    const QFGeoBoundingBox2D input(m_consoleArea.min.x, static_cast<float>(y1 - line), m_consoleArea.max.x,
                                   static_cast<float>(y1));
    Fill(m_consoleSurfaceId, &input, 0, 0);
    // Stays 0 when no context can be had, which puts the caret at the left edge.
    int32_t caretX = 0, height = 0;
    if (platform::GdiContext* dc = TextDC(console)) {
        dc->SelectFont(m_consoleFonts[0]);
        ConsoleStyle(*dc, kWhite);
        // A caret past the end of the text stands after its last character.
        dc->TextExtent(std::string_view(text).substr(0, caret), caretX, height);
        dc->TextOut(x0, y1, text);
        ReleaseTextDC(console);
    }
    // The caret is 8 pixels wide and a quarter of a line high: with lines of 16 and a bottom at
    // 200 it covers rows 196 to 200.
    const QFGeoBoundingBox2D box(static_cast<float>(x0 + caretX), static_cast<float>(y1 - line / 4),
                                 static_cast<float>(x0 + caretX + 8), static_cast<float>(y1));
    Fill(m_consoleSurfaceId, &box, 0xFFFF, 0);
    return true;
}

bool QFDrawManager::ConsolePrintMarkup(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The limit of 511 characters applies before parsing, so the markup itself uses up part of it.
    const std::string text = Format(kMarkupSize, format, args);
    va_end(args);
    return ConsoleMarkupLine(text);
}

// Works in two passes, because the scroll distance depends on the tallest run: measure every run,
// scroll by that height, then draw the runs from left to right on a common lower edge.
bool QFDrawManager::ConsoleMarkupLine(const std::string& text)
{
    if (!m_consoleOpen) return false;
    const RecordPtr console = ConsoleTextSurface();
    if (!console) return false;
    platform::GdiContext* dc = TextDC(console);
    if (!dc) return true;
    if (!dc->SelectFont(m_consoleFonts[0])) {
        ReleaseTextDC(console);
        if (m_consoleShown) Flip();
        return true;
    }
    QFTextStyleList list;
    const uint16_t runs = list.Parse(text);
    // Stays 0 when no run can be measured; the scroll then shifts and clears nothing.
    int32_t tallest = 0;
    for (int32_t i = 0; i < runs; ++i) {
        int32_t w = 0, h = 0;
        if (dc->SelectFont(RunFont(list, i)) &&
            dc->TextExtent(std::string_view(list.Runs().At(i).text), w, h))
            tallest = std::max(tallest, h);
    }
    // The context is given back before ScrollConsole blits on the same surface and is taken anew
    // for drawing.
    ReleaseTextDC(console);

    ScrollConsole(tallest);
    if ((dc = TextDC(console))) {
        uint16_t pen = static_cast<uint16_t>(static_cast<int32_t>(m_consoleArea.min.x));
        // Must use the same height as the scroll to meet the cleared band: a tallest run of 24 in
        // an area ending at 200 gives 152, the lower edge of rows 128 to 152.
        const int32_t bottom = static_cast<int32_t>(m_consoleArea.max.y) - 2 * tallest;
        for (int32_t i = 0; i < runs; ++i) {
            const QFTextStyle& run = list.Runs().At(i);
            ConsoleStyle(*dc, run.colour);
            int32_t w = 0, h = 0;
            // A run without a font or a measured size is skipped and leaves no gap, as the pen
            // does not move.
            if (!dc->SelectFont(RunFont(list, i)) || !dc->TextExtent(std::string_view(run.text), w, h))
                continue;
            dc->TextOut(pen, bottom, run.text);
            // The next run starts where this one ends: from 10, runs 30 and 50 wide start at 10
            // and 40, and the pen ends at 90.
            pen = static_cast<uint16_t>(pen + w);
        }
        ReleaseTextDC(console);
    }
    if (m_consoleShown) Flip();
    return true;
}

void QFDrawManager::ClearConsole() { Fill(m_consoleSurfaceId, nullptr, 0, 0); }
