#include "game/world/KTElementFactory.h"

namespace {
KTElementFactory* g_factory = nullptr;
}

KTElementFactory* KTElementFactory::Get() { return g_factory; }
void KTElementFactory::Set(KTElementFactory* factory) { g_factory = factory; }
