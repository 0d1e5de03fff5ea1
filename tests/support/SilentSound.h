#pragma once
// A sound system for the tests of its callers: it plays nothing, always starts, skips the
// level's sound chunk, and reports an empty cache and no music. Doubles that watch some calls
// derive from it and replace only those.

#include <string>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTChunks.h"
#include "game/app/KTSoundServices.h"

namespace testsupport {

class SilentSound : public KTSoundServices {
public:
    void CreateSound() override {}
    bool Initialize(std::string&) override { return true; }
    void StartMenuMusic() override {}
    void SetMode(SoundMode, bool) override {}
    void DestroySound() override {}
    KTSoundOutput* GetOutputHandle() override { return nullptr; }
    void Activate(KTMissionEntry*) override {}
    void Deactivate() override {}
    void Update() override {}
    void PlayJingle(Jingle) override {}
    void ReadLevelSounds(QFFile& file) override { SkipChunk(file); }
    void SetListener(const QFGeoPoint2D&, uint32_t) override {}
    void GetCacheState(uint32_t counters[12], int32_t& pending) override
    {
        for (int i = 0; i < 12; ++i) counters[i] = 0;
        pending = 0;
    }
    uint32_t GetMusicPosition() override { return 0; }
    void GetMusicLevels(uint32_t levels[3], int32_t& mode) override
    {
        levels[0] = levels[1] = levels[2] = 0;
        mode = 0;
    }
};

}  // namespace testsupport
