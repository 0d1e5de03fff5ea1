#pragma once
// A sound system over the recording fake with a stepped clock, a sounds folder of tone files
// (at 1000 Hz, so that a sample's frames are its milliseconds), a level running, and a world
// whose band 1 starts at y 1000 and whose speakers record the speeches they are told ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "game/sound/KTExclamationTable.h"
#include "game/sound/KTSound.h"
#include "platform/PlatformAudioFake.h"
#include "platform/PlatformClock.h"
#include "support/TestSupport.h"
#include "tools/FxBankFiles.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/ResFileBuilder.h"
#include "tools/WavFiles.h"

namespace soundtest {

class Speaker : public KTSoundSpeaker {
public:
    explicit Speaker(int32_t id) : m_id(id) {}
    void OnSpeechEnded(uint16_t index) override { ended.push_back(index); }
    int32_t SpeakerId() const override { return m_id; }
    std::vector<uint16_t> ended;

private:
    int32_t m_id;
};

class World : public KTSoundWorld {
public:
    int32_t CoordinateToBand(float y) const override { return y >= 1000.0f ? 1 : 0; }
    KTSoundSpeaker* FindSpeaker(int32_t id) override
    {
        const auto found = speakers.find(id);
        return found == speakers.end() ? nullptr : found->second;
    }
    std::map<int32_t, KTSoundSpeaker*> speakers;
};

// One character (table 0x00050000) with one exclamation of one sound.
class OneCharacter : public KTExclamationTable {
public:
    const std::vector<KTExclamationEntry>& GetEntries() override { return entries; }
    std::vector<KTExclamationEntry> entries{{0x00050000, 7000, {{0}}}};
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = g_launchSettings;
        g_launchSettings.soundsFolder = (dir.Path() / "Sounds").string();
        g_launchSettings.checkSoundData = false;
        platform::SetClock(&clock);
        clock.Advance(100000);
        ASSERT_TRUE(library.Init(44100, 32, 0));
        sound.libraryUp = true;
        sound.levelActive = true;
        sound.ResizeChannels(library.MaxChannels());
        sound.SetWorld(&world);
        sound.SetListener(QFGeoPoint2D{500, 500}, 0);
        sound.attributeRefresh = false;
        KTSound::EffectsToPlay().clear();
    }
    void TearDown() override
    {
        KTSound::EffectsToPlay().clear();
        platform::SetClock(nullptr);
        g_launchSettings = m_saved;
    }

    // A tone file below the sounds folder, ms milliseconds long.
    void Wav(const std::string& name, uint32_t ms)
    {
        fixtures::WavFormat format;
        format.rate = 1000;
        fixtures::WriteToneWav(dir / ("Sounds/" + name), ms, format, 100.0);
    }
    // Effects of these ids and lengths, one sample each.
    void Effects(const std::vector<std::pair<uint32_t, uint32_t>>& idsAndMs)
    {
        fixtures::FxBankBuilder bank;
        for (const auto& [id, ms] : idsAndMs) {
            const std::string name = "effect" + std::to_string(id);
            bank.Single(id, name);
            Wav(name + ".wav", ms);
        }
        sound.cache.ReadFxBank(bank.Build(), "bank");
    }
    // The character's one exclamation, ms long.
    void Speech(uint32_t ms)
    {
        testsupport::WriteFile(dir.Path() / "actors.res",
                               fixtures::ResFileBuilder().Wave(7000, {"hey.wav"}).Build());
        m_resources = std::make_unique<QFResourceManager>(m_host);
        ASSERT_TRUE(m_resources->AddResourceFile(dir / "actors.res"));
        Wav("Exclamations/hey.wav", ms);
        OneCharacter table;
        KTExclamationTable::Set(&table);
        sound.cache.LoadExclamations();
        KTExclamationTable::Set(nullptr);
    }
    void Update()
    {
        sound.PlayEffects();
        sound.UpdateRequests();
    }
    size_t Plays() const { return library.CountCalls("PlaySound"); }
    // The arguments of the last call of that name, or empty.
    std::string Last(const std::string& name) const
    {
        const std::vector<std::string> calls = library.Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->rfind(name + "(", 0) == 0) return *it;
        return {};
    }

    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    platform::SteppedClock clock;
    platform::FakeAudioLibrary library;
    KTSound sound{library};
    World world;

private:
    fixtures::MemorySurfaceHost m_host;
    std::unique_ptr<QFResourceManager> m_resources;
    KTLaunchSettings m_saved;
};

}  // namespace soundtest
