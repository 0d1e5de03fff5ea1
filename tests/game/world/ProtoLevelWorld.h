#pragma once
// A mission world loaded from a proto-level record written to a scratch folder, with an empty
// mission beside it and scripts off; and the room most element tests stand in.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "support/TestSupport.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/MissionFiles.h"
#include "tools/PathGraphBuilder.h"
#include "tools/ProtoLevelFiles.h"

namespace worldtest {

// One floor-wide room of the human's size class (12 x 10), with a pillar at (490..510,
// 380..420) that stops sight and fire up to height 80.
inline fixtures::ProtoLevelRecord RoomWithPillar()
{
    fixtures::PathLevelPlan plan;
    plan.sizeClasses = {{12.0f, 10.0f}};
    plan.floors.resize(1);
    plan.floors[0].push_back({{32, 32, 992, 704}, {}});
    fixtures::ProtoLevelRecord level;
    fixtures::ApplyPathLevel(plan, level);
    KTSightObstacleRecord pillar;
    pillar.corners = {{490, 380, 0, 80}, {510, 380, 0, 80}, {510, 420, 0, 80}, {490, 420, 0, 80}};
    const float box[6] = {490, 380, 0, 510, 420, 80};
    std::copy(std::begin(box), std::end(box), pillar.box);
    pillar.byteA = 1, pillar.byteB = 1;
    level.obstacles = {pillar};
    return level;
}

// The level written as NAME.lwp (with its pictures) and NAME.lwm in the folder, and loaded.
inline std::unique_ptr<KTEngine> LoadProtoLevelWorld(const std::filesystem::path& dir,
                                                     const std::string& name,
                                                     const fixtures::ProtoLevelRecord& level,
                                                     const KTWorldCompanions& companions = {})
{
    std::string error;
    EXPECT_TRUE(fixtures::WriteLevelPictures(dir, name, 1024, 768, error)) << error;
    fixtures::ChunkFileBuilder proto;
    proto.Begin("LWPL", 1);
    fixtures::MiscChunk(proto, 1, 4);
    proto.Bytes(fixtures::ProtoLevelFile(level));
    proto.End();
    testsupport::WriteFile(dir / (name + ".lwp"), proto.Str());
    fixtures::MissionSpec mission;
    mission.mapName = name;
    testsupport::WriteFile(dir / (name + ".lwm"), fixtures::MissionFile(mission));
    KTLevelLoadSettings settings;
    settings.folder = dir.string();
    settings.protoLevelName = name;
    settings.missionFileName = name;
    settings.scriptsOn = false;
    auto world = std::make_unique<KTEngine>(nullptr, 800, 600, companions);
    KTLevelLoad load(*world, nullptr, settings);
    EXPECT_TRUE(load.Run());
    return world;
}

}  // namespace worldtest
