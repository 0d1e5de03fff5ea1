#include "QFLibNG/QFInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "platform/PlatformClock.h"

namespace {

using platform::InputCall;
using platform::InputDeviceKind;
using platform::InputSystem;

class QFInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetClock(&clock);
        InputSystem::Get().ResetForTests();
        SetWarningCallback([this](const std::string& t) { warnings.push_back(t); });
    }
    void TearDown() override
    {
        SetWarningCallback(nullptr);
        InputSystem::Get().ResetForTests();
        platform::SetClock(nullptr);
    }
    platform::InputDevice* Device(InputDeviceKind kind) { return InputSystem::Get().Device(kind); }

    platform::SteppedClock clock;
    std::vector<std::string> warnings;
};

TEST_F(QFInputTest, TheEntrysFlagsMakeABufferedKeyboardAndAnExclusiveMouse)
{
    QFInput input;
    EXPECT_EQ(QFInput::GetInstance(), &input);
    ASSERT_TRUE(input.Init(0x45, nullptr));
    EXPECT_TRUE(input.HasKeyboard() && input.IsKeyboardBuffered());
    EXPECT_TRUE(input.HasMouse() && input.IsMouseBuffered());
    EXPECT_EQ(Device(InputDeviceKind::Keyboard)->CooperativeLevel(), 0x16u);
    EXPECT_EQ(Device(InputDeviceKind::Mouse)->CooperativeLevel(), 5u);
    EXPECT_EQ(Device(InputDeviceKind::Mouse)->DataFormat(), platform::InputDataFormat::Mouse8Buttons);
}

TEST_F(QFInputTest, InitStopsAtTheFirstFailureWithItsCodeAndWarning)
{
    const struct {
        uint16_t flags;
        InputDeviceKind kind;
        InputCall call;
        uint8_t error;
        const char* warning;
        bool keyboardMade;
    } cases[] = {
        {0x03, InputDeviceKind::Keyboard, InputCall::GetData, 4, nullptr, false},
        {0x0D, InputDeviceKind::Keyboard, InputCall::GetData, 4, nullptr, true},
        {0x45, InputDeviceKind::Keyboard, InputCall::CreateDevice, 5, "Creation of a Direct Input object has failed", false},
        {0x45, InputDeviceKind::Keyboard, InputCall::SetDataFormat, 7, "Setting the data format of the keyboard failed", true},
        {0x45, InputDeviceKind::Keyboard, InputCall::SetCooperativeLevel, 8,
         "Setting the cooperation level of the keyboard failed (DxERR_INVALIDPARAMS)", true},
        {0x45, InputDeviceKind::Keyboard, InputCall::SetBufferSize, 21, "Setting the buffer size failed", true},
        {0x45, InputDeviceKind::Mouse, InputCall::CreateDevice, 6, "Creation of a Direct Input object has failed", true},
        {0x45, InputDeviceKind::Mouse, InputCall::SetDataFormat, 9, "Setting the data format of the mouse failed", true},
        {0x45, InputDeviceKind::Mouse, InputCall::SetCooperativeLevel, 10, "Setting the cooperation level of the mouse failed", true},
        {0x45, InputDeviceKind::Mouse, InputCall::SetBufferSize, 20, "Setting the buffer size failed", true},
    };
    for (const auto& c : cases) {
        InputSystem::Get().ResetForTests();
        warnings.clear();
        // GetData is not used by Init: those rows fail on their flags alone.
        InputSystem::Get().InjectFault(c.kind, c.call, platform::kInputInvalidParam);
        QFInput input;
        EXPECT_FALSE(input.Init(c.flags, nullptr)) << int(c.error);
        EXPECT_EQ(input.LastError(), c.error);
        EXPECT_EQ(input.HasKeyboard(), c.keyboardMade) << int(c.error);
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u) << int(c.error);
            EXPECT_EQ(warnings[0], c.warning);
        } else {
            EXPECT_TRUE(warnings.empty());
        }
        InputSystem::Get().InjectFault(c.kind, c.call, 0);
    }
}

TEST_F(QFInputTest, AFailedInterfaceIsReportedAndLeavesNoDevices)
{
    InputSystem::Get().InjectFault(InputDeviceKind::Keyboard, InputCall::CreateInterface, platform::kInputNotInitialized);
    QFInput input;
    EXPECT_FALSE(input.HasDirectInput());
    EXPECT_EQ(input.LastError(), 1);
    EXPECT_EQ(warnings.at(0), "Creation of a Direct Input object has failed DxERR=DIERR_NOTINITIALIZED");
    EXPECT_FALSE(input.Init(0x45, nullptr));
    EXPECT_FALSE(input.Acquire(true) && input.IsAcquired());
}

TEST_F(QFInputTest, ReadsReportWhetherMoreRecordsWait)
{
    QFInput input;
    ASSERT_TRUE(input.Init(0x45, nullptr));
    ASSERT_TRUE(input.Acquire(true));
    auto* keyboard = Device(InputDeviceKind::Keyboard);
    auto* mouse = Device(InputDeviceKind::Mouse);

    QFInputRecord record;
    record.offset = 0xFFFF;
    EXPECT_FALSE(input.ReadKeyboard(record));
    EXPECT_EQ(record.offset, 0xFFFFu);  // untouched
    keyboard->Inject(1, 0x80);
    EXPECT_FALSE(input.ReadKeyboard(record));
    EXPECT_EQ(record.offset, 1u);
    for (uint32_t code : {2u, 3u, 4u}) keyboard->Inject(code, 0x80);
    EXPECT_TRUE(input.ReadKeyboard(record));
    EXPECT_EQ(record.offset, 2u);

    bool got = true;
    EXPECT_FALSE(input.ReadMouse(record, &got));
    EXPECT_FALSE(got);
    mouse->Inject(platform::kMouseX, 5);
    mouse->Inject(platform::kMouseY, 6);
    EXPECT_TRUE(input.ReadMouse(record, &got));
    EXPECT_TRUE(got);
    EXPECT_FALSE(input.ReadMouse(record, &got));
    EXPECT_EQ(record.offset, platform::kMouseY);
}

TEST_F(QFInputTest, ALostDeviceIsAcquiredAgainAndReadTransparently)
{
    QFInput input;
    ASSERT_TRUE(input.Init(0x45, nullptr));
    ASSERT_TRUE(input.Acquire(true));
    Device(InputDeviceKind::Mouse)->Inject(platform::kMouseButton0, 0x80);
    InputSystem::Get().InjectFault(InputDeviceKind::Mouse, InputCall::GetData, platform::kInputLost);
    QFInputRecord record;
    bool got = false;
    EXPECT_FALSE(input.ReadMouse(record, &got));
    EXPECT_TRUE(got);
    EXPECT_EQ(record.offset, platform::kMouseButton0);

    // Any other failure ends the read with error 11 and no warning.
    InputSystem::Get().InjectFault(InputDeviceKind::Mouse, InputCall::GetData, platform::kInputNotAcquired);
    EXPECT_FALSE(input.ReadMouse(record, &got));
    EXPECT_FALSE(got);
    EXPECT_EQ(input.LastError(), 11);
    EXPECT_EQ(input.LastErrorName(), "DIERR_NOTACQUIRED");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(QFInputTest, TheAcquiredFlagAlwaysTellsTheTruth)
{
    QFInput input;
    ASSERT_TRUE(input.Init(0x45, nullptr));
    auto acquired = [&] {
        return Device(InputDeviceKind::Keyboard)->IsAcquired() && Device(InputDeviceKind::Mouse)->IsAcquired();
    };
    auto released = [&] {
        return !Device(InputDeviceKind::Keyboard)->IsAcquired() && !Device(InputDeviceKind::Mouse)->IsAcquired();
    };
    ASSERT_TRUE(input.Acquire(true));
    EXPECT_TRUE(input.IsAcquired() && acquired());
    ASSERT_TRUE(input.Acquire(false));
    EXPECT_TRUE(!input.IsAcquired() && released());
    // A second release in a row leaves them released.
    ASSERT_TRUE(input.Acquire(false));
    EXPECT_TRUE(!input.IsAcquired() && released());
    ASSERT_TRUE(input.Acquire(true));
    EXPECT_TRUE(input.IsAcquired() && acquired());

    input.Acquire(false);
    InputSystem::Get().InjectFault(InputDeviceKind::Keyboard, InputCall::Acquire, platform::kInputOtherAppHasPriority);
    EXPECT_FALSE(input.Acquire(true));
    EXPECT_EQ(input.LastError(), 2);
    EXPECT_EQ(input.LastErrorName(), "DIERR_HANDLEEXISTS/DIERR_OTHERAPPHASPRIO/DIERR_READONLY");
    EXPECT_TRUE(!input.IsAcquired() && released());
}

TEST_F(QFInputTest, ReacquireGivesUpAfterItsTimeout)
{
    QFInput input;
    ASSERT_TRUE(input.Init(0x45, nullptr));
    InputSystem::Get().SetForeground(false);
    const uint32_t start = clock.TickCount();
    EXPECT_FALSE(input.Reacquire());
    const uint32_t waited = clock.TickCount() - start;
    // Rests between tries on the clock (a stepped clock here), once for each device.
    EXPECT_GE(waited, QFInput::kReacquireTimeoutMs);
    EXPECT_LE(waited, QFInput::kReacquireTimeoutMs + QFInput::kReacquireRetryMs);
    InputSystem::Get().SetForeground(true);
    EXPECT_TRUE(input.Reacquire());
    EXPECT_TRUE(Device(InputDeviceKind::Mouse)->IsAcquired());
}

TEST_F(QFInputTest, ScanCodesGiveCharactersAndVirtualKeys)
{
    char16_t text[4] = {1, 1, 1, 1};
    EXPECT_EQ(ScanCodeToChar(30, text, 4, 1), 2);
    EXPECT_EQ(text[0], u'A');
    EXPECT_EQ(text[1], 0);
    EXPECT_EQ(ScanCodeToChar(30, text, 4, 2), 2);
    EXPECT_EQ(text[0], u'a');
    EXPECT_EQ(ScanCodeToChar(200, text, 4, 1), 0);  // the arrows have no virtual key of their own here
    EXPECT_EQ(ScanCodeToChar(59, text, 4, 1), 1);   // F1 types nothing
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(ScanCodeToChar(30, text, 1, 1), 0);

    uint8_t keys[256] = {};
    keys[0x36] = 0x80;
    EXPECT_EQ(ScanCodeToCharWithState(3, text, keys, 4), 2);
    EXPECT_EQ(text[0], u'@');
    EXPECT_EQ(ScanCodeToVirtualKey(30), uint32_t('A'));
    EXPECT_EQ(ScanCodeToVirtualKey(59), 0x70u);
    EXPECT_EQ(ScanCodeToVirtualKey(0x1FF), 0u);
}

}  // namespace
