/*
 * Formats a line once and sends the same text to the log, then to the debug output. The counter
 * rises last and atomically, so prints from several threads are all counted.
 */
#include "QFLibNG/QFDebugConsole.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "QFLibNG/QFLog.h"
#include "QFLibNG/QFProcessSettings.h"
#include "platform/PlatformDebugOutput.h"

QFDebugConsole& QFDebugConsole::GetInstance()
{
    static QFDebugConsole* console = new QFDebugConsole;
    return *console;
}

QFDebugConsole::QFDebugConsole() : m_mirror(GetConfigSwitch("enable_hercules") != 0) {}

void DebugPrint(QFDebugConsole& console, const char* format, ...)
{
    char text[2560];
    va_list args;
    va_start(args, format);
    // Emptied first, so that a null format still prints a valid, empty line.
    text[0] = '\0';
    if (format) std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string line = text;
    line += '\n';
    QFLog::GetInstance().WriteLine(line.c_str());
    platform::DebugOutput(line);
    std::atomic_ref<uint32_t>(console.m_lines).fetch_add(1);
}
