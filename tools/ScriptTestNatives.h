#pragma once
// A script machine with a small native table for tests, fuzzing and benchmarks, in place of
// the game's 264 natives:
//   0  Digits(a, b, c) -> a*100 + b*10 + c   (shows the argument order)
//   1  Twice(a)        -> 2a
//   2  Reenter()       -> runs "Reentered" on the machine set by SetReentryMachine (if any)
//                         and returns that machine's return value
//   3  Record(a, b, c) -> 0; the arguments it saw are kept for LastRecorded
// A native called with fewer arguments than it takes reports it and returns 0.

#include <array>
#include <cstdint>
#include <string>

#include "QFLibNG/QFSimpleVirtualMachine.h"

namespace scripttest {

class TestMachine : public QFSimpleVirtualMachine {
public:
    TestMachine();
    bool InitializeStaticExtensions() override;

    // How often a machine installed the table (once per first machine of the process).
    static int installs;
};

void SetReentryMachine(QFSimpleVirtualMachine* machine);

// A "StartUp" class in the assembler's text form: "Initialize" returns 7; "Sum"(n) adds 1..n
// in a loop of five quads per pass; "Add"(a, b) returns a + b.
extern const char* const kStartUpScript;
// Assembles text and reads it into program through the file reader; false with the reason.
bool LoadScript(const std::string& text, SCSerialize& program, std::string& error);
std::array<uint32_t, 3> LastRecorded();

}  // namespace scripttest
