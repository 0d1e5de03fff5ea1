#pragma once
// On-screen texts drawn with the system's proportional stock font, one line each, white over a
// black shadow on a key-coloured surface of the draw manager. It stands where the game's
// "SubTitle" and "SubtitleBlack" fonts will draw wrapped text.

#include "game/app/KTOnScreenTexts.h"

class KTGdiTextRenderer : public KTTextRenderer {
public:
    bool Render(const std::u16string& text, uint16_t screenWidth, uint16_t screenHeight, float& height,
                KTTextSurface& surface) override;
    void Blit(const KTTextSurface& surface, float x, float y) override;
    void Delete(const KTTextSurface& surface) override;
};

// One line of the debug overlay: white with a black shadow on surface 0.
void DrawShadowedLine(int32_t x, int32_t y, const std::string& text);
