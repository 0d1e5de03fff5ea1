// The script machine's speed beside Lua 5.4 (through its C API, when built with it) and plain
// C++. The loop sums 1..n: five quads per pass in the script (lei, ifzero, addi, addi, goto).
// Lua runs it twice: as the same while loop over locals, and as idiomatic Lua would write it
// (for i = 1, n). Every loop benchmark counts passes of the loop as items; ScriptLoop also
// reports quads per second. Ratio runs ours and each yardstick on the same n in one
// benchmark, interleaved, and reports ours / yardstick as throughput: higher is better, 1.0
// is as fast.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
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
constexpr int64_t kQuadsPerPass = 5;

struct Machine {
    Machine()
    {
        QFSimpleVirtualMachine::Shutdown();
        std::string error;
        if (!scripttest::LoadScript(scripttest::kStartUpScript, QFSimpleVirtualMachine::Program(), error))
            std::abort();
        machine.Bind("StartUp");
    }
    ~Machine() { QFSimpleVirtualMachine::Shutdown(); }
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

void ScriptLoop(benchmark::State& state)
{
    Machine m;
    for (auto _ : state) benchmark::DoNotOptimize(m.Sum(kLoopCount));
    state.SetItemsProcessed(state.iterations() * kLoopCount);
    state.counters["quads_per_second"] = benchmark::Counter(
        double(state.iterations()) * kLoopCount * kQuadsPerPass, benchmark::Counter::kIsRate);
}
BENCHMARK(ScriptLoop);

// The sum wraps as the script machine's does: in unsigned arithmetic, where C++ defines it.
__attribute__((noinline)) int32_t CppSum(int32_t n)
{
    uint32_t s = 0;
    for (int32_t i = 1; i <= n; ++i) {
        s += static_cast<uint32_t>(i);
        benchmark::DoNotOptimize(s);
    }
    return static_cast<int32_t>(s);
}

void CppLoop(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(CppSum(kLoopCount));
    state.SetItemsProcessed(state.iterations() * kLoopCount);
}
BENCHMARK(CppLoop);

void ScriptCall(benchmark::State& state)
{
    Machine m;
    for (auto _ : state) benchmark::DoNotOptimize(m.Add(2, 3));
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
// SumWhile mirrors the script quad for quad: a while loop over locals with the step in a
// local. SumFor is what a Lua programmer writes.
const char* const kLua =
    "function SumWhile(n) local s, i, step = 0, 1, 1 while i <= n do s = s + i; i = i + step end return s "
    "end\n"
    "function SumFor(n) local s = 0 for i = 1, n do s = s + i end return s end\n"
    "function Add(a, b) return a + b end\n";

struct Lua {
    Lua()
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        if (luaL_dostring(L, kLua) != LUA_OK) std::abort();
    }
    ~Lua() { lua_close(L); }
    lua_Integer Call(const char* function, lua_Integer a)
    {
        lua_getglobal(L, function);
        lua_pushinteger(L, a);
        lua_call(L, 1, 1);
        const lua_Integer v = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return v;
    }
    lua_Integer Add(lua_Integer a, lua_Integer b)
    {
        lua_getglobal(L, "Add");
        lua_pushinteger(L, a);
        lua_pushinteger(L, b);
        lua_call(L, 2, 1);
        const lua_Integer v = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return v;
    }
    lua_State* L;
};

void LuaWhileLoop(benchmark::State& state)
{
    Lua lua;
    for (auto _ : state) benchmark::DoNotOptimize(lua.Call("SumWhile", kLoopCount));
    state.SetItemsProcessed(state.iterations() * kLoopCount);
}
BENCHMARK(LuaWhileLoop);

void LuaForLoop(benchmark::State& state)
{
    Lua lua;
    for (auto _ : state) benchmark::DoNotOptimize(lua.Call("SumFor", kLoopCount));
    state.SetItemsProcessed(state.iterations() * kLoopCount);
}
BENCHMARK(LuaForLoop);

void LuaCall(benchmark::State& state)
{
    Lua lua;
    for (auto _ : state) benchmark::DoNotOptimize(lua.Add(2, 3));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LuaCall);

// Each iteration times a round of every contender on the same inputs, one after the other.
void Ratio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kLoopRounds = 4;
    constexpr int kCallRounds = 20000;
    Machine m;
    Lua lua;
    double ours = 0, luaWhile = 0, luaFor = 0, oursCall = 0, luaCall = 0;
    auto time = [](auto&& work) {
        const auto t0 = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        ours += time([&] {
            for (int r = 0; r < kLoopRounds; ++r) benchmark::DoNotOptimize(m.Sum(kLoopCount));
        });
        luaWhile += time([&] {
            for (int r = 0; r < kLoopRounds; ++r) benchmark::DoNotOptimize(lua.Call("SumWhile", kLoopCount));
        });
        luaFor += time([&] {
            for (int r = 0; r < kLoopRounds; ++r) benchmark::DoNotOptimize(lua.Call("SumFor", kLoopCount));
        });
        oursCall += time([&] {
            for (int r = 0; r < kCallRounds; ++r) benchmark::DoNotOptimize(m.Add(2, r));
        });
        luaCall += time([&] {
            for (int r = 0; r < kCallRounds; ++r) benchmark::DoNotOptimize(lua.Add(2, r));
        });
    }
    const double quads = double(state.iterations()) * kLoopRounds * kLoopCount * kQuadsPerPass;
    state.counters["ours_quads_per_s"] = quads / ours;
    state.counters["ratio_vs_lua_while"] = luaWhile / ours;
    state.counters["ratio_vs_lua_for"] = luaFor / ours;
    state.counters["ratio_call_vs_lua"] = luaCall / oursCall;
}
BENCHMARK(Ratio)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
