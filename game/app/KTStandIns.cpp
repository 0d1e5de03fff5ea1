#include "game/app/KTStandIns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTChunks.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGame.h"
#include "platform/PlatformClock.h"

bool KTStartupStandIn::AttachResourceFile(const std::string& name) { return FileExists(name); }

void KTStartupStandIn::ShowErrorBox(bool, const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

bool KTStartupStandIn::PumpWindowMessage(bool wait)
{
    // Without a window no message ever comes: a waiting loop still gives the time away.
    if (wait) platform::GetClock().Sleep(10);
    return false;
}

bool KTMissionWorldStandIn::SerializeWorld(QFFile& file)
{
    KTGame* game = KTGame::GetCurrent();
    // Without a current game the answer is false and the file is left untouched.
    return game && game->Serialize(file);
}
