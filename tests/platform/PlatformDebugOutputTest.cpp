/*
 * Checks through captured stderr that the switch stops debug output, then turns it back on for
 * later tests.
 */
#include "platform/PlatformDebugOutput.h"

#include <gtest/gtest.h>

TEST(PlatformDebugOutputTest, TheSwitchSilencesTheDebugOutput)
{
    testing::internal::CaptureStderr();
    platform::DebugOutput("shown\n");
    platform::SetDebugOutputEnabled(false);
    platform::DebugOutput("hidden\n");
    platform::SetDebugOutputEnabled(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown\n");
}
