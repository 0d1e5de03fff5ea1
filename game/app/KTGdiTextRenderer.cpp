/*
 * Render measures a line, creates a system memory surface for it and draws the text there; Blit
 * then copies that surface to the screen position as often as needed, and Delete releases it.
 * DrawShadowedLine skips the surface and draws straight onto surface 0. Both share DrawWithShadow.
 */
#include "game/app/KTGdiTextRenderer.h"

#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "platform/PlatformGdi.h"

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF, kBlack = 0x00000000;

// Templated so that narrow and UTF-16 views share one path. The black copy goes first, one pixel
// right and down, so the white text covers it where they overlap.
template <class Text>
void DrawWithShadow(platform::GdiContext& dc, int32_t x, int32_t y, const Text& text)
{
    dc.SelectFont(platform::GetStockFont(platform::StockFont::AnsiVar));
    dc.SetOpaqueBackground(false);
    dc.SetTextColor(kBlack);
    dc.TextOut(x + 1, y + 1, text);
    dc.SetTextColor(kWhite);
    dc.TextOut(x, y, text);
}

}  // namespace

bool KTGdiTextRenderer::Render(const std::u16string& text, uint16_t screenWidth, uint16_t, float& height,
                               KTTextSurface& surface)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return false;
    // Measured on a scratch context: the extent does not depend on the pixels.
    uint16_t scratch = 0;
    platform::GdiContext measure(&scratch, 2, 1, 1, platform::PixelFormat16::Rgb565);
    measure.SelectFont(platform::GetStockFont(platform::StockFont::AnsiVar));
    int32_t width = 0, textHeight = 0;
    if (!measure.TextExtent(std::u16string_view(text), width, textHeight)) return false;
    // Text wider than the screen is cut off, not wrapped. The extra pixel each way below holds the
    // shadow: a 100 x 16 text gets a 101 x 17 surface, while height reports 16.
    width = std::min<int32_t>(width, screenWidth);
    height = float(textHeight);
    const int32_t id =
        draw->CreateSurface(uint16_t(width + 1), uint16_t(textHeight + 1), QFSURFACE_SYSTEMMEMORY);
    if (id < 0) return false;
    // Blit skips pixels of the key colour, so this fill makes everything around the letters
    // transparent.
    draw->Fill(id, nullptr, draw->GetColorKey(id), 0);
    platform::GdiContext* dc = nullptr;
    if (draw->GetDC(id, dc)) {
        DrawWithShadow(*dc, 0, 0, std::u16string_view(text));
        draw->ReleaseDC(id, dc);
    }
    surface = {id, uint16_t(width + 1), uint16_t(textHeight + 1)};
    return true;
}

void KTGdiTextRenderer::Blit(const KTTextSurface& surface, float x, float y)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    const QFGeoBoundingBox2D target(x, y, x + surface.width, y + surface.height);
    draw->Blit(surface.id, nullptr, 0, &target, QFBLIT_COLORKEY);
}

void KTGdiTextRenderer::Delete(const KTTextSurface& surface)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // A negative id marks a surface that was not created.
    if (draw && surface.id >= 0) draw->DeleteSurface(surface.id);
}

void DrawShadowedLine(int32_t x, int32_t y, const std::string& text)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    platform::GdiContext* dc = nullptr;
    if (!draw || !draw->GetDC(0, dc)) return;
    DrawWithShadow(*dc, x, y, std::string_view(text));
    draw->ReleaseDC(0, dc);
}
