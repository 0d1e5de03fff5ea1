#include "tools/DemoMissionLoad.h"

#include <algorithm>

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

void GroupLoadHost::Advance(float step)
{
    steps.push_back(step);
    // Appended rather than "+" + text: GCC 12 at -O3 takes the concatenation for an overlapping copy.
    std::string text = "+";
    text += std::to_string(static_cast<int>(step));
    shown.push_back(text);
}

void GroupLoadHost::AssignGroup(const std::vector<KTCharacterSlot*>& slots)
{
    static int member;
    for (KTCharacterSlot* slot : slots) offered.push_back(*static_cast<KTBeamMePoint*>(slot));
    if (!fillsGroup) return;
    for (size_t i = 0; i < slots.size(); ++i)
        if (onlySlots.empty() || std::find(onlySlots.begin(), onlySlots.end(), i) != onlySlots.end())
            slots[i]->member = reinterpret_cast<KTStateHuman*>(&member);
}

}  // namespace demo
