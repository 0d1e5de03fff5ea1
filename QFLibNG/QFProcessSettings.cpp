#include "QFLibNG/QFProcessSettings.h"

#include <mutex>

#include "platform/PlatformFiles.h"

namespace {

// Function-local, so that the release log may ask for the directory while the globals of other
// files are still being built.
struct StartDirectory {
    std::mutex lock;
    std::string text;
};

StartDirectory& Start()
{
    static StartDirectory start;
    return start;
}

}  // namespace

std::string& GetCurrentDir(std::string& out)
{
    StartDirectory& start = Start();
    std::lock_guard<std::mutex> guard(start.lock);
    if (start.text.empty()) start.text = platform::CurrentDirectory();
    out = start.text;
    return out;
}

void ResetCurrentDir()
{
    StartDirectory& start = Start();
    std::lock_guard<std::mutex> guard(start.lock);
    start.text.clear();
}

int32_t GetConfigSwitch(const char* /*name*/) { return 0; }
