/*
 * Runs the message box through a table of button sets and preset answers, checking both the answer
 * returned and the text printed to stderr. The preset is global state, set before each box and
 * cleared at the end.
 */
#include <gtest/gtest.h>

#include "platform/PlatformMessageBox.h"

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;

TEST(PlatformMessageBoxTest, AHeadlessBoxPrintsAndAnswersAtOnce)
{
    struct Case {
        MessageBoxButtons buttons;
        // The answer preset for the box; nullopt leaves the choice to the box itself.
        std::optional<MessageBoxAnswer> set;
        MessageBoxAnswer expected;
    } cases[] = {
        {MessageBoxButtons::RetryCancel, MessageBoxAnswer::Retry, MessageBoxAnswer::Retry},
        {MessageBoxButtons::RetryCancel, MessageBoxAnswer::Cancel, MessageBoxAnswer::Cancel},
        {MessageBoxButtons::YesNo, MessageBoxAnswer::Yes, MessageBoxAnswer::Yes},
        {MessageBoxButtons::Ok, MessageBoxAnswer::Yes, MessageBoxAnswer::Ok},  // not one of its buttons
        // Unset (the dummy video driver): the cancelling button, so no retry loop runs for ever.
        {MessageBoxButtons::RetryCancel, std::nullopt, MessageBoxAnswer::Cancel},
        {MessageBoxButtons::YesNo, std::nullopt, MessageBoxAnswer::No},
        {MessageBoxButtons::OkCancel, std::nullopt, MessageBoxAnswer::Cancel},
    };
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // The expected answers hold for a headless box only, so any other driver skips the test before
    // a box is opened.
    if (!driver || std::string(driver) != "dummy")
        GTEST_SKIP() << "runs with the dummy video driver, as ctest sets";
    for (const Case& c : cases) {
        platform::SetHeadlessMessageBoxAnswer(c.set);
        // Capture must start before the box is shown and end before the checks, so that printed
        // holds this case's text alone.
        testing::internal::CaptureStderr();
        const MessageBoxAnswer answer = platform::ShowMessageBox("Unable to find the file 'a.lwp'", "Error",
                                                                 c.buttons, platform::MessageBoxIcon::Error);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.expected) << int(c.buttons);
        EXPECT_NE(printed.find("Error: Unable to find the file 'a.lwp'"), std::string::npos) << printed;
    }
    // The preset outlives the loop, so it is cleared for whatever runs next in the process.
    platform::SetHeadlessMessageBoxAnswer(std::nullopt);
}
