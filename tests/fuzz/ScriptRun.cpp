// Loads any bytes as a compiled script and, when they load, binds every class and runs its
// "Initialize" with the test natives: every operand, jump and native index comes from the file.
// Every file runs twice, through the decoded code and through the checked interpreter alone;
// the two runs must end alike (results, members, reports, frames and native top).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "tools/ScriptTestNatives.h"

namespace {
struct Refused {};

// A run must end: control that only moves forward does. Files with a backward jump or call
// are skipped, since an endless script loop is not a fault of the machine.
bool OnlyForward(const SCClass& cls)
{
    for (size_t i = 0; i < cls.quads.size(); ++i) {
        const VMQuad& q = cls.quads[i];
        uint32_t target;
        if (q.kind == Q_CALL || q.kind == Q_GOTO)
            target = q.T();
        else if (q.kind == Q_IFZERO || q.kind == Q_IFNOTZERO)
            target = q.N();
        else
            continue;
        if (target <= i) return false;
    }
    return true;
}

struct Outcome {
    std::vector<uint8_t> completed;
    std::vector<uint32_t> results;
    std::vector<uint8_t> members;
    std::vector<std::string> warnings;
    std::vector<size_t> depths;
    std::vector<int32_t> nativeTops;

    bool operator==(const Outcome&) const = default;
};

std::vector<std::string>* g_warnings = nullptr;

Outcome RunEveryClass(SCSerialize& program, bool checked)
{
    Outcome o;
    VMCore::SetCheckedOnly(checked);
    std::vector<std::string>* const before = g_warnings;
    g_warnings = &o.warnings;
    {
        scripttest::TestMachine machine;
        for (size_t i = 0; i < program.ClassCount(); ++i) {
            if (!machine.Bind(program.ClassAt(i)->name)) continue;
            const int32_t args[3] = {1, -1, 0x7FFFFFFF};
            for (int32_t a : args) machine.PushParameter(&a, 4);
            o.completed.push_back(machine.CallFunction("Initialize"));
            uint32_t result = 0;
            machine.GetReturnValue(&result);
            o.results.push_back(result);
            o.members.insert(o.members.end(), machine.Members().Data(),
                             machine.Members().Data() + machine.Members().Size());
            o.depths.push_back(machine.FrameDepth());
            o.nativeTops.push_back(machine.NativeTop());
        }
    }
    g_warnings = before;
    VMCore::SetCheckedOnly(false);
    return o;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetWarningCallback([](const std::string& text) {
        if (g_warnings) g_warnings->push_back(text);
    });
    SetFatalHook([](const char*, int32_t, const char*) { throw Refused{}; });
    SCSerialize& program = QFSimpleVirtualMachine::Program();
    QFSimpleVirtualMachine::Shutdown();
    try {
        program.Read(data, size, "fuzz.scb");
    } catch (const Refused&) {
        return 0;
    }
    for (size_t i = 0; i < program.ClassCount(); ++i)
        if (!OnlyForward(*program.ClassAt(i))) return 0;
    const Outcome decoded = RunEveryClass(program, false);
    const Outcome checked = RunEveryClass(program, true);
    if (!(decoded == checked)) {
        std::fprintf(stderr, "ScriptRun: the decoded run and the checked run differ\n");
        std::abort();
    }
    QFSimpleVirtualMachine::Shutdown();
    return 0;
}
