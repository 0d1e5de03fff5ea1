#pragma once
// The debug console: routes lines to the release log and the platform's debug output. Its
// monochrome text-screen mirror is switched by "enable_hercules", which is always off.

#include <cstdint>

class QFDebugConsole {
public:
    static QFDebugConsole& GetInstance();

    QFDebugConsole();
    bool MirrorEnabled() const { return m_mirror; }
    uint32_t LineCount() const { return m_lines; }

private:
    friend void DebugPrint(QFDebugConsole& console, const char* format, ...);
    bool m_mirror;
    uint32_t m_lines = 0;
};

// Formats a line (cut at 2559 characters), adds "\n" and sends it to the release log (where it
// ends as LF, CR, LF) and to the debug output.
void DebugPrint(QFDebugConsole& console, const char* format, ...) __attribute__((format(printf, 2, 3)));
