// The script machine's speed beside Lua 5.4 (through its C API, when built with it) and plain
// C++. The loop sums 1..n: five quads per pass in the script (lei, ifzero, addi, addi, goto).
// Lua runs it twice: as the same while loop over locals, and as idiomatic Lua would write it
// (for i = 1, n). Every loop benchmark counts passes of the loop as items; ScriptLoop also
// reports quads per second. Ratio runs ours and each yardstick on the same n in one
// benchmark, interleaved, and reports ours / yardstick as throughput: higher is better, 1.0
// is as fast. ScriptVmLuaJitBench sets the same loops against LuaJIT's interpreter.
#include <benchmark/benchmark.h>

#include <cstdint>

#ifdef MG_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include "ScriptBenchLua.h"
#endif
#include "ScriptBenchMachine.h"

namespace {

constexpr int32_t kLoopCount = 100000;

using Machine = bench::ScriptMachine;

void ScriptLoop(benchmark::State& state)
{
    Machine m;
    for (auto _ : state) benchmark::DoNotOptimize(m.Sum(kLoopCount));
    state.SetItemsProcessed(state.iterations() * kLoopCount);
    state.counters["quads_per_second"] = benchmark::Counter(
        double(state.iterations()) * kLoopCount * bench::kScriptQuadsPerPass, benchmark::Counter::kIsRate);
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
struct Lua : bench::LuaYardstick {
    Lua() : bench::LuaYardstick([](lua_State*) {}) {}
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

void Ratio(benchmark::State& state)
{
    Lua lua;
    bench::LuaRatio(state, lua, kLoopCount);
}
BENCHMARK(Ratio)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
