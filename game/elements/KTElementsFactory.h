#pragma once
// The program's element factory: every element the level files, the patches and the savegame
// make is built as its class, chosen by its class code. A code with no class of its own (the NPC
// base, a stepping mobile, a code no element carries) makes nothing, and the caller reports it.

#include <cstdint>

#include "game/world/KTElementFactory.h"

class KTElementsFactory : public KTElementFactory {
public:
    // Null for a code without a class.
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override;
    // The mission file's own player character, made and read by its class.
    KTWorldElement* LoadFromMission(QFFile& file, KTEngine& world) override;
    // The player character bound to its record with notice (one of its own when the savegame
    // names none, for its part to fill), the object made from its profile
    // (detected by the player characters) outside any world, the bullet prepared without a model.
    KTWorldElement* CreateSaved(KTElementClassCode code, KTStateHuman* character,
                                const KTObjectProfile* profile) override;
    bool SerializeAI(QFFile& file) override;
    void StartAI(KTEngine& world) override;
};
