/*
 * Turns proto-level and mission records into file bytes and loads them in the constructor, leaving
 * the resulting objects open to tests. The record constructor delegates to the byte one, so
 * hand-altered bytes take the same path as built records. The proto-level, zone and patch readers
 * are constructed on one grid, which the mission reader also receives.
 */
#pragma once
// A whole level loaded from the builder's two files into a fresh grid, as the mission world
// loads it: the proto-level's readers in file order, the mission file's, then the cell tables,
// the gate connections and the strap point check.

#include <memory>

#include "LevelTestSetup.h"
#include "PatchTestSetup.h"
#include "game/app/KTChunks.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLevelZoneReader.h"
#include "game/level/KTPatchLevel.h"
#include "game/level/KTProtoLevel.h"
#include "tools/LevelZoneFiles.h"

namespace leveltest {

struct LoadedMission {
    // Declared first so that it is destroyed last, after the objects constructed on it.
    std::unique_ptr<KTFastFindGrid> grid;
    std::unique_ptr<KTProtoLevel> level;
    std::unique_ptr<KTLevelZoneReader> zones;
    std::unique_ptr<KTPatchLevel> patches;
    std::unique_ptr<KTHikingGuide> ways;

    LoadedMission(const fixtures::ProtoLevelRecord& proto = fixtures::DemoLevel(),
                  const fixtures::LevelZonesRecord& extra = fixtures::DemoLevelZones(),
                  const fixtures::MissionRecord& mission = fixtures::DemoMission(), bool finish = true)
        : LoadedMission(fixtures::FullProtoLevelFile(proto, extra), fixtures::MissionFile(mission), finish)
    {
    }
    LoadedMission(const std::string& protoBytes, const std::string& missionBytes, bool finish = true)
    {
        KTLevelCounters::ResetForMission();
        ClearOpenChunks();
        grid = std::make_unique<KTFastFindGrid>();
        grid->SetSize(fixtures::kDemoColumns, fixtures::kDemoRows);
        level = std::make_unique<KTProtoLevel>(*grid);
        zones = std::make_unique<KTLevelZoneReader>(*grid);
        patches = std::make_unique<KTPatchLevel>(*grid);
        ways = std::make_unique<KTHikingGuide>();
        InstallDemoEffects();
        try {
            RecordFile proto(protoBytes);
            fixtures::ReadFullProtoLevel(proto.File(), *level, *zones, *patches);
            RecordFile missionFile(missionBytes);
            fixtures::ReadMission(missionFile.File(), *grid, *zones, *patches, *ways);
        } catch (...) {
            // A constructor that throws never reaches the destructor, so the state kept outside
            // this object is put back here before the error goes on to the test.
            ClearOpenChunks();
            SetPatchEffectFactory(nullptr);
            throw;
        }
        SetPatchEffectFactory(nullptr);
        // With finish false the records stay as read, without cell tables, gate links or the strap
        // point check.
        if (!finish) return;
        grid->CompileCellTables();
        level->LinkGates();
        level->CheckStrapPoints();
    }
    ~LoadedMission()
    {
        // Fixes the teardown order: ways, then level, ahead of the implicit destruction of
        // patches, zones and finally grid.
        ways.reset();
        level.reset();
    }
    KTSector* Sector(uint32_t id) const { return grid->Sectors().At(id); }
};

}  // namespace leveltest
