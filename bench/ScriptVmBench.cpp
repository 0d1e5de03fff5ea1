// The script machine's speed: quads per second of the summing loop and calls per second of a
// small function, beside the same work in C++ and in Lua 5.4 (through its C API, when built
// with it). Compare the items_per_second columns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "tools/ScriptTestNatives.h"

#ifdef MG_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

constexpr int32_t kLoopCount = 100000;
// lei, ifzero, addi, addi, goto per pass of the loop.
constexpr int64_t kQuadsPerPass = 5;

struct Machine {
    Machine()
    {
        QFSimpleVirtualMachine::Shutdown();
        std::string error;
        if (!scripttest::LoadScript(scripttest::kStartUpScript, QFSimpleVirtualMachine::Program(), error)) std::abort();
        machine.Bind("StartUp");
    }
    ~Machine() { QFSimpleVirtualMachine::Shutdown(); }
    scripttest::TestMachine machine;
};

void ScriptLoop(benchmark::State& state)
{
    Machine m;
    int32_t sum = 0;
    for (auto _ : state) {
        int32_t n = kLoopCount;
        m.machine.PushParameter(&n, 4);
        m.machine.CallFunction("Sum");
        m.machine.GetReturnValue(&sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLoopCount * kQuadsPerPass);
}
BENCHMARK(ScriptLoop);

void CppLoop(benchmark::State& state)
{
    for (auto _ : state) {
        int32_t n = kLoopCount, s = 0;
        benchmark::DoNotOptimize(n);
        for (int32_t i = 1; i <= n; ++i) {
            s += i;
            benchmark::DoNotOptimize(s);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLoopCount * kQuadsPerPass);
}
BENCHMARK(CppLoop);

void ScriptCall(benchmark::State& state)
{
    Machine m;
    int32_t sum = 0;
    for (auto _ : state) {
        int32_t a = 2, b = 3;
        m.machine.PushParameter(&a, 4);
        m.machine.PushParameter(&b, 4);
        m.machine.CallFunction("Add");
        m.machine.GetReturnValue(&sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScriptCall);

__attribute__((noinline)) int32_t Add(int32_t a, int32_t b) { return a + b; }

void CppCall(benchmark::State& state)
{
    for (auto _ : state) {
        int32_t a = 2, b = 3;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(Add(a, b));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CppCall);

#ifdef MG_HAVE_LUA
// The same loop and function, written as the script is: a while loop over locals.
const char* const kLua =
    "function Sum(n) local s, i, step = 0, 1, 1 while i <= n do s = s + i; i = i + step end return s end\n"
    "function Add(a, b) return a + b end\n";

struct Lua {
    Lua()
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        if (luaL_dostring(L, kLua) != LUA_OK) std::abort();
    }
    ~Lua() { lua_close(L); }
    lua_State* L;
};

void LuaLoop(benchmark::State& state)
{
    Lua lua;
    for (auto _ : state) {
        lua_getglobal(lua.L, "Sum");
        lua_pushinteger(lua.L, kLoopCount);
        lua_call(lua.L, 1, 1);
        benchmark::DoNotOptimize(lua_tointeger(lua.L, -1));
        lua_pop(lua.L, 1);
    }
    state.SetItemsProcessed(state.iterations() * kLoopCount * kQuadsPerPass);
}
BENCHMARK(LuaLoop);

void LuaCall(benchmark::State& state)
{
    Lua lua;
    for (auto _ : state) {
        lua_getglobal(lua.L, "Add");
        lua_pushinteger(lua.L, 2);
        lua_pushinteger(lua.L, 3);
        lua_call(lua.L, 2, 1);
        benchmark::DoNotOptimize(lua_tointeger(lua.L, -1));
        lua_pop(lua.L, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LuaCall);
#endif

}  // namespace
