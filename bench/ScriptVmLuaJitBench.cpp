// The script machine's loop and call beside LuaJIT's interpreter, with its compiler off: the
// same loops and call as ScriptVmBench sets against Lua 5.4, in a program of its own because
// the two Lua libraries share their symbols' names. Ratio is ours / LuaJIT's throughput, each
// round of both timed in turn in one run: higher is better, 1.0 is as fast.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#ifdef MG_HAVE_LUAJIT
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <luajit.h>
#include <lualib.h>
}
#include "ScriptBenchLua.h"
#endif
#include "ScriptBenchMachine.h"

namespace {

constexpr int32_t kLoopCount = 100000;

void ScriptLoop(benchmark::State& state)
{
    bench::ScriptMachine m;
    for (auto _ : state) benchmark::DoNotOptimize(m.Sum(kLoopCount));
    state.SetItemsProcessed(state.iterations() * kLoopCount);
}
BENCHMARK(ScriptLoop);

#ifdef MG_HAVE_LUAJIT
// The interpreter alone: with the engine off, no trace is ever compiled.
struct LuaJitInterpreter : bench::LuaYardstick {
    LuaJitInterpreter()
        : bench::LuaYardstick([](lua_State* fresh) {
              if (!luaJIT_setmode(fresh, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF)) std::abort();
          })
    {
    }
};

void LuaJitWhileLoop(benchmark::State& state)
{
    LuaJitInterpreter lua;
    for (auto _ : state) benchmark::DoNotOptimize(lua.Call("SumWhile", kLoopCount));
    state.SetItemsProcessed(state.iterations() * kLoopCount);
}
BENCHMARK(LuaJitWhileLoop);

void LuaJitForLoop(benchmark::State& state)
{
    LuaJitInterpreter lua;
    for (auto _ : state) benchmark::DoNotOptimize(lua.Call("SumFor", kLoopCount));
    state.SetItemsProcessed(state.iterations() * kLoopCount);
}
BENCHMARK(LuaJitForLoop);

void LuaJitCall(benchmark::State& state)
{
    LuaJitInterpreter lua;
    for (auto _ : state) benchmark::DoNotOptimize(lua.Add(2, 3));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LuaJitCall);

void Ratio(benchmark::State& state)
{
    LuaJitInterpreter lua;
    bench::LuaRatio(state, lua, kLoopCount);
}
BENCHMARK(Ratio)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
