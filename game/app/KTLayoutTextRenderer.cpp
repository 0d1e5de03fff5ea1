/*
 * Turns a text into a surface that can be blitted repeatedly without laying it out again. Render
 * prepares the fonts through Ready, measures the text, creates a surface of that size and draws
 * into it; the caller then passes the surface to Blit and finally to Delete. The fonts draw
 * through a shared cache whose target is switched to the new surface and back to 0.
 * DrawShadowedLine is independent of all this and writes straight to surface 0 through a device
 * context.
 */
#include "game/app/KTLayoutTextRenderer.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFTextLayout.h"
#include "game/app/KTSpriteServices.h"
#include "platform/PlatformGdi.h"

namespace {

constexpr const char* kTextFont = "SubTitle";
constexpr const char* kShadowFont = "SubtitleBlack";

}  // namespace

KTLayoutTextRenderer::KTLayoutTextRenderer() = default;

// Marking the fonts as asked for keeps Ready from replacing the caller's fonts with those of the
// sprite services.
KTLayoutTextRenderer::KTLayoutTextRenderer(std::unique_ptr<QFFont> text, std::unique_ptr<QFFont> shadow)
    : m_fontsAsked(true), m_text(std::move(text)), m_shadow(std::move(shadow))
{
}

KTLayoutTextRenderer::~KTLayoutTextRenderer()
{
    // Members are destroyed in reverse order, so without these calls the cache would go first
    // while the fonts were still attached to it.
    if (m_text) m_text->Detach();
    if (m_shadow) m_shadow->Detach();
    m_cache.reset();
}

// The cache doubles as the mark that all is set up. The draw manager is tested before the fonts
// are requested, so a call made too early does not use up the single request.
bool KTLayoutTextRenderer::Ready()
{
    if (m_cache) return true;
    if (!QFDrawManager::GetInstance()) return false;
    if (!m_fontsAsked) {
        m_fontsAsked = true;
        m_text = KTSpriteServices::Get().GetFont(kTextFont);
        m_shadow = KTSpriteServices::Get().GetFont(kShadowFont);
    }
    if (!m_text || !m_text->IsLoaded()) return false;
    m_cache = std::make_unique<QFPictureSurfaceCache>(0);
    m_text->Attach(m_cache.get(), 1);
    if (m_shadow && m_shadow->IsLoaded()) m_shadow->Attach(m_cache.get(), 1);
    return true;
}

bool KTLayoutTextRenderer::Render(const std::u16string& text, uint16_t screenWidth, uint16_t screenHeight,
                                  float& height, KTTextSurface& surface)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || !Ready()) return false;
    QFTextLayout layout;
    // This first pass only supplies the box: the surface it determines does not exist yet.
    layout.SetOption(1);
    layout.Wrap(*m_text, text, QFGeoBoundingBox2D(0, 0, screenWidth, screenHeight), QFTextLayout::Centred, 0);
    const QFGeoBoundingBox2D box = layout.Box();
    height = box.max.y - box.min.y;
    // The extra pixel makes room for the shadow's offset. A box 100.6 wide and 20.5 high gives a
    // surface of 101 by 21, while height returns the unrounded 20.5.
    const auto width = static_cast<uint16_t>(box.max.x - box.min.x) + 1;
    const auto rows = static_cast<uint16_t>(height) + 1;
    const int32_t id = draw->CreateSurface(static_cast<uint16_t>(width), static_cast<uint16_t>(rows),
                                           QFSURFACE_SYSTEMMEMORY);
    if (id < 0) return false;
    // Whatever the glyphs leave uncovered keeps the key colour, which Blit's colour-key mode
    // leaves out.
    draw->Fill(id, nullptr, draw->GetColorKey(id), 0);
    m_cache->SetTarget(id);
    layout.SetOption(0);
    // The shadow goes first so that the text lies over it; without a usable shadow font the text
    // is drawn alone.
    if (m_shadow && m_shadow->Target())
        layout.Wrap(*m_shadow, text, box.Offset(QFGeoVector2D(1, 1)), QFTextLayout::Centred, 0);
    layout.Wrap(*m_text, text, box, QFTextLayout::Centred, 0);
    m_cache->SetTarget(0);
    surface = {id, static_cast<uint16_t>(width), static_cast<uint16_t>(rows)};
    return true;
}

void KTLayoutTextRenderer::Blit(const KTTextSurface& surface, float x, float y)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    const QFGeoBoundingBox2D target(x, y, x + surface.width, y + surface.height);
    draw->Blit(surface.id, nullptr, 0, &target, QFBLIT_COLORKEY);
}

void KTLayoutTextRenderer::Delete(const KTTextSurface& surface)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (draw && surface.id >= 0) draw->DeleteSurface(surface.id);
}

void DrawShadowedLine(int32_t x, int32_t y, const std::string& text)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    platform::GdiContext* dc = nullptr;
    // Once GetDC has succeeded, the function must reach ReleaseDC, so no return may be added in
    // between.
    if (!draw || !draw->GetDC(0, dc)) return;
    dc->SelectFont(platform::GetStockFont(platform::StockFont::AnsiVar));
    dc->SetOpaqueBackground(false);
    dc->SetTextColor(0x00000000);
    dc->TextOut(x + 1, y + 1, std::string_view(text));
    dc->SetTextColor(0x00FFFFFF);
    dc->TextOut(x, y, std::string_view(text));
    draw->ReleaseDC(0, dc);
}
