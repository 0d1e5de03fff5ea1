#pragma once
// The one place the loaders make elements: by kind and class code. The element classes
// register the factory that knows them; a code without a class makes nothing, which the loader
// reports as bad input.

#include <cstdint>

#include "game/level/KTElementKind.h"

class KTEngine;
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

    // The registered factory, or null.
    static KTElementFactory* Get();
    static void Set(KTElementFactory* factory);
};
