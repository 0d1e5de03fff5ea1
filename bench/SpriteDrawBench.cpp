// KTSprite::Draw of a 64 x 96 figure into its element's surface with 0, 1 and 5 masks of the
// level over it, dithered and outlined, each beside the unmasked draw in one run:
//   ratio = the unmasked draw's time / the masked draw's (higher is better; the target is 1/3
//   or more: five masks within three times the unmasked draw).
// ours_Mpix/s gives the time of one draw: ns = 6144 / ours_Mpix/s x 1000.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "bench/BenchSupport.h"
#include "bench/FigureFrame.h"
#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "tools/LevelGridBuilder.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/SpriteBankFiles.h"

namespace {

constexpr uint16_t W = 64, H = 96;

// A mask in front of every point, 320 x 200 around the figure: rows of literal and solid runs
// like a level's foreground picture (a wall edge, a railing, a lamp post).
struct FrontMask : CKTMask {
    bool HitTest(const QFGeoPoint2D&) const override { return true; }
};

CKTMask* MakeMask(uint32_t seed)
{
    auto* mask = new FrontMask;
    mask->kind = 1;
    const float left = 100.0f + 8.0f * seed, top = 60.0f + 4.0f * seed;
    mask->bounds = QFGeoBoundingBox2D(left, top, left + 320, top + 200);
    std::mt19937 rng(seed);
    for (int y = 0; y < 200; ++y) {
        std::vector<uint8_t> runs;
        for (int group = 0; group < 40;) {
            const int k = 1 + int(rng() % 6);
            const int n = std::min(k, 40 - group);
            if (rng() % 2) {
                runs.push_back(uint8_t(0x80 | n));
                runs.push_back(rng() % 3 == 0 ? 0 : 0xFF);
            } else {
                runs.push_back(uint8_t(n));
                for (int i = 0; i < n; ++i) runs.push_back(uint8_t(rng()));
            }
            group += n;
        }
        mask->byteMap.push_back(uint8_t(runs.size()));
        mask->byteMap.insert(mask->byteMap.end(), runs.begin(), runs.end());
    }
    // As the level's load does.
    mask->PrepareCoveredBits();
    return mask;
}

struct Bench {
    std::filesystem::path folder;
    fixtures::MemorySurfaceHost host{16};
    std::unique_ptr<KTFrameHolder> frames;
    std::unique_ptr<QFDrawManager> draw;
    std::unique_ptr<KTFastFindGrid> grids[3];  // 0, 1 and 5 masks
    std::unique_ptr<KTSprite> sprite;
    KTAnimationTable* table = nullptr;
    int32_t surface = -1;

    Bench()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        folder = std::filesystem::temp_directory_path() / "marrowgate-spritedrawbench";
        fixtures::SpriteBank bank;
        bank.frames.push_back(fixtures::BankFrame{
            W, H, fixtures::PackStream(bench::FigureFrame(W, H)), fixtures::kNoGroup, {}, {}});
        std::string error;
        fixtures::WriteSpriteBank(folder, bank, error);
        frames = bench::LoadBankIn(folder, host);
        frames->GetFramePixels(0);
        QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        draw->Init(64, 48, 1);
        surface = draw->CreateSurface(W, H, QFSURFACE_SYSTEMMEMORY);
        const uint32_t counts[3] = {0, 1, 5};
        for (int g = 0; g < 3; ++g) {
            fixtures::LevelGridBuilder b(10, 8, 1);
            for (uint32_t m = 0; m < counts[g]; ++m)
                KTFastFindGrid::GetInstance()->RegisterMask(MakeMask(m), 0, true);
            grids[g] = b.Compile();
        }
        sprite = std::make_unique<KTSprite>(0u);
        sprite->frameHolder = frames.get();
        sprite->drawManager = draw.get();
        sprite->CreateAnimationTable(1);
        sprite->FillRow(0, 0, 1, 0, 0, {QFGeoPoint2D(-32, -90)});
        sprite->placement.layer = 0;
        sprite->placement.SetMapPoint(QFGeoPoint2D(250, 200));
        sprite->placement.Update();
        sprite->UpdateBounds();
    }
    ~Bench() { std::filesystem::remove_all(folder); }

    bool Draw(int grid, bool masking, bool outline)
    {
        sprite->grid = grids[grid].get();
        KTRenderParams params;
        params.surface = static_cast<uint32_t>(surface);
        params.masking = masking ? 1 : 0;
        params.outline = outline ? 1 : 0;
        params.outlineColour = 0xFFFF;
        return sprite->Draw(params);
    }
};

Bench& Get()
{
    static Bench b;
    return b;
}

void Run(benchmark::State& state, int grid, bool outline)
{
    Bench& b = Get();
    bench::Compare(
        state, double(W) * H,
        [&] {
            b.Draw(grid, true, outline);
            benchmark::DoNotOptimize(b.sprite->masked);
        },
        [&] {
            b.Draw(0, false, false);
            benchmark::DoNotOptimize(b.sprite->drawn);
        });
}

void NoMaskDithered(benchmark::State& s) { Run(s, 0, false); }
void OneMaskDithered(benchmark::State& s) { Run(s, 1, false); }
void FiveMasksDithered(benchmark::State& s) { Run(s, 2, false); }
void OneMaskOutlined(benchmark::State& s) { Run(s, 1, true); }
void FiveMasksOutlined(benchmark::State& s) { Run(s, 2, true); }

BENCHMARK(NoMaskDithered);
BENCHMARK(OneMaskDithered);
BENCHMARK(FiveMasksDithered);
BENCHMARK(OneMaskOutlined);
BENCHMARK(FiveMasksOutlined);

}  // namespace
