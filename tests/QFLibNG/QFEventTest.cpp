/*
 * Takes one event through set and cleared states, then checks that an event whose creation failed
 * refuses both calls.
 */
#include "QFLibNG/QFEvent.h"

#include <gtest/gtest.h>

namespace {

TEST(QFEvent, AutoResetWaitsAndAnEventThatCouldNotBeMade)
{
    QFEvent event("test");
    EXPECT_FALSE(event.Wait(0));
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));  // the successful wait cleared it
    EXPECT_TRUE(g_QFWakeUpEvent.HasHandle());
    // Affects the next event built, so it must directly precede it.
    QFEvent::FailNextCreation();
    QFEvent broken("broken");
    EXPECT_FALSE(broken.HasHandle());
    EXPECT_FALSE(broken.Set());
    EXPECT_FALSE(broken.Wait(1000));
}

}  // namespace
