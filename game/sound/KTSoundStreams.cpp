// The streams of the sound system: the game music chosen by the soldiers' alert level, the
// menu music, jingles and dialogues. The end callbacks run on the library's streamer thread;
// they only set flags and step fade counters, which are atomics, and never wait for Update.
#include <algorithm>
#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTLaunchSettings.h"
#include "game/data/KTSoundConfig.h"
#include "game/sound/KTSound.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr const char* kSource = "KTsound";
constexpr uint32_t kMusicMode = platform::audio::kNonBlocking | platform::audio::k2D |
                                platform::audio::kStereo | platform::audio::k16Bits |
                                platform::audio::kLoopOff;
// The loop-off bit is taken out before the loop bit goes in, so the two don't stand together in
// one mode.
constexpr uint32_t kLoopingMusicMode =
    (kMusicMode & ~platform::audio::kLoopOff) | platform::audio::kLoopNormal;

// PlayJingle uses the jingle's number as the index, so the order here must match the Jingle
// values.
const char* const kJingleFiles[18] = {"jingle_Mission_Won.wav",
                                      "jingle_Mission_Lost_Mafia.wav",
                                      "jingle_Mission_Lost_Police.wav",
                                      "jingle_PC_Skill_Increase.wav",
                                      "jingle_PC_Jailed.wav",
                                      "jingle_Slowmotion_Start.wav",
                                      "jingle_Slowmotion_Abort.wav",
                                      "jingle_Slowmotion_End.wav",
                                      "jingle_Switch_Upstairs.wav",
                                      "jingle_Switch_Downstairs.wav",
                                      "jingle_Recruit.wav",
                                      "jingle_Criminal_increase.wav",
                                      "jingle_Criminal_decrease.wav",
                                      "jingle_Conquered_Sportsclub.wav",
                                      "jingle_Conquered_Weaponery.wav",
                                      "jingle_Conquered_Speakeasy.wav",
                                      "jingle_Conquered_Tribunal.wav",
                                      "jingle_Conquered_Newspaper.wav"};

// A step up of a fade counter, at most 256, whatever the other thread does meanwhile.
void StepUp(std::atomic<uint32_t>& counter)
{
    uint32_t value = counter.load();
    // A failed exchange loads the newest count into value, so the step is worked out afresh. 0
    // becomes 128, 128 becomes 256, and 256 stays.
    while (!counter.compare_exchange_weak(value, std::min<uint32_t>(value + 128, 256))) {
    }
}

int32_t Volume255(float factor) { return int32_t(std::floor(255.0f * factor)); }

}  // namespace

// Music plays at half the scale: a factor of 1.0 gives 255 / 2 = 127.
int32_t KTSound::MusicVolume() const { return Volume255(geometry.musicFactor) / 2; }

// Returns the length in milliseconds, or 0 with an empty slot when the stream didn't become ready.
// It overwrites the handle, so a stream already in the slot must be closed first, as
// SelectMusicStream does.
uint32_t KTSound::OpenMusicStream(const std::string& name, StreamSlot& slot, bool loop, uint32_t startMs)
{
    const std::string path = g_launchSettings.musicsFolder + "\\" + name + ".wav";
    slot.handle = library.OpenStream(platform::NativePath(path), loop ? kLoopingMusicMode : kMusicMode);
    if (!slot.handle)
        ReportError(true, kSource, __LINE__, "FATAL: MISSING FILE \"%s\". Unable to open music stream ! (%s)",
                    path.c_str(), library.ErrorText().c_str());
    // The stream is opened without blocking: it comes ready a little later. A stream that never
    // does is dropped rather than waited for without end.
    uint32_t length = 0;
    for (uint32_t poll = 0; (length = library.StreamLengthMs(slot.handle)) == 0 && poll < kStreamPolls;
         ++poll)
        platform::GetClock().Sleep(1);
    bool ready = length != 0;
    // A start of 0 or one beyond the end needs no seek, and the stream plays from its beginning.
    // The seek is polled too, as it can fail while the stream isn't ready.
    if (ready && startMs != 0 && startMs < length) {
        ready = false;
        for (uint32_t poll = 0;
             poll < kStreamPolls && !(ready = library.SetStreamTimeMs(slot.handle, startMs)); ++poll)
            platform::GetClock().Sleep(1);
    }
    if (!ready) {
        ReportError(false, kSource, __LINE__, "Music stream \"%s\" not ready after 2 s: it stays silent",
                    path.c_str());
        library.CloseStream(slot.handle);
        slot.handle = 0;
        return 0;
    }
    return length;
}

// Returns the channel or -1. The callback is set before playing, so even a very short stream
// reports its end.
int32_t KTSound::PlayStream(StreamSlot& slot, platform::AudioLibrary::StreamEndCallback callback,
                            int32_t channel)
{
    if (!slot.handle) return -1;
    if (!library.SetStreamEndCallback(slot.handle, std::move(callback)))
        ReportError(true, kSource, __LINE__, "Unable to set stream callback !");
    int32_t played = -1;
    // Starting can fail while the stream is still being opened, so it is tried again every
    // millisecond up to the limit.
    for (uint32_t poll = 0; (played = library.PlayStream(channel, slot.handle)) == -1 && poll < kStreamPolls;
         ++poll)
        platform::GetClock().Sleep(1);
    if (played == -1) {
        ReportError(false, kSource, __LINE__,
                    "A music stream could not be started within 2 s: it stays silent");
        return -1;
    }
    slot.channel = played;
    RecordStreamChannel(played, KTSoundChannel::Music);
    return played;
}

// Safe to repeat: without a handle nothing happens. The callback is taken away first, so stopping
// on purpose isn't mistaken for the music's natural end, which would ask for the next loop.
void KTSound::CloseStream(StreamSlot& slot)
{
    if (!slot.handle) return;
    // When this returns, no end callback of the stream runs any more.
    library.SetStreamEndCallback(slot.handle, {});
    if (slot.channel != -1 && library.IsPlaying(slot.channel) && !library.StopStream(slot.handle))
        ReportError(false, kSource, __LINE__, "Unable to stop music !");
    if (!library.CloseStream(slot.handle))
        ReportError(false, kSource, __LINE__, "Unable to close music stream !");
    slot.handle = 0;
    FreeChannelRecord(slot.channel);
    // Closed streams keep no channel: a refresh would reach whatever plays there next.
    slot.channel = -1;
}

void KTSound::OpenMenuMusic(uint32_t startMs)
{
    OpenMusicStream("menu", menuMusic, true, startMs);
    if (PlayStream(menuMusic, {}, platform::audio::kFreeChannel) != -1)
        library.SetVolume(menuMusic.channel, MusicVolume());
}

// Opens the stream for the current mode and loop index but doesn't start it; ChooseMusic does that
// through musicStart.
void KTSound::SelectMusicStream(uint32_t startMs)
{
    std::string name;
    switch (musicMode.load()) {
        case kQuiet:
            name = cache.GetQuietLoop(loopIndex, intro);
            break;
        case kAlert:
            name = cache.GetAlertLoop(loopIndex);
            break;
        case kFight:
            name = cache.GetFightLoop(loopIndex);
            break;
        case kSlowMotion:
            name = kSlowMotionTrack;
            break;
        default:
            break;
    }
    CloseStream(gameMusic);
    // A length of 1 stands in until a stream is open, so GetMusicPosition has something to divide
    // by.
    musicLength = 1;
    if (name.empty() || !libraryUp) return;
    const uint32_t length = OpenMusicStream(name, gameMusic, false, startMs);
    if (length) musicLength = length;
}

// Runs in three stages, each behind its own flag: choose and open a stream, start it, set its
// volume. The other thread only raises musicChange, so opening, closing and playing stay out of
// the end callback.
void KTSound::ChooseMusic()
{
    // Taken at once: a loop that ends while the choice runs asks for the next one.
    if (musicChange.exchange(false)) {
        int32_t chosen = musicMode.load();
        // Slow motion isn't decided by the counters: while it is the mode, it is kept and its
        // track is opened again.
        if (chosen != kSlowMotion) {
            const uint32_t quiet = fades[0], alert = fades[1], fight = fades[2];
            uint32_t compared = 0;
            // A tie goes to the calmer music. After StartFade(1) the counters are 128, 0, 0; a
            // first loop ending during a fight gives 128 against 128 and stays quiet, a second
            // gives 256 and switches to fight.
            if (quiet >= alert) {
                // True only on coming back to quiet music from another mode, not when one quiet
                // loop follows another.
                intro = chosen != kQuiet;
                chosen = kQuiet;
                compared = quiet;
            } else {
                chosen = kAlert;
                compared = alert;
            }
            if (fight > compared) chosen = kFight;
        }
        const std::vector<std::string>* names = chosen == kQuiet   ? &cache.quietLoops
                                                : chosen == kAlert ? &cache.alertLoops
                                                : chosen == kFight ? &cache.fightLoops
                                                                   : nullptr;
        loopIndex = 0;
        if (names && !names->empty()) {
            const uint32_t n = uint32_t(names->size());
            // With 3 loops, a random 16383 gives 1. The highest value, 32767, would give 3, so the
            // result is held at the last index, 2.
            loopIndex = uint16_t(std::min<uint32_t>(uint32_t(QFRandom()) * n / 32767, n - 1));
        }
        musicMode = chosen;
        SelectMusicStream(0);
        musicStart = true;
    }
    if (musicStart) {
        PlayStream(
            gameMusic, [this](platform::AudioStream) { OnMusicEnd(); }, 0);
        musicStart = false;
        musicVolumeRefresh = true;
    }
    // The flag stays raised while the music has no channel, so the volume is set as soon as there
    // is one.
    if (musicVolumeRefresh && gameMusic.channel != -1) {
        if (!library.SetVolume(gameMusic.channel, MusicVolume()))
            ReportError(true, kSource, __LINE__, "Unable to set volume for channel %d.\n",
                        gameMusic.channel & platform::audio::kIndexMask);
        musicVolumeRefresh = false;
    }
}

// Runs on the streamer thread when a loop has played to its end. It credits the counter for the
// soldiers' present state, fighting before alerted before quiet, then asks for the next loop.
void KTSound::OnMusicEnd()
{
    const int32_t level = fightingSoldiers.load() > 0 ? 2 : alertedSoldiers.load() > 0 ? 1 : 0;
    StepFade(level + 1);
    musicChange = true;
}

// Kinds 1 to 3 raise the counters for quiet, alert and fight. A change is asked for at once only
// when the playing mode is below the new one; a calmer mode waits for the loop's end.
void KTSound::StepFade(int32_t kind)
{
    switch (kind) {
        case 1:
            StepUp(fades[0]);
            break;
        case 2:
            StepUp(fades[1]);
            if (musicMode.load() < kAlert) musicChange = true;
            break;
        case 3:
            StepUp(fades[2]);
            if (musicMode.load() < kFight) musicChange = true;
            break;
        case 4:
            if (musicMode.load() < kSlowMotion) musicChange = true;
            break;
        default:
            break;
    }
}

void KTSound::StartFade(int32_t kind)
{
    if (kind < 1 || kind > 3) return;
    // The chosen counter gets 128 and the others 0, so the next choice follows it without a
    // contest, unless slow motion is the mode.
    for (int32_t k = 0; k < 3; ++k) fades[k] = k == kind - 1 ? 128u : 0u;
    musicChange = true;
}

void KTSound::SetMusicVolume(float factor)
{
    // The configured level counts in ninths: level 9 with factor 1.0 is full music volume.
    geometry.musicFactor = float(CurrentConfig().musicLevel) / 9.0f * factor;
    if (gameMusic.channel != -1 && g_launchSettings.soundOn && libraryUp &&
        !library.SetVolume(gameMusic.channel, MusicVolume()))
        ReportError(true, kSource, __LINE__, "Unable to set volume for channel %d.\n",
                    gameMusic.channel & platform::audio::kIndexMask);
}

// Gives the position in percent: 30000 ms of 120000 is 25. The product is taken in 64 bits, since
// times 100 a long stream could pass 32.
uint32_t KTSound::GetMusicPosition()
{
    if (!libraryUp || !gameMusic.handle) return 0;
    return uint32_t(uint64_t(library.StreamTimeMs(gameMusic.handle)) * 100 /
                    std::max<uint32_t>(musicLength, 1));
}

void KTSound::PlayJingle(int32_t index)
{
    if (!libraryUp || index < 0 || index > int32_t(Jingle::ConqueredNewspaper)) return;
    const std::string path = g_launchSettings.soundsFolder + "\\" + kJingleFiles[index];
    // There is one jingle slot, so a new jingle cuts off the one before.
    CloseStream(jingle);
    jingle.handle = library.OpenStream(platform::NativePath(path), platform::audio::k2D);
    if (!jingle.handle)
        ReportError(true, kSource, __LINE__,
                    "FATAL: MISSING FILE \"%s\". Unable to open jingle stream ! (%s)", path.c_str(),
                    library.ErrorText().c_str());
    if (!library.SetStreamEndCallback(jingle.handle, [this](platform::AudioStream) { OnJingleEnd(); }))
        ReportError(true, kSource, __LINE__, "Unable to set jingle callback !");
    // The end of a mission silences its music.
    if (index <= int32_t(Jingle::MissionLostOtherSide)) CloseStream(gameMusic);
    const int32_t played = library.PlayStream(platform::audio::kFreeChannel, jingle.handle);
    if (played == -1) {
        ReportError(false, kSource, __LINE__, "No free channel for the jingle %s: it is skipped",
                    path.c_str());
        CloseStream(jingle);
        return;
    }
    jingle.channel = played;
    if (!library.SetVolume(played, Volume255(geometry.effectsFactor)))
        ReportError(true, kSource, __LINE__, "Unable to set volume for channel %d.\n",
                    played & platform::audio::kIndexMask);
    RecordStreamChannel(played, KTSoundChannel::Jingle);
}

// Opens the line, registers its end callback and starts it. IsDialogueDone answers from the flag
// that the callback sets, so each way out of here must leave that flag right.
bool KTSound::PlayDialogue(const std::string& name)
{
    if (!libraryUp) return true;
    CloseStream(dialogue);
    dialogueDone = true;
    std::string path = name;
    FindInSearchPaths(path, false);
    dialogue.handle = library.OpenStream(platform::NativePath(path), platform::audio::k2D);
    if (!dialogue.handle)
        ReportError(true, kSource, __LINE__,
                    "FATAL: MISSING FILE \"%s\". Unable to open dialog stream ! (%s)", path.c_str(),
                    library.ErrorText().c_str());
    if (!library.SetStreamEndCallback(dialogue.handle, [this](platform::AudioStream) { OnDialogueEnd(); }))
        ReportError(true, kSource, __LINE__, "Unable to set dialogue callback !");
    // Cleared before the line starts: a line that ends before this call returns sets it again
    // from the library's thread, and that write must be the last.
    dialogueDone = false;
    const int32_t played = library.PlayStream(platform::audio::kFreeChannel, dialogue.handle);
    if (played == -1) {
        // Its page waits for the line's end: the line counts as spoken.
        ReportError(false, kSource, __LINE__, "No free channel for the dialogue %s: it is skipped",
                    path.c_str());
        CloseStream(dialogue);
        dialogueDone = true;
        return true;
    }
    dialogue.channel = played;
    if (!library.SetVolume(played, Volume255(geometry.dialogueFactor)))
        ReportError(true, kSource, __LINE__, "Unable to set volume for channel %d.\n",
                    played & platform::audio::kIndexMask);
    RecordStreamChannel(played, KTSoundChannel::Dialogue);
    return true;
}

// Without the library a dialogue is always done, so a page that waits for it goes on.
bool KTSound::IsDialogueDone() { return !libraryUp || dialogueDone.load(); }

// Gives how loud the line is as recorded: dividing by the channel volume takes the player's
// setting out again. With factor 0.5 the volume is 127, and a measured sum of 0.4 becomes about
// 0.8. The result can exceed 1.
float KTSound::GetDialogueLevel()
{
    if (!libraryUp) return 0.0f;
    float left = 0, right = 0;
    if (dialogue.channel != -1) library.CurrentLevels(dialogue.channel, left, right);
    const float sum = std::min(left + right, 1.0f);
    // At least 1, so a dialogue volume of 0 doesn't divide by zero.
    const float volume = std::max(float(Volume255(geometry.dialogueFactor)), 1.0f);
    return 255.0f / volume * sum;
}

bool KTSound::StopDialogue()
{
    if (libraryUp) CloseStream(dialogue);
    return true;
}

bool KTSound::PauseDialogue()
{
    // The channel is -1 before a line has started and after it was closed; there is nothing to
    // pause then, and the call still returns true.
    if (libraryUp && dialogue.channel != -1) library.SetPaused(dialogue.channel, true);
    return true;
}

bool KTSound::ResumeDialogue()
{
    if (libraryUp && dialogue.channel != -1) library.SetPaused(dialogue.channel, false);
    return true;
}
