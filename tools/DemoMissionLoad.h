#pragma once
// How tests and benchmarks load the demo tree's mission into a world of their own: the level
// "demo" with its mission and script, scripts on, every arrival point given a member so that a
// player character stands on it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/data/KTStateHuman.h"
#include "game/world/KTLevelLoad.h"

class KTFrameHolder;
class KTProfileManager;

namespace demo {

KTLevelLoadSettings DemoMissionSettings(const std::string& levelsFolder);

// A level load's host for tests: every beam-me slot gets a member, or only the slots listed in
// onlySlots, or none with fillsGroup cleared. Each member is a record of its own, made as a new
// campaign makes its group: from the soldier table's characters of the gangsters' side that
// need no reputation, in table order, so that a savegame names each by its profile and reads it
// back. A table without them (a test's own level) gives every member the demo's built-in
// gangster. The records live as long as the host: a world's characters must not act once the
// host that filled its group is gone. The points offered are kept, and the loading screen's
// steps and texts in their order ("+step" for a step).
class GroupLoadHost : public KTLevelLoadHost {
public:
    void Advance(float step) override;
    void Print(const char* text) override { shown.emplace_back(text); }
    void AssignGroup(const std::vector<KTCharacterSlot*>& slots) override;

    bool fillsGroup = true;
    std::vector<size_t> onlySlots;
    std::vector<KTBeamMePoint> offered;
    std::vector<float> steps;
    std::vector<std::string> shown;
    std::vector<std::unique_ptr<KTStateHuman>> members;  // in the order of the slots they fill
};

// While it lives, effects and characters have their sprites: the tree's sprite bank is loaded
// into a frame holder, and the sprite scripts of effects (the patches' and the level's) and of
// characters are read from the tree's animations and characters folders; the profiles read go
// with it. The tree's profile tables are the game data's, so that the mission's civilians and
// soldiers find their rows.
class DemoTreeSprites {
public:
    explicit DemoTreeSprites(const std::filesystem::path& root);
    ~DemoTreeSprites();
    DemoTreeSprites(const DemoTreeSprites&) = delete;
    DemoTreeSprites& operator=(const DemoTreeSprites&) = delete;

private:
    std::string m_previous, m_previousCharacters;
    std::unique_ptr<KTFrameHolder> m_frames;
    std::unique_ptr<KTProfileManager> m_profiles;
};

}  // namespace demo
