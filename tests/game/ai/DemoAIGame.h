#pragma once
// The demo mission run by a game with the characters' own AI registered, as the program does,
// and its savegame's bytes written while the calendar stands still (the AI saves its seed as the
// calendar's second).

#include <string>

#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/world/DemoMissionGame.h"
#include "platform/PlatformClock.h"

class DemoAIGame : public DemoMissionGame<> {
protected:
    void SetUp() override
    {
        KTArtificialIntelligenceBase::Register();
        DemoMissionGame::SetUp();
    }
    void TearDown() override
    {
        DemoMissionGame::TearDown();
        KTArtificialIntelligenceBase::Unregister();
        platform::SetClock(nullptr);
    }
    std::string SavedBytes()
    {
        platform::SetClock(&clock);
        const bool written = Save();
        platform::SetClock(nullptr);
        EXPECT_TRUE(written);
        return slots.File("QuickSave");
    }
    platform::SteppedClock clock;
};
