/*
 * Holds the one current view, not owned and null until set.
 */
#include "game/level/KTMissionView.h"

namespace {
KTMissionView* g_view = nullptr;
}

KTMissionView* KTMissionView::Current() { return g_view; }
void KTMissionView::SetCurrent(KTMissionView* view) { g_view = view; }
