#pragma once
// The parts a test puts in place of the program's own when it plays the demo mission: the
// running missions that keep what each frame loop gave the main loop, and the mission world that
// gives the player a turn after each of its steps (on the world's own thread).

#include <cstdint>
#include <functional>
#include <vector>

#include "game/app/KTGameMissionServices.h"
#include "game/world/KTWorldServices.h"

namespace testsupport {

class DemoEndedMissions : public KTGameMissionServices {
public:
    KTMissionEnd RunFrameLoop() override;
    std::vector<EndCode> codes;
};

// The step that ends the mission keeps its end code.
class DemoPlayedWorld : public KTWorldServices {
public:
    EndCode UpdateWorld() override;
    std::function<void(KTEngine&, int32_t)> player;
    int32_t steps = 0;
    std::vector<EndCode> ends;
};

}  // namespace testsupport
