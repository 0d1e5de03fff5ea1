#pragma once
// The one place the loaders make elements: by kind and class code. The element classes
// register the factory that knows them; a code without a class makes nothing, which the loader
// reports as bad input.

#include <cstdint>

#include "game/level/KTElementKind.h"

class KTEngine;
class KTObjectProfile;
class KTStateHuman;
class KTWorldElement;
class QFFile;

class KTElementFactory {
public:
    virtual ~KTElementFactory() = default;
    // shown: whether the element starts shown (NPCs start hidden until a player character sees
    // them). Null when no class has the code.
    virtual KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) = 0;
    // A player character of the mission file's own ("PRIS"), made and read by its class; null
    // when the record cannot be read. By default it is made by Create and reads its record as
    // every element of a level does.
    virtual KTWorldElement* LoadFromMission(QFFile& file, KTEngine& world);
    // What a savegame makes again whole: a player character bound to its record (none: unbound),
    // an object made from its profile, a bullet ready to read its part; null for any other class.
    // By default each is made by Create.
    virtual KTWorldElement* CreateSaved(KTElementClassCode code, KTStateHuman* character,
                                        const KTObjectProfile* profile);
    // The characters' AI's own savegame part, which the world writes among its rows. Without the
    // elements' factory there is no AI to save: false.
    virtual bool SerializeAI(QFFile& file);
    // The characters' AI's start at the mission's start, once per world. Without the elements'
    // factory there is no AI to start.
    virtual void StartAI(KTEngine& /*world*/) {}

    // The registered factory, or null.
    static KTElementFactory* Get();
    static void Set(KTElementFactory* factory);
};
