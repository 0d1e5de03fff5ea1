/*
 * Feeds window messages from a queue to the application's window procedure, one per call. Both
 * entry points load the atomic queue pointer once, so a queue exchanged meanwhile counts only from
 * the next call.
 */
#include "game/app/KTWindowPump.h"

#include <atomic>

#include "game/app/KTApplication.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWindowMessages.h"

namespace {

std::atomic<platform::WindowMessageQueue*> g_queue{nullptr};

void Handle(platform::WindowMessage message)
{
    // The procedure needs somewhere to put its answer; the value is dropped here and callers learn
    // only that a message was handled.
    int32_t result = 0;
    switch (message) {
        case platform::WindowMessage::Close:
            KTApplication::MainWindowProc(KTWindowMessage::Destroy, 0, result);
            break;
        case platform::WindowMessage::Activate:
            KTApplication::MainWindowProc(KTWindowMessage::ActivateApp, 1, result);
            break;
        case platform::WindowMessage::Deactivate:
            KTApplication::MainWindowProc(KTWindowMessage::ActivateApp, 0, result);
            break;
    }
}

}  // namespace

void KTWindowPump::SetQueue(platform::WindowMessageQueue* queue) { g_queue.store(queue); }

bool KTWindowPump::PumpOne()
{
    platform::WindowMessageQueue* queue = g_queue.load();
    platform::WindowMessage message;
    if (!queue || !queue->Poll(message)) return false;
    Handle(message);
    return true;
}

bool KTWindowPump::WaitOne(uint32_t timeoutMs)
{
    platform::WindowMessageQueue* queue = g_queue.load();
    platform::WindowMessage message;
    if (!queue) {
        // Without a queue the full time is still slept, so a loop built on this call does not
        // spin.
        platform::GetClock().Sleep(timeoutMs);
        return false;
    }
    if (!queue->Wait(message, timeoutMs)) return false;
    Handle(message);
    return true;
}
