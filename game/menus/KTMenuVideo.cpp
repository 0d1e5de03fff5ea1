/*
 * Plays a video between two display changes, undoing the sound and cursor changes in the reverse
 * order. The function held by Player() takes the place of PlayCinematicFile when one is set.
 */
#include "game/menus/KTMenuVideo.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTCinematic.h"
#include "game/app/KTCodes.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTSoundServices.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/ui/KTMenuManager.h"

namespace {

// A function-local static is built on first use, so it can be set or read at any time during
// start-up.
std::function<void(const std::string&)>& Player()
{
    static std::function<void(const std::string&)> player;
    return player;
}

void SetDisplay(uint16_t width, uint16_t height)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->SetResolution(width, height, 16);
}

void SetCursor(bool on)
{
    if (QFThreadedInput* input = QFThreadedInput::GetInstance()) input->SetSoftwareCursor(on);
}

}  // namespace

std::string VideoPath(const char* name) { return g_launchSettings.cinematicsFolder + name; }

void SetVideoPlayer(std::function<void(const std::string&)> player) { Player() = std::move(player); }

void PlayVideo(const std::string& path, KTMenuManager* manager)
{
    // Leaves before anything is changed, so there is nothing to undo and the manager is not
    // redrawn.
    if (!g_launchSettings.soundOn) return;
    KTSoundServices& sound = KTSoundServices::Get();
    sound.SetMode(SoundMode::PauseAll, false);
    SetCursor(false);
    SetDisplay(640, 480);
    if (Player())
        Player()(path);
    else
        PlayCinematicFile(path);
    // The size used when there is no profile manager or no current profile. The profile is read
    // after the video, so its size at that moment counts.
    uint16_t width = 800, height = 600;
    if (KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance())
        if (KTPlayerProfile* profile = profiles->GetCurrentProfile()) {
            width = uint16_t(profile->graphics.screenSize.x);
            height = uint16_t(profile->graphics.screenSize.y);
        }
    SetDisplay(width, height);
    SetCursor(true);
    sound.SetMode(SoundMode::ResumeAll, false);
    if (manager) manager->Redraw();
}
