#include "QFLibNG/QFErrorReporter.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
QFWarningCallback g_warningCallback;
QFFatalHook g_fatalHook;
bool g_fatalHandled = false;
}

void SetWarningCallback(QFWarningCallback callback) { g_warningCallback = std::move(callback); }

void SetFatalHook(QFFatalHook hook)
{
    g_fatalHook = std::move(hook);
    g_fatalHandled = false;
}

bool ReportError(bool fatal, const char* sourceFile, int32_t line, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    if (g_warningCallback) g_warningCallback(text);
    if (!fatal) return false;

    std::fprintf(stderr, "Fatal Exception in File %s, Line %li:\n%s\n", sourceFile, static_cast<long>(line), text);
    if (!g_fatalHandled) {
        g_fatalHandled = true;
        if (g_fatalHook) g_fatalHook(sourceFile, line, format);
    }
    std::exit(-1);
}
