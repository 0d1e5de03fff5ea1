#pragma once
// What the AI asks of an NPC's actor script before it takes an event: the script's
// "FilterAIEvent" handler, given the element the event is about and the event's script id
// (KTAIEvent::ScriptId), answers 0 to keep the event from the AI. The script host implements it;
// until it is registered every event passes (KTAIScriptFilterStandIn).

#include <cstdint>

class KTElementActorNPC;

class KTAIScriptFilter {
public:
    virtual ~KTAIScriptFilter() = default;
    // The answer of the actor's handler; the actor is the scripts' current element meanwhile.
    virtual int32_t FilterAIEvent(KTElementActorNPC& actor, int32_t elementId, int32_t scriptEventId) = 0;

    // The registered filter, else the stand-in.
    static KTAIScriptFilter& Get();
    // The script host registers its filter (null: back to the stand-in).
    static void Set(KTAIScriptFilter* filter);
};

// Every event passes.
class KTAIScriptFilterStandIn final : public KTAIScriptFilter {
public:
    int32_t FilterAIEvent(KTElementActorNPC&, int32_t, int32_t) override { return 1; }
};
