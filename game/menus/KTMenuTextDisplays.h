#pragma once
// The world's requests to look through the level's texts, answered by the menu pages over the
// running mission: every dialogue, every debriefing text, every popup text, and the diary on
// the short briefings.

#include "game/world/KTWorldCompanions.h"

class KTMenuTextDisplays : public KTWorldTextDisplays {
public:
    void ShowAllDialogues() override;
    void ShowAllDebriefings() override;
    void ShowAllPopupTexts() override;
    // The diary in its mode of every short briefing of the mission.
    void OpenDiaryOnShortBriefings() override;
};
