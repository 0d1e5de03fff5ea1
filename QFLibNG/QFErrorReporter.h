#pragma once
// The system's single channel for failures. A warning lets work go on; a fatal report logs a
// framed block, writes a crash file and ends the process with -1.

#include <cstdint>
#include <functional>
#include <string>

// Returns false after a warning; does not return after a fatal report (unless a fatal hook
// throws, which is how tests observe fatal reports without ending the test process).
bool ReportError(bool fatal, const char* sourceFile, int32_t line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

using QFWarningCallback = std::function<void(const std::string& text)>;
using QFFatalHook = std::function<void(const char* sourceFile, int32_t line, const char* format)>;

// No part of the game installs these; tests and tools do.
void SetWarningCallback(QFWarningCallback callback);
// Installing a hook also re-arms the once-only half of the fatal path.
void SetFatalHook(QFFatalHook hook);
