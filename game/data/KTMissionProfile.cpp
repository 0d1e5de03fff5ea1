/*
 * Gives a new mission profile one packed default colour in all four places.
 */
#include "game/data/KTMissionProfile.h"

#include "game/data/KTProfileManager.h"

KTMissionProfile::KTMissionProfile() { colours.fill(KTProfileManager::PackColor(225, 240, 255)); }
