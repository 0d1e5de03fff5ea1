// 10 000 calls of the native IsActorPC with 1000 registered elements: from a script through the
// native-call quads (push, call, fetch the result, count it, loop), beside the same check
// called directly from C++ and, when built with Lua 5.4, beside a Lua loop calling a C
// function that does it. The handle asked about is the middle one of the registry, whose
// linear search is the check's own cost. Ratio times the contenders in turn in one benchmark
// and reports each one's time per call and the script's time over each yardstick's (lower is
// better: 1.0 is as fast).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTScriptHandle.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptElementNatives.h"
#include "game/script/KTScriptMachine.h"
#include "game/world/KTEngine.h"
#include "tools/ScriptTestNatives.h"

#ifdef MG_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

constexpr int32_t kCalls = 10000;
constexpr int32_t kElements = 1000;

class Element : public KTWorldElement {
public:
    explicit Element(uint32_t kind) : KTWorldElement(kind) {}
    void Display() override {}
    float GetDepth() override { return 0.0f; }
    bool Update() override { return true; }
    KTElement* AsElement() override { return nullptr; }
};

// The loop counts the calls that answer true: nativeparam, nativecall, nativegetreturn and
// addi per call, beside the loop's own lei, ifzero, addi and goto.
const char* const kScript =
    "class Natives\n"
    "function Count frame 8\n"
    " beginfunction 24, 4\n"
    " getparam S0, 0        ; the handle\n"
    " getparam S16, 4       ; n\n"
    " assignconsti S4, 0    ; true answers\n"
    " assignconsti S8, 1    ; i\n"
    " assignconsti S12, 1\n"
    "loop:\n"
    " lei T0, S8, S16\n"
    " ifzero T0, @done\n"
    " nativeparam S0\n"
    " nativecall IsActorPC\n"
    " nativegetreturn S20\n"
    " addi S4, S4, S20\n"
    " addi S8, S8, S12\n"
    " goto @loop\n"
    "done:\n"
    " returnvalue S4\n";

// A world of 1000 registered elements, every fifth a player character, and a machine with the
// game's natives bound to the counting class.
struct Mission {
    Mission()
    {
        KTScriptHost::Set(&host);
        QFSimpleVirtualMachine::Shutdown();
        std::string error;
        if (!scripttest::LoadScript(kScript, QFSimpleVirtualMachine::Program(), error)) std::abort();
        world = std::make_unique<KTEngine>(nullptr, 800, 600);
        for (int32_t i = 0; i < kElements; ++i) {
            auto* e = new Element(i % 5 == 0 ? KTElementKind::PlayerCharacter : KTElementKind::Civilian);
            world->AddElement(e, true, true, -1);
            if (i == kElements / 2) handle = KTScriptHandle::Element(e->Id());
        }
        machine = std::make_unique<KTScriptMachine>();
        if (!machine->Bind("Natives")) std::abort();
        if (Script(kCalls) != kCalls || Direct(kCalls) != kCalls) std::abort();
    }
    ~Mission()
    {
        machine.reset();
        world.reset();
        QFSimpleVirtualMachine::Shutdown();
        KTScriptHost::Set(nullptr);
    }
    int32_t Script(int32_t n)
    {
        machine->PushParameter(&handle, 4);
        machine->PushParameter(&n, 4);
        machine->CallFunction("Count");
        int32_t count = 0;
        machine->GetReturnValue(&count);
        return count;
    }
    int32_t Direct(int32_t n) const
    {
        int32_t count = 0;
        for (int32_t i = 1; i <= n; ++i) {
            uint32_t h = handle;
            benchmark::DoNotOptimize(h);
            count += KTScriptElementNatives::IsActorPC(h) ? 1 : 0;
        }
        return count;
    }
    KTScript host;
    std::unique_ptr<KTEngine> world;
    std::unique_ptr<KTScriptMachine> machine;
    uint32_t handle = 0;
};

void ScriptNativeCalls(benchmark::State& state)
{
    Mission m;
    for (auto _ : state) benchmark::DoNotOptimize(m.Script(kCalls));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(ScriptNativeCalls);

void DirectCalls(benchmark::State& state)
{
    Mission m;
    for (auto _ : state) benchmark::DoNotOptimize(m.Direct(kCalls));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(DirectCalls);

#ifdef MG_HAVE_LUA
int LuaIsActorPC(lua_State* L)
{
    const auto actor = static_cast<uint32_t>(luaL_checkinteger(L, 1));
    lua_pushinteger(L, KTScriptElementNatives::IsActorPC(actor) ? 1 : 0);
    return 1;
}

const char* const kLua =
    "function Count(h, n)\n"
    "  local c = 0\n"
    "  for i = 1, n do c = c + IsActorPC(h) end\n"
    "  return c\n"
    "end\n";

struct Lua {
    Lua()
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_register(L, "IsActorPC", LuaIsActorPC);
        if (luaL_dostring(L, kLua) != LUA_OK) std::abort();
    }
    ~Lua() { lua_close(L); }
    lua_Integer Count(uint32_t handle, lua_Integer n)
    {
        lua_getglobal(L, "Count");
        lua_pushinteger(L, handle);
        lua_pushinteger(L, n);
        lua_call(L, 2, 1);
        const lua_Integer v = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return v;
    }
    lua_State* L;
};

void LuaCalls(benchmark::State& state)
{
    Mission m;
    Lua lua;
    if (lua.Count(m.handle, kCalls) != kCalls) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(lua.Count(m.handle, kCalls));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(LuaCalls);
#endif

// Each iteration times every contender's 10 000 calls, one after the other.
void Ratio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Mission m;
    auto time = [](auto&& work) {
        const auto t0 = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    double script = 0, direct = 0;
#ifdef MG_HAVE_LUA
    Lua lua;
    double luaLoop = 0;
#endif
    for (auto _ : state) {
        script += time([&] { benchmark::DoNotOptimize(m.Script(kCalls)); });
        direct += time([&] { benchmark::DoNotOptimize(m.Direct(kCalls)); });
#ifdef MG_HAVE_LUA
        luaLoop += time([&] { benchmark::DoNotOptimize(lua.Count(m.handle, kCalls)); });
#endif
    }
    const double calls = double(state.iterations()) * kCalls;
    state.counters["script_ns_per_call"] = script / calls * 1e9;
    state.counters["direct_ns_per_call"] = direct / calls * 1e9;
    state.counters["script_over_direct"] = script / direct;
#ifdef MG_HAVE_LUA
    state.counters["lua_ns_per_call"] = luaLoop / calls * 1e9;
    state.counters["script_over_lua"] = script / luaLoop;
#endif
}
BENCHMARK(Ratio)->Unit(benchmark::kMillisecond);

}  // namespace
