#pragma once
// The Lua side of the script benchmarks and the one-run ratio against it, for Lua 5.4 and for
// LuaJIT alike: the includer includes its Lua's headers first (the two libraries share symbol
// names, so each lives in a program of its own).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "ScriptBenchMachine.h"

namespace bench {

struct LuaYardstick {
    // configure runs on the fresh state before the yardstick script is loaded.
    template <class Configure>
    explicit LuaYardstick(Configure&& configure)
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        configure(L);
        if (luaL_dostring(L, kLuaYardstick) != 0) std::abort();
    }
    ~LuaYardstick() { lua_close(L); }
    LuaYardstick(const LuaYardstick&) = delete;
    LuaYardstick& operator=(const LuaYardstick&) = delete;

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

// Each iteration times a round of every contender on the same inputs, one after the other, and
// the counters are ours / theirs as throughput: higher is better, 1.0 is as fast.
inline void LuaRatio(benchmark::State& state, LuaYardstick& lua, int32_t loopCount)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kLoopRounds = 4;
    constexpr int kCallRounds = 20000;
    ScriptMachine m;
    double ours = 0, luaWhile = 0, luaFor = 0, oursCall = 0, luaCall = 0;
    auto time = [](auto&& work) {
        const auto t0 = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        ours += time([&] {
            for (int r = 0; r < kLoopRounds; ++r) benchmark::DoNotOptimize(m.Sum(loopCount));
        });
        luaWhile += time([&] {
            for (int r = 0; r < kLoopRounds; ++r) benchmark::DoNotOptimize(lua.Call("SumWhile", loopCount));
        });
        luaFor += time([&] {
            for (int r = 0; r < kLoopRounds; ++r) benchmark::DoNotOptimize(lua.Call("SumFor", loopCount));
        });
        oursCall += time([&] {
            for (int r = 0; r < kCallRounds; ++r) benchmark::DoNotOptimize(m.Add(2, r));
        });
        luaCall += time([&] {
            for (int r = 0; r < kCallRounds; ++r) benchmark::DoNotOptimize(lua.Add(2, r));
        });
    }
    const double passes = double(state.iterations()) * kLoopRounds * loopCount;
    state.counters["ours_ns_per_pass"] = 1e9 * ours / passes;
    state.counters["ours_quads_per_s"] = passes * kScriptQuadsPerPass / ours;
    state.counters["ratio_vs_lua_while"] = luaWhile / ours;
    state.counters["ratio_vs_lua_for"] = luaFor / ours;
    state.counters["ratio_call_vs_lua"] = luaCall / oursCall;
}

}  // namespace bench
