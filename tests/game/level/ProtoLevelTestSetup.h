#pragma once
// A proto-level loaded from the builder's bytes into a fresh grid, as the mission world loads
// it: the readers in file order, then the cell tables, the gate connections and the strap
// point check.

#include <memory>

#include "LevelTestSetup.h"
#include "game/app/KTChunks.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTProtoLevel.h"
#include "tools/ProtoLevelFiles.h"

namespace leveltest {

struct LoadedLevel {
    std::unique_ptr<KTFastFindGrid> grid;
    std::unique_ptr<KTProtoLevel> level;

    explicit LoadedLevel(const fixtures::ProtoLevelRecord& record, bool finish = true)
        : LoadedLevel(fixtures::ProtoLevelFile(record), finish)
    {
    }
    explicit LoadedLevel(const std::string& bytes, bool finish = true)
    {
        KTLevelCounters::ResetForMission();
        ClearOpenChunks();
        grid = std::make_unique<KTFastFindGrid>();
        grid->SetSize(fixtures::kDemoColumns, fixtures::kDemoRows);
        level = std::make_unique<KTProtoLevel>(*grid);
        RecordFile file(bytes);
        try {
            fixtures::ReadProtoLevel(file.File(), *level);
        } catch (...) {
            ClearOpenChunks();
            throw;
        }
        if (!finish) return;
        grid->CompileCellTables();
        level->LinkGates();
        level->CheckStrapPoints();
    }
    ~LoadedLevel() { level.reset(); }

    KTSector* Sector(uint32_t id) const { return grid->Sectors().At(id); }
};

}  // namespace leveltest
