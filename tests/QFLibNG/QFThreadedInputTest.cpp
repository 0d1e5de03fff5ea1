#include "QFLibNG/QFThreadedInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "QFLibNG/QFInput.h"
#include "platform/PlatformWindow.h"

namespace {

using platform::InputDeviceKind;
using platform::InputSystem;

QFInputRecord Record(uint32_t offset, uint32_t data)
{
    QFInputRecord r;
    r.offset = offset;
    r.data = data;
    return r;
}

// Waits (in real time, bounded) until the queue holds count events.
bool WaitForCount(QFThreadedInput& input, uint32_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (input.EventCount() < count) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ThreadedInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InputSystem::Get().ResetForTests();
        input = std::make_unique<QFInput>();
        ASSERT_TRUE(input->Init(0x45, nullptr));
        threaded = std::make_unique<QFThreadedInput>();
    }
    void TearDown() override
    {
        threaded.reset();
        input.reset();
        InputSystem::Get().ResetForTests();
    }
    platform::InputDevice* Keyboard() { return InputSystem::Get().Device(InputDeviceKind::Keyboard); }
    platform::InputDevice* Mouse() { return InputSystem::Get().Device(InputDeviceKind::Mouse); }
    // The thread has acquired the devices once their notifications are set.
    void StartAndWaitAcquired()
    {
        ASSERT_TRUE(threaded->Start());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(Keyboard()->IsAcquired() && Mouse()->IsAcquired() && input->IsAcquired())) {
            ASSERT_LT(std::chrono::steady_clock::now(), end);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::unique_ptr<QFInput> input;
    std::unique_ptr<QFThreadedInput> threaded;
};

TEST_F(ThreadedInputTest, PopFoldsRecordsIntoTheMouseRecordAndTheKeyArray)
{
    const uint32_t X = platform::kMouseX, Y = platform::kMouseY, W = platform::kMouseWheel;
    const struct {
        const char* what;
        std::vector<QFInputEvent> queued;
        int pops;
        QFMouseRecord mouse;
        uint32_t left;
    } cases[] = {
        {"X then Y pop as one move",
         {{0, Record(X, 3)}, {0, Record(Y, uint32_t(-4))}},
         1,
         {3, -4, 0, 0, 1, 0},
         0},
        {"Y then X as well", {{0, Record(Y, 2)}, {0, Record(X, 1)}}, 1, {1, 2, 0, 0, 1, 0}, 0},
        {"X then a key leaves dy", {{0, Record(X, 3)}, {1, Record(30, 0x80)}}, 1, {3, 99, 0, 0, 1, 0}, 1},
        {"X then X stay two moves", {{0, Record(X, 3)}, {0, Record(X, 5)}}, 1, {3, 99, 0, 0, 1, 0}, 1},
        {"wheel and buttons",
         {{0, Record(W, uint32_t(-120))},
          {0, Record(12, 0x80)},
          {0, Record(14, 0x80)},
          {0, Record(13, 0)},
          {0, Record(17, 0x80)}},
         5,
         {0, 99, -120, 1, 0, 1},
         0},
    };
    for (const auto& c : cases) {
        threaded->ClearEvents();
        for (const QFInputEvent& e : c.queued) ASSERT_TRUE(threaded->QueueEvent(e.type, e.record));
        QFMouseRecord mouse;
        mouse.dy = 99;
        mouse.button1 = 1;
        uint8_t keys[256] = {};
        for (int i = 0; i < c.pops; ++i) ASSERT_TRUE(threaded->PopEvent(mouse, keys)) << c.what;
        EXPECT_EQ(mouse.dx, c.mouse.dx) << c.what;
        EXPECT_EQ(mouse.dy, c.mouse.dy) << c.what;
        EXPECT_EQ(mouse.wheel, c.mouse.wheel) << c.what;
        EXPECT_EQ(mouse.button0, c.mouse.button0) << c.what;
        EXPECT_EQ(mouse.button1, c.mouse.button1) << c.what;
        EXPECT_EQ(mouse.button2, c.mouse.button2) << c.what;
        EXPECT_EQ(threaded->EventCount(), c.left) << c.what;
    }
}

TEST_F(ThreadedInputTest, KeysFoldIntoTheArrayAndAnEmptyQueueTouchesNothing)
{
    EXPECT_FALSE(threaded->QueueEvent(QFInputEvent::Keyboard, Record(0xFFFF, 0x80)));
    EXPECT_EQ(threaded->EventCount(), 0u);
    QFMouseRecord mouse;
    mouse.dx = 7;
    uint8_t keys[256] = {};
    keys[5] = 0x80;
    EXPECT_FALSE(threaded->PopEvent(mouse, keys));
    EXPECT_EQ(mouse.dx, 7);
    EXPECT_EQ(keys[5], 0x80);
    ASSERT_TRUE(threaded->QueueEvent(QFInputEvent::Keyboard, Record(57, 0x80)));
    ASSERT_TRUE(threaded->QueueEvent(QFInputEvent::Keyboard, Record(5, 0)));
    ASSERT_TRUE(threaded->PopEvent(mouse, keys));
    ASSERT_TRUE(threaded->PopEvent(mouse, keys));
    EXPECT_EQ(keys[57], 0x80);
    EXPECT_EQ(keys[5], 0);
}

TEST_F(ThreadedInputTest, SwitchingTheSoftwareCursorOnEmptiesTheQueue)
{
    threaded->QueueEvent(QFInputEvent::Mouse, Record(12, 0x80));
    threaded->SetSoftwareCursor(true);  // already on: kept
    EXPECT_EQ(threaded->EventCount(), 1u);
    threaded->SetSoftwareCursor(false);
    threaded->SetSoftwareCursor(true);
    EXPECT_EQ(threaded->EventCount(), 0u);
}

TEST_F(ThreadedInputTest, TheThreadQueuesDeviceRecordsAndMovesTheCursor)
{
    threaded->SetCursorPosition(QFGeoPoint2D(400, 300));
    StartAndWaitAcquired();
    Keyboard()->Inject(30, 0x80);
    Mouse()->Inject(platform::kMouseX, 10);
    Mouse()->Inject(platform::kMouseY, uint32_t(-1000));
    Keyboard()->Inject(30, 0);
    ASSERT_TRUE(WaitForCount(*threaded, 4));
    EXPECT_EQ(threaded->GetCursorPosition(), QFGeoPoint2D(410, 0));  // kept inside the screen

    QFMouseRecord mouse;
    uint8_t keys[256] = {};
    int pops = 0;
    bool sawPress = false;
    while (threaded->PopEvent(mouse, keys)) {
        ++pops;
        sawPress = sawPress || keys[30] == 0x80;
    }
    EXPECT_EQ(pops, 3);  // the X and Y records pop together
    EXPECT_TRUE(sawPress);
    EXPECT_EQ(keys[30], 0);
    EXPECT_EQ(mouse.dx, 10);
    EXPECT_EQ(mouse.dy, -1000);
}

TEST_F(ThreadedInputTest, AFailedMouseReadQueuesNothing)
{
    StartAndWaitAcquired();
    Mouse()->Inject(platform::kMouseButton0, 0x80);
    ASSERT_TRUE(WaitForCount(*threaded, 1));
    const uint32_t passes = threaded->PassCount();
    // The next read fails: the record it would have read stays in the device, and the previous
    // read's record is not queued a second time.
    InputSystem::Get().InjectFault(InputDeviceKind::Mouse, platform::InputCall::GetData,
                                   platform::kInputNotAcquired);
    Mouse()->Inject(platform::kMouseButton0, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threaded->PassCount() == passes) {
        ASSERT_LT(std::chrono::steady_clock::now(), end);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(threaded->EventCount(), 1u);
    Mouse()->Inject(platform::kMouseButton0 + 1, 0x80);
    ASSERT_TRUE(WaitForCount(*threaded, 3));
    QFMouseRecord mouse;
    uint8_t keys[256] = {};
    uint32_t pressed = 0;
    while (threaded->PopEvent(mouse, keys)) pressed = pressed * 10 + mouse.button0;
    EXPECT_EQ(pressed, 100u);  // pressed, released, then the right button alone
    EXPECT_EQ(mouse.button1, 1);
}

TEST_F(ThreadedInputTest, StopEndsTheThreadPromptlyWithNoLockHeld)
{
    StartAndWaitAcquired();
    EXPECT_TRUE(threaded->IsStarted());
    for (int i = 0; i < 50; ++i) Mouse()->Inject(platform::kMouseX, 1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(threaded->Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(threaded->IsStarted());
    // Both locks are free for another thread, and the devices are released without
    // notifications: new records reach nobody.
    std::thread other([&] {
        EXPECT_TRUE(threaded->CursorLock().TryEnter());
        threaded->CursorLock().Leave();
        EXPECT_TRUE(threaded->QueueLock().TryEnter());
        threaded->QueueLock().Leave();
    });
    other.join();
    EXPECT_FALSE(input->IsAcquired());
    EXPECT_FALSE(Mouse()->IsAcquired());
    // It can be started again.
    StartAndWaitAcquired();
    const uint32_t before = threaded->EventCount();
    Keyboard()->Inject(1, 0x80);
    EXPECT_TRUE(WaitForCount(*threaded, before + 1));
}

TEST_F(ThreadedInputTest, WaitEventReturnsOnTheReleaseOfACharacterOrEditingKey)
{
    StartAndWaitAcquired();
    const struct {
        uint32_t code;
        uint16_t result;
    } cases[] = {{203, QFThreadedInput::KeyLeft},
                 {30, uint16_t('A')},
                 {211, QFThreadedInput::KeyDelete},
                 {57, uint16_t(' ')}};
    for (const auto& c : cases) {
        threaded->ClearEvents();
        std::thread typist([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Keyboard()->Inject(c.code, 0x80);
            Keyboard()->Inject(59, 0x80);  // F1: no character, not an editing key
            Keyboard()->Inject(59, 0);
            Keyboard()->Inject(c.code, 0);
        });
        EXPECT_EQ(threaded->WaitEvent(), c.result) << c.code;
        typist.join();
    }
}

// The whole road inside the platform: SDL_PushEvent, the window's thread, the device, its
// notification, the input thread, the queue, PopEvent here.
TEST_F(ThreadedInputTest, PushedSdlEventsArePoppedOnTheMainThread)
{
    platform::DisplayWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(platform::WindowOptions{}, error)) << error;
    ASSERT_TRUE(input->Init(0x45, &window));
    StartAndWaitAcquired();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&b), 1);
    ASSERT_TRUE(WaitForCount(*threaded, 2));
    QFMouseRecord mouse;
    uint8_t keys[256] = {};
    while (threaded->PopEvent(mouse, keys)) {
    }
    EXPECT_EQ(keys[1], 0x80);
    EXPECT_EQ(mouse.button0, 1);
    threaded->Stop();
    InputSystem::Get().AttachWindow(nullptr);
}

}  // namespace
