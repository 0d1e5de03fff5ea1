#pragma once
// The services a running mission's game needs in a test: the world's, the stand-in interface, the
// game data double, the frame holder and a silent sound system, installed for the object's life.

#include "game/app/GameDataDouble.h"
#include "game/app/KTApplication.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/world/KTWorldServices.h"
#include "support/SilentSound.h"

namespace elementstest {

struct RunningGameServices {
    RunningGameServices() : installed(Set()) { KTApplication::ResetFlags(); }

    KTWorldServices world;
    KTInterfaceStandIn ui;
    apptest::GameDataDouble data;
    KTFrameHolderServices sprites;
    testsupport::SilentSound sound;

private:
    KTServiceSet Set()
    {
        KTServiceSet set;
        set.sprites = &sprites;
        set.sound = &sound;
        set.world = &world;
        set.ui = &ui;
        set.gameData = &data;
        return set;
    }
    KTServiceScope installed;
};

}  // namespace elementstest
