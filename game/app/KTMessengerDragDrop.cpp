/*
 * Keeps one program-wide provider and runs it on each Obtain, so creating and owning the manager
 * stays the provider's business.
 */
#include "game/app/KTMessengerDragDrop.h"

namespace {
KTMessengerDragDrop::Provider& CurrentProvider()
{
    static KTMessengerDragDrop::Provider provider;
    return provider;
}
}  // namespace

void KTMessengerDragDrop::SetProvider(Provider provider) { CurrentProvider() = std::move(provider); }

KTMessengerDragDrop* KTMessengerDragDrop::Obtain()
{
    const Provider& provider = CurrentProvider();
    return provider ? provider() : nullptr;
}
