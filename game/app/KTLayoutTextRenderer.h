#pragma once
// On-screen texts in the game's "SubTitle" face over a "SubtitleBlack" shadow one pixel down and
// right, wrapped and centred in the screen's width, each rendered once into a key-coloured
// surface one pixel larger than its text.

#include <memory>

#include "game/app/KTOnScreenTexts.h"

class QFFont;
class QFPictureSurfaceCache;

class KTLayoutTextRenderer : public KTTextRenderer {
public:
    // The fonts come from the sprite services at the first text.
    KTLayoutTextRenderer();
    // Fonts of the caller's (tests, tools); the shadow may be null.
    KTLayoutTextRenderer(std::unique_ptr<QFFont> text, std::unique_ptr<QFFont> shadow);
    // The fonts leave the cache before either goes.
    ~KTLayoutTextRenderer() override;
    KTLayoutTextRenderer(const KTLayoutTextRenderer&) = delete;
    KTLayoutTextRenderer& operator=(const KTLayoutTextRenderer&) = delete;

    bool Render(const std::u16string& text, uint16_t screenWidth, uint16_t screenHeight, float& height,
                KTTextSurface& surface) override;
    void Blit(const KTTextSurface& surface, float x, float y) override;
    void Delete(const KTTextSurface& surface) override;

private:
    // The fonts attached to a cache over the back buffer; false without a text font or a draw
    // manager.
    bool Ready();

    bool m_fontsAsked = false;
    std::unique_ptr<QFFont> m_text;
    std::unique_ptr<QFFont> m_shadow;
    std::unique_ptr<QFPictureSurfaceCache> m_cache;
};

// One line of the debug overlay: white with a black shadow on surface 0, in the system's stock
// font.
void DrawShadowedLine(int32_t x, int32_t y, const std::string& text);
