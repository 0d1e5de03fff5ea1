/*
 * Writes text to standard error and flushes it on each call, unless the atomic switch, on at the
 * start, is off.
 */
#include "platform/PlatformDebugOutput.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
std::atomic<bool> g_enabled{true};
}

void DebugOutput(const std::string& text)
{
    if (!g_enabled.load()) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void SetDebugOutputEnabled(bool enabled) { g_enabled = enabled; }
bool DebugOutputEnabled() { return g_enabled.load(); }

}  // namespace platform
