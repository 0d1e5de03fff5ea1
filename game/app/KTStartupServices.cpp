#include "game/app/KTStartupServices.h"

#include <cstdio>

#include "QFLibNG/QFFile.h"
#include "game/app/KTServicePointer.h"
#include "platform/PlatformClock.h"

namespace {

using Pointer = KTServicePointer<KTStartupServices, KTStartupStandIn>;

}  // namespace

KTStartupServices& KTStartupServices::Get() { return Pointer::Get(); }
void KTStartupServices::Set(KTStartupServices* services) { Pointer::Set(services); }

bool KTStartupServices::PumpWindowMessage(bool wait)
{
    // Without a window no message ever comes: a waiting loop still gives the time away.
    if (wait) platform::GetClock().Sleep(10);
    return false;
}

bool KTStartupStandIn::AttachResourceFile(const std::string& name) { return FileExists(name); }

void KTStartupStandIn::ShowErrorBox(bool, const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
