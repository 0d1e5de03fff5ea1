// What scripts/play runs, in this process: the program's own set-up (the title menu and its
// pages, the program's mission world inside the running mission inside the main loop) on the
// demo tree. A player answers the first start's popup with the keys, plays, chooses side 0 and
// sits through the intro; in the mission, reached through the interim map, closes its opening
// popup text and dialogue with Return and Escape once each has shown a while, holds the arrow
// keys until the world has made 250 steps, then presses Escape, which opens the diary, and quits
// the mission from it; back at the title, quits. The clock is stepped so that the passes do not
// wait for it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/KTProgram.h"
#include "game/app/KTGame.h"
#include "game/app/RecordingServices.h"
#include "game/world/KTWorldServices.h"
#include "platform/PlatformClock.h"
#include "support/DemoTreeCopy.h"
#include "support/MenuPlayer.h"
#include "support/ProgramRoad.h"
#include "tools/DemoTree.h"

namespace {

// The program's world, watched: its step count and where its view was once the demo's opening
// (50 steps on room B) has jumped back to the group, and at the 250th step.
class WatchedWorld : public KTWorldServices {
public:
    EndCode UpdateWorld() override
    {
        const EndCode code = KTWorldServices::UpdateWorld();
        const int32_t step = ++steps;
        if (step == kOpening + 1) first = World()->View().Position();
        if (step == kSteps) atLast = World()->View().Position();
        return code;
    }
    static constexpr int32_t kOpening = 50;
    static constexpr int32_t kSteps = 250;
    std::atomic<int32_t> steps{0};
    std::atomic<int32_t> missions{0};
    QFGeoPoint2D first, atLast;
    void CreateWorld() override
    {
        ++missions;
        KTWorldServices::CreateWorld();
    }
    void DeleteWorld() override
    {
        if (World()) ended = true;  // the mission's end, not the clearing before a new world
        KTWorldServices::DeleteWorld();
    }
    std::atomic<bool> ended{false};
};

void Push(SDL_EventType type, SDL_Scancode key)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = key;
    SDL_PushEvent(&event);
}

// SDL's queue holds no event: the input thread has taken every one pushed.
bool QueueEmpty() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0; }

template <class Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ProgramRoad, ThroughTheTitleIntoTheDemoMissionAndBackToQuit)
{
    apptest::ScratchWorld here;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(here.dir.Path(), error)) << error;
    testsupport::ResetProgramState();
    testsupport::MenuPlayer menus;
    platform::SteppedClock clock{1000000};
    platform::SetClock(&clock);

    WatchedWorld world;
    std::atomic<bool> done{false};
    std::thread player([&] {
        if (!WaitFor([&] { return world.steps > 0 || done; }, std::chrono::seconds(90)) || done) return;
        Push(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
        Push(SDL_KEYDOWN, SDL_SCANCODE_DOWN);
        WaitFor([&] { return world.steps >= WatchedWorld::kSteps || done; }, std::chrono::seconds(20));
        Push(SDL_KEYUP, SDL_SCANCODE_RIGHT);
        Push(SDL_KEYUP, SDL_SCANCODE_DOWN);
        // Again and again until the mission is over, each press and release once the input thread
        // took the one before and the world made a step after it.
        auto taken = [&](int32_t before) {
            return done || (QueueEmpty() && (world.steps > before || world.ended));
        };
        while (!done && !world.ended) {
            int32_t before = world.steps;
            Push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
            WaitFor([&] { return taken(before); }, std::chrono::seconds(20));
            before = world.steps;
            Push(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
            WaitFor([&] { return taken(before); }, std::chrono::seconds(20));
        }
        Push(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    });
    const int32_t code = KTRunProgram({}, world);
    done = true;
    player.join();
    platform::SetClock(nullptr);
    testsupport::EndProgramState();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(menus.popups, 1) << "the first start asks for a player";
    EXPECT_EQ(menus.titles, 2);
    EXPECT_EQ(menus.sides, 1);
    EXPECT_EQ(menus.maps, 1) << "the campaign map chose the first mission's place";
    EXPECT_EQ(menus.preparations, 1) << "the mission's preparation came before it";
    EXPECT_EQ(world.missions, 1);
    const testsupport::PagesReader& reader = menus.Pages();
    ASSERT_EQ(reader.popups.size(), 1u);
    EXPECT_EQ(reader.popups[0].rfind(u"The door between the rooms is locked.", 0), 0u);
    EXPECT_EQ(reader.dialogues, 1);
    EXPECT_TRUE(reader.voiceHeard) << "the dialogue's first sentence spoke";
    // A release of Escape that comes while the diary is open resumes the mission, and the next
    // press opens it again.
    EXPECT_GE(reader.diaries, 1) << "Escape opened the diary, and its quit left the mission";
    ASSERT_GE(world.steps, WatchedWorld::kSteps);
    EXPECT_GT(world.atLast.x, world.first.x) << "the view scrolled right";
    EXPECT_GT(world.atLast.y, world.first.y) << "the view scrolled down";
    EXPECT_EQ(world.World(), nullptr) << "the mission's end deleted its world";
    EXPECT_EQ(KTGame::GetCurrent(), nullptr);
    EXPECT_EQ(QFThreadedInput::GetInstance(), nullptr);
    EXPECT_EQ(QFDrawManager::GetInstance(), nullptr);
}

}  // namespace
