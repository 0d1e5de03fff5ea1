#include "platform/PlatformWindowMessages.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using platform::WindowMessage;

// A window deactivates when it loses the focus or is minimised, and activates when it gains
// the focus, is restored, or gets a key press or a click while deactivated: without a window
// manager that iconifies, input is the only sign that the player is back.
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
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    for (const SDL_Event& e :
         {key, windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_MOVED), key, key,
          windowEvent(SDL_WINDOWEVENT_MINIMIZED), click, click, windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
          windowEvent(SDL_WINDOWEVENT_RESTORED), key, windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
          windowEvent(SDL_WINDOWEVENT_CLOSE), quit})
        queue.HandleSdlEvent(e);
    const WindowMessage expected[] = {
        WindowMessage::Deactivate, WindowMessage::Activate,   WindowMessage::Deactivate,
        WindowMessage::Activate,   WindowMessage::Deactivate, WindowMessage::Activate,
        WindowMessage::Activate,   WindowMessage::Close,      WindowMessage::Close};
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
