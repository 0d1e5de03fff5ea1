// Runs the shadow viewer over a scene given on the command line, or over the demo level's sight
// obstacles and masks seen from the demo soldier's post, and prints what it found: the view
// cone, the floors it sees, the occluders with their silhouette runs and the last target's edge
// table. With --ppm it also paints the view over the map picture (the demo level's painted
// picture, or a plain ground) on a headless screen of 5-6-5 pixels, or 5-5-5 with --555, and
// writes the result as a PPM picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "game/level/KTFastFindGrid.h"
#include "game/navigation/KTShadowPolygon.h"
#include "tools/LevelPainter.h"
#include "tools/MissionFiles.h"
#include "tools/ProtoLevelFiles.h"
#include "tools/ShadowScene.h"

namespace {

// Turns the command line into a scene, a viewer and an eye point, then compiles the scene into a
// grid and computes the shadows inside a view rectangle. Options are applied from left to right,
// so a later one overrides what an earlier one set, while prisms, floors and lights add up. The
// text dump is printed on each successful run; only with a file name are a draw manager, a map
// picture and a target surface made, and they must be ready before the computation that paints on
// them. Bad arguments end with exit code 2, drawing failures with 1.
void Usage()
{
    std::fprintf(
        stderr,
        "usage: shadowview [--demo] [--prism X0 Y0 X1 Y1 BASE TOP]... [--floor X0 Y0 X1 Y1 HEIGHT LAYER]...\n"
        "                  [--light X Y Z]... [--eye X Y Z] [--direction DX DY] [--half RADIANS]\n"
        "                  [--range R] [--mode M] [--view X0 Y0 X1 Y1] [--blend] [--test-sight]\n"
        "                  [--dither] [--ppm FILE] [--555]\n");
}

// A cursor over the command line, shared by the option loop and the number reader. The loop steps
// past the option's name and Numbers past its values, so next is back on an option when the loop
// comes round.
struct Arguments {
    int argc;
    char** argv;
    int next = 1;

    // Reads count values into out, which must have room for them. On a missing or malformed value
    // it prints the reason and returns false, with the earlier values already stored and next
    // still on the bad one, so callers give up at once.
    bool Numbers(const char* option, int count, float* out)
    {
        for (int i = 0; i < count; ++i) {
            if (next >= argc) {
                std::fprintf(stderr, "shadowview: %s needs %d numbers\n", option, count);
                return false;
            }
            char* end = nullptr;
            const float v = std::strtof(argv[next], &end);
            // Three ways to fail: nothing was converted (an empty text or "abc"), something
            // follows the number ("12px"), or the value is not finite ("nan", "inf", or "1e99",
            // which overflows a float). Negative numbers such as "-5" pass.
            if (end == argv[next] || *end != '\0' || !std::isfinite(v)) {
                std::fprintf(stderr, "shadowview: %s: \"%s\" is not a number\n", option, argv[next]);
                return false;
            }
            out[i] = v;
            ++next;
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    fixtures::ShadowSceneBuilder scene(fixtures::kDemoColumns, fixtures::kDemoRows);
    QFVector3 eye(100.0f, 100.0f, 30.0f);
    KTShadowViewer viewer;
    viewer.halfAngle = 0.6f;
    viewer.range = 400;
    bool viewGiven = false, blend = false;
    QFGeoBoundingBox2D view;
    int32_t testSight = 0;
    bool demo = false, rgb555 = false;
    uint8_t dither = 0;
    std::string ppmFile;
    fixtures::PaintedLevel painted;

    Arguments args{argc, argv};
    while (args.next < argc) {
        const std::string option = argv[args.next++];
        // Room for the longest lists, the six numbers of --prism and --floor.
        float v[6];
        if (option == "--demo") {
            // The soldier's post, at the height of a standing man's eyes, looking the way he
            // faces; the cone wide enough to take in the platform and the pillar.
            for (const KTSightObstacleRecord& record : fixtures::DemoLevel().obstacles) scene.Record(record);
            painted = fixtures::PaintDemoLevel();
            for (const fixtures::MaskRecord& mask : painted.masks) scene.Mask(mask);
            demo = true;
            const fixtures::SoldierRecord soldier = fixtures::DemoSoldier();
            // Eye, direction, half angle and range are all replaced here, so options that adjust
            // them belong after --demo: "--demo --range 300" looks 300 far, "--range 300 --demo"
            // looks 700.
            eye = QFVector3(soldier.npc.npc.postX, soldier.npc.npc.postY, 30.0f);
            viewer.direction.FromDirection16(soldier.npc.actor.direction, 1.0f);
            viewer.halfAngle = 1.2f;
            viewer.range = 700;
        } else if (option == "--prism") {
            if (!args.Numbers("--prism", 6, v)) return 2;
            scene.Prism(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (option == "--floor") {
            if (!args.Numbers("--floor", 6, v)) return 2;
            scene.Floor(v[0], v[1], v[2], v[3], v[4], static_cast<int16_t>(v[5]));
        } else if (option == "--light") {
            if (!args.Numbers("--light", 3, v)) return 2;
            scene.Light(QFVector3(v[0], v[1], v[2]), 50.0f);
        } else if (option == "--eye") {
            if (!args.Numbers("--eye", 3, v)) return 2;
            eye = QFVector3(v[0], v[1], v[2]);
        } else if (option == "--direction") {
            if (!args.Numbers("--direction", 2, v)) return 2;
            viewer.direction = QFGeoVector2D(v[0], v[1]);
        } else if (option == "--half") {
            if (!args.Numbers("--half", 1, v)) return 2;
            viewer.halfAngle = v[0];
        } else if (option == "--range") {
            if (!args.Numbers("--range", 1, v)) return 2;
            // The range is stored in 16 unsigned bits, and converting a float outside them is
            // undefined. Fractions are cut off, so 300.9 becomes 300.
            if (v[0] < 0.0f || v[0] > 65535.0f) {
                std::fprintf(stderr, "shadowview: --range must lie between 0 and 65535\n");
                return 2;
            }
            viewer.range = static_cast<uint16_t>(v[0]);
        } else if (option == "--mode") {
            if (!args.Numbers("--mode", 1, v)) return 2;
            // Any value other than zero counts as 1, even 0.5.
            viewer.mode = v[0] != 0.0f ? 1 : 0;
        } else if (option == "--view") {
            if (!args.Numbers("--view", 4, v)) return 2;
            view = QFGeoBoundingBox2D(v[0], v[1], v[2], v[3]);
            viewGiven = true;
        } else if (option == "--blend") {
            blend = true;
        } else if (option == "--test-sight") {
            testSight = 1;
        } else if (option == "--dither") {
            dither = 1;
        } else if (option == "--555") {
            rgb555 = true;
        } else if (option == "--ppm") {
            if (args.next >= argc) {
                std::fprintf(stderr, "shadowview: --ppm needs a file name\n");
                return 2;
            }
            // The next word is taken as it stands, so "--ppm --555" names a file "--555" and
            // leaves the pixel format alone.
            ppmFile = argv[args.next++];
        } else {
            std::fprintf(stderr, "shadowview: unknown option \"%s\"\n", option.c_str());
            Usage();
            return 2;
        }
    }

    std::unique_ptr<KTFastFindGrid> grid = scene.Compile();
    if (!viewGiven)
        view = QFGeoBoundingBox2D(grid->Bounds().min, grid->Bounds().max + QFGeoVector2D(1.0f, 1.0f));
    const float viewWidth = view.max.x - view.min.x, viewHeight = view.max.y - view.min.y;
    // Written as a negated range test so that NaN fails as well as negative, too large or infinite
    // sizes. Passing it guarantees that both sizes fit the 16-bit casts below, which drop
    // fractions: 100.7 becomes 100.
    if (!(viewWidth >= 1.0f && viewWidth <= 4096.0f && viewHeight >= 1.0f && viewHeight <= 4096.0f)) {
        std::fprintf(stderr, "shadowview: the view must be 1 to 4096 pixels wide and high\n");
        return 2;
    }
    const auto width = static_cast<uint16_t>(viewWidth), height = static_cast<uint16_t>(viewHeight);

    // The screen, the map picture and the surface painted on, only when a picture is asked for.
    std::unique_ptr<QFDrawManager> draw;
    // Declared after the draw manager it is built on, so the early returns destroy it first.
    std::unique_ptr<fixtures::ShadowMapWorld> world;
    // Stays 0 when no picture is asked for, and the computation is then given that 0.
    int32_t surface = 0;
    if (!ppmFile.empty()) {
        // The final 0 keeps a driver already set in the environment; the dummy one is only the
        // default.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        QFDrawManager::SetPixelFormatSetting(rgb555 ? platform::PixelFormat16::Rgb555
                                                    : platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        draw->Init(800, 600, 1);
        fixtures::Picture565 picture = painted.picture;
        if (!demo) {
            const QFGeoBoundingBox2D level = grid->Bounds();
            // Measured from the origin to the far edge, whatever the bounds' minimum: a maximum of
            // 799 gives 800 pixels. The clamp keeps at least one pixel and at most 4096, which
            // also fits the 16-bit field.
            picture.width = static_cast<uint16_t>(std::min(4096.0f, std::max(1.0f, level.max.x + 1.0f)));
            picture.height = static_cast<uint16_t>(std::min(4096.0f, std::max(1.0f, level.max.y + 1.0f)));
            picture.pixels.clear();
            for (uint32_t y = 0; y < picture.height; ++y)
                for (uint32_t x = 0; x < picture.width; ++x)
                    picture.pixels.push_back(fixtures::PaintedGround(x, y));
        }
        world = std::make_unique<fixtures::ShadowMapWorld>(*draw, picture);
        surface = draw->CreateSurface(width, height, QFSURFACE_SYSTEMMEMORY);
        if (surface < 0 || world->MapSurface() < 0) {
            std::fprintf(stderr, "shadowview: cannot make the surfaces\n");
            return 1;
        }
        const QFGeoBoundingBox2D whole(0, 0, width, height);
        // Cleared before the copy, so that parts of the surface the map picture does not reach
        // hold a known value.
        draw->Fill(surface, nullptr, 0, 0);
        draw->Blit(world->MapSurface(), &view, surface, &whole, 0);
    }

    KTShadowPolygon shadows;
    shadows.SetupRaster(dither, width, height);
    shadows.SetLightBlend(blend ? 1 : 0);
    // The map must already be on the surface at this point, since the shadows are painted over it;
    // the raster size set above matches that surface.
    shadows.Compute(view, testSight, eye, viewer, surface);
    std::fputs(fixtures::DumpShadowViewer(shadows).c_str(), stdout);
    if (!ppmFile.empty()) {
        std::string error;
        if (!fixtures::WriteSurfacePpm(*draw, surface, ppmFile, error)) {
            std::fprintf(stderr, "shadowview: %s\n", error.c_str());
            return 1;
        }
        std::printf("painted %ux%u (%s) into %s\n", unsigned(width), unsigned(height),
                    rgb555 ? "5-5-5" : "5-6-5", ppmFile.c_str());
        // Released before the draw manager, which it was given by reference.
        world.reset();
        draw.reset();
    }
    return 0;
}
