// Compiled scripts are outside files: reading any bytes must refuse or load, never overrun.
#include <cstddef>
#include <cstdint>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/SCSerialize.h"

namespace {
// Passes the input straight to the script reader, where a fatal report unwinds as this exception.
// Whatever classes the program then holds are still walked.
struct Refused {};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooked = [] {
        SetWarningCallback([](const std::string&) {});
        return true;
    }();
    (void)hooked;
    SetFatalHook([](const char*, int32_t, const char*) { throw Refused{}; });
    SCSerialize program;
    try {
        program.Read(data, size, "fuzz.scb");
    } catch (const Refused&) {
    }
    for (size_t i = 0; i < program.ClassCount(); ++i) {
        const SCClass* cls = program.ClassAt(i);
        // Searches for each function by its own stored name; the result is dropped, as only the
        // lookup is exercised.
        for (const auto& f : cls->functions) SCSerialize::FindFunction(*cls, f->name);
    }
    return 0;
}
