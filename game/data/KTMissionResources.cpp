#include "game/data/KTMissionResources.h"

#include <atomic>

namespace {

// Read from the input thread's callers as well.
std::atomic<KTMissionResources*> g_current{nullptr};

}  // namespace

KTMissionResources* KTMissionResources::Get() { return g_current.load(); }

void KTMissionResources::Set(KTMissionResources* resources) { g_current = resources; }
