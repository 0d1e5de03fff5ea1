#pragma once
// How tests and benchmarks load the demo tree's mission into a world of their own: the level
// "demo" with its mission and script, scripts on, every arrival point given a member so that a
// player character stands on it.

#include <string>

#include "game/world/KTLevelLoad.h"

namespace demo {

KTLevelLoadSettings DemoMissionSettings(const std::string& levelsFolder);
KTLevelLoadHooks DemoMissionHooks();

}  // namespace demo
