#pragma once
// The demo tree's pieces of hiring and training: the sportsclub's distribution buttons and its
// five training pools (a badge of the skill on a gym's plate each), the speakeasy's and the
// sportsclub's words, and the shooting training lying in the demo level's first room, which
// gives the sportsclub its first points.

#include <string>
#include <vector>

#include "tools/ObjectRecordFiles.h"
#include "tools/ResFileBuilder.h"

namespace demo {

// Pictures 286 (the distribution buttons) and 287 to 291 (the pools), into the interface's
// resource file.
void AddTrainingPictures(fixtures::ResFileBuilder& interface);
// Texts 349 and 352 to 354 (the pages' captions and the distribution buttons), 483 to 489 (their
// tooltips and the pools'), into the menu texts, which grow to hold them.
void AddTrainingTexts(std::vector<std::u16string>& menu);
// The shooting training ("UPSH") lying in room A, away from the other objects.
fixtures::BonusRecord TrainingUpgrade();

}  // namespace demo
