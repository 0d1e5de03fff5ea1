#pragma once
// The demo level for the world services' tests: the level's and the patches' effects, the cart,
// the NPCs and the objects read their records as they do, and a savegame makes its elements
// again as the program does; every other kind is a test element.

#include "WorldFixture.h"
#include "game/elements/KTElementsFactory.h"
#include "game/world/KTElementFactory.h"

namespace worldtest {

struct DemoRecordFactory : KTElementFactory {
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override
    {
        if (KTElementKind::CategoryOf(kind) == KTElementCategory::Effect ||
            code == KTElementClassCode::Mobile || code == KTElementClassCode::Civilian ||
            code == KTElementClassCode::Soldier || code == KTElementClassCode::Object)
            return KTElementsFactory().Create(kind, code, shown);
        return new TestElement(kind);
    }
    KTWorldElement* LoadFromMission(QFFile& file, KTEngine& world) override
    {
        return KTElementsFactory().LoadFromMission(file, world);
    }
    KTWorldElement* CreateSaved(KTElementClassCode code, KTStateHuman* character,
                                const KTObjectProfile* profile) override
    {
        return KTElementsFactory().CreateSaved(code, character, profile);
    }
    bool SerializeAI(QFFile& file) override { return KTElementsFactory().SerializeAI(file); }
};

}  // namespace worldtest
