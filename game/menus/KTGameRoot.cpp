#include "game/menus/KTGameRoot.h"

#include "game/ui/KTGameInterface.h"

namespace {

KTGameInterface* g_interface = nullptr;

}  // namespace

void KTSetGameInterface(KTGameInterface* ui) { g_interface = ui; }

QFUserInterface* KTGameRoot() { return g_interface ? g_interface->Root() : nullptr; }
