#pragma once
// A headless draw manager of a given size, the warnings it reports, and pixel access by surface,
// for the tests of what draws on the screen (surface cache, fonts, text, cursor).

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFPicture.h"
#include "support/TestSupport.h"
#include "tools/PictureFiles.h"

namespace screentest {

using Warnings = testsupport::CollectWarnings;

struct Screen {
    explicit Screen(uint16_t w = 800, uint16_t h = 600,
                    platform::PixelFormat16 format = platform::PixelFormat16::Rgb565)
    {
        QFDrawManager::SetPixelFormatSetting(format);
        dm = std::make_unique<QFDrawManager>();
        dm->Init(w, h, 1);
    }
    ~Screen()
    {
        dm.reset();
        QFDrawManager::ClearPixelFormatSetting();
    }
    QFDrawManager* operator->() { return dm.get(); }

    // The surface's pixels, rows top first (id 0: the back buffer; primary: the visible one).
    std::vector<uint16_t> Pixels(int32_t id, bool primary = false)
    {
        if (primary) {
            const int32_t copy = dm->CreateSurface(dm->GetWidth(), dm->GetHeight(), 0);
            dm->Blit(0, nullptr, copy, nullptr, QFBLIT_SOURCEPRIMARY);
            std::vector<uint16_t> out = Pixels(copy);
            dm->DeleteSurface(copy);
            return out;
        }
        QFViewport v;
        std::vector<uint16_t> out;
        if (!dm->LockViewport(id, v)) return out;
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) out.push_back(v.PixelAt(x, y));
        dm->UnlockViewport(v);
        return out;
    }
    uint16_t At(const std::vector<uint16_t>& pixels, int x, int y, int32_t id = 1)
    {
        return pixels[static_cast<size_t>(y) * dm->GetSurfaceWidth(id) + x];
    }
    void Fill(int32_t id, uint16_t colour, uint32_t flags = 0) { dm->Fill(id, nullptr, colour, flags); }

    std::unique_ptr<QFDrawManager> dm;
};

// An engine picture holding the fixture's 5-6-5 pixels.
inline std::unique_ptr<QFPicture> MakePicture(const fixtures::Picture565& p)
{
    auto picture = std::make_unique<QFPicture>();
    const uint32_t size = static_cast<uint32_t>(p.pixels.size() * 2);
    auto* block = new uint8_t[size ? size : 1];
    if (size) std::memcpy(block, p.pixels.data(), size);
    picture->AdoptPixels(QFPicture::Format565, p.width, p.height, block, size);
    return picture;
}

}  // namespace screentest
