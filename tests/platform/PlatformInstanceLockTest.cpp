/*
 * Checks that two InstanceLock objects in one process exclude each other by name, and that taking
 * the lock reports Failed when its folder cannot exist.
 */
#include "platform/PlatformInstanceLock.h"

#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "support/TestSupport.h"

using platform::InstanceLock;
using platformtest::ScopedEnv;

namespace {

// The lock file lies in the configuration folder, here a scratch one.
class InstanceLockTest : public ::testing::Test {
protected:
    // Declared before env, so the folder exists when its path is read and outlives the variable
    // that names it.
    testsupport::ScratchDir dir;
    ScopedEnv env{"MARROWGATE_CONFIG_DIR", dir.Path().c_str()};
};

TEST_F(InstanceLockTest, OneCopyHoldsTheLockUntilItReleases)
{
    InstanceLock first, second;
    ASSERT_EQ(first.Acquire("marrowgate"), InstanceLock::Result::Acquired);
    EXPECT_EQ(second.Acquire("marrowgate"), InstanceLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_EQ(second.Acquire("marrowgate"), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, AConfigFolderThatCannotBeMadeFails)
{
    testsupport::WriteFile(dir.Path() / "file", "not a folder");
    // Shadows the fixture's value with the path of a plain file, so no folder can be made there.
    ScopedEnv file("MARROWGATE_CONFIG_DIR", (dir / "file").c_str());
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire("marrowgate"), InstanceLock::Result::Failed);
}

}  // namespace
