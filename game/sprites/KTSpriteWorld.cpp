/*
 * Keeps one pointer to the registered world, without owning it; null until set.
 */
#include "game/sprites/KTSpriteWorld.h"

namespace {
KTSpriteWorld* g_world = nullptr;
}

KTSpriteWorld* KTSpriteWorld::Current() { return g_world; }
void KTSpriteWorld::SetCurrent(KTSpriteWorld* world) { g_world = world; }
