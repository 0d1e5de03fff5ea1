/*
 * Casts the current interface service to the game interface; a null or different one yields null.
 */
#include "game/menus/KTGameRoot.h"

#include "game/app/KTServices.h"
#include "game/ui/KTGameInterface.h"

KTUserInterface* KTGameInterfaceRoot()
{
    auto* ui = dynamic_cast<KTGameInterface*>(KTServices::Current().ui);
    return ui ? ui->Root() : nullptr;
}
