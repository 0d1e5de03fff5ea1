#include "game/script/KTScriptElementNatives.h"

#include "QFLibNG/QFErrorReporter.h"
#include "game/level/KTElementKind.h"
#include "game/script/KTScript.h"
#include "game/world/KTWorldElement.h"

namespace KTScriptElementNatives {

bool IsActorPC(uint32_t actor)
{
    if (actor == 0) return false;
    const KTWorldElement* element = KTScript::Element(actor);
    if (!element) {
        ReportError(false, "KTScript", __LINE__, "ACHTUNG : Script error (\"IsActorPC\") : invalid actor !");
        return false;
    }
    return KTElementKind::IsPlayerCharacter(element->Kind());
}

}  // namespace KTScriptElementNatives
