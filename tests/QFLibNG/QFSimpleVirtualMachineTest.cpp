/*
 * Assembles a few small script classes and runs them through TestMachine objects to hold the rules
 * of binding, calling, passing parameters, returning values and loading. The loaded classes and
 * the native table are shared by all machines, while a machine has its own member bytes. A machine
 * must be bound to a class before its functions can be called. The native table is filled by the
 * first living machine and emptied with the last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ScriptFixture.h"
#include "support/TestSupport.h"
#include "tools/ScriptTestNatives.h"

namespace {

// Two classes sharing member layouts: Small holds one int, Large two.
const char* const kClasses =
    "class Small\n"
    "member int A 0\n"
    "function Set\n"
    " beginfunction 0, 0\n"
    " assignconsti H0, 11\n"
    " return\n"
    "function Get\n"
    " beginfunction 0, 0\n"
    " returnvalue H0\n"
    "class Large\n"
    "member int A 0\n"
    "member int B 4\n"
    "function Sum3 frame 12\n"
    " beginfunction 16, 0\n"
    " getparam S0, 0\n"
    " getparam S4, 4\n"
    " getparam S8, 8\n"
    " nativeparam S0\n"
    " nativeparam S4\n"
    " nativeparam S8\n"
    " nativecall 0\n"
    " nativegetreturn S12\n"
    " returnvalue S12\n"
    "function Count\n"
    " beginfunction 0, 0\n"
    " returnvalue H4\n"
    "function Nested\n"
    " beginfunction 0, 0\n"
    " call Inner\n"
    " return\n"
    "function Inner\n"
    " beginfunction 4, 0\n"
    " assignconsti S0, 99\n"
    " returnvalue S0\n";

// The members are a plain block of bytes, so the value is copied out and not read through a cast
// pointer. The offset is the one in the script's member line and must leave four bytes within the
// block.
int32_t Member(scripttest::TestMachine& m, int offset)
{
    int32_t v;
    std::memcpy(&v, m.Members().At(offset), 4);
    return v;
}

class QFSimpleVirtualMachineTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        Load(kClasses);
    }
};

}  // namespace

TEST_F(QFSimpleVirtualMachineTest, BindingAMissingClassWarnsAndUnbinds)
{
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("Small"));
    EXPECT_TRUE(m.HasFunction("Get"));
    EXPECT_EQ(m.State(), 2);
    // Class names are matched by case. A failed bind does not leave the machine on its old class:
    // the state falls back from 2 to 1 and the functions of Small are gone.
    EXPECT_FALSE(m.Bind("small"));
    EXPECT_TRUE(Warned("Bind failed, unable to find the class small\n")) << AllWarnings();
    EXPECT_FALSE(m.IsBound());
    EXPECT_EQ(m.State(), 1);
    EXPECT_FALSE(m.HasFunction("Get"));
    EXPECT_FALSE(m.CallFunction("Get"));
}

TEST_F(QFSimpleVirtualMachineTest, RebindingKeepsMemberBytesAndZeroesTheRest)
{
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("Small"));
    ASSERT_TRUE(m.CallFunction("Set"));
    ASSERT_TRUE(m.Bind("Small"));
    EXPECT_EQ(Member(m, 0), 11);
    // Small has 4 bytes of members and Large 8. The first four keep the 11 written by Set, now
    // seen as Large's A, and the four added for B start at 0.
    ASSERT_TRUE(m.Bind("Large"));
    EXPECT_EQ(m.Members().Size(), 8);
    EXPECT_EQ(Member(m, 0), 11);
    EXPECT_EQ(Member(m, 4), 0);
    EXPECT_TRUE(m.Unbind());
    EXPECT_EQ(m.Members().Size(), 0);
}

TEST_F(QFSimpleVirtualMachineTest, ParametersArriveInPushOrderAndAMissedCallDropsItsOwn)
{
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("Large"));
    int32_t junk = 9;
    // This parameter belongs to the call that fails below. If it stayed behind, Sum3 would read 9,
    // 4, 5.
    m.PushParameter(&junk, 4);
    EXPECT_FALSE(m.CallFunction("Absent"));
    for (int32_t v : {4, 5, 6}) m.PushParameter(&v, 4);
    ASSERT_TRUE(m.CallFunction("Sum3"));  // reads offsets 0, 4, 8
    int32_t r = 0;
    m.GetReturnValue(&r);
    // The native joins its three values as digits, so 456 also shows their order; a plain sum
    // would be 15 in any order.
    EXPECT_EQ(r, 456);
}

TEST_F(QFSimpleVirtualMachineTest, ReturnValueIsTheLastOneExecutedAtAnyDepth)
{
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("Large"));
    // Inner returns 99 and Nested then returns without a value, which leaves the 99 in place.
    ASSERT_TRUE(m.CallFunction("Nested"));  // ends with a plain return
    int32_t r = 0;
    m.GetReturnValue(&r);
    EXPECT_EQ(r, 99);
    ASSERT_TRUE(m.Bind("Small"));
    ASSERT_TRUE(m.CallFunction("Set"));
    m.GetReturnValue(&r);
    EXPECT_EQ(r, 99);
}

TEST_F(QFSimpleVirtualMachineTest, NativeTableIsInstalledByTheFirstMachineOnly)
{
    // The counter runs on from one test to the next, so only its growth is compared.
    const int before = scripttest::TestMachine::installs;
    {
        auto first = std::make_unique<scripttest::TestMachine>();
        scripttest::TestMachine second;
        EXPECT_EQ(scripttest::TestMachine::installs, before + 1);
        EXPECT_EQ(VMCore::MachineCount(), 2);
        // The machine that installed the table goes first; the four natives stay because the
        // second machine still uses them.
        first.reset();
        EXPECT_EQ(VMCore::NativeCount(), 4);
    }
    EXPECT_EQ(VMCore::MachineCount(), 0);
    EXPECT_EQ(VMCore::NativeCount(), 0);
    scripttest::TestMachine again;
    // With no machine left the table was emptied, so the next one has to install it again.
    EXPECT_EQ(scripttest::TestMachine::installs, before + 2);
}

TEST_F(QFSimpleVirtualMachineTest, EngineMachineWithoutNativesRefusesNativeCalls)
{
    struct Plain : QFSimpleVirtualMachine {
        // The plain engine class has no natives to install, so the installation reports failure
        // and the table stays empty.
        Plain() { EXPECT_FALSE(InitializeExtensionsOnce()); }
    } m;
    EXPECT_TRUE(Warned("VMCore::VMCore: InitializeStaticExtensions() unsuccessful.\n"));
    ASSERT_TRUE(m.Bind("Large"));
    for (int32_t v : {1, 2, 3}) m.PushParameter(&v, 4);
    EXPECT_FALSE(m.CallFunction("Sum3"));
    EXPECT_TRUE(Warned("Native 0 is not in the table of 0 natives")) << AllWarnings();
}

TEST_F(QFSimpleVirtualMachineTest, InitializeLoadsAppendsAndShutdownEmpties)
{
    testsupport::ScratchDir dir;
    // The fixture has loaded its classes already; they are removed so that IsLoaded speaks only of
    // the files below.
    QFSimpleVirtualMachine::Shutdown();
    EXPECT_FALSE(QFSimpleVirtualMachine::Initialize(dir / "missing"));
    EXPECT_FALSE(QFSimpleVirtualMachine::IsLoaded());
    std::string error;
    ASSERT_TRUE(scriptasm::AssembleToFile("class One\n", dir / "one.scb", error)) << error;
    ASSERT_TRUE(scriptasm::AssembleToFile("class Two\n", dir / "two.scb", error)) << error;
    // The paths leave out the .scb ending of the files written above. The second call adds to the
    // first, so both classes can be bound afterwards.
    EXPECT_TRUE(QFSimpleVirtualMachine::Initialize(dir / "one"));
    EXPECT_TRUE(QFSimpleVirtualMachine::Initialize(dir / "two"));
    EXPECT_TRUE(QFSimpleVirtualMachine::IsLoaded());
    scripttest::TestMachine m;
    EXPECT_TRUE(m.Bind("One"));
    EXPECT_TRUE(m.Bind("Two"));
    // Unbinding first means the machine holds no class when the loaded ones are emptied.
    m.Unbind();
    EXPECT_TRUE(QFSimpleVirtualMachine::Shutdown());
    EXPECT_FALSE(QFSimpleVirtualMachine::IsLoaded());
    EXPECT_FALSE(m.Bind("One"));
}
