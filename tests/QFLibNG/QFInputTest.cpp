/*
 * Drives QFInput against the platform layer's input system, where tests inject key and mouse
 * records, make chosen calls fail and move the clock by steps. The device tests follow the order a
 * caller needs: construct, Init, Acquire, then read, with Reacquire as the way back after a loss.
 * The later tests call the scan code translation functions, which take no QFInput object. The
 * input system, clock, warning callback, key layout and a waiting dead key outlive single calls,
 * so the fixture resets what it can around each test and the steps within a test depend on their
 * order.
 */
#include "QFLibNG/QFInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformInput.h"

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
        // Collects the warnings so that tests can check both their text and their absence.
        SetWarningCallback([this](const std::string& t) { warnings.push_back(t); });
    }
    void TearDown() override
    {
        // The callback captures this fixture and the clock is one of its members, so both are
        // unhooked before the fixture is destroyed.
        SetWarningCallback(nullptr);
        InputSystem::Get().ResetForTests();
        platform::SetClock(nullptr);
        // Done after every test, not at the end of the one that sets a layout, so that an
        // assertion which returns early cannot leave it installed.
        platform::SetKeyLayout(nullptr);
    }
    // Gives the platform's own device, so a test can inject records and check the real device
    // state instead of trusting what QFInput reports.
    platform::InputDevice* Device(InputDeviceKind kind) { return InputSystem::Get().Device(kind); }

    platform::SteppedClock clock;
    std::vector<std::string> warnings;
};

TEST_F(QFInputTest, TheEntrysFlagsMakeABufferedKeyboardAndAnExclusiveMouse)
{
    QFInput input;
    // Constructing the object is enough to register it as the instance; Init has not run yet.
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
    // The rows follow the order of Init: create the keyboard, set its format, cooperative level
    // and buffer size, then the same for the mouse. keyboardMade tells how far it got: a later
    // failure leaves the keyboard in place, even when it is the mouse that fails. A null warning
    // means the failure must be silent.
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
        {0x45, InputDeviceKind::Keyboard, InputCall::CreateDevice, 5,
         "Creation of a Direct Input object has failed", false},
        {0x45, InputDeviceKind::Keyboard, InputCall::SetDataFormat, 7,
         "Setting the data format of the keyboard failed", true},
        {0x45, InputDeviceKind::Keyboard, InputCall::SetCooperativeLevel, 8,
         "Setting the cooperation level of the keyboard failed (DxERR_INVALIDPARAMS)", true},
        {0x45, InputDeviceKind::Keyboard, InputCall::SetBufferSize, 21, "Setting the buffer size failed",
         true},
        {0x45, InputDeviceKind::Mouse, InputCall::CreateDevice, 6,
         "Creation of a Direct Input object has failed", true},
        {0x45, InputDeviceKind::Mouse, InputCall::SetDataFormat, 9,
         "Setting the data format of the mouse failed", true},
        {0x45, InputDeviceKind::Mouse, InputCall::SetCooperativeLevel, 10,
         "Setting the cooperation level of the mouse failed", true},
        {0x45, InputDeviceKind::Mouse, InputCall::SetBufferSize, 20, "Setting the buffer size failed", true},
    };
    for (const auto& c : cases) {
        // Each row starts from a reset system and an empty warning list, so nothing from the row
        // before can count towards this one.
        InputSystem::Get().ResetForTests();
        warnings.clear();
        // GetData is not used by Init: those rows fail on their flags alone.
        InputSystem::Get().InjectFault(c.kind, c.call, platform::kInputInvalidParam);
        QFInput input;
        EXPECT_FALSE(input.Init(c.flags, nullptr)) << int(c.error);
        EXPECT_EQ(input.LastError(), c.error);
        EXPECT_EQ(input.HasKeyboard(), c.keyboardMade) << int(c.error);
        if (c.warning) {
            // Exactly one warning shows that Init went no further after the failure. The assertion
            // also guards the access to warnings[0].
            ASSERT_EQ(warnings.size(), 1u) << int(c.error);
            EXPECT_EQ(warnings[0], c.warning);
        } else {
            EXPECT_TRUE(warnings.empty());
        }
        // A zero code takes the fault back, which matters for the GetData rows, where Init never
        // reaches the faulty call.
        InputSystem::Get().InjectFault(c.kind, c.call, 0);
    }
}

TEST_F(QFInputTest, AFailedInterfaceIsReportedAndLeavesNoDevices)
{
    // The fault has to be in place before the object exists, because the constructor creates the
    // interface: error 1 and the warning are there before Init is called.
    InputSystem::Get().InjectFault(InputDeviceKind::Keyboard, InputCall::CreateInterface,
                                   platform::kInputNotInitialized);
    QFInput input;
    EXPECT_FALSE(input.HasDirectInput());
    EXPECT_EQ(input.LastError(), 1);
    EXPECT_EQ(warnings.at(0), "Creation of a Direct Input object has failed DxERR=DIERR_NOTINITIALIZED");
    EXPECT_FALSE(input.Init(0x45, nullptr));
    // Rules out only a successful Acquire together with a set flag; either one alone being false
    // is enough.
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
    // A marker value, to show that a read with nothing waiting leaves the record alone.
    record.offset = 0xFFFF;
    EXPECT_FALSE(input.ReadKeyboard(record));
    EXPECT_EQ(record.offset, 0xFFFFu);  // untouched
    keyboard->Inject(1, 0x80);
    // False although a record was delivered: the result says whether more records wait, not
    // whether one was read. A caller that stops on false must still handle the record it just got.
    EXPECT_FALSE(input.ReadKeyboard(record));
    EXPECT_EQ(record.offset, 1u);
    for (uint32_t code : {2u, 3u, 4u}) keyboard->Inject(code, 0x80);
    // Three records were waiting; this read takes the oldest, code 2, and two remain, hence true.
    EXPECT_TRUE(input.ReadKeyboard(record));
    EXPECT_EQ(record.offset, 2u);

    // Starts as true so that the empty read has to write false. This flag is what separates
    // "nothing read" from "the last one read", as both return false.
    bool got = true;
    EXPECT_FALSE(input.ReadMouse(record, &got));
    EXPECT_FALSE(got);
    mouse->Inject(platform::kMouseX, 5);
    mouse->Inject(platform::kMouseY, 6);
    EXPECT_TRUE(input.ReadMouse(record, &got));
    EXPECT_TRUE(got);
    // The second of the two records comes out here, and nothing waits behind it.
    EXPECT_FALSE(input.ReadMouse(record, &got));
    EXPECT_EQ(record.offset, platform::kMouseY);
}

TEST_F(QFInputTest, ALostDeviceIsAcquiredAgainAndReadTransparently)
{
    QFInput input;
    ASSERT_TRUE(input.Init(0x45, nullptr));
    ASSERT_TRUE(input.Acquire(true));
    Device(InputDeviceKind::Mouse)->Inject(platform::kMouseButton0, 0x80);
    // The read meets the loss, acquires the device again and repeats itself within one call, so
    // the record injected beforehand still arrives and the caller sees no failure.
    InputSystem::Get().InjectFault(InputDeviceKind::Mouse, InputCall::GetData, platform::kInputLost);
    QFInputRecord record;
    bool got = false;
    EXPECT_FALSE(input.ReadMouse(record, &got));
    EXPECT_TRUE(got);
    EXPECT_EQ(record.offset, platform::kMouseButton0);

    // Any other failure ends the read with error 11 and no warning.
    InputSystem::Get().InjectFault(InputDeviceKind::Mouse, InputCall::GetData, platform::kInputNotAcquired);
    // The result is false here as well, so only got and LastError tell a failed read from an empty
    // queue.
    EXPECT_FALSE(input.ReadMouse(record, &got));
    EXPECT_FALSE(got);
    EXPECT_EQ(input.LastError(), 11);
    EXPECT_EQ(input.LastErrorName(), "DIERR_NOTACQUIRED");
    // Covers the whole test: the recovered loss was silent too.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(QFInputTest, TheAcquiredFlagAlwaysTellsTheTruth)
{
    QFInput input;
    ASSERT_TRUE(input.Init(0x45, nullptr));
    auto acquired = [&] {
        return Device(InputDeviceKind::Keyboard)->IsAcquired() &&
               Device(InputDeviceKind::Mouse)->IsAcquired();
    };
    // Not the opposite of acquired: with one device held and the other free, both helpers are
    // false, so a half-done Acquire cannot pass either check.
    auto released = [&] {
        return !Device(InputDeviceKind::Keyboard)->IsAcquired() &&
               !Device(InputDeviceKind::Mouse)->IsAcquired();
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

    // Both devices are released first, so the next Acquire has to ask the platform again and meets
    // the fault.
    input.Acquire(false);
    InputSystem::Get().InjectFault(InputDeviceKind::Keyboard, InputCall::Acquire,
                                   platform::kInputOtherAppHasPriority);
    EXPECT_FALSE(input.Acquire(true));
    EXPECT_EQ(input.LastError(), 2);
    // These DirectInput names share one error value, so the lookup cannot tell them apart and
    // returns them joined.
    EXPECT_EQ(input.LastErrorName(), "DIERR_HANDLEEXISTS/DIERR_OTHERAPPHASPRIO/DIERR_READONLY");
    // The keyboard's failure must not leave the mouse acquired while the flag says released.
    EXPECT_TRUE(!input.IsAcquired() && released());
}

TEST_F(QFInputTest, ReacquireGivesUpAfterItsTimeout)
{
    QFInput input;
    ASSERT_TRUE(input.Init(0x45, nullptr));
    // In the background the devices cannot be acquired, so each try fails until the time is up.
    InputSystem::Get().SetForeground(false);
    const uint32_t start = clock.TickCount();
    EXPECT_FALSE(input.Reacquire());
    const uint32_t waited = clock.TickCount() - start;
    // Rests between tries on the clock (a stepped clock here), once for each device.
    EXPECT_GE(waited, QFInput::kReacquireTimeoutMs);
    // Measured around the whole call, both devices included. The extra retry interval allows for a
    // rest that begins just before the deadline.
    EXPECT_LE(waited, QFInput::kReacquireTimeoutMs + QFInput::kReacquireRetryMs);
    InputSystem::Get().SetForeground(true);
    // The same object recovers once the window is in front again. Acquire was never called in this
    // test, so Reacquire does not depend on it.
    EXPECT_TRUE(input.Reacquire());
    EXPECT_TRUE(Device(InputDeviceKind::Mouse)->IsAcquired());
}

TEST_F(QFInputTest, ScanCodesGiveCharactersAndVirtualKeys)
{
    // Filled with ones so that a zero found later must have been written by the call.
    char16_t text[4] = {1, 1, 1, 1};
    // The result counts the terminator, so one character gives 2. The last argument selects the
    // case here: 1 gives the capital and 2 the small letter.
    EXPECT_EQ(ScanCodeToChar(30, text, 4, 1), 2);
    EXPECT_EQ(text[0], u'A');
    EXPECT_EQ(text[1], 0);
    EXPECT_EQ(ScanCodeToChar(30, text, 4, 2), 2);
    EXPECT_EQ(text[0], u'a');
    // 0 means the code could not be translated, while 1 on the next line means success with an
    // empty string.
    EXPECT_EQ(ScanCodeToChar(200, text, 4, 1), 0);  // the arrows have no virtual key of their own here
    EXPECT_EQ(ScanCodeToChar(59, text, 4, 1), 1);   // F1 types nothing
    EXPECT_EQ(text[0], 0);
    // One unit has no room for a character and its terminator, so the call is refused.
    EXPECT_EQ(ScanCodeToChar(30, text, 1, 1), 0);

    EXPECT_EQ(ScanCodeToVirtualKey(30), uint32_t('A'));
    EXPECT_EQ(ScanCodeToVirtualKey(59), 0x70u);
    EXPECT_EQ(ScanCodeToVirtualKey(0x1FF), 0u);
    // The arrows' low seven bits are the keypad's, which gives the navigation keys.
    for (auto [scanCode, key] : {std::pair{200u, QFVirtualKey::Up},
                                 {208u, QFVirtualKey::Down},
                                 {203u, QFVirtualKey::Left},
                                 {205u, QFVirtualKey::Right},
                                 {199u, QFVirtualKey::Home},
                                 {207u, QFVirtualKey::End},
                                 {211u, QFVirtualKey::Delete}})
        EXPECT_EQ(ScanCodeToVirtualKey(scanCode & 0x7F), key) << scanCode;
    // These codes are passed without masking because they are already below 0x80. The arrows get
    // there through the mask: 200 & 0x7F is 72, or 0x48.
    EXPECT_EQ(ScanCodeToVirtualKey(0x49), 0x21u);  // Page Up
    EXPECT_EQ(ScanCodeToVirtualKey(0x52), 0x2Du);  // Insert
    EXPECT_EQ(ScanCodeToVirtualKey(0x4A), 0x6Du);  // the keypad's minus stays its own
}

// The modifiers come from the key array: either Shift, either Control, either Alt.
TEST_F(QFInputTest, KeysWithModifiersTypeWhatTheLayoutGives)
{
    // Control characters are the ASCII code less 0x40: A is 0x41 and gives 0x01, [ is 0x5B and
    // gives 0x1B, ^ is 0x5E and gives 0x1E. Enter is the exception and gives a line feed. Alt
    // alone changes nothing, but Ctrl with Alt types nothing.
    struct Case {
        const char* name;
        std::vector<uint8_t> held;
        uint32_t key;
        std::u16string typed;  // empty: the key types nothing
    } cases[] = {
        {"right Shift + 2", {0x36}, 0x03, u"@"},
        {"Ctrl + A", {0x1D}, 30, u"\x01"},
        {"right Ctrl + Z", {0x9D}, 0x2C, u"\x1A"},
        {"Ctrl + Shift + A", {0x1D, 0x2A}, 30, u"\x01"},
        {"Ctrl + [", {0x1D}, 0x1A, u"\x1B"},
        {"Ctrl + Enter", {0x1D}, 0x1C, u"\n"},
        {"Ctrl + Shift + 6", {0x1D, 0x2A}, 0x07, u"\x1E"},
        {"Ctrl + 1", {0x1D}, 0x02, u""},
        {"Alt + A", {0x38}, 30, u"a"},
        {"right Alt + Shift + A", {0xB8, 0x36}, 30, u"A"},
        {"Ctrl + Alt + A", {0x1D, 0x38}, 30, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t keys[256] = {};
        // The high bit marks a key as down, as in DirectInput's keyboard state array.
        for (uint8_t code : c.held) keys[code] = 0x80;
        char16_t text[4] = {1, 1, 1, 1};
        // A key that types nothing still returns 1 for the terminator, not 0. The assertion comes
        // first because the string built below relies on that terminator.
        ASSERT_EQ(ScanCodeToCharWithState(c.key, text, keys, 4), int32_t(c.typed.size() + 1));
        EXPECT_EQ(std::u16string(text), c.typed);
    }
}

// A layout whose key 0x29 is a dead circumflex (the combining mark the window's key map gives).
char32_t CircumflexLayout(uint8_t code) { return code == 0x29 ? 0x0302 : 0; }

TEST_F(QFInputTest, ADeadKeyWaitsAndBothCharactersAreKeptWhereTheyDoNotCombine)
{
    // The layout returns 0 for keys other than 0x29, and those keep their usual characters: 0x12
    // still gives e.
    platform::SetKeyLayout(CircumflexLayout);
    const uint8_t keys[256] = {};
    char16_t text[4];
    // Types one key with no modifiers held. It reports a result of 0 as "refused", to keep it
    // apart from a key that types nothing, and otherwise drops the terminator from the count.
    const auto typed = [&](uint32_t key, int32_t length = 4) {
        std::fill(std::begin(text), std::end(text), char16_t(1));
        const int32_t n = ScanCodeToCharWithState(key, text, keys, length);
        return n == 0 ? std::u16string(u"refused") : std::u16string(text, size_t(n - 1));
    };
    // The accent waits between calls, so each line from here on depends on the one before.
    EXPECT_EQ(typed(0x29), u"");        // the dead key types nothing yet
    EXPECT_EQ(typed(0x12), u"\u00EA");  // then e gives e circumflex
    EXPECT_EQ(typed(0x29), u"");
    EXPECT_EQ(typed(0x2D), u"^x");  // no x circumflex: both are kept
    EXPECT_EQ(typed(0x29), u"");
    EXPECT_EQ(typed(0x39), u"^");  // a space gives the accent alone
    EXPECT_EQ(typed(0x29), u"");
    // The second dead key releases both accents and does not wait itself, so the next press starts
    // afresh.
    EXPECT_EQ(typed(0x29), u"^^");
    EXPECT_EQ(typed(0x29), u"");
    // The refused call still uses up the accent: the next press of the dead key types nothing,
    // where a waiting accent would have made it "^^".
    EXPECT_EQ(typed(0x2D, 2), u"refused");  // two characters and the terminator need 3 units

    // The plain translation uses a waiting accent up instead of combining it, and names the
    // dead key by its accent.
    EXPECT_EQ(typed(0x29), u"");
    ASSERT_EQ(ScanCodeToChar(0x12, text, 4, 2), 2);
    EXPECT_EQ(text[0], u'e');
    // A plain e, not e circumflex, proves that the call above left no accent waiting.
    EXPECT_EQ(typed(0x12), u"e");
    ASSERT_EQ(ScanCodeToChar(0x29, text, 4, 2), 2);
    EXPECT_EQ(text[0], u'^');
    // Naming the dead key through the plain translation does not start a wait, so this e stays
    // plain too.
    EXPECT_EQ(typed(0x12), u"e");
}

}  // namespace
