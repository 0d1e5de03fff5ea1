// The proto-level's geometry chunks from any bytes, read into a fresh grid in file order as
// the mission world reads them, then compiled and linked: bad chunks end in warnings or a
// thrown fatal report, never a crash or a leak. Seeds: the builder's demo level and variants.
#include <cstdint>
#include <memory>

#include "FuzzFile.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTChunks.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTProtoLevel.h"
#include "tools/ProtoLevelFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzfile::WriteInput(data, size);
    KTLevelCounters::ResetForMission();
    ClearOpenChunks();
    auto grid = std::make_unique<KTFastFindGrid>();
    grid->SetSize(fixtures::kDemoColumns, fixtures::kDemoRows);
    auto level = std::make_unique<KTProtoLevel>(*grid);
    QFFile file;
    if (file.Open(path, QFFile::ModeRead) != 0) return 0;
    try {
        fixtures::ReadProtoLevel(file, *level);
        grid->CompileCellTables();
        level->LinkGates();
        level->CheckStrapPoints();
    } catch (const fuzzfile::Fatal&) {
        ClearOpenChunks();
    }
    level.reset();
    return 0;
}
