#include "game/data/KTMissionResources.h"

#include <atomic>

namespace {

// Read from the input thread's callers as well.
std::atomic<KTMissionResources*> g_current{nullptr};

}  // namespace

KTMissionResources& KTMissionResources::Get()
{
    static KTMissionResourcesStandIn standIn;
    KTMissionResources* current = g_current.load();
    return current ? *current : standIn;
}

void KTMissionResources::Set(KTMissionResources* resources) { g_current = resources; }
