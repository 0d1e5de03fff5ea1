/*
 * Turns SDL events into a queue of close, activate and deactivate messages. Attach registers a
 * callback that passes the window's events to HandleSdlEvent, which translates them under the
 * mutex, appends to the deque and wakes waiters. Poll and Wait take from the front under the same
 * mutex, so messages leave in arrival order.
 */
#include "platform/PlatformWindowMessages.h"

#include <SDL.h>

#include <chrono>

#include "platform/PlatformWindow.h"

namespace platform {

WindowMessageQueue::~WindowMessageQueue() { Attach(nullptr); }

void WindowMessageQueue::Attach(DisplayWindow* window)
{
    // The callback captures this, so the old one is removed before anything else; the destructor
    // relies on this by attaching null.
    if (m_window) m_window->RemoveEventHandler(m_handler);
    m_window = window;
    m_handler = window ? window->AddEventHandler([this](const SDL_Event& e) { HandleSdlEvent(e); }) : 0;
}

void WindowMessageQueue::HandleSdlEvent(const SDL_Event& event)
{
    const bool windowEvent = event.type == SDL_WINDOWEVENT;
    const uint8_t what = windowEvent ? event.window.event : 0;
    const bool input = event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN;
    WindowMessage message;
    {
        std::lock_guard guard(m_mutex);
        if (event.type == SDL_QUIT || (windowEvent && what == SDL_WINDOWEVENT_CLOSE)) {
            message = WindowMessage::Close;
        } else if (windowEvent &&
                   (what == SDL_WINDOWEVENT_FOCUS_GAINED || what == SDL_WINDOWEVENT_RESTORED)) {
            message = WindowMessage::Activate;
        } else if (input && m_away) {
            // Activating clears m_away below, so focus lost, key, key gives Deactivate, Activate
            // and nothing for the second key.
            message = WindowMessage::Activate;
        } else if (windowEvent && (what == SDL_WINDOWEVENT_FOCUS_LOST || what == SDL_WINDOWEVENT_MINIMIZED)) {
            message = WindowMessage::Deactivate;
        } else {
            return;
        }
        if (message != WindowMessage::Close) m_away = message == WindowMessage::Deactivate;
        m_messages.push_back(message);
    }
    m_changed.notify_all();
}

bool WindowMessageQueue::Poll(WindowMessage& message)
{
    std::lock_guard guard(m_mutex);
    if (m_messages.empty()) return false;
    message = m_messages.front();
    m_messages.pop_front();
    return true;
}

bool WindowMessageQueue::Wait(WindowMessage& message, uint32_t timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The predicate is tested before sleeping too, so a message already queued returns at once,
    // and a spurious wake does not end the wait.
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_messages.empty(); }))
        return false;
    message = m_messages.front();
    m_messages.pop_front();
    return true;
}

}  // namespace platform
