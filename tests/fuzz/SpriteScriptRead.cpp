// Sprite-script files from outside: the input is one .lws file in Data/Characters over the demo's
// sprite bank. The profiles it names (the first and the last header's names, and the builders'
// names) are loaded into sprites that play every animation of their index in every mode, and
// the sprite's record is written and read back; faults end in a fatal report, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTToolbox.h"
#include "game/level/KTFastFindGrid.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "tools/LevelGridBuilder.h"
#include "tools/SpriteBankFiles.h"

namespace {

class Request : public KTAnimationRequest {
public:
    int32_t SerialNumber() const override { return serial; }
    int32_t serial = 0;
};

void Play(KTSprite& sprite)
{
    Request request;
    const KTAnimationIndex& index = *sprite.index;
    for (uint32_t id = 0; id < KTAnimationCount; ++id) {
        if (index[id] == KTNoRow) continue;
        for (uint32_t mode = 0; mode <= 12; ++mode) {
            sprite.placement.direction = int32_t((id + mode) % 16);
            ++request.serial;
            for (int step = 0; step < 6; ++step) {
                sprite.PlayAnimation(&request, id, mode);
                sprite.GetFrameSoundEvent();
            }
            sprite.AdvanceAnimation(mode);
            sprite.AdvanceAnimationBy(0.5f, mode);
            sprite.TurnTowardsTarget();
        }
        sprite.SetAnimation(id, int32_t(id));
        sprite.SetToEnd(true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfile::WriteInput(data, 0);  // installs the hooks
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("marrowgate-fuzz-lws-" + std::to_string(getpid()));
    static KTFrameHolder* frames = [] {
        std::string error;
        fixtures::WriteDemoSpriteBank(folder, error);
        std::filesystem::create_directories(folder / "Data/Characters");
        std::filesystem::current_path(folder);
        g_launchSettings.SetDefaults();
        auto* holder = new KTFrameHolder;
        holder->Load();
        return holder;
    }();
    (void)frames;
    static auto grid = fixtures::LevelGridBuilder::RoomWithDoor();

    const std::string path = (folder / "Data/Characters" / ScrambleFileName("fuzz.lws")).string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::vector<std::string> names = {"case", "first", "second", "gangster_2"};
    // The first header's name, and the last 46 bytes read as a header.
    if (size >= 6 + 32)
        names.emplace_back(reinterpret_cast<const char*>(data + 6),
                           strnlen(reinterpret_cast<const char*>(data + 6), 32));
    if (size >= 46)
        names.emplace_back(reinterpret_cast<const char*>(data + size - 46),
                           strnlen(reinterpret_cast<const char*>(data + size - 46), 32));
    for (const std::string& name : names) {
        try {
            KTSprite sprite(0u);
            sprite.LoadGraphics(0, "fuzz", name, "");
            Play(sprite);
            const std::string record = (folder / "sprite.bin").string();
            {
                QFFile out;
                if (out.Open(record, QFFile::ModeWrite) == 0) sprite.Serialize(out);
            }
            QFFile in;
            if (in.Open(record, QFFile::ModeRead) == 0) sprite.Serialize(in);
        } catch (const fuzzfile::Fatal&) {
        }
    }
    KTSpriteScriptor::DeleteInstance();
    return 0;
}
