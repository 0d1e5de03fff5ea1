/*
 * Assembles small scripts into the shared program, binds a machine to one of their classes, calls
 * a function and checks the return value, the warnings and that no frame or native argument is
 * left behind. Scripts can run as decoded code, which joins some neighbouring quads into one op
 * and skips checks proven when the class was bound, or through the checked interpreter. Tables of
 * cases pin down single quads, faults and unusual ways into a quad, and random programs then
 * compare the two ways of running. The choice between them is a process-wide setting, so tests
 * that change it set it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "QFLibNG/QFRandom.h"
#include "QFLibNG/VMCode.h"
#include "ScriptFixture.h"
#include "tools/ScriptTestNatives.h"

namespace {

// The machine hands back 32 raw bits, so float results are compared as bits: 1.5f gives
// 0x3FC00000. That also tells -0.0 from 0.0, which a float comparison would not.
uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A class K whose Initialize starts with 16 bytes of locals and temporaries; body follows.
std::string Program(const std::string& body)
{
    // The beginfunction is quad 0, so the first line of body is quad 1 in a report. Several bodies
    // read a local before writing it and count on the new blocks being zero: the Q_GOTO case
    // returns S0 with its assignment jumped over and expects 0.
    return "class K\nmembers 8\nfunction Initialize\n beginfunction 16, 16\n" + body + "\n";
}

struct QuadCase {
    // A label for the failure trace; nothing is chosen by it.
    const char* kind;
    const char* body;
    uint32_t result;        // the machine's return value afterwards
    const char* warning;    // a warning the run must make, or null
    bool completes = true;  // false: the call ends early and reports failure
};

// Integer comparisons yield 1 and float ones 1.0, whose bits are 0x3F800000. Q_IFNOTZERO looks at
// the bits, so -0.0 counts as not zero, while Q_EQF compares as floats and finds it equal to 0.0.
// Q_MULI keeps the low 32 bits: 65537 * 65536 is 0x100010000, which leaves 0x00010000. The
// counting loop leaves when S0 is greater than 3, hence 4. In the loop that keeps its test result,
// S0 ends at 3 and the last comparison gives 0, so T4 + S0 is 3.
const QuadCase kQuadCases[] = {
    {"Q_EMPTY ends the call", "empty\nassignconsti S0, 1\nreturnvalue S0", 0,
     "VMCore::Empty: Operation not allowed.", false},
    {"Q_NOP", "assignconsti S0, 5\nnop\nreturnvalue S0", 5, nullptr},
    {"Q_PARAM Q_CALL Q_GETPARAM Q_RETURNVALUE Q_GETRETURN",
     "assignconsti S0, 41\nparam S0\ncall Inc\ngetreturn S4\nreturnvalue S4\n"
     "function Inc\nbeginfunction 8, 0\ngetparam S0, 0\nassignconsti S4, 1\naddi S0, S0, S4\nreturnvalue S0",
     42, nullptr},
    {"Q_BEGINFUNCTION drops former locals", "assignconsti S0, 9\nbeginfunction 8, 8\nreturnvalue S0", 0,
     nullptr},
    {"Q_ENDFUNCTION warns and steps on", "assignconsti S0, 3\nendfunction\nreturnvalue S0", 3,
     "VMCore::EndFunction: Operation not allowed (add a Return !!!)."},
    {"Q_RETURN leaves the caller's return slot as it was",
     "call Five\ncall Plain\ngetreturn S0\nreturnvalue S0\n"
     "function Five\nbeginfunction 4, 0\nassignconsti S0, 5\nreturnvalue S0\n"
     "function Plain\nbeginfunction 0, 0\nreturn",
     5, nullptr},
    {"Q_SETPARAM",
     "assignconsti S0, 1\nparam S0\ncall F\ngetreturn S0\nreturnvalue S0\n"
     "function F\nbeginfunction 8, 0\nassignconsti S0, 77\nsetparam 0, S0\ngetparam S4, 0\nreturnvalue S4",
     77, nullptr},
    {"Q_NATIVEPARAM Q_NATIVECALL Q_NATIVEGETRETURN",
     "assignconsti S0, 1\nassignconsti S4, 2\nassignconsti S8, 3\n"
     "nativeparam S0\nnativeparam S4\nnativeparam S8\nnativecall 0\nnativegetreturn T0\nreturnvalue T0",
     123, nullptr},
    {"Q_GOTO", "goto @skip\nassignconsti S0, 1\nskip:\nreturnvalue S0", 0, nullptr},
    {"Q_IFNOTZERO sees -0.0 as not zero",
     "assignconstf S0, -0.0\nifnotzero S0, @yes\nreturnvalue S4\n"
     "yes:\nassignconsti S4, 1\nreturnvalue S4",
     1, nullptr},
    {"Q_IFZERO", "ifzero S0, @yes\nreturnvalue S4\nyes:\nassignconsti S4, 2\nreturnvalue S4", 2, nullptr},
    {"Q_ASSIGN", "assignconsti S0, -9\nassign H4, S0\nreturnvalue H4", static_cast<uint32_t>(-9), nullptr},
    {"Q_ASSIGNF", "assignconstf S0, 2.5\nassignf T4, S0\nreturnvalue T4", Bits(2.5f), nullptr},
    {"Q_ASSIGNCONSTI", "assignconsti S0, 0x7FFFFFFF\nreturnvalue S0", 0x7FFFFFFFu, nullptr},
    {"Q_ASSIGNCONSTF", "assignconstf S0, 1.5\nreturnvalue S0", 0x3FC00000u, nullptr},
    {"Q_NEGI wraps", "assignconsti S0, -2147483648\nnegi S4, S0\nreturnvalue S4", 0x80000000u, nullptr},
    {"Q_NEGF", "assignconstf S0, 2.5\nnegf S4, S0\nreturnvalue S4", Bits(-2.5f), nullptr},
    {"Q_TOINT truncates -2.7", "assignconstf S0, -2.7\ntoint S4, S0\nreturnvalue S4",
     static_cast<uint32_t>(-2), nullptr},
    {"Q_TOINT truncates 2.7", "assignconstf S0, 2.7\ntoint S4, S0\nreturnvalue S4", 2, nullptr},
    {"Q_TOINT of NaN", "assignconstf S0, nan\ntoint S4, S0\nreturnvalue S4", 0x80000000u, nullptr},
    {"Q_TOINT above the int range", "assignconstf S0, 3e9\ntoint S4, S0\nreturnvalue S4", 0x80000000u,
     nullptr},
    {"Q_TOFLOAT", "assignconsti S0, -3\ntofloat S4, S0\nreturnvalue S4", Bits(-3.0f), nullptr},
    {"Q_ADDI wraps", "assignconsti S0, 2147483647\nassignconsti S4, 1\naddi S8, S0, S4\nreturnvalue S8",
     0x80000000u, nullptr},
    {"Q_SUBI", "assignconsti S0, 5\nassignconsti S4, 7\nsubi S8, S0, S4\nreturnvalue S8",
     static_cast<uint32_t>(-2), nullptr},
    {"Q_MULI keeps the low bits",
     "assignconsti S0, 65537\nassignconsti S4, 65536\nmuli S8, S0, S4\nreturnvalue S8", 0x00010000u, nullptr},
    {"Q_DIVI truncates toward zero",
     "assignconsti S0, -7\nassignconsti S4, 2\ndivi S8, S0, S4\nreturnvalue S8", static_cast<uint32_t>(-3),
     nullptr},
    {"Q_ORI", "assignconsti S0, 0x0C\nassignconsti S4, 0x0A\nori S8, S0, S4\nreturnvalue S8", 0x0E, nullptr},
    {"Q_ANDI", "assignconsti S0, 0x0C\nassignconsti S4, 0x0A\nandi S8, S0, S4\nreturnvalue S8", 0x08,
     nullptr},
    {"Q_XORI", "assignconsti S0, 0x0C\nassignconsti S4, 0x0A\nxori S8, S0, S4\nreturnvalue S8", 0x06,
     nullptr},
    {"Q_ADDF", "assignconstf S0, 1.25\nassignconstf S4, 2.5\naddf S8, S0, S4\nreturnvalue S8", Bits(3.75f),
     nullptr},
    {"Q_SUBF", "assignconstf S0, 1.25\nassignconstf S4, 2.5\nsubf S8, S0, S4\nreturnvalue S8", Bits(-1.25f),
     nullptr},
    {"Q_MULF", "assignconstf S0, 1.5\nassignconstf S4, -4\nmulf S8, S0, S4\nreturnvalue S8", Bits(-6.0f),
     nullptr},
    {"Q_DIVF by zero is infinite", "assignconstf S0, 1\ndivf S8, S0, S4\nreturnvalue S8", Bits(INFINITY),
     nullptr},
    {"Q_LEI signed", "assignconsti S0, -1\nassignconsti S4, 1\nlei S8, S0, S4\nreturnvalue S8", 1, nullptr},
    {"Q_LTI equal", "assignconsti S0, 4\nassignconsti S4, 4\nlti S8, S0, S4\nreturnvalue S8", 0, nullptr},
    {"Q_GEI equal", "assignconsti S0, 4\nassignconsti S4, 4\ngei S8, S0, S4\nreturnvalue S8", 1, nullptr},
    {"Q_GTI signed", "assignconsti S0, -1\nassignconsti S4, 1\ngti S8, S0, S4\nreturnvalue S8", 0, nullptr},
    {"Q_NEI", "assignconsti S0, 3\nassignconsti S4, 4\nnei S8, S0, S4\nreturnvalue S8", 1, nullptr},
    {"Q_EQI", "assignconsti S0, 3\nassignconsti S4, 4\neqi S8, S0, S4\nreturnvalue S8", 0, nullptr},
    {"Q_LEF", "assignconstf S0, 1.5\nassignconstf S4, 1.5\nlef S8, S0, S4\nreturnvalue S8", 0x3F800000u,
     nullptr},
    {"Q_LTF with NaN", "assignconstf S0, nan\nassignconstf S4, 1\nltf S8, S0, S4\nreturnvalue S8", 0,
     nullptr},
    {"Q_GEF", "assignconstf S0, -1\nassignconstf S4, 1\ngef S8, S0, S4\nreturnvalue S8", 0, nullptr},
    {"Q_GTF", "assignconstf S0, 2\nassignconstf S4, 1\ngtf S8, S0, S4\nreturnvalue S8", 0x3F800000u, nullptr},
    {"Q_NEF with NaN", "assignconstf S0, nan\nassignconstf S4, nan\nnef S8, S0, S4\nreturnvalue S8",
     0x3F800000u, nullptr},
    {"Q_EQF of 0.0 and -0.0", "assignconstf S0, -0.0\neqf S8, S0, S4\nreturnvalue S8", 0x3F800000u, nullptr},
    // Pairs the machine runs as one op: each still does what its two quads do.
    {"Q_LTI Q_IFZERO taken, the result kept",
     "assignconsti S0, 5\nassignconsti S4, 4\nlti T0, S0, S4\nifzero T0, @no\nreturnvalue S0\n"
     "no:\nassignconsti T0, 9\nreturnvalue T0",
     9, nullptr},
    {"Q_GEI Q_IFZERO not taken keeps the result",
     "assignconsti S0, 5\nassignconsti S4, 4\ngei T0, S0, S4\nifzero T0, @no\nreturnvalue T0\n"
     "no:\nreturnvalue S0",
     1, nullptr},
    {"Q_EQI Q_IFNOTZERO", "eqi T0, S0, S4\nifnotzero T0, @yes\nreturnvalue S0\nyes:\nreturnvalue T0", 1,
     nullptr},
    {"Q_NEI Q_IFNOTZERO on another value runs apart",
     "assignconsti S0, 1\nnei T0, S0, S4\nifnotzero S4, @yes\nreturnvalue T0\nyes:\nreturnvalue S4", 1,
     nullptr},
    {"Q_ADDI Q_GOTO counts a loop",
     "assignconsti S0, 0\nassignconsti S4, 3\nloop:\ngti T0, S0, S4\nifnotzero T0, @done\n"
     "assignconsti S8, 1\naddi S0, S0, S8\ngoto @loop\ndone:\nreturnvalue S0",
     4, nullptr},
    {"a loop's jump back runs its test, the result kept",
     "assignconsti S0, 0\nassignconsti S4, 3\nassignconsti S8, 1\nloop:\nlti T4, S0, S4\nifzero T4, @done\n"
     "addi S0, S0, S8\ngoto @loop\ndone:\naddi T8, T4, S0\nreturnvalue T8",
     3, nullptr},
    {"Q_SUBI Q_GOTO",
     "assignconsti S0, 5\nassignconsti S4, 7\nsubi S8, S0, S4\ngoto @end\nreturnvalue S0\n"
     "end:\nreturnvalue S8",
     static_cast<uint32_t>(-2), nullptr},
    {"Q_MULI Q_GOTO",
     "assignconsti S0, -3\nassignconsti S4, 7\nmuli S8, S0, S4\ngoto @end\nreturnvalue S0\n"
     "end:\nreturnvalue S8",
     static_cast<uint32_t>(-21), nullptr},
    {"Q_ORI Q_GOTO",
     "assignconsti S0, 0x0C\nassignconsti S4, 0x0A\nori S8, S0, S4\ngoto @end\nreturnvalue S0\n"
     "end:\nreturnvalue S8",
     0x0E, nullptr},
    {"Q_ANDI Q_GOTO",
     "assignconsti S0, 0x0C\nassignconsti S4, 0x0A\nandi S8, S0, S4\ngoto @end\nreturnvalue S0\n"
     "end:\nreturnvalue S8",
     0x08, nullptr},
    {"Q_XORI Q_GOTO",
     "assignconsti S0, 0x0C\nassignconsti S4, 0x0A\nxori S8, S0, S4\ngoto @end\nreturnvalue S0\n"
     "end:\nreturnvalue S8",
     0x06, nullptr},
    {"Q_ADDF Q_GOTO",
     "assignconstf S0, 1.25\nassignconstf S4, 2.5\naddf S8, S0, S4\ngoto @end\nreturnvalue S0\n"
     "end:\nreturnvalue S8",
     Bits(3.75f), nullptr},
    {"Q_SUBF Q_GOTO",
     "assignconstf S0, 1.25\nassignconstf S4, 2.5\nsubf S8, S0, S4\ngoto @end\nreturnvalue S0\n"
     "end:\nreturnvalue S8",
     Bits(-1.25f), nullptr},
    {"Q_MULF Q_GOTO",
     "assignconstf S0, 1.5\nassignconstf S4, -4\nmulf S8, S0, S4\ngoto @end\nreturnvalue S0\n"
     "end:\nreturnvalue S8",
     Bits(-6.0f), nullptr},
    {"Q_DIVF Q_GOTO", "assignconstf S0, 1\ndivf S8, S0, S4\ngoto @end\nreturnvalue S0\nend:\nreturnvalue S8",
     Bits(INFINITY), nullptr},
    {"Q_DIVI Q_GOTO by zero reports at the division",
     "assignconsti S0, 1\ndivi S8, S0, S4\ngoto @end\nend:\nreturnvalue S8", 0,
     "Script class K, function Initialize, quad 2: the call ends.", false},
    {"a jump onto the Q_GOTO of a pair runs it alone",
     "assignconsti S0, 2\ngoto @jump\nloop:\naddi S0, S0, S0\njump:\ngoto @end\nend:\nreturnvalue S0", 2,
     nullptr},
};

// Adds nothing to the fixture; it gives these tests a group name of their own.
class VMCoreTest : public ScriptFixture {};

}  // namespace

// Each case runs through the decoded code and through the checked interpreter alone.
TEST_F(VMCoreTest, EachQuadKind)
{
    for (const QuadCase& c : kQuadCases) {
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(std::string(c.kind) + (checked ? ", checked" : ", decoded"));
            // Every case defines class K, and the first one loaded wins a lookup, so the program
            // has to be emptied before the next.
            QFSimpleVirtualMachine::Shutdown();
            // Chosen before the class is loaded and bound, so that the whole case runs in one
            // mode.
            VMCore::SetCheckedOnly(checked);
            warnings.clear();
            Load(Program(c.body));
            scripttest::TestMachine m;
            ASSERT_TRUE(m.Bind("K"));
            EXPECT_EQ(m.CallFunction("Initialize"), c.completes);
            // A value that no case expects, so a GetReturnValue that wrote nothing would show.
            // After a call that failed, the new machine is expected to give 0.
            uint32_t v = 0xDEADBEEF;
            m.GetReturnValue(&v);
            EXPECT_EQ(v, c.result);
            // A case without a warning demands silence, so a stray report fails it even when the
            // result is right.
            if (c.warning)
                EXPECT_TRUE(Warned(c.warning)) << AllWarnings();
            else
                EXPECT_TRUE(warnings.empty()) << AllWarnings();
            // Holds for failed calls too: ending early has to drop the frames and the pending
            // native arguments.
            EXPECT_EQ(m.FrameDepth(), 0u);
            EXPECT_EQ(m.NativeTop(), 0);
        }
    }
    // The loop ends with the checked mode on, and the setting would carry over into later tests.
    VMCore::SetCheckedOnly(false);
}

// The loop every compiled while loop has runs as two ops a pass, in its locals' shape: the
// body's first sum; the last sum with the jump back and the test it lands on. The test and its
// jump are one op for the first pass; the second quad of each pair keeps its op.
TEST_F(VMCoreTest, ALoopsPairsDecodeToOneOpEach)
{
    Load(scripttest::kStartUpScript);
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("StartUp"));
    const SCFunction* sum = SCSerialize::FindFunction(*m.BoundClass(), "Sum");
    ASSERT_NE(sum, nullptr);
    // The ops of a class form one array with an op for each quad, so a function's entry is also
    // the index of its first op, and ops[0] here is the beginfunction.
    const VMOp* ops = m.BoundClass()->Decoded().Ops() + sum->entry;
    // beginfunction, getparam, three assignconsti; then the loop.
    EXPECT_EQ(ops[5].op, VMCode::LeiIfZeroLocals);
    // The pair at 5 already does this test, yet the quad keeps an op of its own, so the indexes
    // stay in step with the quads and a jump straight to it still works.
    EXPECT_EQ(ops[6].op, Q_IFZERO);
    EXPECT_EQ(ops[7].op, VMCode::AddiLocals);
    EXPECT_EQ(ops[8].op, VMCode::AddiGotoLeiIfZero);
    // Kept for the same reason: op 8 has taken over the jump, but code that lands on the goto
    // alone must find it.
    EXPECT_EQ(ops[9].op, Q_GOTO);
    // n holds the op to which the joined jump goes, counted from the start of the class: the
    // loop's test, five ops after the entry.
    EXPECT_EQ(ops[8].n, sum->entry + 5);
}

TEST_F(VMCoreTest, EmptyQuadEndsTheCallWithItsWarning)
{
    Load(
        Program("assignconsti S0, 4\nreturnvalue S0\nfunction G\nbeginfunction 0, 0\ncall Inner\n"
                "function Inner\nbeginfunction 0, 0\nempty"));
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("K"));
    // Leaves 4 as the return value, so that the checks after the failing call have something to
    // find.
    ASSERT_TRUE(m.CallFunction("Initialize"));
    // Inner fails one call below G, so two script frames have to be dropped, and the failure must
    // reach the host and not stop at G.
    EXPECT_FALSE(m.CallFunction("G"));
    EXPECT_TRUE(Warned("VMCore::Empty: Operation not allowed.")) << AllWarnings();
    // The frames of the ended call are gone; the machine still works.
    EXPECT_EQ(m.FrameDepth(), 0u);
    // The failed call set no return value, so the 4 from Initialize is still there.
    uint32_t v = 0;
    m.GetReturnValue(&v);
    EXPECT_EQ(v, 4u);
    EXPECT_TRUE(m.CallFunction("Initialize"));
}

TEST_F(VMCoreTest, ACallWithoutAReturnValueLeavesTheValueSetBeforeIt)
{
    Load(Program("assignconsti S0, 4\nreturnvalue S0\nfunction Plain\nbeginfunction 0, 0\nreturn"));
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("K"));
    ASSERT_TRUE(m.CallFunction("Initialize"));
    const uint32_t neutral = 1;
    // A host that needs a default for functions that may return nothing can set it before the
    // call. The 1 differs from the 4 that Initialize left, so the check on Plain shows which of
    // the two survived.
    m.SetReturnValue(&neutral);
    uint32_t v = 0;
    m.GetReturnValue(&v);
    EXPECT_EQ(v, 1u);
    // Plain ends with a bare return, which leaves the slot alone: still 1.
    ASSERT_TRUE(m.CallFunction("Plain"));
    m.GetReturnValue(&v);
    EXPECT_EQ(v, 1u);
    // A function that does return a value replaces the one set by the host.
    ASSERT_TRUE(m.CallFunction("Initialize"));
    m.GetReturnValue(&v);
    EXPECT_EQ(v, 4u);
}

TEST_F(VMCoreTest, SumsOneToHundredInALoop)
{
    Load(scripttest::kStartUpScript);
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("StartUp"));
    int32_t n = 100, v = 0;
    // Parameters are pushed as raw bytes before the call, and the called function reads them by
    // byte offset, this one at 0.
    m.PushParameter(&n, 4);
    ASSERT_TRUE(m.CallFunction("Sum"));
    m.GetReturnValue(&v);
    // 100 * 101 / 2 = 5050.
    EXPECT_EQ(v, 5050);
}

TEST_F(VMCoreTest, NativeSeesItsArgumentsInOrderAndItsResultLandsInTheCaller)
{
    Load(
        Program("assignconsti S0, 7\nassignconsti S4, 8\nassignconsti S8, 9\n"
                "nativeparam S0\nnativeparam S4\nnativeparam S8\nnativecall 3\n"
                "nativeparam S4\nnativecall 1\nnativegetreturn H0\n"
                "returnvalue H0"));
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("K"));
    ASSERT_TRUE(m.CallFunction("Initialize"));
    // Order matters here: the first argument pushed is the first one the native sees.
    EXPECT_EQ(scripttest::LastRecorded(), (std::array<uint32_t, 3>{7, 8, 9}));
    uint32_t member;
    // A reference is the block's bits joined with a byte offset, so this is H0, where
    // nativegetreturn stored the result. Checked for null before the copy reads through it.
    ASSERT_NE(m.GetSymbolValuePtr(VMStorageMember | 0), nullptr);
    std::memcpy(&member, m.GetSymbolValuePtr(VMStorageMember | 0), 4);
    // Native 1 is given S4, which holds 8, and is expected to answer 16. Had the three arguments
    // of the call before stayed on the stack, it could have picked up the wrong one.
    EXPECT_EQ(member, 16u);
    // A four-byte value at 5 would end at 9, beyond the 8 bytes.
    EXPECT_EQ(m.GetSymbolValuePtr(VMStorageMember | 5), nullptr);    // past the 8-byte block
    EXPECT_EQ(m.GetSymbolValuePtr(VMStorageVolatile | 0), nullptr);  // no frame outside a run
    EXPECT_EQ(m.NativeTop(), 0);
}

TEST_F(VMCoreTest, NativeThatReentersTheMachineResumesTheCaller)
{
    Load(
        "class K\nmembers 4\n"
        "function Initialize\n"
        " beginfunction 8, 0\n"
        " assignconsti S0, 5\n"
        " param S0\n"    // pending for the nested call, taken by its frame
        " call Depth\n"  // a script frame below the native call
        " getreturn S4\n"
        " addi S0, S0, S4\n"
        " returnvalue S0\n"
        "function Depth\n"
        " beginfunction 8, 0\n"
        " assignconsti S0, 100\n"
        " nativecall 2\n"
        " nativegetreturn S4\n"
        " addi S0, S0, S4\n"
        " returnvalue S0\n"
        "function Reentered\n"
        " beginfunction 4, 0\n"
        " assignconsti S0, 30\n"
        " assign H0, S0\n"
        " returnvalue S0\n");
    scripttest::TestMachine m;
    // Native 2 calls back into this machine and has no other way to find it. The pointer is reset
    // after the call because m is a local of this test.
    scripttest::SetReentryMachine(&m);
    ASSERT_TRUE(m.Bind("K"));
    ASSERT_TRUE(m.CallFunction("Initialize"));
    scripttest::SetReentryMachine(nullptr);
    int32_t v = 0;
    m.GetReturnValue(&v);
    // Each addend comes from a different level: 5 is Initialize's local, 100 is Depth's and 30 is
    // what the nested Reentered returned. If the nested run had disturbed the frames below it, the
    // sum would be off.
    EXPECT_EQ(v, 5 + 100 + 30);
    EXPECT_EQ(m.FrameDepth(), 0u);
    int32_t member;
    std::memcpy(&member, m.Members().At(0), 4);
    // Reentered wrote H0 through the same machine, so the nested run works on the same members as
    // the outer one.
    EXPECT_EQ(member, 30);
}

namespace {

// One way to end a call. The body goes at the end of Initialize, which is the last function of the
// class, so running off its end also leaves the class: 5 quads of Outer, 3 of Good, and
// beginfunction and nop make the 10 in that report.
struct FaultCase {
    const char* what;
    const char* body;
    // Part of the expected text, enough to tell the cause; where it happened is checked apart.
    const char* warning;
};

// Each ends the call with a report naming class K, function Initialize and the quad index.
const FaultCase kFaultCases[] = {
    {"division by zero", "assignconsti S0, 1\ndivi S8, S0, S4", "Integer division 1 / 0 by zero"},
    {"INT_MIN / -1", "assignconsti S0, -2147483648\nassignconsti S4, -1\nnop\ndivi S8, S0, S4", "overflows"},
    {"unexpected quad kind", "raw 48", "VMCore::Run: Unexpected quad.\n"},
    {"member reference past the block", "assignconsti H8, 1", "outside the member block of 8 bytes"},
    {"local reference past the frame", "assignconsti S16, 1", "outside the volatile block of 16 bytes"},
    {"temporary reference past the frame", "assign S0, T13", "outside the temporary block of 16 bytes"},
    {"global block is empty", "assign S0, G0", "outside the global block of 0 bytes"},
    {"parameter beyond those passed", "getparam S0, 0", "Parameter offset 0 outside the 0 parameter bytes"},
    {"native index beyond the table", "nativecall 4", "Native 4 is not in the table of 4 natives"},
    {"thirteen native arguments",
     "nativeparam S0\nnativeparam S0\nnativeparam S0\nnativeparam S0\nnativeparam S0\nnativeparam S0\n"
     "nativeparam S0\nnativeparam S0\nnativeparam S0\nnativeparam S0\nnativeparam S0\nnativeparam S0\n"
     "nativeparam S0",
     "More than 12 native arguments"},
    {"running off the last quad", "nop", "Execution left the 10 quads of the class"},
};

}  // namespace

TEST_F(VMCoreTest, FaultsEndTheCallWithAReportAndLeaveTheMachineUsable)
{
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.what);
        // Without this the class K of the first case would be found again and its body run in
        // place of the new one.
        QFSimpleVirtualMachine::Shutdown();
        warnings.clear();
        // The faulting code runs in a callee, with a native argument pending, so ending the
        // call must unwind both.
        Load(std::string("class K\nmembers 8\nfunction Outer\n beginfunction 4, 0\n assignconsti S0, 5\n"
                         " nativeparam S0\n call Initialize\n returnvalue S0\n"
                         "function Good\n beginfunction 4, 0\n assignconsti S0, 6\n returnvalue S0\n"
                         "function Initialize\n beginfunction 16, 16\n") +
             c.body + "\n");
        scripttest::TestMachine m;
        ASSERT_TRUE(m.Bind("K"));
        int32_t arg = 1;
        // This argument is for Outer, which passes none on. A getparam in Initialize must
        // therefore find 0 parameter bytes and not reach this one.
        m.PushParameter(&arg, 4);
        EXPECT_FALSE(m.CallFunction("Outer"));
        ASSERT_FALSE(warnings.empty());
        EXPECT_TRUE(Warned(c.warning)) << AllWarnings();
        // The report must name the function that faulted, not Outer, which the host called.
        EXPECT_TRUE(Warned("Script class K, function Initialize, quad ")) << AllWarnings();
        EXPECT_EQ(m.FrameDepth(), 0u);
        EXPECT_EQ(m.NativeTop(), 0);
        // Run on the same machine without binding again, to show that the unwinding left it in
        // order.
        ASSERT_TRUE(m.CallFunction("Good"));
        int32_t v = 0;
        m.GetReturnValue(&v);
        EXPECT_EQ(v, 6);
    }
}

TEST_F(VMCoreTest, ReportNamesTheQuadIndex)
{
    // Counting beginfunction as 0 and the two nops as 1 and 2, the division is quad 3. S4 and S8
    // are both still zero, so it divides by zero.
    Load(Program("nop\nnop\ndivi S0, S4, S8"));
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("K"));
    EXPECT_FALSE(m.CallFunction("Initialize"));
    EXPECT_TRUE(Warned("Script class K, function Initialize, quad 3: the call ends.")) << AllWarnings();
}

TEST_F(VMCoreTest, NativeCalledWithTooFewArgumentsGetsNoneAndReturnsZero)
{
    Load(Program("assignconsti S0, 4\nnativeparam S0\nnativecall 0\nnativegetreturn S4\nreturnvalue S4"));
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("K"));
    // Too few arguments is a warning and not a fault: the native call gives 0 and the script goes
    // on to its return.
    EXPECT_TRUE(m.CallFunction("Initialize"));
    // Starts at 1 so that the 0 checked below must have been written.
    uint32_t v = 1;
    m.GetReturnValue(&v);
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(Warned("Native Digits needs 3 arguments")) << AllWarnings();
}

namespace {

// The machine runs quads whose operands were proven when the class was bound without checks.
// Each of these reaches a quad by a way that leaves its frame smaller than elsewhere, so a proof
// that missed the way would write outside a block (which the sanitised build catches) instead
// of making the report.
struct FlowCase {
    const char* what;
    const char* program;
    // The function called by the host. The same program can behave differently depending on where
    // it is entered.
    const char* function;
    const char* warning;  // the report that ends the call, or null when it completes
    // Looked at only when the call completes.
    uint32_t result;
};

// In the first case S0 is zero, so the jump to small is taken, the locals shrink to 4 bytes and
// S12 is outside. With S0 at 1 the same quad is reached with 16 bytes and works. Bare has 8 bytes
// when the host calls it, from its frame size, but none when a script does, as it has no
// beginfunction. In the last case the first test sees the 1 put in T0 and S8 becomes 7; the
// comparison 5 < 0 then gives 0, and 7 + 0 is returned.
const FlowCase kFlowCases[] = {
    {"locals shrunk on one way into a quad",
     "class K\nfunction Initialize\n beginfunction 16, 16\n ifzero S0, @small\n goto @use\n"
     "small:\n beginfunction 4, 0\nuse:\n assignconsti S12, 1\n returnvalue S12\n",
     "Initialize", "outside the volatile block of 4 bytes", 0},
    {"the other way keeps them",
     "class K\nfunction Initialize\n beginfunction 16, 16\n assignconsti S0, 1\n ifzero S0, @small\n goto "
     "@use\n"
     "small:\n beginfunction 4, 0\nuse:\n assignconsti S12, 9\n returnvalue S12\n",
     "Initialize", nullptr, 9},
    {"a script call gives no locals, a host call the frame size",
     "class K\nfunction Initialize\n beginfunction 16, 16\n call Bare\n returnvalue S0\n"
     "function Bare frame 8\n assignconsti S4, 3\n returnvalue S4\n",
     "Initialize", "outside the volatile block of 0 bytes", 0},
    {"the same function called by the host",
     "class K\nfunction Initialize\n beginfunction 16, 16\n call Bare\n returnvalue S0\n"
     "function Bare frame 8\n assignconsti S4, 3\n returnvalue S4\n",
     "Bare", nullptr, 3},
    {"a caller's locals after its callee shrank its own",
     "class K\nfunction Initialize\n beginfunction 16, 16\n call Small\n assignconsti S12, 4\n returnvalue "
     "S12\n"
     "function Small\n beginfunction 0, 0\n return\n",
     "Initialize", nullptr, 4},
    {"a jump onto the test of a comparison",
     "class K\nfunction Initialize\n beginfunction 16, 16\n assignconsti S0, 5\n assignconsti T0, 1\n goto "
     "@test\n"
     "back:\n lti T0, S0, S4\ntest:\n ifzero T0, @done\n assignconsti S8, 7\n goto @back\n"
     "done:\n addi S8, S8, T0\n returnvalue S8\n",
     "Initialize", nullptr, 7},
};

}  // namespace

TEST_F(VMCoreTest, EveryWayIntoAQuadIsCheckedOrProven)
{
    for (const FlowCase& c : kFlowCases) {
        SCOPED_TRACE(c.what);
        QFSimpleVirtualMachine::Shutdown();
        warnings.clear();
        Load(c.program);
        scripttest::TestMachine m;
        ASSERT_TRUE(m.Bind("K"));
        // The call has to complete exactly when the case names no report.
        EXPECT_EQ(m.CallFunction(c.function), c.warning == nullptr);
        if (c.warning) {
            EXPECT_TRUE(Warned(c.warning)) << AllWarnings();
        } else {
            EXPECT_TRUE(warnings.empty()) << AllWarnings();
            uint32_t v = 0;
            m.GetReturnValue(&v);
            EXPECT_EQ(v, c.result);
        }
        EXPECT_EQ(m.FrameDepth(), 0u);
    }
}

namespace {

// Natives that change what the bound code was proven for, in the middle of a run.
class ChangingMachine : public QFSimpleVirtualMachine {
public:
    // While a base class is being constructed a virtual call does not reach the override below, so
    // the call is made here, where the object is already a ChangingMachine.
    ChangingMachine() { InitializeExtensionsOnce(); }
    bool InitializeStaticExtensions() override
    {
        // The order gives the numbers the scripts use: nativecall 0 shrinks the members,
        // nativecall 1 binds the other class.
        SetNativeTable({ShrinkMembers, RebindToL});
        return true;
    }
    // The natives are static and get just the argument stack, so they reach the machine through
    // this pointer. It has to be set before a call that uses them and cleared before the machine
    // goes.
    static ChangingMachine* current;

private:
    static uint32_t ShrinkMembers(VMNativeStack*)
    {
        // Halves the block of 8 bytes, so H4, which was inside when K was bound, now starts at its
        // end.
        current->Members().Resize(4, true);
        return 0;
    }
    static uint32_t RebindToL(VMNativeStack*)
    {
        // Swaps the class, and with it the quads, under a call that is still running and keeps its
        // own frame.
        current->Bind("L");
        return 0;
    }
};
ChangingMachine* ChangingMachine::current = nullptr;

}  // namespace

TEST_F(VMCoreTest, ANativeThatChangesTheMachineLeavesTheRestOfTheCallChecked)
{
    // K's locals are 4 bytes; L's code at the same index was proven for 16.
    Load(
        "class K\nmembers 8\nfunction Shrink\n beginfunction 4, 0\n nativecall 0\n assignconsti H4, 1\n "
        "return\n"
        "function Rebind\n beginfunction 4, 0\n nativecall 1\n return\n"
        "class L\nmembers 8\nfunction Initialize\n beginfunction 16, 0\n nop\n nop\n nop\n nop\n nop\n nop\n"
        " assignconsti S12, 2\n returnvalue S12\n");
    ChangingMachine m;
    ChangingMachine::current = &m;
    ASSERT_TRUE(m.Bind("K"));
    // The assignconsti to H4 after the native call has to be checked against the block as it is
    // now, not as it was at the bind.
    EXPECT_FALSE(m.CallFunction("Shrink"));
    EXPECT_TRUE(Warned("outside the member block of 4 bytes")) << AllWarnings();

    warnings.clear();
    // Binds K anew, since Rebind needs K's code and the calls above changed the machine.
    ASSERT_TRUE(m.Bind("K"));
    EXPECT_FALSE(m.CallFunction("Rebind"));
    // In K the nativecall of Rebind is quad 5, after the four quads of Shrink and its own
    // beginfunction. Execution goes on at index 6, which is now the last nop of L, and quad 7
    // writes S12 into a frame that still has Rebind's 4 bytes.
    EXPECT_TRUE(Warned("Script class L, function Initialize, quad 7")) << AllWarnings();
    EXPECT_TRUE(Warned("outside the volatile block of 4 bytes")) << AllWarnings();
    // The machine is still bound to L, so this is L's function. Called from the host it opens its
    // own 16 bytes, and S12 fits.
    ASSERT_TRUE(m.CallFunction("Initialize"));
    uint32_t v = 0;
    m.GetReturnValue(&v);
    EXPECT_EQ(v, 2u);
    ChangingMachine::current = nullptr;
}

TEST_F(VMCoreTest, UnexpectedQuadWarningStartsWithItsFixedText)
{
    Load(Program("raw 200"));
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("K"));
    EXPECT_FALSE(m.CallFunction("Initialize"));
    // One warning and no more: the fixed text and the details belong to the same report, which the
    // next two checks read from it.
    ASSERT_EQ(warnings.size(), 1u) << AllWarnings();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(warnings[0].rfind("VMCore::Run: Unexpected quad.\n", 0), 0u) << warnings[0];
    EXPECT_TRUE(Warned("(kind 200)")) << warnings[0];
}

namespace {

// Random programs for comparing the two ways of running: every kind of quad, operands in and
// just past the blocks (some unaligned), forward jumps only so that every run ends, and a callee.
class ProgramMaker {
public:
    // Seeds the shared random generator. Nothing else may draw from it while programs are made, or
    // a failing program could not be made again from the same seed.
    explicit ProgramMaker(uint32_t seed) { QFSeedRandom(seed); }

    // Initialize may call Sub but Sub calls nothing, so there is no recursion. The prefixes i and
    // s keep the labels of the two functions apart. The frame size counts when the host calls
    // Initialize; Sub has none and gets locals only from a beginfunction.
    std::string Make()
    {
        std::string text = "class K\nmembers 16\nfunction Initialize frame " + Size() + "\n";
        Body(text, "i", true);
        text += "function Sub\n";
        Body(text, "s", false);
        return text;
    }

private:
    // Gives 0 to n - 1. The result is used as an array index, so it relies on QFRandom not being
    // negative, and n must not be 0.
    static int32_t Pick(int32_t n) { return QFRandom() % n; }
    // Mostly within blocks of 16 bytes or more; now and then past them, unaligned or global.
    std::string Ref()
    {
        static const char* const kBlocks[] = {"S", "T", "H"};
        const int32_t odd = Pick(96);
        if (odd == 0) return "G0";
        // One draw in 96 gives an unaligned offset of 1 to 3 and one gives 16 or 20, at or past
        // the end of a 16-byte block; the others give 0, 4, 8 or 12. Faults have to stay rare, as
        // a fault ends the run and the quads after it are not compared.
        const int32_t offset = odd == 1 ? 1 + Pick(3) : odd == 2 ? 16 + 4 * Pick(2) : 4 * Pick(4);
        return std::string(kBlocks[Pick(3)]) + std::to_string(offset);
    }
    // Seven times in eight 16 or 20 bytes, which hold the usual offsets; otherwise 0 to 12, so
    // that ordinary references fall outside.
    std::string Size() { return std::to_string(Pick(8) == 0 ? 4 * Pick(4) : 16 + 4 * Pick(2)); }
    std::string Int()
    {
        // Includes what division has to refuse: 0 as divisor, and -2147483648 with -1.
        static const char* const kInts[] = {"0", "1", "-1", "2", "7", "-2147483648", "2147483647", "0x10000"};
        return kInts[Pick(8)];
    }
    std::string Float()
    {
        // Includes nan and 3e9, which toint cannot represent, and -0.0, which is zero to a float
        // comparison but not to ifzero.
        static const char* const kFloats[] = {"0", "-0.0", "1.5", "-2.7", "nan", "3e9", "0.1"};
        return kFloats[Pick(7)];
    }

    void Body(std::string& text, const std::string& prefix, bool mayCall)
    {
        // The order matters to the switch below: 0 to 10 are arithmetic, 11 to 16 integer
        // comparisons and 17 to 22 float comparisons. Cases 8 and 9 draw from these ranges by
        // number, so a new name has to go into its range and the numbers be changed with it.
        static const char* const kBinary[] = {"addi", "subi", "muli", "divi", "ori", "andi", "xori", "addf",
                                              "subf", "mulf", "divf", "lei",  "lti", "gei",  "gti",  "nei",
                                              "eqi",  "lef",  "ltf",  "gef",  "gtf", "nef",  "eqf"};
        static const char* const kUnary[] = {"assign", "assignf", "negi", "negf", "toint", "tofloat"};
        const int32_t count = 4 + Pick(20);
        int32_t label = 0;
        // Now and then left out, so that the body starts with whatever frame the call gave it.
        if (Pick(6)) text += " beginfunction " + Size() + ", " + Size() + "\n";
        for (int32_t i = 0; i < count; ++i) {
            if (Pick(4) == 0) text += prefix + std::to_string(label++) + ":\n";
            // Names one of the next two labels not placed yet: once i2 is placed, label is 3 and
            // the jump goes to i3 or i4. Jumps can therefore only go forward, and no program
            // loops.
            const std::string ahead = "@" + prefix + std::to_string(label + Pick(2));
            std::string quad;
            // The highest number is the call, so the smaller range keeps it out of Sub.
            switch (Pick(mayCall ? 17 : 16)) {
                case 0:
                    quad = Pick(3) ? "beginfunction " + Size() + ", " + Size() : "nop";
                    break;
                case 1:
                    quad = "assignconsti " + Ref() + ", " + Int();
                    break;
                case 2:
                    quad = "assignconstf " + Ref() + ", " + Float();
                    break;
                // Three numbers share this quad, which makes it three times as likely as a kind
                // with one.
                case 3:
                case 4:
                case 5:
                    quad = std::string(kBinary[Pick(23)]) + " " + Ref() + ", " + Ref() + ", " + Ref();
                    break;
                case 6:
                    quad = std::string(kUnary[Pick(6)]) + " " + Ref() + ", " + Ref();
                    break;
                case 7:
                    quad = std::string(Pick(2) ? "ifzero " : "ifnotzero ") + Ref() + ", " + ahead;
                    break;
                case 8:
                    // A comparison and the test of its result, which the machine runs as one op.
                    quad = std::string(kBinary[11 + Pick(6)]) + " T0, " + Ref() + ", " + Ref() + "\n " +
                           (Pick(2) ? "ifzero T0, " : "ifnotzero T0, ") + ahead;
                    break;
                case 9:
                    // Arithmetic and a jump after it, also run as one op; now and then alone.
                    quad = Pick(2) ? std::string(kBinary[Pick(11)]) + " " + Ref() + ", " + Ref() + ", " +
                                         Ref() + "\n goto " + ahead
                           : Pick(2) ? "goto " + ahead
                                     : "nop";
                    break;
                case 10:
                    // Nothing pairs the two up: getreturn may come before any call, and parameters
                    // may stay pending at the end. Both ways of running have to agree on that too.
                    quad = Pick(2) ? "param " + Ref() : "getreturn " + Ref();
                    break;
                case 11:
                    // Offsets 0, 4 and 8. The host passes Initialize two values of four bytes, so
                    // 8 lies past them.
                    quad = "getparam " + Ref() + ", " + std::to_string(4 * Pick(3));
                    break;
                case 12:
                    quad = "setparam " + std::to_string(4 * Pick(3)) + ", " + Ref();
                    break;
                case 13:
                    quad = "nativeparam " + Ref();
                    break;
                case 14:
                    // Draws 0 to 4, and the test machine's table has natives 0 to 3, so one draw
                    // in five names a missing one.
                    quad = Pick(2) ? "nativecall " + std::to_string(Pick(5)) : "nativegetreturn " + Ref();
                    break;
                case 15:
                    // Quads that report or end the call, now and then.
                    quad = Pick(6)   ? "assignconsti " + Ref() + ", " + Int()
                           : Pick(2) ? "endfunction"
                                     : std::string(Pick(2)   ? "empty"
                                                   : Pick(2) ? "raw 48"
                                                             : "returnvalue " + Ref());
                    break;
                default:
                    quad = "call Sub";
                    break;
            }
            text += " " + quad + "\n";
        }
        // Every label named ahead lands on a quad of this function.
        for (int32_t k = label; k <= label + 1; ++k) text += prefix + std::to_string(k) + ":\n";
        // Closes the function, so Initialize does not run on into Sub, and gives the labels placed
        // just above a quad to land on.
        text += Pick(2) ? " returnvalue " + Ref() + "\n" : " return\n";
    }
};

// What a caller can see after a run. A call that failed counts as well: its warnings, result and
// members must match as closely as those of one that completed.
struct Outcome {
    bool completed;
    uint32_t result;
    std::vector<uint8_t> members;
    std::vector<std::string> warnings;
    size_t depth;
    int32_t nativeTop;

    // Compares the fields one by one, so a field added later is included without further work. The
    // warnings have to agree in text and in order.
    bool operator==(const Outcome&) const = default;
};

}  // namespace

TEST_F(VMCoreTest, DecodedRunsDoWhatTheCheckedInterpreterDoes)
{
    // A fixed seed, so that a failure comes back on the next run.
    ProgramMaker maker(1234);
    int completed = 0;
    for (int program = 0; program < 1500; ++program) {
        const std::string text = maker.Make();
        // Prints the program with a failure, since it exists nowhere else.
        SCOPED_TRACE(text);
        // Done once per program and not per mode: both runs use the same loaded class.
        QFSimpleVirtualMachine::Shutdown();
        Load(text);
        Outcome outcomes[2];
        for (int checked = 0; checked < 2; ++checked) {
            VMCore::SetCheckedOnly(checked == 1);
            warnings.clear();
            // A new machine for each mode, so the second run cannot start from members or a return
            // value left by the first.
            scripttest::TestMachine m;
            ASSERT_TRUE(m.Bind("K"));
            const int32_t args[2] = {5, -3};
            // Pushed in order, 5 at offset 0 and -3 at offset 4.
            for (int32_t a : args) m.PushParameter(&a, 4);
            Outcome& o = outcomes[checked];
            o.completed = m.CallFunction("Initialize");
            // Read after a failed call too: whatever is left in the slot has to be the same in
            // both modes.
            m.GetReturnValue(&o.result);
            o.members.assign(m.Members().Data(), m.Members().Data() + m.Members().Size());
            o.warnings = warnings;
            o.depth = m.FrameDepth();
            o.nativeTop = m.NativeTop();
        }
        VMCore::SetCheckedOnly(false);
        // Counts the decoded run alone; the comparison below makes sure the checked one ended the
        // same way.
        completed += outcomes[0].completed;
        // Stops at the first difference, so the output holds one program and its two lists of
        // warnings.
        ASSERT_TRUE(outcomes[0] == outcomes[1])
            << "decoded:\n"
            << ::testing::PrintToString(outcomes[0].warnings) << "\nchecked:\n"
            << ::testing::PrintToString(outcomes[1].warnings);
    }
    // Runs that end by a fault compare only up to it: enough must run to their end.
    EXPECT_GT(completed, 250);
}
