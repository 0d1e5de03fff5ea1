// The sprite's outline mask: the rim of the frame's opaque pixels in one colour, for the
// highlight an element draws over its frame.

#include <algorithm>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFViewport.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"

bool KTSprite::DrawSpanMask(int32_t surface, uint16_t colour, uint16_t rimWidth, QFGeoBoundingBox2D& box,
                            bool current)
{
    box.Invalidate();
    QFDrawManager* manager = drawManager ? drawManager : QFDrawManager::GetInstance();
    QFViewport view;
    if (!manager || !manager->LockViewport(surface, view)) return false;
    uint32_t number = 0;
    if (!FrameToDraw(!current, number) || frameHolder->GetFrameWidth(number) > view.width ||
        frameHolder->GetFrameHeight(number) > view.height) {
        manager->UnlockViewport(view);
        return false;
    }
    const int32_t w = frameHolder->GetFrameWidth(number), h = frameHolder->GetFrameHeight(number);
    const uint16_t key = view.colourKey;
    // The frame drawn plainly over the key tells which pixels it covers, its shadow's included.
    frameHolder->BlitFrameNoShadow(view, number, 0.5f, colourTable);
    std::vector<uint8_t> opaque(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            opaque[size_t(y) * size_t(w) + size_t(x)] = view.Row(y)[x] != key ? 1 : 0;
    const auto covered = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h && opaque[size_t(y) * size_t(w) + size_t(x)] != 0;
    };
    // A covered pixel is on the rim when a pixel the frame leaves open (or the frame's edge) lies
    // within the width, in either axis.
    const int32_t r = rimWidth;
    bool any = false;
    for (int32_t y = 0; y < h; ++y) {
        uint16_t* pixels = view.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            bool rim = false;
            if (covered(x, y) && r > 0)
                for (int32_t dy = -r; dy <= r && !rim; ++dy)
                    for (int32_t dx = -r; dx <= r && !rim; ++dx) rim = !covered(x + dx, y + dy);
            pixels[x] = rim ? colour : key;
            if (!rim) continue;
            if (!any) box = QFGeoBoundingBox2D(float(x), float(y), float(x + 1), float(y + 1));
            box.min.x = std::min(box.min.x, float(x));
            box.max.x = std::max(box.max.x, float(x + 1));
            box.max.y = float(y + 1);
            any = true;
        }
    }
    manager->UnlockViewport(view);
    return any;
}
