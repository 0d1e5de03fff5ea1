#include "game/world/KTElementFactory.h"

#include "game/world/KTWorldElement.h"

namespace {
KTElementFactory* g_factory = nullptr;
}

KTElementFactory* KTElementFactory::Get() { return g_factory; }
void KTElementFactory::Set(KTElementFactory* factory) { g_factory = factory; }

KTWorldElement* KTElementFactory::LoadFromMission(QFFile& file, KTEngine& world)
{
    KTWorldElement* element =
        Create(KTElementKind::PlayerCharacter, KTElementClassCode::PlayerCharacter, true);
    if (element && !element->LoadFromLevel(file, world)) {
        delete element;
        return nullptr;
    }
    return element;
}
