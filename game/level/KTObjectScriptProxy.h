/*
 * Turns each kind of activation into a call of the script handler with the same name, passing the
 * acting element as the only argument. The handlers' results are dropped, so a script can't answer
 * an activation through its return value.
 */
#pragma once
// The handlers of a scripted target's class: its start, and how an element activated it.

#include <cstdint>

#include "game/level/KTScriptHandle.h"
#include "game/level/KTScriptProxy.h"

class KTObjectScriptProxy : public KTScriptProxy {
public:
    explicit KTObjectScriptProxy(KTScriptable* target) : KTScriptProxy(target) {}

    void Initialize() const { Run("Initialize", {}, 0); }
    void ActivatedByShot(int32_t actingId) const { Activated("ActivatedByShot", actingId); }
    void ActivatedByOpen(int32_t actingId) const { Activated("ActivatedByOpen", actingId); }
    void ActivatedByHand(int32_t actingId) const { Activated("ActivatedByHand", actingId); }
    void ActivatedByExploded(int32_t actingId) const { Activated("ActivatedByExploded", actingId); }
    void ActivatedByHit(int32_t actingId) const { Activated("ActivatedByHit", actingId); }

private:
    // The raw element id is wrapped as a script handle before the call.
    void Activated(const char* handler, int32_t actingId) const
    {
        Run(handler, {KTScriptHandle::Element(actingId)}, 0);
    }
};
