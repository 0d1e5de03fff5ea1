#pragma once
// The debug output channel: standard error, behind a switch. On by default, since on this
// system standard error is where a developer looks; tests and tools may silence it.

#include <string>

namespace platform {

void DebugOutput(const std::string& text);  // written as it stands, no line end added
void SetDebugOutputEnabled(bool enabled);
bool DebugOutputEnabled();

}  // namespace platform
