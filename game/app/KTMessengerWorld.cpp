/*
 * Keeps one program-wide pointer without owning it; Set replaces it.
 */
#include "game/app/KTMessengerWorld.h"

namespace {
KTMessengerWorld* g_world = nullptr;
}

KTMessengerWorld* KTMessengerWorld::Get() { return g_world; }

void KTMessengerWorld::Set(KTMessengerWorld* world) { g_world = world; }
