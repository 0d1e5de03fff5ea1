/*
 * Sets up a load of the demo level outside the game: settings that name it, a host that answers
 * the loader's calls, and sprites read from the tree. The host keeps steps, texts and offered
 * points in order of arrival and fills slots with records it owns. DemoTreeSprites redirects two
 * global launch folders while it lives, so it must exist before sprites are read and stay until
 * they are no longer used.
 */
#include "tools/DemoMissionLoad.h"

#include <algorithm>

#include "game/app/KTLaunchSettings.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTStateHuman.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "tools/SpriteScriptFiles.h"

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
    // The cast drops the fraction, so a step of 12.7 shows as "+12", while steps keeps the full
    // value.
    text += std::to_string(static_cast<int>(step));
    shown.push_back(text);
}

void GroupLoadHost::AssignGroup(const std::vector<KTCharacterSlot*>& slots)
{
    // Without the tables' gangsters: one of the demo's humans script, so that the characters
    // have their figures and walk.
    static const KTCharacterProfile builtIn = [] {
        KTCharacterProfile p;
        p.spriteFile = fixtures::kDemoHumansScript;
        p.spriteProfile = fixtures::DemoHumanProfiles().front();
        return p;
    }();
    // Recorded before the fillsGroup test, so the points are known even when no member is
    // assigned.
    for (KTCharacterSlot* slot : slots) offered.push_back(*static_cast<KTBeamMePoint*>(slot));
    if (!fillsGroup) return;
    std::vector<const KTCharacterProfile*> group;
    for (const auto& profile : KTProfileManager::GetInstance()->GetSoldierTable())
        if (profile->minimumReputation == 0 && profile->characterType == KTCharacterType::Gangster)
            group.push_back(profile.get());
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!onlySlots.empty() && std::find(onlySlots.begin(), onlySlots.end(), i) == onlySlots.end())
            continue;
        // Counting members rather than slots means a skipped slot uses up no profile: on a fresh
        // host with onlySlots holding just 2, slot 2 gets group[0]. The modulo starts the group
        // again when slots outnumber it.
        const KTCharacterProfile* profile = group.empty() ? &builtIn : group[members.size() % group.size()];
        members.push_back(std::make_unique<KTStateHuman>(profile));
        slots[i]->member = members.back().get();
    }
}

DemoTreeSprites::DemoTreeSprites(const std::filesystem::path& root)
    : m_previous(g_launchSettings.animationsFolder),
      m_previousCharacters(g_launchSettings.charactersFolder),
      m_frames(std::make_unique<KTFrameHolder>()),
      m_profiles(std::make_unique<KTProfileManager>((root / "Data" / "Configuration").string()))
{
    g_launchSettings.animationsFolder = (root / "Data" / "Animations").string();
    g_launchSettings.charactersFolder = (root / "Data" / "Characters").string();
    // The bank is found by its name in the current folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
    m_frames->Load();
    std::filesystem::current_path(previous);
}

DemoTreeSprites::~DemoTreeSprites()
{
    // The profiles read from the tree go with it.
    KTSpriteScriptor::DeleteInstance();
    // Without these resets the members would go in reverse order of declaration, the profiles
    // before the frames.
    m_frames.reset();
    m_profiles.reset();
    g_launchSettings.animationsFolder = m_previous;
    g_launchSettings.charactersFolder = m_previousCharacters;
}

}  // namespace demo
