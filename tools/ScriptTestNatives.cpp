#include "tools/ScriptTestNatives.h"

#include "QFLibNG/QFErrorReporter.h"

namespace scripttest {

namespace {

QFSimpleVirtualMachine* g_reentry = nullptr;
std::array<uint32_t, 3> g_recorded{};

bool Take(VMNativeStack* stack, uint32_t* args, int32_t count, const char* name)
{
    if (stack->PopArguments(args, count)) return true;
    ReportError(false, "ScriptTestNatives", __LINE__, "Native %s needs %d arguments, %d bytes pushed\n", name, count,
                stack->top);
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

void SetReentryMachine(QFSimpleVirtualMachine* machine) { g_reentry = machine; }
std::array<uint32_t, 3> LastRecorded() { return g_recorded; }

}  // namespace scripttest
