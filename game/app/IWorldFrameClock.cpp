/*
 * Holds the one registered clock as a plain pointer it does not own, so whoever registers it must
 * unregister it.
 */
#include "game/app/IWorldFrameClock.h"

namespace {
IWorldFrameClock* g_worldFrameClock = nullptr;
}

IWorldFrameClock* IWorldFrameClock::GetInstance() { return g_worldFrameClock; }

void IWorldFrameClock::SetInstance(IWorldFrameClock* clock) { g_worldFrameClock = clock; }

uint32_t IWorldFrameClock::CurrentFrame()
{
    return g_worldFrameClock ? g_worldFrameClock->GetFrameCounter() : 0;
}
