#pragma once
// The services a running mission's game needs in a test: the world's, the stand-in interface, the
// game data double, the frame holder, a silent sound system and silent pages, installed for the object's
// life.

#include "game/app/GameDataDouble.h"
#include "game/app/KTApplication.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/world/KTWorldServices.h"
#include "support/SilentPages.h"
#include "support/SilentSound.h"
#include "tools/SilentInterface.h"

namespace elementstest {

struct RunningGameServices {
    RunningGameServices() : installed(Set()) { KTApplication::ResetFlags(); }

    KTWorldServices world;
    fixtures::SilentInterface ui;
    apptest::GameDataDouble data;
    KTFrameHolderServices sprites;
    testsupport::SilentSound sound;
    testsupport::SilentPages pages;

private:
    KTServiceSet Set()
    {
        KTServiceSet set;
        set.sprites = &sprites;
        set.sound = &sound;
        set.world = &world;
        set.ui = &ui;
        set.gameData = &data;
        set.pages = &pages;
        return set;
    }
    KTServiceScope installed;
};

}  // namespace elementstest
