// A world's savegame read changes two objects that outlive every world: the message bus and the
// sound system. A read that fails leaves both as they were; one that goes through brings the
// savegame's state.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/app/KTArchiveVersions.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/sound/KTSound.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformAudioFake.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoSaveGames.h"
#include "tools/SilentInterface.h"

namespace {

// What a read may change of the bus and the sound system, comparable.
struct Shared {
    bool reservedFlag, displayToggle, alternateMode, clickFlag, inputBlock;
    int32_t mode, band, musicMode;
    float x, y;
    uint32_t fades[3];
    bool intro;
    uint16_t loop;
    std::vector<std::tuple<uint32_t, int32_t, uint8_t, uint16_t>> sources;    // kind, sample, enabled, near
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t, int32_t>> requests;  // kind, id, duration, source

    static Shared Now(KTSound& sound)
    {
        const KTMessenger& bus = *KTMessenger::GetInstance();
        Shared s{bus.reservedFlag,
                 bus.displayToggle,
                 bus.alternateMode,
                 bus.clickFlag,
                 bus.inputBlock,
                 sound.mode,
                 sound.geometry.band,
                 sound.musicMode.load(),
                 sound.geometry.position.x,
                 sound.geometry.position.y,
                 {sound.fades[0].load(), sound.fades[1].load(), sound.fades[2].load()},
                 sound.intro,
                 sound.loopIndex,
                 {},
                 {}};
        for (uint32_t i = 0; i < sound.Sources().SlotCount(); ++i)
            if (const KTSoundSource* source = sound.Sources().GetSource(int32_t(i)))
                s.sources.emplace_back(source->kind, source->sampleId, source->enabled, source->nearDistance);
        for (const KTSoundRequest& r : sound.Requests())
            s.requests.emplace_back(uint32_t(r.kind), r.id, r.duration, sound.Sources().IndexOf(r.source));
        return s;
    }
    bool operator==(const Shared& o) const
    {
        return std::tie(reservedFlag, displayToggle, alternateMode, clickFlag, inputBlock, mode, band,
                        musicMode, x, y, fades[0], fades[1], fades[2], intro, loop, sources,
                        requests) == std::tie(o.reservedFlag, o.displayToggle, o.alternateMode, o.clickFlag,
                                              o.inputBlock, o.mode, o.band, o.musicMode, o.x, o.y, o.fades[0],
                                              o.fades[1], o.fades[2], o.intro, o.loop, o.sources, o.requests);
    }
};

// One state of the bus and the sound system, told apart from the other by the seed.
void SetShared(KTSound& sound, int seed)
{
    KTMessenger& bus = *KTMessenger::GetInstance();
    bus.reservedFlag = seed & 1;
    bus.displayToggle = seed & 1;
    bus.alternateMode = !(seed & 1);
    bus.clickFlag = !(seed & 1);
    bus.inputBlock = seed & 1;
    sound.mode = seed;
    sound.geometry.position = QFGeoPoint2D(10.0f * float(seed), 20.0f);
    sound.geometry.band = seed;
    sound.musicMode = seed % 4;
    for (auto& fade : sound.fades) fade = uint32_t(30 * seed);
    sound.intro = seed & 1;
    sound.loopIndex = uint16_t(seed);
    sound.Sources().RemoveAll();
    sound.Requests().clear();
    for (int i = 0; i < seed; ++i) {
        auto* source = new KTSoundSource;
        source->kind = KTSoundSource::Repeat;
        source->sampleId = 100 * seed + i;
        source->nearDistance = uint16_t(seed + i);
        sound.Sources().Add(source);
        source->enabled = 1;
        KTSoundRequest request;
        request.kind = KTSoundRequestKind::Source;
        request.source = source;
        request.id = uint32_t(i);
        request.duration = 5000;
        sound.Requests().push_back(request);
    }
}

using testsupport::ReadFile;
using testsupport::WriteFile;

class WorldSaveSharedState : public ::testing::Test {
protected:
    fixtures::SilentInterfaceScope silentInterface;

    void SetUp() override
    {
        saved = g_launchSettings;
        g_launchSettings.soundOn = true;
        ASSERT_TRUE(library.Init(44100, 32, 0));
        sound = &KTSound::Create(library);  // its library stays down: nothing plays
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path() / "tree", error)) << error;
        worlds = std::make_unique<demo::DemoSaveWorlds>(dir.Path() / "tree", false);
        ASSERT_TRUE(worlds->Ready(error)) << error;
    }
    void TearDown() override
    {
        worlds.reset();
        KTSound::Destroy();
        KTMessenger::DeleteInstance();
        g_launchSettings = saved;
    }
    // A fresh world, the running state set as seeded, and the file read into it.
    bool ReadInto(const std::string& bytes, int seed)
    {
        std::string error;
        std::unique_ptr<KTEngine> world = worlds->NewWorld(error);
        EXPECT_TRUE(world) << error;
        if (!world) return false;
        SetShared(*sound, seed);
        const std::filesystem::path path = dir.Path() / "read";
        WriteFile(path, bytes);
        const bool read = demo::ReadWorldSaveGame(*world, path.string(), error);
        worlds->EndWorld(world);
        return read;
    }

    testsupport::FatalThrows fatal;
    testsupport::ScratchDir dir;
    KTLaunchSettings saved;
    platform::FakeAudioLibrary library;
    KTSound* sound = nullptr;
    std::unique_ptr<demo::DemoSaveWorlds> worlds;
};

TEST_F(WorldSaveSharedState, AReadThatFailsAfterTheirRowsLeavesTheBusAndTheSoundAsTheyWere)
{
    std::string error;
    std::unique_ptr<KTEngine> world = worlds->NewWorld(error);
    ASSERT_TRUE(world) << error;
    for (int i = 0; i < 20; ++i) world->Update();
    SetShared(*sound, 3);
    const Shared inFile = Shared::Now(*sound);
    const std::filesystem::path golden = dir.Path() / "golden";
    ASSERT_TRUE(demo::WriteWorldSaveGame(*world, golden.string(), KTArchiveVersion::Written, error)) << error;
    worlds->EndWorld(world);
    const std::string bytes = ReadFile(golden);

    // The whole file brings its state (the running one is another).
    ASSERT_TRUE(ReadInto(bytes, 2));
    EXPECT_TRUE(Shared::Now(*sound) == inFile);

    // Cut near its end, long after the bus's and the sound system's rows: the running state stays.
    SetShared(*sound, 2);
    const Shared running = Shared::Now(*sound);
    ASSERT_FALSE(running == inFile);
    testsupport::CollectWarnings warnings;
    for (size_t cut : {size_t(1), size_t(3), bytes.size() / 3}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(ReadInto(bytes.substr(0, bytes.size() - cut), 2));
        EXPECT_TRUE(Shared::Now(*sound) == running);
    }
}

}  // namespace
