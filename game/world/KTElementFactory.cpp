/*
 * Keeps the registered factory and supplies the default ways of making elements, all of which go
 * through the virtual Create of the derived factory. Set only stores the pointer: a factory it
 * replaces is not deleted.
 */
#include "game/world/KTElementFactory.h"

#include "QFLibNG/QFErrorReporter.h"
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
    // A null from Create is passed on as it is. An element whose record cannot be read is deleted
    // here, so the caller never receives a half-read one.
    if (element && !element->LoadFromLevel(file, world)) {
        delete element;
        return nullptr;
    }
    return element;
}

KTWorldElement* KTElementFactory::CreateSaved(KTElementClassCode code, KTStateHuman* character,
                                              const KTObjectProfile* /*profile*/)
{
    KTWorldElement* element = nullptr;
    switch (code) {
        case KTElementClassCode::PlayerCharacter:
            element = Create(KTElementKind::PlayerCharacter, code, true);
            // Without a character the element is still returned, unbound.
            if (element && character) element->BindCharacter(character);
            break;
        case KTElementClassCode::Object:
            element = Create(KTElementKind::Object, code, false);
            break;
        case KTElementClassCode::Bullet:
            element = Create(KTElementKind::Bullet, code, true);
            break;
        default:
            break;
    }
    return element;
}

bool KTElementFactory::SerializeAI(QFFile& /*file*/)
{
    return ReportError(false, "KTengine", __LINE__, "Serialize failed reason is %s", "no AI to save");
}
