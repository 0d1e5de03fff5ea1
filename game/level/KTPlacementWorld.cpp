/*
 * Keeps one pointer to the current world for placement code to fetch, and by default offers the
 * whole element list as near.
 */
#include "game/level/KTPlacementWorld.h"

namespace {
KTPlacementWorld* g_world = nullptr;
}

void KTPlacementWorld::ElementsNear(const QFGeoBoundingBox2D&, std::vector<KTPlacementElement*>& out) const
{
    const uint32_t n = ElementCount();
    for (uint32_t i = 0; i < n; ++i) out.push_back(ElementAt(i));
}

KTPlacementWorld* KTPlacementWorld::Current() { return g_world; }
void KTPlacementWorld::SetCurrent(KTPlacementWorld* world) { g_world = world; }
