/*
 * Plays a video by drawing each decoded frame into the locked back surface, flipping, and waiting
 * on the platform clock until the next frame is due. Input and window messages are handled once
 * per pass, so a stop request takes effect after the current frame is shown. While the application
 * is inactive, the loop waits for messages and decodes nothing.
 */
#include "game/app/KTCinematic.h"

#include <cmath>
#include <cstring>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/app/KTSoundOutput.h"
#include "game/app/KTSoundServices.h"
#include "game/app/KTToolbox.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformVideo.h"

namespace {

constexpr int32_t kFrameTop = 60;  // the videos are letterboxed into the 800 x 600 screen
constexpr uint8_t kEscape = 1;

std::function<void(uint32_t)> g_frameObserver;

void ClearScreen(QFDrawManager& draw) { draw.Fill(0, nullptr, 0, 0); }

// Takes every queued input event; true when Escape or the first mouse button went down.
bool TakeInput(uint8_t* keys, QFMouseRecord& mouse)
{
    QFThreadedInput* input = QFThreadedInput::GetInstance();
    bool stop = false;
    // The queue is emptied even after a stop was seen, so the rest of the events do not reach
    // whoever reads input next.
    while (input && input->PopEvent(mouse, keys))
        if ((keys[kEscape] & 0x80) || mouse.button0) stop = true;
    return stop;
}

}  // namespace

void SetCinematicFrameObserver(std::function<void(uint32_t)> observer)
{
    g_frameObserver = std::move(observer);
}

void PlayCinematicFile(const std::string& path)
{
    std::string found = path;
    if (FindInSearchPaths(found, false) != 0) return;
    PlayCinematic(found);
}

bool PlayCinematic(const std::string& path)
{
    uint8_t keys[256];
    std::memset(keys, 0, sizeof keys);
    QFMouseRecord mouse;

    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return false;
    KTSoundOutput* sound = KTSoundServices::Get().GetOutputHandle();

    platform::VideoDecoder video;
    std::string reason;
    const auto format =
        draw->GetBitDepth() == 16 ? platform::PixelFormat16::Rgb565 : platform::PixelFormat16::Rgb555;
    const bool opened = video.Open(platform::NativePath(path), format, reason);
    // Without a sound output no sink is set and the video plays silently; the pace comes from the
    // clock either way.
    if (opened && sound)
        video.SetAudioSink([sound](const int16_t* samples, uint32_t frames, uint32_t rate,
                                   uint32_t channels) { sound->QueuePcm(samples, frames, rate, channels); });

    // Clearing on both sides of the flip blackens both surfaces, because the copied frames start
    // at row 60 and leave the rows above untouched.
    ClearScreen(*draw);
    draw->Flip();
    ClearScreen(*draw);
    if (!opened) {
        ReportError(false, "KTCinematic", __LINE__, "Unable to play cinematic %s", path.c_str());
        return false;
    }

    platform::Clock& clock = platform::GetClock();
    // Due times count from this one tick, so small delays do not add up: a frame at 2.0 s lasting
    // 0.04 s is held until start + 2040. The signed difference in the wait also survives the tick
    // counter's wrap.
    const uint32_t start = clock.TickCount();
    bool done = false;
    bool clearPending = false;
    bool haveFrame = video.NextFrame();
    if (!haveFrame) done = true;
    while (haveFrame) {
        if (TakeInput(keys, mouse)) done = true;  // this pass still shows its frame
        HandleTaskSwitchKeys(keys);
        if (!KTApplication::IsActive()) {
            // Decoding waits while the game is away; the frames after it go on a cleared screen.
            clearPending = true;
            WaitAndDispatchMessage();
            if (KTApplication::IsQuitRequested()) break;
            continue;
        }
        // The flag stays set, so every later frame clears its surface first, whichever of the
        // surfaces the flip brought round.
        if (clearPending) ClearScreen(*draw);

        QFViewport view;
        if (!draw->LockViewport(1, view)) continue;  // the same frame again on the next pass
        video.CopyTo(view.pixels, view.pitch, view.width, view.height, 0, kFrameTop);
        draw->UnlockViewport(view);
        draw->Flip();
        PumpMessages();
        if (g_frameObserver) g_frameObserver(video.FrameNumber());

        // Hold the frame until the next one's time has come.
        const uint32_t due =
            start + uint32_t(std::lround((video.FrameTime() + video.FrameDuration()) * 1000.0));
        while (int32_t(due - clock.TickCount()) > 0) clock.Sleep(1);

        if (done || KTApplication::IsQuitRequested()) break;
        haveFrame = video.NextFrame();
    }
    // The end of the video, a stop and a quit all arrive here, so queued sound ends with the
    // picture.
    if (sound) sound->StopPcm();
    video.Close();
    return true;
}
