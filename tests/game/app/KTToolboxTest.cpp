/*
 * Calls the toolbox functions and compares their results, or the calls they make on the window.
 * The conversions need no set-up. The functions that touch the window or a running mission reach
 * them through installed services, so WindowDouble and MissionsDouble put themselves in that place
 * for as long as they live and note what they are asked to do; the order of the window calls is
 * part of what is tested. The application flags, the clock and the message box answer are global,
 * so they are put back when a test is done with them.
 */
#include "game/app/KTStandIns.h"
#include "game/app/KTToolbox.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTApplication.h"
#include "game/app/KTStartupServices.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformMessageBox.h"
#include "support/TestSupport.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/ResFileBuilder.h"

namespace {

// The window as the toolbox sees it: its calls in order, a minimised flag, messages counted.
struct WindowDouble : KTStartupStandIn {
    // Resetting leaves the game inactive, so a test that wants a running game calls
    // SetActive(true) after making this object.
    WindowDouble()
    {
        KTStartupServices::Set(this);
        KTApplication::ResetFlags();
        ResetSwitchedAwayFlag();
    }
    ~WindowDouble() override
    {
        // The pointer must be cleared before this object goes, or later calls would reach a dead
        // one.
        KTStartupServices::Set(nullptr);
        KTApplication::ResetFlags();
        ResetSwitchedAwayFlag();
    }
    // The comma notes the call and then changes the flag. The application's active state is left
    // alone, so a test can see whether the toolbox changes it.
    void MinimiseWindow() override { calls.push_back("Minimise"), minimised = true; }
    bool IsWindowMinimised() override { return minimised; }
    void RestoreWindow() override { calls.push_back("Restore"), minimised = false; }
    void RestoreDisplay() override { calls.push_back("RestoreDisplay"); }
    void UnacquireInput() override { calls.push_back("Unacquire"); }
    bool AcquireInput() override { return calls.push_back("Acquire"), true; }
    void ShowSystemCursor() override { calls.push_back("ShowCursor"); }
    void HideSystemCursor() override { calls.push_back("HideCursor"); }
    // Waiting and peeking arrive through the same call, and the log tells them apart by the
    // argument.
    bool PumpWindowMessage(bool wait) override { return calls.push_back(wait ? "Wait" : "Peek"), false; }

    std::vector<std::string> calls;
    bool minimised = false;
};

// The running missions as the retry box reaches them: the world's background drawn again.
struct MissionsDouble : KTMissionServices {
    // Installed for its own lifetime. Only the request to redraw the background is counted; the
    // other services do nothing or return an empty result.
    MissionsDouble() { KTMissionServices::Set(this); }
    ~MissionsDouble() override { KTMissionServices::Set(nullptr); }
    void CreateGame(KTMissionEntry*) override {}
    void AutoSaveAtStart(bool) override {}
    void LoadSaveGame(KTSaveGame*) override {}
    void ClearTranslatorKeys() override {}
    void InvalidateWorldBackground() override { ++invalidated; }
    KTMissionEnd RunFrameLoop() override { return {}; }
    void DeleteGame() override {}

    int invalidated = 0;
};

// Arguments are taken in order and formatted by their own type, not by the letter of the field:
// with %05i and %3s the first field gets the text Ada, on which the 05 has no effect, and the
// second gets 42 padded to three characters. A field that is not supported, such as %li or %n, is
// copied through and uses up no argument.
TEST(KTToolbox, FormatWideSubstitutesOnlyTheFieldsItIsGiven)
{
    struct Case {
        std::u16string format;
        std::u16string expected;
    };
    // Formats as they come from resource files: some carry stray or unknown fields.
    const Case cases[] = {
        {u"%s has fallen", u"Ada has fallen"},
        {u"%s : %s", u"Ada : 42"},
        {u"%s %s %s", u"Ada 42 %s"},  // a third field that was never given stays
        {u"100% sure %", u"100% sure %"},
        {u"%n%p%x%.*s", u"%n%p%x%.*s"},
        {u"50%% [%05i] [%3s] [%li]", u"50% [Ada] [ 42] [%li]"},
        {u"%", u"%"},
        {u"%S, %i", u"Ada, 42"},  // a narrow field as a wide format names it
    };
    for (const Case& c : cases) EXPECT_EQ(FormatWide(c.format, {u"Ada", 42}), c.expected);
    // %-3i is not supported, so it stays and 7 goes to the next field, %u; the last argument is
    // left over. The sign counts towards the width: -42 in %05i becomes -0042, five characters.
    EXPECT_EQ(
        FormatWide(u"[%05i] [%-3i] [%u] [%i]", {-42, 7, uint32_t(4000000000u), int32_t(-2147483647 - 1)}),
        u"[-0042] [%-3i] [7] [4000000000]");
    // The lowest 32-bit value is written as -2147483647 - 1 because 2147483648 does not fit an int
    // before the minus is applied. With %5i the padding is spaces, placed before the sign.
    EXPECT_EQ(FormatWide(u"%i|%u|%5i", {int32_t(-2147483647 - 1), uint32_t(4000000000u), -3}),
              u"-2147483648|4000000000|   -3");
}

TEST(KTToolbox, ConversionsOfTheTable)
{
    // 3725 s are 1 h, 2 min and 5 s, and the seconds are dropped.
    EXPECT_EQ(FormatHoursMinutes(3725), u"01:02");
    EXPECT_EQ(FormatHoursMinutes(0), u"00:00");
    // Hours are not cut to two digits: 4000000000 / 3600 gives 1111111, with 400 s left, which
    // hold 6 full minutes.
    EXPECT_EQ(FormatHoursMinutes(4000000000u), u"1111111:06");
    // The word none, in capitals or not, stands for tag 0 and is not packed as four letters.
    EXPECT_EQ(TagFromString("none"), 0u);
    EXPECT_EQ(TagFromString("NoNe"), 0u);
    // The first character goes into the lowest byte: A is 0x41 and B is 0x42, which gives 0x4241.
    // Only four characters fit, so the E of ABCDE is dropped.
    EXPECT_EQ(TagFromString("AB"), 0x4241u);
    EXPECT_EQ(TagFromString("ABCDE"), 0x44434241u);
    EXPECT_EQ(TagToString(0), "");
    EXPECT_EQ(TagToString(0x4241u), "AB");
    EXPECT_EQ(TagToString(TagFromString("WOLF")), "WOLF");
    EXPECT_EQ(ParseHex("1F"), 31u);
    // Reading stops at the first character that is no hex digit and keeps the value so far.
    EXPECT_EQ(ParseHex("1G"), 1u);
    EXPECT_EQ(ParseHex("ffffffff"), 0xffffffffu);
    // Only spaces are trimmed. The last space goes, but the tab before it ends the trimming and
    // stays.
    EXPECT_EQ(TrimWideString(u"  a b \t "), u"a b \t");
    EXPECT_EQ(TrimWideString(u"    "), u"");
    // Narrowing keeps the low byte of each character, so the euro sign U+20AC becomes 0xAC.
    EXPECT_EQ(ToNarrowString(u"A\u00e9\u20ac"), std::string("A\xe9\xac"));
    // Widening turns 0x80 into the euro sign, as Windows-1252 does, while 0x81 keeps its value.
    // The two functions therefore do not undo each other for the euro sign.
    EXPECT_EQ(ToWideString("A\xe9\x80\x81"), std::u16string(u"A\u00e9\u20ac\u0081"));
}

TEST(KTToolbox, ToWideStringKeepsLongTexts)
{
    // Long enough to be cut by a small fixed buffer. The way back gives the same text because
    // plain letters have the same value in both forms.
    const std::string longText(5000, 'x');
    EXPECT_EQ(ToWideString(longText), std::u16string(5000, u'x'));
    EXPECT_EQ(ToNarrowString(ToWideString(longText)), longText);
}

TEST(KTToolbox, ColourSpaceConversions)
{
    // Starting from -1 makes an output that was never written stand out.
    float h = -1, s = -1, v = -1;
    RgbToHsv(0, 0, 1, h, s, v);
    EXPECT_FLOAT_EQ(h, 240);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(v, 1);
    RgbToHsv(0, 0, 0, h, s, v);
    // Black gives hue 360 while the grey below gives 0, so code that compares hues must expect
    // both for colours without one.
    EXPECT_FLOAT_EQ(h, 360);
    EXPECT_FLOAT_EQ(s, 0);
    EXPECT_FLOAT_EQ(v, 0);
    RgbToHsv(0.5f, 0.5f, 0.5f, h, s, v);  // a grey: no hue, no division by zero
    EXPECT_FLOAT_EQ(h, 0);
    EXPECT_FLOAT_EQ(s, 0);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // Red is the largest part: 60 * (0 - 0.5) / 1 = -30, which is brought into range by adding
    // 360.
    RgbToHsv(1, 0, 0.5f, h, s, v);
    EXPECT_FLOAT_EQ(h, 330);

    // Red, green and blue are each the largest part at least once, and the last colour has a tie
    // between red and blue, so the hue is found from each of them and turned back.
    const float colours[][3] = {
        {1, 0, 0}, {0.2f, 0.8f, 0.4f}, {0.3f, 0.1f, 0.9f}, {1, 0.5f, 0.25f}, {0.5f, 0, 0.5f}};
    for (const auto& c : colours) {
        RgbToHsv(c[0], c[1], c[2], h, s, v);
        float r = -1, g = -1, b = -1;
        HsvToRgb(h, s, v, r, g, b);
        EXPECT_NEAR(r, c[0], 1e-5f);
        EXPECT_NEAR(g, c[1], 1e-5f);
        EXPECT_NEAR(b, c[2], 1e-5f);
    }
    // A hue of 400 lies beyond the six sectors of 60 degrees, since 400 / 60 is 6.67. The caller's
    // values are then kept, so a caller that may pass such a hue must preset them.
    float r = 7, g = 7, b = 7;
    HsvToRgb(400, 1, 1, r, g, b);  // sector 6: nothing written
    EXPECT_EQ(r, 7);
    EXPECT_EQ(g, 7);
    EXPECT_EQ(b, 7);
    // Without saturation the hue plays no part, and all three outputs take the value.
    HsvToRgb(123, 0, 0.25f, r, g, b);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.25f);
    EXPECT_EQ(b, 0.25f);
}

TEST(KTToolbox, ScrambleFileNameIsItsOwnInverseAndSparesTheFolder)
{
    // Among the paths are one that ends in a folder, an empty one and a name without letters,
    // where there is nothing to scramble.
    const std::string paths[] = {
        "Data\\Sprites\\Wolf01.spr", "abcXYZ", "Data\\Dir.x\\", "a\\b\\c.d", "", "12.34"};
    for (const std::string& path : paths) EXPECT_EQ(ScrambleFileName(ScrambleFileName(path)), path) << path;
    const std::string scrambled = ScrambleFileName("Data\\Sprites\\Wolf01.spr");
    // 13 is the length of the folder part, so the loop below covers just the file name.
    EXPECT_EQ(scrambled.substr(0, 13), "Data\\Sprites\\");
    EXPECT_NE(scrambled, "Data\\Sprites\\Wolf01.spr");
    for (size_t i = 13; i < scrambled.size(); ++i) {
        const char original = "Data\\Sprites\\Wolf01.spr"[i];
        // Capitals stay capitals, and digits and the dot do not change. The casts are needed
        // because isupper and isalpha accept only values of an unsigned char, and a plain char may
        // be negative.
        EXPECT_EQ(bool(std::isupper(uint8_t(original))), bool(std::isupper(uint8_t(scrambled[i]))));
        if (!std::isalpha(uint8_t(original))) {
            EXPECT_EQ(scrambled[i], original);
        }
    }
    EXPECT_EQ(ScrambleFileName("12.34"), "12.34");
}

TEST(KTToolbox, TaskSwitchChords)
{
    struct Case {
        std::vector<int> down;
        bool minimised;
        bool result;
    };
    // The flags are whether the window gets minimised and what the function returns. Ctrl+Alt+Del
    // minimises too but returns false, and half a chord does nothing.
    const Case cases[] = {
        {{15, 56}, true, true},        // Alt+Tab
        {{15, 184}, true, true},       // Right Alt+Tab
        {{1, 29}, true, true},         // Ctrl+Esc
        {{1, 157}, true, true},        // Right Ctrl+Esc
        {{29, 56, 211}, true, false},  // Ctrl+Alt+Del
        {{157, 184, 83}, true, false}, {{15}, false, false},     {{1}, false, false},
        {{29, 56}, false, false},      {{30, 56}, false, false},
    };
    for (const Case& c : cases) {
        WindowDouble window;
        // An inactive game would make the first call return true without any key, as the next test
        // shows.
        KTApplication::SetActive(true);
        uint8_t keys[256] = {};
        for (int key : c.down) keys[key] = 0x80;
        keys[30] = 0x80;  // a letter held alongside stays down
        EXPECT_EQ(HandleTaskSwitchKeys(keys), c.result) << c.down.size() << " keys from " << c.down[0];
        EXPECT_EQ(window.minimised, c.minimised);
        // Only the window's own report of being minimised makes the game inactive.
        EXPECT_TRUE(KTApplication::IsActive());
        if (c.minimised) {
            // Left and right keys of all the chords are cleared in the caller's own table, so code
            // that reads it afterwards does not take them for held.
            for (int key : {15, 56, 184, 1, 29, 157, 211, 83}) EXPECT_EQ(keys[key], 0) << key;
        }
        EXPECT_EQ(keys[30], 0x80);
    }
}

TEST(KTToolbox, TaskSwitchReportsAnInactiveStartOnce)
{
    WindowDouble window;
    uint8_t keys[256] = {};
    // No key is down, so the true comes from the inactive state alone. This call uses it up, and
    // the next returns false.
    EXPECT_TRUE(HandleTaskSwitchKeys(keys));  // inactive with the flag still set
    EXPECT_FALSE(HandleTaskSwitchKeys(keys));
    EXPECT_TRUE(window.calls.empty());
}

TEST(KTToolbox, PumpReleasesTheDevicesOfAMinimisedActiveWindow)
{
    WindowDouble window;
    KTApplication::SetActive(true);
    PumpMessages();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"Peek"}));
    window.calls.clear();
    // The pump has to find this out by asking IsWindowMinimised. It then makes the game inactive,
    // releases the input and shows the cursor before it looks for a message.
    window.minimised = true;
    PumpMessages();
    EXPECT_FALSE(KTApplication::IsActive());
    EXPECT_EQ(window.calls, (std::vector<std::string>{"Unacquire", "ShowCursor", "Peek"}));
    window.calls.clear();
    // The release happens only while the game is still active, so a window that stays minimised is
    // not released again at each pump.
    PumpMessages();  // already inactive: only the message
    WaitAndDispatchMessage();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"Peek", "Wait"}));
}

TEST(KTToolbox, MenuTextsAndTheRetryBoxComeFromTheResourceFiles)
{
    EXPECT_EQ(GetMenuText(3), u"Bad menu text ID...");  // no resource manager

    testsupport::ScratchDir dir;
    // The retry text is entry 31 of text group 37, so the group needs 32 entries.
    std::vector<std::u16string> retryTexts(32, u"");
    retryTexts[31] = u"Insert the disc and retry";
    fixtures::ResFileBuilder builder;
    builder.Text(QFResourceManager::kMenuTexts, {u"New game", u"", u"Quit"}).Text(37, retryTexts);
    testsupport::WriteFile(dir / "game.res", builder.Build());
    fixtures::MemorySurfaceHost host;
    // GetMenuText is not given a manager, so making this one is enough for it to be found.
    QFResourceManager resources(host);
    ASSERT_TRUE(resources.AddResourceFile(dir / "game.res"));
    EXPECT_EQ(GetMenuText(2), u"Quit");
    // An entry that exists but is empty is returned as it is. The fallback text is for numbers
    // outside the group, here 3 and -1.
    EXPECT_EQ(GetMenuText(1), u"");
    EXPECT_EQ(GetMenuText(3), u"Bad menu text ID...");
    EXPECT_EQ(GetMenuText(-1), u"Bad menu text ID...");

    // Both answers must lead to the same calls, so the window, the display and the input come back
    // after Cancel too. The doubles are made anew each time, so each answer starts with an empty
    // log.
    for (const auto answer : {platform::MessageBoxAnswer::Retry, platform::MessageBoxAnswer::Cancel}) {
        WindowDouble window;
        MissionsDouble missions;
        platform::SetHeadlessMessageBoxAnswer(answer);
        EXPECT_EQ(AskRetryMissingFile("Data\\x.res"), answer == platform::MessageBoxAnswer::Retry);
        EXPECT_EQ(missions.invalidated, 1);
        EXPECT_EQ(window.calls, (std::vector<std::string>{"Unacquire", "Minimise", "ShowCursor", "Restore",
                                                          "RestoreDisplay", "Acquire", "HideCursor"}));
    }
    // The preset answer would otherwise carry over to later tests.
    platform::SetHeadlessMessageBoxAnswer(std::nullopt);
}

}  // namespace

// A key strikes on its press and on each repeat pulse only; it is new only on its press, so a
// key held down never is again until it is released and pressed anew.
TEST(KTToolbox, IsKeyPressedOnThePressAndEachPulseNewlyOnThePressOnly)
{
    platform::SteppedClock clock(100'000'000);
    platform::SetClock(&clock);
    QFKeyState keys(500);
    QFPointerEvent event;
    EXPECT_FALSE(IsKeyPressed(event, QFScanCode::Return));  // no key table
    EXPECT_FALSE(IsKeyNewlyPressed(event, QFScanCode::Return));
    event.keys = &keys;
    uint8_t raw[256] = {};
    // A first update with nothing down, so that Return goes from up to down in the next one.
    keys.Update(raw);
    raw[QFScanCode::Return] = 1;
    std::vector<bool> pressed, newly;
    // The steps add up to 0, 200, 401, 421, 452 and 552 ms after the press. Strikes are seen at 0,
    // 401 and 452, so the first repeat takes longer to come than the one after it.
    for (uint32_t ms : {0, 200, 201, 20, 31, 100}) {
        clock.Advance(ms);
        keys.Update(raw);
        pressed.push_back(IsKeyPressed(event, QFScanCode::Return));
        newly.push_back(IsKeyNewlyPressed(event, QFScanCode::Return));
    }
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(newly, (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_FALSE(IsKeyPressed(event, QFScanCode::Escape));
    // 300 lies outside the 256 keys and must give false, not a read past the table.
    EXPECT_FALSE(IsKeyPressed(event, 300));
    EXPECT_FALSE(IsKeyNewlyPressed(event, 300));
    raw[QFScanCode::Return] = 0;
    keys.Update(raw);
    EXPECT_FALSE(IsKeyPressed(event, QFScanCode::Return));
    EXPECT_FALSE(IsKeyNewlyPressed(event, QFScanCode::Return));
    raw[QFScanCode::Return] = 1;
    clock.Advance(1000);
    keys.Update(raw);
    EXPECT_TRUE(IsKeyNewlyPressed(event, QFScanCode::Return));
    // The clock is local to this test, so the global pointer must not outlive it.
    platform::SetClock(nullptr);
}
