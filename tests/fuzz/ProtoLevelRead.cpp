// The proto-level's geometry chunks from any bytes, read into a fresh grid in file order as
// the mission world reads them, then compiled and linked: bad chunks end in warnings or a
// thrown fatal report, never a crash or a leak. The patch, grey-zone and door-data chunks are
// read too. Seeds: the builder's demo level and variants, with and without its patches.
#include <cstdint>
#include <memory>

#include "FuzzFile.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTChunks.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTPatchLevel.h"
#include "game/level/KTProtoLevel.h"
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
    QFFile file;
    if (file.Open(path, QFFile::ModeRead) != 0) return 0;
    try {
        fixtures::ReadPatchLevel(file, *level, patches);
        grid->CompileCellTables();
        level->LinkGates();
        level->CheckStrapPoints();
    } catch (const fuzzfile::Fatal&) {
        ClearOpenChunks();
    }
    level.reset();
    return 0;
}
