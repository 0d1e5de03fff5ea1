#pragma once
// The mission script's handlers that the world's end test runs, each with the 25-step count:
// "Hourglass", "CheckVictoryCondition" (1 won, 2 lost, anything else goes on) and "Finalize";
// and "ProcessMessage" with the three values of a message a recorded sequence sent to no actor.
// The script natives' owner installs them; without them no handler runs.

#include <cstdint>

class KTWorldMissionScript {
public:
    virtual ~KTWorldMissionScript() = default;
    virtual void RunHourglass(int32_t step) = 0;
    virtual int32_t CheckVictoryCondition(int32_t step) = 0;
    virtual void RunFinalize(int32_t value) = 0;
    virtual void ProcessMessage(int32_t /*value*/, int32_t /*first*/, int32_t /*second*/) {}
};
