#pragma once
// The handlers of the mission's "StartUp" class, bound to the mission world. They run with the
// current self of their caller: outside every handler, none.

#include <cstdint>

#include "game/level/KTScriptProxy.h"

class KTMissionScriptProxy : public KTScriptProxy {
public:
    explicit KTMissionScriptProxy(KTScriptable* world) : KTScriptProxy(world) {}

    void Initialize() const { Run("Initialize", {0}, 0); }
    void Hourglass(int32_t seconds) const { Run("Hourglass", {static_cast<uint32_t>(seconds)}, 0); }
    // 1 the mission is won, 2 it is lost, anything else: it goes on.
    int32_t CheckVictoryCondition(int32_t seconds) const
    {
        return Run("CheckVictoryCondition", {static_cast<uint32_t>(seconds)}, 0);
    }
    void ProcessMessage(int32_t message, int32_t first, int32_t second) const
    {
        Run("ProcessMessage",
            {static_cast<uint32_t>(message), static_cast<uint32_t>(first), static_cast<uint32_t>(second)}, 0);
    }
    void Finalize() const { Run("Finalize", {0}, 0); }
    // Looked up first: a class may go without it, and then nothing is said.
    bool HasPostInitialize() const { return Has("PostInitialize"); }
    void PostInitialize() const
    {
        if (HasPostInitialize()) Run("PostInitialize", {}, 0);
    }
};
