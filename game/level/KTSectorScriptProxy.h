#pragma once
// The handlers of a script zone's class: its start, and an element crossing its outline, which
// is the current self while its handler runs.

#include <cstdint>

#include "game/level/KTScriptHandle.h"
#include "game/level/KTScriptProxy.h"

class KTSectorScriptProxy : public KTScriptProxy {
public:
    explicit KTSectorScriptProxy(KTScriptable* zone) : KTScriptProxy(zone) {}

    void Initialize() const { Run("Initialize", {}, 0); }
    void EnterZone(int32_t elementId) const
    {
        Run("EnterZone", {KTScriptHandle::Element(elementId)}, 0, elementId);
    }
    void ExitZone(int32_t elementId) const
    {
        Run("ExitZone", {KTScriptHandle::Element(elementId)}, 0, elementId);
    }
};
