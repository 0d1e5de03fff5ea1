/*
 * Drives the keyboard and mouse devices through their whole life: create, set up, acquire, feed,
 * read. Input comes in by Inject, by SDL events handed straight to the InputSystem, or through a
 * real window, and comes out as records read with GetDeviceData. Devices must be acquired before
 * they record anything, and losing the focus takes that away. The InputSystem and the installed
 * clock are shared by the whole process, so the fixture resets both around each test.
 */
#include "platform/PlatformInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/PlatformEvent.h"
#include "platform/PlatformWindow.h"

namespace {

using namespace platform;

// Gives each test a keyboard and a mouse that are set up but not yet acquired, since acquiring is
// part of what the tests examine. Both buffers hold 16 records.
class InputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClock(&clock);
        InputSystem::Get().ResetForTests();
        ASSERT_EQ(InputSystem::Get().CreateDevice(InputDeviceKind::Keyboard, keyboard), kInputOk);
        ASSERT_EQ(InputSystem::Get().CreateDevice(InputDeviceKind::Mouse, mouse), kInputOk);
        ASSERT_EQ(keyboard->SetDataFormat(InputDataFormat::Keyboard), kInputOk);
        ASSERT_EQ(keyboard->SetCooperativeLevel(kInputNonExclusive | kInputForeground), kInputOk);
        ASSERT_EQ(keyboard->SetBufferSize(16), kInputOk);
        ASSERT_EQ(mouse->SetDataFormat(InputDataFormat::Mouse8Buttons), kInputOk);
        ASSERT_EQ(mouse->SetCooperativeLevel(kInputExclusive | kInputForeground), kInputOk);
        ASSERT_EQ(mouse->SetBufferSize(16), kInputOk);
    }
    void TearDown() override
    {
        // The reset ends the use of both device pointers. The clock is a member of the fixture, so
        // it must be uninstalled here, before it is destroyed.
        InputSystem::Get().ResetForTests();
        SetClock(nullptr);
    }
    // Takes out what the device holds. The count goes in as the room available and comes back as
    // the number of records written; 32 is twice the buffer size, so one call is enough.
    std::vector<InputRecord> Drain(InputDevice* device)
    {
        std::vector<InputRecord> out(32);
        uint32_t count = uint32_t(out.size());
        EXPECT_FALSE(InputFailed(device->GetDeviceData(out.data(), count, false)));
        out.resize(count);
        return out;
    }

    // Starts at 5000000 microseconds, which records show as a time stamp of 5000 milliseconds;
    // Advance counts in milliseconds.
    SteppedClock clock{5000000};
    InputDevice* keyboard = nullptr;
    InputDevice* mouse = nullptr;
};

// Keys of the extended group carry their base code plus 128: left control is 29 and right control
// is 29 + 128 = 157. A key without a code gives 0.
TEST(KeyCodeFromSdlScancode, MapsTheKeysTheGameBindsToTheirSetOneCodes)
{
    const struct {
        SDL_Scancode sdl;
        uint8_t code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_TAB, 15},          {SDL_SCANCODE_A, 30},         {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_LALT, 56},         {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_SCROLLLOCK, 70},
        {SDL_SCANCODE_F11, 87},          {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_HOME, 199},     {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_LEFT, 203},        {SDL_SCANCODE_RIGHT, 205},    {SDL_SCANCODE_END, 207},
        {SDL_SCANCODE_DOWN, 208},        {SDL_SCANCODE_INSERT, 210},   {SDL_SCANCODE_DELETE, 211},
        {SDL_SCANCODE_F13, 0},           {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCodeFromSdlScancode(c.sdl), c.code) << SDL_GetScancodeName(c.sdl);
    // The values just outside SDL's range, one at each end, get the same 0 as a key without a
    // code.
    EXPECT_EQ(KeyCodeFromSdlScancode(-1), 0);
    EXPECT_EQ(KeyCodeFromSdlScancode(SDL_NUM_SCANCODES), 0);
}

TEST_F(InputDeviceTest, KeepsStampedRecordsOnlyWhileAcquired)
{
    keyboard->Inject(30, 0x80);  // not acquired: the device sees nothing
    EXPECT_EQ(keyboard->Waiting(), 0u);
    ASSERT_EQ(keyboard->Acquire(), kInputOk);
    EXPECT_EQ(keyboard->Acquire(), kInputFalse);
    keyboard->Inject(30, 0x80);
    clock.Advance(7);
    ASSERT_EQ(mouse->Acquire(), kInputOk);
    // Movement is signed but travels in an unsigned field, so -3 is stored as its two's complement
    // and cast back when read.
    mouse->Inject(kMouseX, uint32_t(-3));
    keyboard->Inject(30, 0);

    const std::vector<InputRecord> keys = Drain(keyboard);
    const std::vector<InputRecord> moves = Drain(mouse);
    ASSERT_EQ(keys.size(), 2u);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(keys[0].offset, 30u);
    EXPECT_EQ(keys[0].data, 0x80u);
    EXPECT_EQ(keys[0].timeStamp, 5000u);
    EXPECT_EQ(moves[0].timeStamp, 5007u);
    EXPECT_EQ(int32_t(moves[0].data), -3);
    // One sequence for both devices.
    EXPECT_LT(keys[0].sequence, moves[0].sequence);
    // The mouse move and the key release both happen at 5007, so time stamps alone could not order
    // them; the sequence number can.
    EXPECT_LT(moves[0].sequence, keys[1].sequence);
}

TEST_F(InputDeviceTest, AFullBufferDropsTheNewestAndSaysSoOnce)
{
    ASSERT_EQ(keyboard->Acquire(), kInputOk);
    // The buffer holds 16, so codes 0 to 15 stay and 16 to 19 are dropped.
    for (uint32_t i = 0; i < 20; ++i) keyboard->Inject(i, 0x80);
    uint32_t waiting = 0;
    // With no array and the last argument true, the call only counts. It leaves both the records
    // and the overflow mark in place, which is why the next read answers kInputFalse again.
    EXPECT_EQ(keyboard->GetDeviceData(nullptr, waiting, true), kInputFalse);
    EXPECT_EQ(waiting, 16u);
    InputRecord records[20];
    uint32_t count = 20;
    EXPECT_EQ(keyboard->GetDeviceData(records, count, false), kInputFalse);
    ASSERT_EQ(count, 16u);
    EXPECT_EQ(records[15].offset, 15u);
    count = 20;
    // The read that removed the records also cleared the overflow mark, so an empty buffer now
    // answers plain kInputOk.
    EXPECT_EQ(keyboard->GetDeviceData(records, count, false), kInputOk);
    EXPECT_EQ(count, 0u);
}

TEST_F(InputDeviceTest, NotificationsAreSetByNewRecordsAndChangedOnlyWhileReleased)
{
    Event event;
    ASSERT_EQ(mouse->SetEventNotification(&event), kInputOk);
    ASSERT_EQ(mouse->Acquire(), kInputOk);
    EXPECT_EQ(mouse->SetEventNotification(nullptr), kInputAcquired);
    EXPECT_FALSE(event.Wait(0));
    mouse->Inject(kMouseButton0, 0x80);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    EXPECT_EQ(mouse->Unacquire(), kInputOk);
    EXPECT_EQ(mouse->Unacquire(), kInputFalse);
    // Detached before the local event goes out of scope, because the device outlives it until
    // TearDown.
    EXPECT_EQ(mouse->SetEventNotification(nullptr), kInputOk);
}

TEST_F(InputDeviceTest, LosingTheFocusLosesTheDevicesUntilItComesBack)
{
    ASSERT_EQ(keyboard->Acquire(), kInputOk);
    ASSERT_EQ(mouse->Acquire(), kInputOk);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    InputSystem::Get().HandleSdlEvent(e);
    EXPECT_FALSE(keyboard->IsAcquired());
    EXPECT_FALSE(mouse->IsAcquired());
    InputRecord record;
    uint32_t count = 1;
    // The loss is reported by one read only; later reads find a device that is simply not
    // acquired.
    EXPECT_EQ(mouse->GetDeviceData(&record, count, false), kInputLost);
    EXPECT_EQ(mouse->GetDeviceData(&record, count, false), kInputNotAcquired);
    EXPECT_EQ(mouse->Acquire(), kInputOtherAppHasPriority);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    InputSystem::Get().HandleSdlEvent(e);
    // kInputOk and not kInputFalse: the returning focus only permits acquiring, and the caller has
    // to do it again.
    EXPECT_EQ(mouse->Acquire(), kInputOk);
}

TEST_F(InputDeviceTest, SdlEventsBecomeRecords)
{
    ASSERT_EQ(keyboard->Acquire(), kInputOk);
    ASSERT_EQ(mouse->Acquire(), kInputOk);
    auto key = [](uint32_t type, SDL_Scancode code, uint8_t repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        return e;
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 4;
    motion.motion.yrel = -2;
    // An axis that did not move gives no record, so this event adds one record where the first
    // motion adds two, X before Y.
    SDL_Event vertical = motion;
    vertical.motion.xrel = 0;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Each wheel step counts 120, so -2 is recorded as -240.
    wheel.wheel.y = -2;
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers the middle button 2 and the right one 3, but the records use 13 for right and 14
    // for middle, so the mapping is not a fixed offset.
    button.button.button = SDL_BUTTON_RIGHT;
    SDL_Event release = button;
    release.type = SDL_MOUSEBUTTONUP;
    release.button.button = SDL_BUTTON_MIDDLE;

    for (const SDL_Event& e : {key(SDL_KEYDOWN, SDL_SCANCODE_UP, 0), key(SDL_KEYDOWN, SDL_SCANCODE_UP, 1),
                               key(SDL_KEYUP, SDL_SCANCODE_UP, 0), key(SDL_KEYDOWN, SDL_SCANCODE_F13, 0),
                               motion, vertical, wheel, button, release})
        InputSystem::Get().HandleSdlEvent(e);

    const std::vector<InputRecord> keys = Drain(keyboard);
    ASSERT_EQ(keys.size(), 2u);  // the repeat and the key without a code are not reported
    EXPECT_EQ(keys[0].offset, 200u);
    EXPECT_EQ(keys[0].data, 0x80u);
    EXPECT_EQ(keys[1].data, 0u);

    const struct {
        uint32_t offset;
        int32_t data;
    } expected[] = {{kMouseX, 4}, {kMouseY, -2}, {kMouseY, -2}, {kMouseWheel, -240}, {13, 0x80}, {14, 0}};
    const std::vector<InputRecord> moves = Drain(mouse);
    ASSERT_EQ(moves.size(), std::size(expected));
    for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].offset, expected[i].offset) << i;
        EXPECT_EQ(int32_t(moves[i].data), expected[i].data) << i;
    }
}

TEST_F(InputDeviceTest, InjectedFaultsAnswerOnceAndSetUpIsChecked)
{
    // The fault is used up by the first matching call, so the second Acquire succeeds.
    InputSystem::Get().InjectFault(InputDeviceKind::Mouse, InputCall::Acquire, kInputNotInitialized);
    EXPECT_EQ(mouse->Acquire(), kInputNotInitialized);
    EXPECT_EQ(mouse->Acquire(), kInputOk);
    // Exclusive and non-exclusive contradict each other, so asking for both is refused.
    EXPECT_EQ(keyboard->SetCooperativeLevel(kInputExclusive | kInputNonExclusive | kInputForeground),
              kInputInvalidParam);
    EXPECT_EQ(keyboard->SetDataFormat(InputDataFormat::Mouse8Buttons), kInputInvalidParam);
}

// The real road: SDL_PushEvent on this thread, the window's platform thread pumps it into the
// keyboard, whose notification wakes the waiter.
TEST_F(InputDeviceTest, PushedSdlEventsReachTheDevicesThroughTheWindow)
{
    // The wait below is timed by the installed clock; a stepped clock that nobody advances would
    // never let it run out.
    SetClock(nullptr);
    DisplayWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(WindowOptions{}, error)) << error;
    InputSystem::Get().AttachWindow(&window);
    Event notification;
    // Has to come before Acquire, since an acquired device refuses a change of its notification.
    ASSERT_EQ(keyboard->SetEventNotification(&notification), kInputOk);
    ASSERT_EQ(keyboard->Acquire(), kInputOk);

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // Records arrive on another thread, so the test waits for the signal before reading; five
    // seconds bound the wait if none comes.
    ASSERT_TRUE(notification.Wait(5000));
    const std::vector<InputRecord> keys = Drain(keyboard);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].offset, 57u);
    // Detached while the window still exists, as it is destroyed at the end of this scope and the
    // InputSystem lives on.
    InputSystem::Get().AttachWindow(nullptr);
}

}  // namespace
