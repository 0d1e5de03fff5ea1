#pragma once
// The native table: the 264 game functions compiled scripts call by slot. One row per slot
// says what the slot's native takes and gives; each slot's wrapper takes the arguments off the
// machine's argument stack (the first argument deepest), passes truth arguments as exactly 0
// or 1, calls the native and hands back its result (0 for none, 0 or 1 for a truth value).
//
// The natives are plain functions of their script values (KTNativeWrapper.h says how each
// parameter type is read), one group to a file: KTScriptObjectNatives (handles, globals and
// general services), KTScriptElementNatives (element kinds, activity, animations and patches),
// and so on. The table in KTScriptNatives.cpp is the one place that names them, with
// Built<slot, &native, arguments, truth mask, result>; the checks they share (the warning of a
// failed check, the element a handle names) are in KTNativeChecks.h.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "QFLibNG/VMNativeStack.h"

enum class KTNativeResult : uint8_t { None, Truth, Value };

struct KTNativeRow {
    uint16_t slot;
    const char* name;
    uint8_t arguments;
    uint8_t truthMask;  // bit i: argument i, in script order, is a truth value
    KTNativeResult result;
    VMNativeFunction native;  // the native's wrapper
};

namespace KTScriptNatives {

constexpr int32_t kCount = 264;
constexpr int32_t kMostArguments = 8;

const std::array<KTNativeRow, kCount>& Rows();
// The wrapper of every slot, slot order.
std::vector<VMNativeFunction> Wrappers();
// The slot of a native by name; -1 when no native has it.
int32_t SlotOf(std::string_view name);
// The warning of a call that pushed fewer arguments than the slot's native takes; gives 0.
uint32_t ArgumentsMissing(int32_t slot, int32_t top);

}  // namespace KTScriptNatives
