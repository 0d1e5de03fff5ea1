#include "game/ai/KTAIScriptFilter.h"

namespace {
KTAIScriptFilterStandIn g_standIn;
KTAIScriptFilter* g_filter = nullptr;
}  // namespace

KTAIScriptFilter& KTAIScriptFilter::Get() { return g_filter ? *g_filter : g_standIn; }

void KTAIScriptFilter::Set(KTAIScriptFilter* filter) { g_filter = filter; }
