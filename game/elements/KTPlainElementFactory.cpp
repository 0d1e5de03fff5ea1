#include "game/elements/KTPlainElementFactory.h"

#include "game/elements/KTElement.h"

KTWorldElement* KTPlainElementFactory::Create(uint32_t kind, KTElementClassCode code, bool shown)
{
    auto* element = new KTElement(kind, shown);
    element->SetClassCode(code);
    return element;
}
