// Runs the shadow viewer over a scene given on the command line, or over the demo level's sight
// obstacles seen from the demo soldier's post, and prints what it found: the view cone, the
// floors it sees, the occluders with their silhouette runs and the polygons handed to the
// casting.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/level/KTFastFindGrid.h"
#include "game/navigation/KTShadowPolygon.h"
#include "tools/MissionFiles.h"
#include "tools/ProtoLevelFiles.h"
#include "tools/ShadowScene.h"

namespace {

void Usage()
{
    std::fprintf(
        stderr,
        "usage: shadowview [--demo] [--prism X0 Y0 X1 Y1 BASE TOP]... [--floor X0 Y0 X1 Y1 HEIGHT LAYER]...\n"
        "                  [--light X Y Z]... [--eye X Y Z] [--direction DX DY] [--half RADIANS]\n"
        "                  [--range R] [--mode M] [--view X0 Y0 X1 Y1] [--blend] [--test-sight]\n");
}

struct Arguments {
    int argc;
    char** argv;
    int next = 1;

    bool Numbers(const char* option, int count, float* out)
    {
        for (int i = 0; i < count; ++i) {
            if (next >= argc) {
                std::fprintf(stderr, "shadowview: %s needs %d numbers\n", option, count);
                return false;
            }
            char* end = nullptr;
            const float v = std::strtof(argv[next], &end);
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

    Arguments args{argc, argv};
    while (args.next < argc) {
        const std::string option = argv[args.next++];
        float v[6];
        if (option == "--demo") {
            // The soldier's post, at the height of a standing man's eyes, looking the way he
            // faces; the cone wide enough to take in the platform and the pillar.
            for (const KTSightObstacleRecord& record : fixtures::DemoLevel().obstacles) scene.Record(record);
            const fixtures::SoldierRecord soldier = fixtures::DemoSoldier();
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
            if (v[0] < 0.0f || v[0] > 65535.0f) {
                std::fprintf(stderr, "shadowview: --range must lie between 0 and 65535\n");
                return 2;
            }
            viewer.range = static_cast<uint16_t>(v[0]);
        } else if (option == "--mode") {
            if (!args.Numbers("--mode", 1, v)) return 2;
            viewer.mode = v[0] != 0.0f ? 1 : 0;
        } else if (option == "--view") {
            if (!args.Numbers("--view", 4, v)) return 2;
            view = QFGeoBoundingBox2D(v[0], v[1], v[2], v[3]);
            viewGiven = true;
        } else if (option == "--blend") {
            blend = true;
        } else if (option == "--test-sight") {
            testSight = 1;
        } else {
            std::fprintf(stderr, "shadowview: unknown option \"%s\"\n", option.c_str());
            Usage();
            return 2;
        }
    }

    std::unique_ptr<KTFastFindGrid> grid = scene.Compile();
    if (!viewGiven)
        view = QFGeoBoundingBox2D(grid->Bounds().min, grid->Bounds().max + QFGeoVector2D(1.0f, 1.0f));
    KTShadowPolygon shadows;
    shadows.SetupRaster(0, static_cast<uint16_t>(view.max.x - view.min.x),
                        static_cast<uint16_t>(view.max.y - view.min.y));
    shadows.SetLightBlend(blend ? 1 : 0);
    shadows.Compute(view, testSight, eye, viewer, 0);
    std::fputs(fixtures::DumpShadowViewer(shadows).c_str(), stdout);
    return 0;
}
