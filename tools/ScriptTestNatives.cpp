/*
 * Gives tests a virtual machine with four small natives and a ready script to run on it. Natives
 * with arguments pop them through Take, which reports a short stack, while Reenter calls into the
 * machine held in g_reentry. Record leaves its arguments in g_recorded, which LastRecorded copies
 * out. LoadScript passes text through the program's writer and then its reader, so a test runs
 * what a file would hold.
 */
#include "tools/ScriptTestNatives.h"

#include "QFLibNG/QFErrorReporter.h"
#include "tools/ScriptAssembler.h"

namespace scripttest {

namespace {

// Not owned: the machine must stay alive while Reenter can run, or be replaced by null.
QFSimpleVirtualMachine* g_reentry = nullptr;
std::array<uint32_t, 3> g_recorded{};

bool Take(VMNativeStack* stack, uint32_t* args, int32_t count, const char* name)
{
    if (stack->PopArguments(args, count)) return true;
    ReportError(false, "ScriptTestNatives", __LINE__, "Native %s needs %d arguments, %d bytes pushed\n", name,
                count, stack->top);
    return false;
}

uint32_t Digits(VMNativeStack* stack)
{
    uint32_t a[3];
    if (!Take(stack, a, 3, "Digits")) return 0;
    return a[0] * 100 + a[1] * 10 + a[2];
}

uint32_t Twice(VMNativeStack* stack)
{
    uint32_t a[1];
    return Take(stack, a, 1, "Twice") ? 2 * a[0] : 0;
}

uint32_t Reenter(VMNativeStack*)
{
    if (!g_reentry || !g_reentry->CallFunction("Reentered")) return 0;
    uint32_t v;
    g_reentry->GetReturnValue(&v);
    return v;
}

uint32_t Record(VMNativeStack* stack)
{
    uint32_t a[3];
    // A call with too few arguments leaves the earlier values in place.
    if (Take(stack, a, 3, "Record")) g_recorded = {a[0], a[1], a[2]};
    return 0;
}

}  // namespace

int TestMachine::installs = 0;

TestMachine::TestMachine() { InitializeExtensionsOnce(); }

bool TestMachine::InitializeStaticExtensions()
{
    ++installs;
    SetNativeTable({Digits, Twice, Reenter, Record});
    return true;
}

// Sum(3) adds 1, 2 and 3 into S4 and leaves the loop at i = 4 with 6; for n below 1 the first test
// exits with 0. The step sits in S12 because addi takes only references.
const char* const kStartUpScript =
    "class StartUp\n"
    "member int Started 0\n"
    "function Initialize\n"
    " beginfunction 4, 0\n"
    " assignconsti S0, 1\n"
    " assign H0, S0\n"
    " assignconsti S0, 7\n"
    " returnvalue S0\n"
    "function Sum frame 4\n"
    " beginfunction 16, 4\n"
    " getparam S0, 0        ; n\n"
    " assignconsti S4, 0    ; sum\n"
    " assignconsti S8, 1    ; i\n"
    " assignconsti S12, 1   ; step\n"
    "loop:\n"
    " lei T0, S8, S0\n"
    " ifzero T0, @done\n"
    " addi S4, S4, S8\n"
    " addi S8, S8, S12\n"
    " goto @loop\n"
    "done:\n"
    " returnvalue S4\n"
    "function Add frame 8\n"
    " beginfunction 8, 0\n"
    " getparam S0, 0\n"
    " getparam S4, 4\n"
    " addi S0, S0, S4\n"
    " returnvalue S0\n";

bool LoadScript(const std::string& text, SCSerialize& program, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!scriptasm::AssembleToBytes(text, bytes, error)) return false;
    if (program.Read(bytes.data(), bytes.size(), "assembled script") == 0) {
        error = "the reader refused the assembled script";
        return false;
    }
    return true;
}

void SetReentryMachine(QFSimpleVirtualMachine* machine) { g_reentry = machine; }
std::array<uint32_t, 3> LastRecorded() { return g_recorded; }

}  // namespace scripttest
