#include "game/sequences/KTSequenceManager.h"

#include "game/sequences/KTSequenceElementMovement.h"

namespace {
KTSequenceManager* g_current = nullptr;
KTActorlessCommands* g_actorless = nullptr;
}  // namespace

KTActorlessCommands* KTActorlessCommands::Current() { return g_actorless; }
void KTActorlessCommands::SetCurrent(KTActorlessCommands* runner) { g_actorless = runner; }

KTSequenceManager* KTSequenceManager::Current() { return g_current; }
void KTSequenceManager::SetCurrent(KTSequenceManager* manager) { g_current = manager; }

std::unique_ptr<KTSequenceElement> MakeEmptySequenceElement(uint8_t kind)
{
    switch (kind) {
        case KTSequenceKind::Plain:
            return std::make_unique<KTSequenceElement>(KTSequenceKind::Plain);
        case KTSequenceKind::Damage:
            return std::make_unique<KTSequenceElementDamage>();
        case KTSequenceKind::Generic:
            return std::make_unique<KTSequenceElementGeneric>();
        case KTSequenceKind::Derived:
            return std::make_unique<KTSequenceElementDerived>();
        case KTSequenceKind::Movement:
            return std::make_unique<KTSequenceElementMovement>();
        default:
            return nullptr;
    }
}
