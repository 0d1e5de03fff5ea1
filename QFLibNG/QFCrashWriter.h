#pragma once
// Crash files: a 44-byte header and a copy of the reporting thread's stack. Every field is
// 32 bits wide and little-endian:
//   0 start address S (the stack position of the writing routine), 4 its frame address,
//   8 length L of the stack copy, 12 instruction address (0), 16 six saved registers (0),
//   40 text length T (0), then the text with its zero byte when T is not 0, then L stack bytes.
// Addresses are stored as their low 32 bits; L is exact. Only the thread that built the writer
// (the main thread, during static initialisation) has a known stack top: a report on another
// thread writes the header with L = 0 and no stack bytes.

#include <cstdint>
#include <string>
#include <thread>

class QFCrashWriter {
public:
    static constexpr uint32_t kHeaderBytes = 44;

    static QFCrashWriter& GetInstance();

    // Notes the stack position of the building thread as the top of its stack.
    QFCrashWriter();
    // False when the file cannot be created. A short write stops at once; the partial file stays.
    bool Write(const std::string& path);

    uintptr_t StackTop() const { return m_stackTop; }

private:
    uintptr_t m_stackTop;
    std::thread::id m_thread;
};
