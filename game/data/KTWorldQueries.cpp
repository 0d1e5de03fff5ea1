#include "game/data/KTWorldQueries.h"

#include "game/app/KTServicePointer.h"

namespace {

using Pointer = KTServicePointer<KTWorldQueries, KTWorldQueriesStandIn>;

}  // namespace

KTWorldQueries& KTWorldQueries::Get() { return Pointer::Get(); }
void KTWorldQueries::Set(KTWorldQueries* world) { Pointer::Set(world); }
