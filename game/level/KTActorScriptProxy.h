#pragma once
// The handlers of an actor's class (an NPC's or a PC's).

#include <cstdint>

#include "game/level/KTScriptHandle.h"
#include "game/level/KTScriptProxy.h"

class KTActorScriptProxy : public KTScriptProxy {
public:
    // What "FilterAIEvent" answers when nothing runs: the AI keeps the event.
    static constexpr int32_t KeepEvent = 1;

    KTActorScriptProxy(KTScriptable* actor, int32_t actorId) : KTScriptProxy(actor), m_actorId(actorId) {}

    // Its class was bound; an NPC loaded from the level is the current self meanwhile.
    void Initialize(bool asSelf) const { Run("Initialize", {}, 0, asSelf ? m_actorId : KeepSelf); }
    void ActionChange(int32_t action, int32_t previous) const
    {
        Run("ActionChange", {static_cast<uint32_t>(action), static_cast<uint32_t>(previous)}, 0, m_actorId);
    }
    // The AI's question about an event (the element it comes from, -1 for none, and its script
    // code, or 100 + a new state): 0 drops the event. The AI's calls run as the actor; the
    // native's keep the caller's self.
    int32_t FilterAIEvent(int32_t elementId, int32_t code, bool asSelf) const
    {
        return Run("FilterAIEvent", {KTScriptHandle::Element(elementId), static_cast<uint32_t>(code)},
                   KeepEvent, asSelf ? m_actorId : KeepSelf);
    }
    void ProcessMessage(int32_t message, int32_t first, int32_t second) const
    {
        Run("ProcessMessage",
            {static_cast<uint32_t>(message), static_cast<uint32_t>(first), static_cast<uint32_t>(second)}, 0,
            m_actorId);
    }

private:
    int32_t m_actorId;
};
