#pragma once
// The current titbit manager is set by its constructor and cleared by its destructor; the
// world swap puts it back by hand (see game/level/KTCurrentLevel.h).

class KTTitbitManager;

void KTSetCurrentTitbits(KTTitbitManager* manager);
