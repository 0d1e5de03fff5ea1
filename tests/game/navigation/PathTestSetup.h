#pragma once
// A level of rectangles loaded as the mission world loads it, with a pathfinder over the
// builder's graph, its masks opened.

#include <memory>

#include "game/level/KTSectorLine.h"
#include "game/level/ProtoLevelTestSetup.h"
#include "game/navigation/KTPathFinder.h"
#include "tools/PathGraphBuilder.h"

namespace pathtest {

inline fixtures::ProtoLevelRecord LevelOf(const fixtures::PathLevelPlan& plan)
{
    fixtures::ProtoLevelRecord level;
    fixtures::ApplyPathLevel(plan, level);
    return level;
}

struct PathLevel {
    leveltest::LoadedLevel loaded;
    KTPathFinder finder;

    // edit: changes the read graph before the pathfinder takes it.
    template <class Edit>
    PathLevel(const fixtures::PathLevelPlan& plan, Edit edit) : loaded(LevelOf(plan)), finder(*loaded.grid)
    {
        edit(loaded.level->graph);
        finder.LoadGraph(loaded.level->graph, loaded.level->activeAreas, loaded.level->inactiveAreas);
        finder.OpenAllSectors();
    }
    explicit PathLevel(const fixtures::PathLevelPlan& plan) : PathLevel(plan, [](KTPathGraphRecord&) {}) {}

    KTGridLine* LineOf(const KTSector* sector) const
    {
        for (uint32_t i = 0; i < loaded.grid->Lines().Count(); ++i) {
            KTGridLine* line = loaded.grid->Lines().At(i);
            if (line && line->AsSectorLine() && line->AsSectorLine()->sector == sector) return line;
        }
        return nullptr;
    }
};

// A room of 960 by 672 with four blocks; size classes 12 x 10 and 20 x 16.
inline fixtures::PathLevelPlan BlocksPlan()
{
    fixtures::PathLevelPlan plan;
    plan.sizeClasses = {{12.0f, 10.0f}, {20.0f, 16.0f}};
    plan.floors.resize(1);
    plan.floors[0].push_back({{32, 32, 992, 704},
                              {{{400, 300, 500, 400}, 0},
                               {{640, 120, 720, 260}, 0},
                               {{180, 480, 320, 560}, 0},
                               {{700, 450, 820, 620}, 0}}});
    return plan;
}

// The room cut in two by a wall from top to bottom, with a door leaf of mask 0x4 in its gap.
constexpr uint32_t kDoorClosed = 0x4, kDoorOpen = 0x8;
inline fixtures::PathLevelPlan DoorPlan()
{
    fixtures::PathLevelPlan plan;
    plan.sizeClasses = {{12.0f, 10.0f}};
    plan.floors.resize(1);
    plan.floors[0].push_back(
        {{32, 32, 992, 704},
         {{{480, 32, 540, 300}, 0}, {{480, 400, 540, 704}, 0}, {{480, 300, 540, 400}, kDoorClosed}}});
    return plan;
}

}  // namespace pathtest
