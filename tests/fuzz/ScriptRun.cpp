// Loads any bytes as a compiled script and, when they load, binds every class and runs its
// "Initialize" with the test natives: every operand, jump and native index comes from the file.
#include <cstddef>
#include <cstdint>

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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetWarningCallback([](const std::string&) {});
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
    {
        scripttest::TestMachine machine;
        for (size_t i = 0; i < program.ClassCount(); ++i) {
            if (!machine.Bind(program.ClassAt(i)->name)) continue;
            const int32_t args[3] = {1, -1, 0x7FFFFFFF};
            for (int32_t a : args) machine.PushParameter(&a, 4);
            machine.CallFunction("Initialize");
        }
    }
    QFSimpleVirtualMachine::Shutdown();
    return 0;
}
