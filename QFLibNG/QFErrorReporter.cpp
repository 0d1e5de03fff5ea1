#include "QFLibNG/QFErrorReporter.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "QFLibNG/QFCrashWriter.h"
#include "QFLibNG/QFDebugConsole.h"
#include "QFLibNG/QFLog.h"
#include "platform/PlatformFiles.h"

namespace {

// Held across a whole report, so that a fatal block from one thread is not interleaved with
// another thread's report. Re-entrant: a hook or a callback may report in turn. Never destroyed:
// the fatal path ends the process while holding it.
std::recursive_mutex& ReporterLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

QFWarningCallback g_warningCallback;
QFFatalHook g_fatalHook;
bool g_fatalHandled = false;

// The reporter's globals are built before the program's entry runs, in this order: the debug
// console, the crash writer (on the main thread, noting its stack top), the release log.
struct BuildReporterGlobals {
    BuildReporterGlobals()
    {
        QFDebugConsole::GetInstance();
        QFCrashWriter::GetInstance();
        QFLog::GetInstance();
    }
} g_buildReporterGlobals;

// The first of crash000.dat to crash999.dat in dir that does not exist; false when all do.
bool FreeCrashFileName(const std::string& dir, std::string& name)
{
    for (long n = 0; n <= 999; ++n) {
        char file[32];
        std::snprintf(file, sizeof file, "/crash%03li.dat", n);
        name = dir + file;
        if (!platform::PathExists(name)) return true;
    }
    return false;
}

}  // namespace

void SetWarningCallback(QFWarningCallback callback)
{
    std::lock_guard<std::recursive_mutex> guard(ReporterLock());
    g_warningCallback = std::move(callback);
}

void SetFatalHook(QFFatalHook hook)
{
    std::lock_guard<std::recursive_mutex> guard(ReporterLock());
    g_fatalHook = std::move(hook);
    g_fatalHandled = false;
}

bool ReportError(bool fatal, const char* sourceFile, int32_t line, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    text[0] = '\0';
    if (format) std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!sourceFile) sourceFile = "";

    QFWarningCallback callback;
    {
        std::lock_guard<std::recursive_mutex> guard(ReporterLock());
        callback = g_warningCallback;
    }
    // Outside the lock: a callback may wait for another thread that reports in turn.
    if (callback) callback(text);

    std::lock_guard<std::recursive_mutex> guard(ReporterLock());
    QFLog& log = QFLog::GetInstance();
    QFDebugConsole& console = QFDebugConsole::GetInstance();
    if (fatal) {
        DebugPrint(console, "%s", std::string(68, '=').c_str());
        DebugPrint(console, "Fatal Exception in File %s, Line %li:", sourceFile, long(line));
        DebugPrint(console, "%s", text);
    }
    log.Flush();
    if (!fatal) return false;

    // GetConfigSwitch("enable_int3") would ask for a debugger break here; it is always off.
    if (g_fatalHook && !g_fatalHandled) {
        g_fatalHandled = true;
        QFFatalHook hook = g_fatalHook;
        try {
            hook(sourceFile, line, format);
        } catch (...) {
            // The process goes on, so the next fatal report runs the whole path again.
            g_fatalHandled = false;
            throw;
        }
    }

    std::string dir;
    GetCurrentDir(dir);
    std::string name;
    if (FreeCrashFileName(dir, name)) {
        DebugPrint(console, "Writing error information to %s", name.c_str());
        QFCrashWriter::GetInstance().Write(name);
    } else {
        // Overwriting crash999.dat would lose an earlier report: keep every file, say so.
        std::fprintf(stderr, "No crash file written: crash000.dat to crash999.dat all exist in %s\n",
                     dir.c_str());
        std::fflush(stderr);
        log.WriteLine("No crash file written: crash000.dat to crash999.dat all exist");
    }
    if (!g_fatalHandled) {
        log.Flush();
        g_fatalHandled = true;
    }
    // A fatal report from an exit handler or a static destructor must not run exit a second time.
    static bool exiting = false;
    if (exiting) std::_Exit(-1);
    exiting = true;
    std::exit(-1);
}
