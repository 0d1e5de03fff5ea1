/*
 * Copies the live stack of the calling thread to a file behind a fixed header. The constructor
 * notes a frame address as the upper end, Write takes its own stack pointer as the lower end, and
 * the bytes between go out in chunks of up to 4096. Both functions are kept out of line so that
 * these addresses belong to frames of their own.
 */
#include "QFLibNG/QFCrashWriter.h"

#include <cstdio>

#include "platform/PlatformFiles.h"

namespace {

// Inlined into Write, so the value read is the stack pointer of Write's own frame and not that of
// a helper about to return.
__attribute__((always_inline)) inline uintptr_t StackPointer()
{
    uintptr_t sp;
#if defined(__x86_64__)
    asm volatile("mov %%rsp, %0" : "=r"(sp));
#elif defined(__i386__)
    asm volatile("mov %%esp, %0" : "=r"(sp));
#elif defined(__aarch64__)
    asm volatile("mov %0, sp" : "=r"(sp));
#else
    sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
    return sp;
}

// The stack holds the address sanitizer's poisoned red zones between locals, so it is read
// byte by byte without instrumentation; volatile keeps the loop from becoming a memcpy, which the
// sanitizer would check.
__attribute__((no_sanitize_address, noinline)) void CopyRaw(uint8_t* to, uintptr_t from, size_t count)
{
    const volatile uint8_t* source = reinterpret_cast<const volatile uint8_t*>(from);
    for (size_t i = 0; i < count; ++i) to[i] = source[i];
}

bool Put32(std::FILE* file, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return std::fwrite(bytes, 1, 4, file) == 4;
}

}  // namespace

QFCrashWriter& QFCrashWriter::GetInstance()
{
    // Built on first use, so the first call fixes both the thread and the stack top; frames above
    // that caller are not in the copy. It is not deleted, so it still works during static
    // destruction.
    static QFCrashWriter* writer = new QFCrashWriter;
    return *writer;
}

__attribute__((noinline)) QFCrashWriter::QFCrashWriter()
    : m_stackTop(reinterpret_cast<uintptr_t>(__builtin_frame_address(0))),
      m_thread(std::this_thread::get_id())
{
}

__attribute__((noinline)) bool QFCrashWriter::Write(const std::string& path)
{
    const uintptr_t start = StackPointer();
    const uintptr_t frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    uint64_t length = 0;
    // The stack grows downwards: a top of 0x7000 and a start of 0x5000 give 0x2000 bytes.
    if (std::this_thread::get_id() == m_thread && m_stackTop > start) length = m_stackTop - start;
    if (length > 0xFFFFFFFFu) length = 0;

    std::FILE* file = std::fopen(platform::NativePath(path).c_str(), "wb");
    if (!file) return false;
    const uint32_t header[] = {uint32_t(start), uint32_t(frame), uint32_t(length), 0, 0, 0, 0, 0, 0, 0, 0};
    bool ok = true;
    for (uint32_t field : header)
        if (!(ok = Put32(file, field))) break;

    // Thread storage keeps the chunk out of the stack range being copied.
    static thread_local uint8_t chunk[4096];
    for (uint64_t done = 0; ok && done < length;) {
        const size_t count = size_t(length - done < sizeof chunk ? length - done : sizeof chunk);
        CopyRaw(chunk, start + uintptr_t(done), count);
        ok = std::fwrite(chunk, 1, count, file) == count;
        done += count;
    }
    std::fclose(file);
    return true;
}
