/*
 * Routes the AI's question about an event to one process-wide filter: the one that was set, or a
 * fallback that asks the actor's script class through its proxy.
 */
#include "game/ai/KTAIScriptFilter.h"

#include "game/elements/KTElementActorNPC.h"
#include "game/level/KTActorScriptProxy.h"

namespace {

// The actor's own class, as its script proxy calls it.
class ActorClassFilter final : public KTAIScriptFilter {
public:
    int32_t FilterAIEvent(KTElementActorNPC& actor, int32_t elementId, int32_t scriptEventId) override
    {
        return KTActorScriptProxy(actor.scriptObject, actor.Id())
            .FilterAIEvent(elementId, scriptEventId, true);
    }
};

ActorClassFilter g_actorClass;
KTAIScriptFilter* g_filter = nullptr;

}  // namespace

KTAIScriptFilter& KTAIScriptFilter::Get() { return g_filter ? *g_filter : g_actorClass; }

// The pointer is borrowed, so the filter must outlive its time here.
void KTAIScriptFilter::Set(KTAIScriptFilter* filter) { g_filter = filter; }
