#pragma once
// The system's single channel for failures. A warning lets work go on; a fatal report logs a
// framed block, writes a crash file and ends the process with -1.

#include <cstdint>
#include <functional>
#include <string>

// The start directory and the switches, which callers of the reporter use beside it.
#include "QFLibNG/QFProcessSettings.h"

// Returns false after a warning; does not return after a fatal report (unless a fatal hook
// throws, which is how tests observe fatal reports without ending the test process).
bool ReportError(bool fatal, const char* sourceFile, int32_t line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

using QFWarningCallback = std::function<void(const std::string& text)>;
using QFFatalHook = std::function<void(const char* sourceFile, int32_t line, const char* format)>;

// No part of the game installs these; tests and tools do. The warning callback sees the text of
// every report, fatal ones included.
void SetWarningCallback(QFWarningCallback callback);
// An installed hook runs on a fatal report after the framed block is logged and before the crash
// file is written, so a hook that throws leaves no crash file behind. Installing a hook, and a
// hook that throws, re-arm the once-only half of the fatal path.
void SetFatalHook(QFFatalHook hook);

// The name of a DirectX result code, or "Not a valid DX Errorcode!".
std::string& DxErrorName(std::string& out, uint32_t code);
