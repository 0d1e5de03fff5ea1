#include "platform/PlatformWindowMessages.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using platform::WindowMessage;

TEST(WindowMessageQueue, KeepsTheMessagesTheWindowProcedureTakesInOrder)
{
    platform::WindowMessageQueue queue;
    auto windowEvent = [](uint8_t what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    for (const SDL_Event& e :
         {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), key, windowEvent(SDL_WINDOWEVENT_MOVED),
          windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), windowEvent(SDL_WINDOWEVENT_CLOSE), quit})
        queue.HandleSdlEvent(e);
    const WindowMessage expected[] = {WindowMessage::Deactivate, WindowMessage::Activate,
                                      WindowMessage::Close, WindowMessage::Close};
    for (WindowMessage want : expected) {
        WindowMessage got;
        ASSERT_TRUE(queue.Poll(got));
        EXPECT_EQ(got, want);
    }
    WindowMessage none;
    EXPECT_FALSE(queue.Poll(none));
    EXPECT_FALSE(queue.Wait(none, 1));
}

}  // namespace
