#include "game/sound/KTExclamationTable.h"

namespace {

KTExclamationTableStandIn g_standIn;
KTExclamationTable* g_table = nullptr;

}  // namespace

KTExclamationTable& KTExclamationTable::Get() { return g_table ? *g_table : g_standIn; }

void KTExclamationTable::Set(KTExclamationTable* table) { g_table = table; }
