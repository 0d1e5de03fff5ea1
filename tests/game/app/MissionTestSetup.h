#pragma once
// What every test of a running mission sets up and clears: the stepped clock, the mission's
// services, an active application, fresh launch settings and the demo key set.

#include <functional>
#include <memory>
#include <string>

#include "GameDataDouble.h"
#include "QFLibNG/QFFont.h"
#include "game/app/KTApplication.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTKeyConfig.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTSpriteServices.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformInput.h"
#include "support/SilentSound.h"
#include "tools/KeySetFiles.h"
#include "tools/SilentInterface.h"

namespace apptest {

// The game data of a test that installs none of its own.
inline GameDataDouble& DefaultGameData()
{
    static GameDataDouble data;
    return data;
}

inline void InstallDefaultGameData()
{
    if (!KTServices::Current().gameData) KTGameDataServices::Set(&DefaultGameData());
}

inline void RemoveDefaultGameData()
{
    if (KTServices::Current().gameData == &DefaultGameData()) KTGameDataServices::Set(nullptr);
}

// The sprites of a test that installs none of its own: no frame holder; a test that watches the
// release of the frames sets the hook.
class SpriteDouble : public KTSpriteServices {
public:
    void CreateFrameHolder() override {}
    void LoadSpriteBank() override {}
    void ReleaseAllFrames() override
    {
        if (onRelease) onRelease();
    }
    void DestroyFrameHolder() override {}
    void DeleteSpriteScriptor() override {}
    std::unique_ptr<QFFont> GetFont(const std::string& name) override
    {
        return fonts ? fonts(name) : nullptr;
    }
    std::function<void()> onRelease;
    std::function<std::unique_ptr<QFFont>(const std::string&)> fonts;
};

inline SpriteDouble& DefaultSprites()
{
    static SpriteDouble sprites;
    return sprites;
}

inline testsupport::SilentSound& DefaultSound()
{
    static testsupport::SilentSound sound;
    return sound;
}

inline fixtures::SilentInterface& DefaultInterface()
{
    static fixtures::SilentInterface ui;
    return ui;
}

// The running mission's seams of the set are installed (the others and its null entries stay
// stand-ins); the game data is the default one unless one is installed, the sound and the
// interface silent ones unless the set has its own.
inline void BeginMissionTest(platform::Clock& clock, const KTServiceSet& seams, KTKeyConfig& keyConfig)
{
    platform::SetClock(&clock);
    KTServiceSet set = KTServices::Current();
    set.world = seams.world;
    set.ui = seams.ui ? seams.ui : &DefaultInterface();
    set.sound = seams.sound ? seams.sound : &DefaultSound();
    set.script = seams.script;
    set.pages = seams.pages;
    set.console = seams.console;
    set.sprites = seams.sprites;
    KTServices::Install(set);
    InstallDefaultGameData();
    if (!KTServices::Current().sprites) KTSpriteServices::Set(&DefaultSprites());
    KTApplication::ResetFlags();
    KTApplication::SetActive(true);
    g_launchSettings = KTLaunchSettings{};
    const fixtures::KeySet& keys = fixtures::DemoKeySet(0);
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) keyConfig.KeyAt(i) = keys[i];
    KTGameInputTranslator::SetCurrentKeyConfig(&keyConfig);
    platform::InputSystem::Get().ResetForTests();
}

// After the game object is gone.
inline void EndMissionTest()
{
    KTMessenger::DeleteInstance();
    KTGameInputTranslator::SetCurrentKeyConfig(nullptr);
    KTApplication::ResetFlags();
    KTServiceSet set = KTServices::Current();
    set.world = nullptr;
    set.ui = nullptr;
    set.sound = nullptr;
    set.script = nullptr;
    set.pages = nullptr;
    set.console = nullptr;
    set.sprites = nullptr;
    KTServices::Install(set);
    RemoveDefaultGameData();
    DefaultSprites().onRelease = nullptr;
    if (KTServices::Current().sprites == &DefaultSprites()) KTSpriteServices::Set(nullptr);
    platform::SetClock(nullptr);
}

}  // namespace apptest
