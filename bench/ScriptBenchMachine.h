#pragma once
// The script machine as the script benchmarks drive it: the StartUp fixture script loaded and
// bound, with its loop and its call as the host makes them.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "tools/ScriptTestNatives.h"

namespace bench {

// Sum's loop runs five quads a pass: lei, ifzero, addi, addi, goto.
constexpr int64_t kScriptQuadsPerPass = 5;

struct ScriptMachine {
    ScriptMachine()
    {
        QFSimpleVirtualMachine::Shutdown();
        std::string error;
        if (!scripttest::LoadScript(scripttest::kStartUpScript, QFSimpleVirtualMachine::Program(), error))
            std::abort();
        machine.Bind("StartUp");
    }
    ~ScriptMachine() { QFSimpleVirtualMachine::Shutdown(); }
    ScriptMachine(const ScriptMachine&) = delete;
    ScriptMachine& operator=(const ScriptMachine&) = delete;

    int32_t Sum(int32_t n)
    {
        int32_t sum = 0;
        machine.PushParameter(&n, 4);
        machine.CallFunction("Sum");
        machine.GetReturnValue(&sum);
        return sum;
    }
    int32_t Add(int32_t a, int32_t b)
    {
        int32_t sum = 0;
        machine.PushParameter(&a, 4);
        machine.PushParameter(&b, 4);
        machine.CallFunction("Add");
        machine.GetReturnValue(&sum);
        return sum;
    }
    scripttest::TestMachine machine;
};

// The loops and the call in Lua, for Lua 5.4 and LuaJIT alike. SumWhile mirrors the script
// quad for quad: a while loop over locals with the step in a local. SumFor is what a Lua
// programmer writes.
inline const char* const kLuaYardstick =
    "function SumWhile(n) local s, i, step = 0, 1, 1 while i <= n do s = s + i; i = i + step end return s "
    "end\n"
    "function SumFor(n) local s = 0 for i = 1, n do s = s + i end return s end\n"
    "function Add(a, b) return a + b end\n";

}  // namespace bench
