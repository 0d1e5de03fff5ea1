// Both level files from any bytes, read as the mission world reads them: the proto-level's
// chunks (geometry, jump zones, masks, patches, grey zones) into a fresh grid, then the mission
// file's (script chunk, door data, ways, AI points), then compiled and linked, the ways snapped
// and the grid's savegame part written and read back. Bad chunks end in warnings or a thrown
// fatal report, never a crash or a leak. The input is a little-endian u32 length, that many
// bytes of proto-level, then the mission file; seeds: mklevelfiles's demo and variants.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzFile.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTChunks.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLevelZoneReader.h"
#include "game/level/KTPatchEffect.h"
#include "game/level/KTPatchLevel.h"
#include "game/level/KTProtoLevel.h"
#include "tools/LevelZoneFiles.h"
#include "tools/RecordingPatchEffect.h"

namespace {

bool WriteTo(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    uint32_t protoSize = 0;
    std::memcpy(&protoSize, data, 4);
    if (protoSize > size - 4) protoSize = static_cast<uint32_t>(size - 4);
    const std::string& protoPath = fuzzfile::WriteInput(data + 4, protoSize);
    const std::string missionPath = protoPath + ".lwm";
    const std::string savePath = protoPath + ".sav";
    if (!WriteTo(missionPath, data + 4 + protoSize, size - 4 - protoSize)) return 0;

    KTLevelCounters::ResetForMission();
    ClearOpenChunks();
    SetPatchEffectFactory([] {
        auto effect = std::make_unique<fixtures::RecordingPatchEffect>();
        effect->animations = {1, 2, 3, 4, 5, 6};
        return std::unique_ptr<KTPatchEffect>(std::move(effect));
    });
    auto grid = std::make_unique<KTFastFindGrid>();
    grid->SetSize(fixtures::kDemoColumns, fixtures::kDemoRows);
    auto level = std::make_unique<KTProtoLevel>(*grid);
    KTLevelZoneReader zones(*grid);
    KTPatchLevel patches(*grid);
    auto ways = std::make_unique<KTHikingGuide>();
    try {
        QFFile proto;
        if (proto.Open(protoPath, QFFile::ModeRead) != 0) return 0;
        fixtures::ReadFullProtoLevel(proto, *level, zones, patches);
        QFFile mission;
        if (mission.Open(missionPath, QFFile::ModeRead) != 0) return 0;
        fixtures::ReadMission(mission, *grid, zones, patches, *ways);
        grid->CompileCellTables();
        level->LinkGates();
        level->CheckStrapPoints();
        ways->SnapWayPointsToDoors(*grid);
        {
            QFFile out;
            if (out.Open(savePath, QFFile::ModeWrite) == 0) {
                out.SetVersion(18);
                grid->Serialize(out);
            }
        }
        QFFile in;
        if (in.Open(savePath, QFFile::ModeRead) == 0) {
            in.SetVersion(18);
            grid->Serialize(in);
        }
    } catch (const fuzzfile::Fatal&) {
        ClearOpenChunks();
    }
    SetPatchEffectFactory(nullptr);
    ways.reset();
    level.reset();
    KTLevelAI::ClearForLevel();
    return 0;
}
