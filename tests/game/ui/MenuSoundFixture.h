#pragma once
// The sound system on the recording fake with a menu bank of groups 2, 11, 20 and 42 (sounds 0
// and 1 each) and registered as the instance, so that the menus' sound maps reach it. Played()
// names the menu sounds that the fake was told to play since the last look, in order (read at
// once, while the samples played are still loaded).

#include <string>
#include <vector>

#include "game/sound/SoundFixture.h"

namespace menusound {

class MenuSoundTest : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        soundtest::SoundTest::SetUp();
        fixtures::FxBankBuilder bank;
        for (uint32_t group : {2u, 11u, 20u, 42u}) {
            const std::string stem = "g" + std::to_string(group) + "s";
            bank.Group(0, group, 0, {stem + "0.wav", stem + "1.wav"});
            Wav("menu/" + stem + "0.wav", 100);
            Wav("menu/" + stem + "1.wav", 100);
        }
        sound.cache.ReadMenuBank(bank.Build(), "menu.fxg");
        sound.levelActive = false;
        sound.CreateSound();
    }
    void TearDown() override
    {
        sound.DestroySound();
        soundtest::SoundTest::TearDown();
    }

    std::vector<uint32_t> Played()
    {
        std::vector<uint32_t> ids;
        const std::vector<std::string> calls = library.Calls();
        for (size_t i = m_seen; i < calls.size(); ++i) {
            const std::string& call = calls[i];
            if (call.rfind("PlaySound(", 0) != 0) continue;
            const size_t comma = call.find(", ");
            const uint32_t sample = uint32_t(std::stoul(call.substr(comma + 2)));
            for (const auto& [id, entry] : sound.cache.MenuSounds())
                if (entry->sample == sample) ids.push_back(id);
        }
        m_seen = calls.size();
        return ids;
    }

private:
    size_t m_seen = 0;
};

}  // namespace menusound
