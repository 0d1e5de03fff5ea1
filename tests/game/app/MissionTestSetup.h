#pragma once
// What every test of a running mission sets up and clears: the stepped clock, the mission's
// services, an active application, fresh launch settings and the demo key set.

#include <functional>

#include "GameDataDouble.h"
#include "game/app/KTApplication.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTGameServices.h"
#include "game/app/KTKeyConfig.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTSpriteServices.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformInput.h"
#include "tools/KeySetFiles.h"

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
    std::function<void()> onRelease;
};

inline SpriteDouble& DefaultSprites()
{
    static SpriteDouble sprites;
    return sprites;
}

inline void BeginMissionTest(platform::Clock& clock, KTGameServices& services, KTKeyConfig& keyConfig)
{
    platform::SetClock(&clock);
    KTGameServices::Set(&services);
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
    KTGameServices::Set(nullptr);
    RemoveDefaultGameData();
    DefaultSprites().onRelease = nullptr;
    if (KTServices::Current().sprites == &DefaultSprites()) KTSpriteServices::Set(nullptr);
    platform::SetClock(nullptr);
}

}  // namespace apptest
