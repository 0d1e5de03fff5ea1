#include "game/level/KTLevelWorld.h"

namespace {
KTLevelWorld* g_world = nullptr;
}

KTLevelWorld* KTLevelWorld::Current() { return g_world; }
void KTLevelWorld::SetCurrent(KTLevelWorld* world) { g_world = world; }
