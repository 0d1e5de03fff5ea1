/*
 * Forwards each of the world's four text requests to one call on the menu page that answers it,
 * and keeps no state of its own.
 */
#include "game/menus/KTMenuTextDisplays.h"

#include "game/menus/KTMenuDialogue.h"
#include "game/menus/KTMenuDiary.h"
#include "game/menus/KTMenuMissionResult.h"
#include "game/menus/KTPopup.h"

void KTMenuTextDisplays::ShowAllDialogues() { KTMenuDialogue::PlayAll(); }

void KTMenuTextDisplays::ShowAllDebriefings() { KTMenuMissionResult::ShowAllResults(); }

void KTMenuTextDisplays::ShowAllPopupTexts() { KTPopup::ShowAllLevelTexts(); }

void KTMenuTextDisplays::OpenDiaryOnShortBriefings() { KTMenuDiary::Run(); }
