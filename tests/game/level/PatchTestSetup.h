/*
 * Loads a patch level from bytes with recording effects in place of real ones, and offers a world
 * that logs what patches ask of it. The effect factory is global and is installed only for the
 * length of a load; effects made meanwhile stay with their patches, where tests reach them by
 * patch index. The world is separate from the level, so a test that wants its records creates one
 * itself.
 */
#pragma once
// The demo level with its patches and grey zones loaded into a fresh grid, effect stand-ins
// that know the demo's animations, and a world that records path mask changes.

#include <memory>
#include <vector>

#include "ActorTestSetup.h"
#include "LevelTestSetup.h"
#include "game/app/KTChunks.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPatchEffect.h"
#include "game/level/KTPatchLevel.h"
#include "game/level/KTProtoLevel.h"
#include "tools/PatchLevelFiles.h"
#include "tools/RecordingPatchEffect.h"

namespace leveltest {

// Effects of the demo: every animation id from 1 to 6.
inline void InstallDemoEffects()
{
    // Each call makes a new effect, so patches share no recorded state.
    SetPatchEffectFactory([] {
        auto effect = std::make_unique<fixtures::RecordingPatchEffect>();
        effect->animations = {1, 2, 3, 4, 5, 6};
        return std::unique_ptr<KTPatchEffect>(std::move(effect));
    });
}

class RecordingPatchWorld : public KTPatchWorld {
public:
    struct MaskChange {
        int16_t floor;
        uint16_t sector;
        uint32_t mask;
        bool silent;
    };
    std::vector<MaskChange> masks;
    int rebuilds = 0;

    RecordingPatchWorld() { SetCurrent(this); }
    // Leaves no current world rather than restoring an earlier one, so lifetimes of two such
    // worlds should not overlap.
    ~RecordingPatchWorld() override { SetCurrent(nullptr); }
    void SetSectorPathMask(int16_t floor, uint16_t sector, uint32_t mask, bool silent) override
    {
        // Calls are kept in order, repeats included.
        masks.push_back({floor, sector, mask, silent});
    }
    void RequestBackgroundRebuild() override { ++rebuilds; }
};

struct PatchedLevel {
    std::unique_ptr<KTFastFindGrid> grid;
    std::unique_ptr<KTProtoLevel> level;
    std::unique_ptr<KTPatchLevel> patches;

    explicit PatchedLevel(const std::string& bytes, bool compile = true)
    {
        KTLevelCounters::ResetForMission();
        ClearOpenChunks();
        InstallDemoEffects();
        grid = std::make_unique<KTFastFindGrid>();
        grid->SetSize(fixtures::kDemoColumns, fixtures::kDemoRows);
        level = std::make_unique<KTProtoLevel>(*grid);
        patches = std::make_unique<KTPatchLevel>(*grid);
        RecordFile file(bytes);
        try {
            fixtures::ReadPatchLevel(file.File(), *level, *patches);
        } catch (...) {
            ClearOpenChunks();
            SetPatchEffectFactory(nullptr);
            throw;
        }
        // The factory goes on success as on failure, so later loads don't pick up the demo effects
        // by accident.
        SetPatchEffectFactory(nullptr);
        // Passing compile as false leaves the grid without cell tables and the gates unlinked.
        if (!compile) return;
        grid->CompileCellTables();
        level->LinkGates();
    }

    KTPatch& Patch(uint32_t i) const { return *grid->Patches().At(i); }
    fixtures::RecordingPatchEffect& Effect(uint32_t i) const
    {
        // The unchecked cast holds because the factory installed during loading makes only this
        // type; the patch must have an effect, since the pointer is dereferenced untested.
        return static_cast<fixtures::RecordingPatchEffect&>(*Patch(i).effect);
    }
};

}  // namespace leveltest
