/*
 * Keeps one non-owning pointer to the installed overlay, null until SetCurrent.
 */
#include "game/level/KTLevelDebugDraw.h"

namespace {
KTLevelDebugDraw* g_overlay = nullptr;
}

KTLevelDebugDraw* KTLevelDebugDraw::Current() { return g_overlay; }
void KTLevelDebugDraw::SetCurrent(KTLevelDebugDraw* overlay) { g_overlay = overlay; }
