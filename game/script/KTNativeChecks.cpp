/*
 * Turns failed argument checks of the script natives into warnings from "KTScript". Warn formats
 * the text; CheckedElement and TableHandle call it and then give null or 0, which their callers
 * must handle.
 */
#include "game/script/KTNativeChecks.h"

#include <cstdarg>
#include <cstdio>

#include "QFLibNG/QFErrorReporter.h"
#include "game/script/KTScript.h"

namespace KTScriptNatives {

namespace {

void Report(int32_t line, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
void Report(int32_t line, const char* format, va_list args)
{
    // Longer texts are cut at 511 characters; the "%s" below keeps percent signs in the result
    // from being read as formats.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    ReportError(false, "KTScript", line, "%s", text);
}

}  // namespace

void Warn(int32_t line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(line, format, args);
    va_end(args);
}

KTWorldElement* CheckedElement(uint32_t handle, int32_t line, const char* text)
{
    KTWorldElement* element = KTScript::Element(handle);
    if (!element) Warn(line, "%s", text);
    return element;
}

uint32_t TableHandle(KTScriptHandle::Kind kind, int32_t index, uint32_t count, int32_t line, const char* text)
{
    if (index == -1) return 0;
    if (index < 0 || static_cast<uint32_t>(index) >= count) {
        Warn(line, "%s", text);
        return 0;
    }
    return KTScriptHandle::Make(kind, index);
}

}  // namespace KTScriptNatives
