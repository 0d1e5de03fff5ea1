/*
 * Wraps the program's frame loop and world step: each override runs the base first, records its
 * result and returns it unchanged.
 */
#include "support/DemoProgram.h"

namespace testsupport {

KTMissionEnd DemoEndedMissions::RunFrameLoop()
{
    KTMissionEnd end = KTGameMissionServices::RunFrameLoop();
    codes.push_back(end.code);
    return end;
}

EndCode DemoPlayedWorld::UpdateWorld()
{
    const EndCode code = KTWorldServices::UpdateWorld();
    ++steps;
    if (code != EndCode::None) ends.push_back(code);
    // Skipped on the step that ends the mission; steps is already raised, so the first turn gets
    // 1.
    if (code == EndCode::None && player && World()) player(*World(), steps);
    return code;
}

}  // namespace testsupport
