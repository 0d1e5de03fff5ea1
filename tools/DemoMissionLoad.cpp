#include "tools/DemoMissionLoad.h"

namespace demo {

KTLevelLoadSettings DemoMissionSettings(const std::string& levelsFolder)
{
    KTLevelLoadSettings settings;
    settings.folder = levelsFolder;
    settings.protoLevelName = "demo";
    settings.missionFileName = "demo";
    settings.scriptsOn = true;
    return settings;
}

KTLevelLoadHooks DemoMissionHooks()
{
    KTLevelLoadHooks hooks;
    hooks.assignGroup = [](const std::vector<KTCharacterSlot*>& slots) {
        // The load only asks whether a slot has a member; no campaign record is read.
        static int member;
        for (KTCharacterSlot* slot : slots) slot->member = reinterpret_cast<KTStateHuman*>(&member);
    };
    return hooks;
}

}  // namespace demo
