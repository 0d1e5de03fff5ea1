/*
 * Holds one process-wide table pointer, not owned and null until Set is called.
 */
#include "game/sound/KTExclamationTable.h"

namespace {

KTExclamationTable* g_table = nullptr;

}  // namespace

KTExclamationTable* KTExclamationTable::Get() { return g_table; }

void KTExclamationTable::Set(KTExclamationTable* table) { g_table = table; }
