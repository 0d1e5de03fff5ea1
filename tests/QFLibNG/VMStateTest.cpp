#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/VMCode.h"
#include "ScriptFixture.h"
#include "support/TestSupport.h"
#include "tools/ScriptTestNatives.h"

namespace {

// Members of each type; the native-typed ones go through serialisers that store them in a
// form of their own (here: the value's bytes reversed, with a one-byte tag in front).
const char* const kState =
    "class Saved\n"
    "member int I 0\n"
    "member float F 4\n"
    "member bool B 8\n"
    "member Location Where 12\n"
    "member Actor Who 16\n"
    "members 24\n"
    "function Fill\n"
    " beginfunction 0, 0\n"
    " assignconsti H0, -5\n"
    " assignconstf H4, 2.25\n"
    " assignconsti H8, 1\n"
    " assignconsti H12, 0x01020304\n"
    " assignconsti H16, 77\n"
    " assignconsti H20, 9\n"  // bytes no member covers
    " return\n"
    "class Orphan\n"
    "member int First 0\n"
    "member Scroll Unknown 4\n"
    "member int Third 8\n";

struct Calls {
    int count = 0;
    std::vector<uint32_t> seen;
    std::vector<bool> reading;
} g_location, g_actor, g_second;

void Tagged(QFFile& archive, uint32_t* value, uint8_t tag, Calls& calls)
{
    ++calls.count;
    calls.seen.push_back(*value);
    calls.reading.push_back(archive.IsReading());
    uint8_t bytes[5] = {tag, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) bytes[1 + i] = static_cast<uint8_t>(*value >> (24 - 8 * i));
    archive.ReadWrite(bytes, 5);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | bytes[1 + i];
    *value = v;
}
void SaveLocation(QFFile& a, uint32_t* v) { Tagged(a, v, 'L', g_location); }
void SaveActor(QFFile& a, uint32_t* v) { Tagged(a, v, 'A', g_actor); }
void SaveActorAgain(QFFile& a, uint32_t* v) { Tagged(a, v, 'X', g_second); }

int32_t At(VMArray& block, int offset)
{
    int32_t v;
    std::memcpy(&v, block.At(offset), 4);
    return v;
}

class VMStateTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        Load(kState);
        g_location = g_actor = g_second = Calls{};
        VMCore::RegisterTypeSerializer("Location", SaveLocation);
        VMCore::RegisterTypeSerializer("Actor", SaveActor);
        VMCore::RegisterTypeSerializer("Actor", SaveActorAgain);  // the first stays in use
    }

    bool Save(scripttest::TestMachine& m, const std::string& path, int32_t mode)
    {
        QFFile file;
        EXPECT_EQ(file.Open(path, mode), 0);
        return m.SaveState(file);
    }
    // Binds m to "Saved", fills its members and writes them to path.
    void FillAndSave(scripttest::TestMachine& m, const std::string& path)
    {
        ASSERT_TRUE(m.Bind("Saved"));
        ASSERT_TRUE(m.CallFunction("Fill"));
        ASSERT_TRUE(Save(m, path, QFFile::ModeWrite));
    }

    testsupport::ScratchDir dir;
};

}  // namespace

TEST_F(VMStateTest, MembersRoundTripInMemberOrder)
{
    const std::string path = dir / "state.bin";
    {
        scripttest::TestMachine m;
        FillAndSave(m, path);
    }
    const std::string bytes = testsupport::ReadFile(path);
    const std::string expected(
        "\xFB\xFF\xFF\xFF"
        "\x00\x00\x10\x40"
        "\x01\x00\x00\x00"
        "L\x01\x02\x03\x04"
        "A\x00\x00\x00\x4D",
        22);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(g_location.seen, std::vector<uint32_t>{0x01020304u});
    EXPECT_EQ(g_actor.count, 1);
    EXPECT_EQ(g_second.count, 0);

    scripttest::TestMachine fresh;
    ASSERT_TRUE(fresh.Bind("Saved"));
    ASSERT_TRUE(Save(fresh, path, QFFile::ModeRead));
    EXPECT_EQ(At(fresh.Members(), 0), -5);
    float f;
    std::memcpy(&f, fresh.Members().At(4), 4);
    EXPECT_EQ(f, 2.25f);
    EXPECT_EQ(At(fresh.Members(), 8), 1);
    EXPECT_EQ(At(fresh.Members(), 12), 0x01020304);
    EXPECT_EQ(At(fresh.Members(), 16), 77);
    // Reading hands the serialiser a temporary, not the member.
    ASSERT_EQ(g_location.reading, (std::vector<bool>{false, true}));
    EXPECT_EQ(g_location.seen[1], 0u);
}

TEST_F(VMStateTest, RestoringIntoAReboundMachineKeepsTheBytesNoMemberCovers)
{
    const std::string path = dir / "state.bin";
    scripttest::TestMachine m;
    FillAndSave(m, path);
    std::memset(m.Members().At(0), 0x55, 24);
    ASSERT_TRUE(m.Bind("Saved"));  // rebinding keeps the block
    ASSERT_TRUE(Save(m, path, QFFile::ModeRead));
    EXPECT_EQ(At(m.Members(), 0), -5);
    EXPECT_EQ(At(m.Members(), 16), 77);
    EXPECT_EQ(At(m.Members(), 20), 0x55555555);  // neither restored nor cleared
}

TEST_F(VMStateTest, MissingSerialiserStopsAfterTheMembersBeforeIt)
{
    const std::string path = dir / "orphan.bin";
    scripttest::TestMachine m;
    ASSERT_TRUE(m.Bind("Orphan"));
    std::memcpy(m.Members().At(0), "\x11\x22\x33\x44", 4);
    EXPECT_FALSE(Save(m, path, QFFile::ModeWrite));
    EXPECT_TRUE(Warned("No serializer found for native type")) << AllWarnings();
    EXPECT_EQ(testsupport::ReadFile(path), std::string("\x11\x22\x33\x44", 4));
}

TEST_F(VMStateTest, UnboundMachineTouchesNothing)
{
    const std::string path = dir / "none.bin";
    scripttest::TestMachine m;
    EXPECT_FALSE(Save(m, path, QFFile::ModeWrite));
    EXPECT_EQ(testsupport::ReadFile(path), "");
}

namespace {

// A loop whose state lives in members: its test "I <= N" is stored in More and tested by the
// next quad, a pair the machine runs as one op. "Resume" enters the loop at that test, where a
// run taken up after a save of the members goes on.
const char* const kPausedLoop =
    "class Loop\n"
    "member int I 0\n"
    "member int N 4\n"
    "member int Sum 8\n"
    "member bool More 12\n"
    "member int One 16\n"
    "members 20\n"
    "function Start\n"
    " beginfunction 0, 0\n"
    " assignconsti H0, 1\n"
    " assignconsti H4, 10\n"
    " assignconsti H16, 1\n"
    "loop:\n"
    " lei H12, H0, H4\n"
    "function Resume\n"
    " ifzero H12, @done\n"
    " nativeparam H0\n"
    " nativecall 0\n"  // SaveOnPass(I)
    " addi H8, H8, H0\n"
    " addi H0, H0, H16\n"
    " goto @loop\n"
    "done:\n"
    " returnvalue H8\n";

// Saves the machine's members on the pass asked for: the members the compare just stored, and
// nothing else of the run, as a savegame takes them.
struct PausedLoopSave {
    VMCore* machine = nullptr;
    std::string path;
    uint32_t pass = 0;
    int saves = 0;
} g_pause;

uint32_t SaveOnPass(VMNativeStack* stack)
{
    uint32_t i = 0;
    if (!stack->PopArguments(&i, 1) || i != g_pause.pass || !g_pause.machine) return 0;
    QFFile file;
    if (file.Open(g_pause.path, QFFile::ModeWrite) == 0 && g_pause.machine->SaveState(file)) ++g_pause.saves;
    return 0;
}

class PausingMachine : public QFSimpleVirtualMachine {
public:
    PausingMachine() { InitializeExtensionsOnce(); }
    bool InitializeStaticExtensions() override
    {
        SetNativeTable({SaveOnPass});
        return true;
    }
};

}  // namespace

// The members saved inside the loop, with the test's result stored and its jump still to run,
// restore into a fresh machine that goes on from the jump to the sum of the whole run.
TEST_F(VMStateTest, ASaveBetweenAComparisonAndItsJumpRunsOnToTheSameResult)
{
    QFSimpleVirtualMachine::Shutdown();
    Load(kPausedLoop);
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "checked" : "decoded");
        VMCore::SetCheckedOnly(checked);
        g_pause = PausedLoopSave{nullptr, dir / "paused.bin", 4, 0};
        int32_t whole = 0, resumed = 0;
        {
            PausingMachine first;
            ASSERT_TRUE(first.Bind("Loop"));
            g_pause.machine = &first;
            ASSERT_TRUE(first.CallFunction("Start"));
            first.GetReturnValue(&whole);
            if (!checked) {
                // The pair is one op; its jump keeps an op of its own to be entered at.
                const SCFunction* resume = SCSerialize::FindFunction(*first.BoundClass(), "Resume");
                ASSERT_NE(resume, nullptr);
                const VMOp* ops = first.BoundClass()->Decoded().Ops();
                EXPECT_EQ(ops[resume->entry - 1].op, VMCode::LeiIfZero);
                EXPECT_EQ(ops[resume->entry].op, Q_IFZERO);
            }
        }
        EXPECT_EQ(whole, 55);
        ASSERT_EQ(g_pause.saves, 1);
        g_pause.machine = nullptr;
        PausingMachine second;
        ASSERT_TRUE(second.Bind("Loop"));
        QFFile file;
        ASSERT_EQ(file.Open(g_pause.path, QFFile::ModeRead), 0);
        ASSERT_TRUE(second.SaveState(file));
        EXPECT_EQ(At(second.Members(), 0), 4);   // I, the pass saved
        EXPECT_EQ(At(second.Members(), 8), 6);   // Sum of the passes before it
        EXPECT_EQ(At(second.Members(), 12), 1);  // More, the stored test
        ASSERT_TRUE(second.CallFunction("Resume"));
        second.GetReturnValue(&resumed);
        EXPECT_EQ(resumed, whole);
    }
    VMCore::SetCheckedOnly(false);
    EXPECT_TRUE(warnings.empty()) << AllWarnings();
}
