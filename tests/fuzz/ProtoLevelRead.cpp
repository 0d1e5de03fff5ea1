// The proto-level's geometry chunks from any bytes, read into a fresh grid in file order as
// the mission world reads them, then compiled and linked: bad chunks end in warnings or a
// thrown fatal report, never a crash or a leak. The patch, grey-zone and door-data chunks are
// read too. The pathfinder then builds its graph from what was read, opens every area and runs
// one search across the first area. Seeds: the builder's demo level and variants, with and
// without its patches.
#include <cstdint>
#include <memory>

#include "FuzzFile.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTChunks.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTPatchLevel.h"
#include "game/level/KTProtoLevel.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/navigation/KTPathFinder.h"
#include "tools/PatchLevelFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzfile::WriteInput(data, size);
    KTLevelCounters::ResetForMission();
    ClearOpenChunks();
    auto grid = std::make_unique<KTFastFindGrid>();
    grid->SetSize(fixtures::kDemoColumns, fixtures::kDemoRows);
    auto level = std::make_unique<KTProtoLevel>(*grid);
    KTPatchLevel patches(*grid);
    auto finder = std::make_unique<KTPathFinder>(*grid);
    QFFile file;
    if (file.Open(path, QFFile::ModeRead) != 0) return 0;
    try {
        fixtures::ReadPatchLevel(file, *level, patches);
        grid->CompileCellTables();
        level->LinkGates();
        level->CheckStrapPoints();
        finder->LoadGraph(level->graph, level->activeAreas, level->inactiveAreas);
        finder->OpenAllSectors();
        if (!level->activeAreas.empty() && !level->activeAreas[0].empty()) {
            const KTSectorMotionArea* area = level->activeAreas[0][0]->mainSector;
            const QFGeoBoundingBox2D& box = area->bounds;
            const QFGeoVector2D extent = box.max - box.min;
            const QFGeoPoint2D start(box.min.x + extent.x * 0.25f, box.min.y + extent.y * 0.25f);
            const QFGeoPoint2D goal(box.min.x + extent.x * 0.75f, box.min.y + extent.y * 0.75f);
            finder->Search(0, static_cast<int16_t>(area->id), 0, start, goal, false);
        }
    } catch (const fuzzfile::Fatal&) {
        ClearOpenChunks();
    }
    finder.reset();
    level.reset();
    return 0;
}
