#pragma once
// The level's current grid and network of ways are set by their constructors and cleared by
// their destructors. A mission world built beside the running one, to read a savegame of the
// mission into, takes the running one's place or is dropped: the world swap puts these back by
// hand (KTWorldGlobals).

class KTFastFindGrid;
class KTHikingGuide;

void KTSetCurrentGrid(KTFastFindGrid* grid);
void KTSetCurrentWays(KTHikingGuide* ways);
