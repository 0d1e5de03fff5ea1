#pragma once
// The wrapper of a native made from its signature: uint32_t arguments pass as they are (values
// and handles), int32_t as signed, float as its bit pattern, bool as a truth value; the result
// void gives 0, bool 0 or 1, and the others their 32 bits.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "game/script/KTScriptNatives.h"

namespace KTScriptNatives {

template <typename T>
T FromScript(uint32_t value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value != 0;
    else if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(value);
    else {
        static_assert(std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>, "a script value is 32 bits");
        return static_cast<T>(value);
    }
}

template <typename R>
constexpr KTNativeResult ResultOf()
{
    if constexpr (std::is_void_v<R>)
        return KTNativeResult::None;
    else if constexpr (std::is_same_v<R, bool>)
        return KTNativeResult::Truth;
    else
        return KTNativeResult::Value;
}

template <auto F>
struct Native;

template <typename R, typename... A, R (*F)(A...)>
struct Native<F> {
    static constexpr uint8_t kArguments = sizeof...(A);
    static constexpr uint8_t kTruthMask = [] {
        uint8_t mask = 0, bit = 1;
        ((mask |= std::is_same_v<A, bool> ? bit : 0, bit <<= 1), ...);
        return mask;
    }();
    static constexpr KTNativeResult kResult = ResultOf<R>();
    static_assert(kArguments <= kMostArguments);

    // The arguments are read where the machine pushed them, each straight into its parameter.
    template <int32_t Slot>
    static uint32_t Wrapper(VMNativeStack* stack)
    {
        constexpr int32_t kTaken = 4 * kArguments;
        if (stack->top < kTaken || stack->top > VMNativeStack::kBytes)
            return ArgumentsMissing(Slot, stack->top);
        stack->top -= kTaken;
        return Call(stack->buffer + stack->top, std::index_sequence_for<A...>{});
    }

private:
    static uint32_t Argument(const uint8_t* a, size_t index)
    {
        uint32_t v;
        std::memcpy(&v, a + 4 * index, 4);
        return v;
    }
    template <size_t... I>
    static uint32_t Call(const uint8_t* a, std::index_sequence<I...>)
    {
        (void)a;
        if constexpr (std::is_void_v<R>) {
            F(FromScript<A>(Argument(a, I))...);
            return 0;
        } else if constexpr (std::is_same_v<R, bool>) {
            return F(FromScript<A>(Argument(a, I))...) ? 1u : 0u;
        } else if constexpr (std::is_same_v<R, float>) {
            return std::bit_cast<uint32_t>(F(FromScript<A>(Argument(a, I))...));
        } else {
            static_assert(std::is_same_v<R, uint32_t> || std::is_same_v<R, int32_t>,
                          "a script value is 32 bits");
            return static_cast<uint32_t>(F(FromScript<A>(Argument(a, I))...));
        }
    }
};

// The row of a built native; its signature must say what the row says.
template <uint16_t Slot, auto F, uint8_t Arguments, uint8_t TruthMask, KTNativeResult Result>
constexpr KTNativeRow Built(const char* name)
{
    static_assert(Native<F>::kArguments == Arguments, "the native's arguments differ from its row");
    static_assert(Native<F>::kTruthMask == TruthMask, "the native's truth arguments differ from its row");
    static_assert(Native<F>::kResult == Result, "the native's result differs from its row");
    return {Slot, name, Arguments, TruthMask, Result, &Native<F>::template Wrapper<Slot>};
}

}  // namespace KTScriptNatives
