#pragma once
// A console whose overlay is a recorder and whose settings live in a scratch folder of their
// own (MARROWGATE_CONFIG_DIR), so that no player's setting unlocks it; the unlock word's
// digest can be written there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/app/KTArchive.h"
#include "game/app/KTLaunchSettings.h"
#include "game/console/KTCheatConsole.h"
#include "game/console/KTConsoleOverlay.h"
#include "platform/PlatformRegistry.h"
#include "support/TestSupport.h"

namespace consoletest {

// What the console wrote: "print L", "markup L", "input C|L" (cursor and line), "hide".
class RecordingOverlay : public KTConsoleOverlay {
public:
    void Print(const std::string& line) override { calls.push_back("print " + line); }
    void PrintMarkup(const std::string& line) override { calls.push_back("markup " + line); }
    void DrawInput(uint16_t cursor, const std::string& line) override
    {
        calls.push_back("input " + std::to_string(cursor) + "|" + line);
    }
    void Hide() override { calls.push_back("hide"); }

    // The calls of one kind ("print ", "markup ", "input "), without the kind.
    std::vector<std::string> Of(const std::string& kind) const
    {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.rfind(kind, 0) == 0) out.push_back(call.substr(kind.size()));
        return out;
    }
    std::vector<std::string> calls;
};

// MARROWGATE_CONFIG_DIR set to a scratch folder for the object's life.
class ScratchSettings {
public:
    ScratchSettings()
    {
        if (const char* old = std::getenv("MARROWGATE_CONFIG_DIR")) m_previous = old;
        setenv("MARROWGATE_CONFIG_DIR", m_folder.Path().c_str(), 1);
    }
    ~ScratchSettings()
    {
        if (m_previous)
            setenv("MARROWGATE_CONFIG_DIR", m_previous->c_str(), 1);
        else
            unsetenv("MARROWGATE_CONFIG_DIR");
    }
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

    // The unlock setting's value as it is stored.
    void SetDigest(const std::string& digest)
    {
        ASSERT_EQ(platform::Registry::CreateKey(kProductRegistryKey), platform::RegistryStatus::Ok);
        ASSERT_EQ(
            platform::Registry::SetString(kProductRegistryKey, KTCheatConsole::kUnlockDigestValue, digest),
            platform::RegistryStatus::Ok);
    }

private:
    testsupport::ScratchDir m_folder;
    std::optional<std::string> m_previous;
};

inline const char* const kTestWord = "OPENSESAME";

inline std::string DigestOf(const std::string& word) { return ComputeClassSignature(word).HexDigest(); }

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() { KTConsoleOverlay::Set(&overlay); }
    ~ConsoleTest() override { KTConsoleOverlay::Set(nullptr); }

    // Each character as its key code.
    bool Type(const std::string& text)
    {
        bool open = true;
        for (char c : text) open = console->OnKey(static_cast<uint8_t>(c));
        return open;
    }
    bool Enter(const std::string& text)
    {
        Type(text);
        return console->OnKey(KTCheatConsole::kReturn);
    }
    // The console unlocked with the test word, its output forgotten.
    void Unlock()
    {
        settings.SetDigest(DigestOf(kTestWord));
        Enter(kTestWord);
        ASSERT_FALSE(console->IsLocked());
        overlay.calls.clear();
    }

    RecordingOverlay overlay;
    ScratchSettings settings;
    std::unique_ptr<KTCheatConsole> console = std::make_unique<KTCheatConsole>();
};

}  // namespace consoletest
