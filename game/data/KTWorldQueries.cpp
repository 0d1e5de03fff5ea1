/*
 * Gives access to the current mission world through one atomic pointer, which does not own it.
 */
#include "game/data/KTWorldQueries.h"
#include "game/data/KTCurrentWorldQueries.h"

#include <atomic>

namespace {

// Read from the input thread's callers as well.
std::atomic<KTWorldQueries*> g_current{nullptr};

}  // namespace

KTWorldQueries& KTWorldQueries::Get()
{
    // With this fallback, callers can use the result without a null check.
    static KTWorldQueriesStandIn standIn;
    KTWorldQueries* current = g_current.load();
    return current ? *current : standIn;
}

void KTWorldQueries::Set(KTWorldQueries* world) { g_current = world; }

KTWorldQueries* KTInstalledWorldQueries() { return g_current.load(); }
