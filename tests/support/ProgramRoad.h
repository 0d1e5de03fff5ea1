#pragma once
// Running the whole program in the test process: the process-wide state it leaves set is reset
// before and after, and a player thread pushes key or window events while a mission runs.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace testsupport {

// Search paths, the application's flags and the input system as a fresh process has them;
// afterwards also no file-not-found callback.
void ResetProgramState();
void EndProgramState();

// KTApplication::Run with no arguments while a player pushes the events, again and again, each
// time a mission is running; checks that the run ended within 20 seconds. sawMission tells
// whether a mission ran.
int32_t RunProgramWhilePushing(const std::atomic<bool>& missionRunning, const std::vector<SDL_Event>& events,
                               std::atomic<bool>& sawMission);

}  // namespace testsupport
