#pragma once
// The handlers of a way point's class: its start, and an element reaching it.

#include <cstdint>

#include "game/level/KTScriptHandle.h"
#include "game/level/KTScriptProxy.h"

class KTPathScriptProxy : public KTScriptProxy {
public:
    explicit KTPathScriptProxy(KTScriptable* point) : KTScriptProxy(point) {}

    void Initialize() const { Run("Initialize", {}, 0); }
    void ReachPoint(int32_t arrivingId) const { Run("ReachPoint", {KTScriptHandle::Element(arrivingId)}, 0); }
};
