/*
 * Holds the one current world pointer, unowned, null until set.
 */
#include "game/navigation/KTShadowWorld.h"

namespace {
KTShadowWorld* g_world = nullptr;
}

KTShadowWorld* KTShadowWorld::Current() { return g_world; }
void KTShadowWorld::SetCurrent(KTShadowWorld* world) { g_world = world; }
