#pragma once
// A mission world loaded as the game loads it, from a proto-level whose motion chunk is a
// pathfinder fixture plan (a room with blocks or walls), with no elements of its own: the
// tests add the actors they walk. The search thread is the test's to start.

#include <filesystem>
#include <memory>
#include <string>

#include "game/app/KTChunks.h"
#include "game/level/KTProtoLevel.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "support/TestSupport.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/MissionFiles.h"
#include "tools/PathGraphBuilder.h"
#include "tools/ProtoLevelFiles.h"

namespace worldtest {

class PathWorld {
public:
    explicit PathWorld(const fixtures::PathLevelPlan& plan, const KTWorldCompanions& companions = {})
    {
        std::string error;
        EXPECT_TRUE(fixtures::WriteLevelPictures(dir.Path(), "paths", 1024, 768, error)) << error;
        fixtures::ProtoLevelRecord level;
        fixtures::ApplyPathLevel(plan, level);
        fixtures::ChunkFileBuilder proto;
        proto.Begin("LWPL", 1);
        fixtures::MiscChunk(proto, 1, 4);
        proto.Begin("MOVE", 1)
            .Bytes(fixtures::MotionBody(level))
            .Bytes(fixtures::GraphBody(level.graph))
            .End();
        proto.End();
        testsupport::WriteFile(dir.Path() / "paths.lwp", proto.Str());
        fixtures::MissionSpec mission;
        mission.mapName = "paths";
        testsupport::WriteFile(dir.Path() / "paths.lwm", fixtures::MissionFile(mission));
        KTLevelLoadSettings settings;
        settings.folder = dir.Path().string();
        settings.protoLevelName = "paths";
        settings.missionFileName = "paths";
        settings.scriptsOn = false;
        world = std::make_unique<KTEngine>(nullptr, 800, 600, companions);
        KTLevelLoad load(*world, nullptr, settings);
        EXPECT_TRUE(load.Run());
    }
    ~PathWorld()
    {
        if (world) world->StopPathFinder();
    }

    // The main sector of floor 0's first area: where the actors stand.
    KTSector* Area() const { return world->ProtoLevel().activeAreas.at(0).at(0)->mainSector; }

    testsupport::ScratchDir dir;
    std::unique_ptr<KTEngine> world;
};

}  // namespace worldtest
