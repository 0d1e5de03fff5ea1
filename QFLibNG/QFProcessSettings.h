#pragma once
// What the release log, the debug console and the error reporter ask of the process: the
// directory it was started in and its configuration switches. Kept apart from the reporter so
// that the log and the console, which the reporter writes through, need nothing of it.

#include <cstdint>
#include <string>

// The directory the program was started in, read on first use and kept for the run: the release
// log and the crash files lie below it even when the current directory changes later.
std::string& GetCurrentDir(std::string& out);
// Forgets the kept directory, so the next use reads the current one (tests change into scratch
// folders).
void ResetCurrentDir();

// Configuration switches of the reporter and the debug console; every one is off.
int32_t GetConfigSwitch(const char* name);
