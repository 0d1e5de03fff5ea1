#pragma once
// What the AI asks of an NPC's actor script before it takes an event: the script's
// "FilterAIEvent" handler, given the element the event is about and the event's script id
// (KTAIEvent::ScriptId), answers 0 to keep the event from the AI. Unless another filter is set
// (tests watch the questions), the actor's class answers through KTActorScriptProxy; a class
// without the handler keeps every event.

#include <cstdint>

class KTElementActorNPC;

class KTAIScriptFilter {
public:
    virtual ~KTAIScriptFilter() = default;
    // The answer of the actor's handler; the actor is the scripts' current element meanwhile.
    virtual int32_t FilterAIEvent(KTElementActorNPC& actor, int32_t elementId, int32_t scriptEventId) = 0;

    // The filter set, else the actor's own class.
    static KTAIScriptFilter& Get();
    // Sets another filter (null: back to the actor's class).
    static void Set(KTAIScriptFilter* filter);
};
