/*
 * Runs the sound system's life around the audio library: start-up, settings, program modes, the
 * frame update, shutdown and the saved state. Control passes from Initialize through ApplySettings
 * to InitFmod, which sets libraryUp; many later calls return at once while it is false. Activate
 * and Deactivate bracket a level, and Update works only between them. End flags, fades and the
 * music mode are atomics because callbacks arrive on the library's thread. Serialize and
 * RestoreSnapshot both stop the level, replace its state, activate it again and then put the music
 * counters back.
 */
#include "game/sound/KTSound.h"

#include <zlib.h>
#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTChunks.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTServices.h"
#include "game/data/KTCampaignServices.h"
#include "game/data/KTPlayerProfile.h"
#include "game/data/KTSoundConfig.h"
#include "game/sound/KTSoundPcmOutput.h"
#include "platform/PlatformRegistry.h"

namespace {

// The registered system, not owned: it may be g_owned's object or one that a caller holds itself.
KTSound* g_instance = nullptr;
std::unique_ptr<KTSound> g_owned;

constexpr const char* kSource = "KTsound";
constexpr uint32_t kInitFlags = 8;
constexpr int32_t kMixRate = 44100;

bool SoundOn() { return g_launchSettings.soundOn; }

// Returns false so that a caller can set the text and leave in one statement.
bool Fail(std::string& error, const char* text)
{
    error = text;
    return false;
}

}  // namespace

KTSound::KTSound(platform::AudioLibrary& audio)
    : library(audio), cache(audio), m_sources(std::make_unique<KTSoundSourceManager>(*this))
{
}

KTSound::~KTSound()
{
    // After Destroy the instance is already null, so the shutdown is not run twice. An object that
    // was never registered only drops its own sources, requests and records.
    if (g_instance == this) DestroySound();
    m_sources->RemoveAll();
    m_requests.clear();
    // Channel records hold references to cache entries, so they are released while the cache
    // member still exists.
    ClearChannels();
}

KTSound* KTSound::GetInstance() { return g_instance; }

KTSound& KTSound::Create(platform::AudioLibrary& audio)
{
    // The previous owned instance shuts down before the new one registers. A reference returned by
    // an earlier Create dangles from here on.
    Destroy();
    g_owned = std::make_unique<KTSound>(audio);
    g_owned->CreateSound();
    return *g_owned;
}

void KTSound::Destroy()
{
    if (g_owned) g_owned->DestroySound();
    g_owned.reset();
}

void KTSound::SetListener(const QFGeoPoint2D& point, uint32_t band)
{
    // The flag is only raised here, so a call that moves nothing cannot cancel a refresh already
    // asked for.
    if (geometry.MoveListener(point, int32_t(band))) attributeRefresh = true;
    if (levelActive && threeD)
        library.Set3DListener(platform::AudioVector{}, platform::AudioVector{},
                              platform::AudioVector{0, 0, -1}, platform::AudioVector{0, 1, 0});
}

void KTSound::CreateSound() { g_instance = this; }

void KTSound::DestroySound()
{
    // The order matters: sounds and records let go of their samples before the cache releases
    // them, and the library closes last because the steps before it still need it. A second call
    // skips the block.
    if (libraryUp) {
        m_sources->RemoveAll();
        CloseStream(menuMusic);
        library.StopSound(platform::audio::kAllChannels);
        m_requests.clear();
        ClearChannels();
        cache.ReleaseLevel(true);
        pcmOutput.reset();
        library.Close();
        libraryUp = false;
    }
    levelActive = false;
    CloseAllArchives();
    if (g_instance == this) g_instance = nullptr;
}

KTSoundOutput* KTSound::GetOutputHandle()
{
    if (!libraryUp) return nullptr;
    // Only the mixer kind of library can carry this output, so a caller may get null even while
    // the library is up.
    auto* mixer = dynamic_cast<platform::MixerAudioLibrary*>(&library);
    if (!mixer) return nullptr;
    // The output lives until the library closes, in DestroySound or in a settings change, so
    // callers must not keep the pointer across either.
    if (!pcmOutput) pcmOutput = std::make_unique<KTSoundPcmOutput>(*mixer, uint32_t(kMixRate));
    return pcmOutput.get();
}

// Without the clamp a negative count would become a huge unsigned number, and every index would
// pass the range tests.
uint32_t KTSound::GetDriverCount() { return uint32_t(std::max(library.DriverCount(), 0)); }

std::string KTSound::GetDriverName(uint32_t index)
{
    if (index >= GetDriverCount())
        ReportError(true, kSource, __LINE__, "Invalid driver %d !", int32_t(index));
    return library.DriverName(int32_t(index));
}

uint32_t KTSound::DriverChecksum(platform::AudioLibrary& audio)
{
    // The CRC is chained through the names in index order, so the same devices in another order
    // normally give another value and a stored index is not reused for the wrong device.
    uLong crc = crc32(0L, Z_NULL, 0);
    const int32_t count = audio.DriverCount();
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = audio.DriverName(i);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size()));
    }
    return uint32_t(crc);
}

uint16_t KTSound::ChooseDriver()
{
    const uint32_t checksum = DriverChecksum(library);
    uint32_t stored = 0, device = 0;
    // The first read that fails ends the chain and falls through to a new choice. The range test
    // is needed as well: with no drivers the checksum is 0 and could match a stored 0, but no
    // index is below a count of 0.
    if (platform::Registry::OpenKey(kProductRegistryKey) == platform::RegistryStatus::Ok &&
        platform::Registry::QueryDword(kProductRegistryKey, "SoundConfig", stored) ==
            platform::RegistryStatus::Ok &&
        platform::Registry::QueryDword(kProductRegistryKey, "SoundDevice", device) ==
            platform::RegistryStatus::Ok &&
        stored == checksum && device < GetDriverCount())
        return uint16_t(device);

    // Chosen again: every driver must still name itself and answer its capabilities.
    const int32_t count = library.DriverCount();
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = library.DriverName(i);
        if (name.empty()) ReportError(true, kSource, __LINE__, "Unable to get sound device name");
        uint32_t caps = 0;
        if (!library.DriverCaps(i, caps))
            ReportError(true, kSource, __LINE__, "Unable to get caps for sound device \"%s\"", name.c_str());
    }
    // Registry failures do not change the result: driver 0 is returned for this run even when it
    // could not be stored.
    if (platform::Registry::CreateKey(kProductRegistryKey) != platform::RegistryStatus::Ok) {
        ReportError(false, kSource, __LINE__, "Failed to create key in the registry");
    } else {
        if (platform::Registry::SetDword(kProductRegistryKey, "SoundConfig", checksum) !=
            platform::RegistryStatus::Ok)
            ReportError(false, kSource, __LINE__, "Failed to set value for sound config in the registry");
        if (platform::Registry::SetDword(kProductRegistryKey, "SoundDevice", 0) !=
            platform::RegistryStatus::Ok)
            ReportError(false, kSource, __LINE__, "Failed to set value for sound device ID in the registry");
    }
    return 0;
}

bool KTSound::Initialize(std::string& cause)
{
    // Sound switched off counts as success; libraryUp stays false.
    if (!SoundOn()) return true;
    if (library.Version() != kLibraryVersion)
        ReportError(true, kSource, __LINE__, "Invalid DLL version ! Need FMOD %.02f\n",
                    double(kLibraryVersion));
    library.SetOutput(platform::AudioOutputType::Device);
    const uint16_t chosen = ChooseDriver();
    // A driver taken from the registry has not been asked for its capabilities yet. They must be
    // known before ApplySettings, because InitFmod derives threeD from hardware3D.
    uint32_t caps = 0;
    if (!library.DriverCaps(chosen, caps))
        ReportError(true, kSource, __LINE__, "Failed get sound device caps");
    hardware3D = (caps & platform::audio::kCapsHardware3D) != 0;
    eax = (caps & (platform::audio::kCapsEax2 | platform::audio::kCapsEax3)) != 0;
    int32_t resume = -1;
    // Forced, because wanted3D and quality start as false: a profile with 3-D off and low quality
    // on would look unchanged and the library would never be initialised. The banks load only
    // after this succeeds.
    if (!ApplySettings(chosen, true, resume, cause)) return false;
    cache.LoadMenuBank();
    cache.LoadFxBank();
    cache.LoadExclamations();
    return true;
}

bool KTSound::InitFmod(uint16_t driverIndex, bool want3D, std::string& error)
{
    if (!SoundOn()) {
        libraryUp = false;
        driver = driverIndex;
        return true;
    }
    // FMOD wants its driver, mixer, output and buffer size chosen before Init. Each failure on the
    // way returns with libraryUp still false, as ApplySettings closed the library first.
    if (!library.SetDriver(driverIndex)) return Fail(error, "Unable to select driver !");
    if (!library.SetMixer(quality ? platform::AudioMixerType::Quality : platform::AudioMixerType::Plain))
        return Fail(error, "Unable to set mixer !");
    threeD = hardware3D && want3D;
    if (threeD) {
        if (!library.SetMinHardwareChannels(8))
            return Fail(error, "Unable to set minimal number of 3D hardware channels !");
        if (!library.SetMaxHardwareChannels(32))
            return Fail(error, "Unable to set maximal number of 3D hardware channels !");
    }
    if (!library.SetOutput(platform::AudioOutputType::Device))
        return Fail(error, "Unable to set DirectSound output !");
    cache.SetThreeD(threeD);
    driver = driverIndex;
    if (!library.SetBufferSize(100)) return Fail(error, "Unable to set mixing buffer size !");
    libraryUp = library.Init(kMixRate, quality ? 32 : 16, kInitFlags);
    if (!libraryUp) return Fail(error, "Unable to initialize FMod !");
    if (threeD) {
        library.Set3DDistanceFactor(1.0f);
        library.Set3DRolloffFactor(1.0f);
    }
    // Hardware channels count only with 3-D in use and at least 8 of them. If the library reports
    // 40 channels, 8 of them hardware, the table gets 40 with 3-D in use and 32 without.
    int32_t count = library.MaxChannels();
    if (!(threeD && library.HardwareChannelCount() >= 8)) count -= library.HardwareChannelCount();
    channelCount = std::max(count, 0);
    ResizeChannels(channelCount);
    // Not a failure: the library is up with threeD false. The caller gets true although error
    // holds a text.
    if (want3D && !hardware3D) {
        const char* text = "Want to use 3D sound on a device that doesn't support it !";
        ReportError(false, kSource, __LINE__, "%s", text);
        error = text;
        return true;
    }
    levelActive = false;
    return true;
}

KTSoundConfig KTSound::CurrentConfig()
{
    // A dynamic_cast of null gives null, so absent game data, another kind of service and a
    // missing profile all end in the default settings.
    auto* data = dynamic_cast<KTCampaignServices*>(KTServices::Current().gameData);
    KTPlayerProfile* profile = data ? data->GetProfiles().GetCurrentProfile() : nullptr;
    return profile ? profile->sound : KTSoundConfig{};
}

bool KTSound::ApplySettings(uint16_t driverIndex, bool force, int32_t& resumeMs, std::string& error)
{
    const KTSoundConfig config = CurrentConfig();
    const bool want3D = config.threeD != 0, wantQuality = config.lowQuality == 0;
    resumeMs = -1;
    bool reactivate = false;
    // The wanted 3-D is compared with the wanted one: without hardware 3-D the one in use stays
    // off, and comparing with it would re-initialise the library at every pass.
    if (force || want3D != wanted3D || wantQuality != quality) {
        wanted3D = want3D;
        quality = wantQuality;
        // Whatever lives in the library goes before Close. Deactivate clears levelActive, so
        // reactivate remembers it, and the menu music's time is read before its stream is closed.
        if (libraryUp) {
            if (levelActive) {
                Deactivate(false);
                reactivate = true;
            }
            if (menuMusic.handle) {
                resumeMs = int32_t(library.StreamTimeMs(menuMusic.handle));
                CloseStream(menuMusic);
            }
            cache.FreeAllLoaded();
            pcmOutput.reset();
            library.Close();
            libraryUp = false;
        }
        // On failure the level stays inactive and the library down, which the caller can see from
        // libraryUp.
        if (!InitFmod(driverIndex, want3D, error)) return false;
    }
    ComputeVolumeFactors();
    // The null mission means that the music loops are not loaded again.
    if (reactivate) Activate(nullptr);
    return true;
}

void KTSound::ReapplySettings()
{
    if (!libraryUp) return;
    int32_t resume = -1;
    std::string error;
    if (!ApplySettings(driver, false, resume, error))
        ReportError(false, kSource, __LINE__, "%s", error.c_str());
    // Checked again, because ApplySettings may have closed the library and failed to bring it
    // back.
    if (!libraryUp) return;
    // The value is -1 unless the library was restarted while menu music was open. Music that
    // simply kept playing gets only the new volume below.
    if (resume != -1) OpenMenuMusic(uint32_t(resume));
    if (menuMusic.channel != -1) library.SetVolume(menuMusic.channel, MusicVolume());
}

void KTSound::ComputeVolumeFactors()
{
    const KTSoundConfig config = CurrentConfig();
    const float lower = ducked ? 0.3f : 1.0f;
    // Level 9 gives a factor of 1. Level 6 gives about 0.67, or 0.2 when ducked (6 / 9 x 0.3).
    // Dialogue leaves the lowering out, so it keeps its set level over the quieter game.
    geometry.speechFactor = float(config.speechLevel) / 9.0f * lower;
    geometry.effectsFactor = float(config.effectsLevel) / 9.0f * lower;
    geometry.musicFactor = float(config.musicLevel) / 9.0f * lower;
    geometry.dialogueFactor = float(config.dialogueLevel) / 9.0f;
    musicVolumeRefresh = true;
    attributeRefresh = true;
}

void KTSound::LowerGameVolume()
{
    // The factors are worked out afresh from the profile, so a second call leaves the lowering at
    // 0.3 instead of multiplying it to 0.09.
    ducked = true;
    ComputeVolumeFactors();
}

void KTSound::RestoreGameVolume()
{
    ducked = false;
    ComputeVolumeFactors();
}

void KTSound::SetMode(SoundMode newMode, bool force)
{
    if (!libraryUp) return;
    const int32_t value = int32_t(newMode);
    // Without this test, asking for Menu twice would restart the menu music from its beginning.
    if (value == mode && !force) return;
    switch (newMode) {
        case SoundMode::PauseAll:
            library.SetPaused(platform::audio::kSystemChannel, true);
            break;
        case SoundMode::ResumeAll:
            library.SetPaused(platform::audio::kSystemChannel, false);
            break;
        case SoundMode::Menu:
            CloseStream(menuMusic);
            // The other channels are paused, not stopped, so that Game can let them go on.
            PauseAllButMenuChannels();
            OpenMenuMusic(0);
            break;
        case SoundMode::Game:
            CloseStream(menuMusic);
            library.SetPaused(platform::audio::kAllChannels, false);
            musicMode = kNoMusic;
            // Set before Update, so that everything the update calls already sees the new mode.
            mode = value;
            Update();
            break;
        case SoundMode::SlowMotion:
            // Without the quality mixer neither the speeds nor the music change, yet the mode is
            // still recorded below.
            if (quality) {
                SetChannelSpeeds(true);
                musicMode = kSlowMotion;
                musicChange = true;
            }
            break;
        case SoundMode::NormalSpeed:
            if (quality) {
                SetChannelSpeeds(false);
                musicMode = kQuiet;
                musicChange = true;
            }
            break;
        case SoundMode::MusicOff:
            CloseStream(menuMusic);
            break;
    }
    mode = value;
}

void KTSound::Activate(KTMissionEntry* mission)
{
    if (!libraryUp) return;
    if (mission) cache.LoadMusicLoops(mission);
    if (!cache.IsComplete())
        ReportError(true, kSource, __LINE__, "FATAL: KTSound: Some samples are missing !");
    StartEnabledSources();
    for (auto& fade : fades) fade = 0;
    musicChange = true;
    // End flags left over from earlier streams would make the first Update close a jingle or
    // dialogue opened since.
    jingleEnded = false;
    dialogueEnded = false;
    levelActive = true;
    if (!EffectsToPlay().empty())
        ReportError(false, kSource, __LINE__, "Fx to play list not empty at sound activation !");
}

void KTSound::Deactivate(bool full)
{
    // The menu music is left alone. levelActive falls last, so the helpers called here still see a
    // live level.
    CloseStream(gameMusic);
    CloseStream(dialogue);
    CloseStream(jingle);
    StopLevelChannels();
    EndLevelSources(full);
    levelActive = false;
}

void KTSound::Update()
{
    if (!levelActive) return;
    UpdateSources();
    if (threeD) library.Update3D();
    ReapChannels();
    // The exchange reads and clears in one step; a separate clear could wipe out an end that the
    // library's thread reports in between.
    if (jingleEnded.exchange(false)) CloseStream(jingle);
    if (dialogueEnded.exchange(false)) CloseStream(dialogue);
    // A callback may step a counter up meanwhile: each step down is its own exchange.
    for (auto& fade : fades) {
        // A failed exchange reloads value, so the loop tries again with the callback's newer
        // count. Stopping at 0 keeps the unsigned step from wrapping to 4294967295. A fade at 256
        // that nobody raises runs out after 256 updates.
        uint32_t value = fade.load();
        while (value != 0 && !fade.compare_exchange_weak(value, value - 1)) {
        }
    }
    ChooseMusic();
    PlayEffects();
    UpdateRequests();
    cache.Tick();
}

void KTSound::GetCacheState(uint32_t counters[12], int32_t& pending)
{
    const KTSoundCache::Totals totals = cache.GetStats();
    const KTSoundCacheStats* groups[4] = {&totals.effects, &totals.level, &totals.speech, &totals.sum};
    for (int g = 0; g < 4; ++g) {
        // Each group fills three places in the order hits, loads, bytes: speech, at g = 2, takes
        // counters 6, 7 and 8.
        counters[3 * g] = groups[g]->hits;
        counters[3 * g + 1] = groups[g]->loads;
        counters[3 * g + 2] = groups[g]->bytes;
    }
    pending = int32_t(m_requests.size());
}

void KTSound::GetMusicLevels(uint32_t levels[3], int32_t& musicModeOut)
{
    for (int k = 0; k < 3; ++k) levels[k] = fades[k].load();
    musicModeOut = musicMode.load();
}

bool KTSound::Serialize(QFFile& file)
{
    // One path serves both directions, since ReadWriteValue either stores or fills its variable.
    // The order and width of the fields are therefore the file format.
    const bool reading = file.IsReading();
    auto failed = [&]() {
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    };
    uint8_t on = SoundOn() ? 1 : 0;
    if (file.ReadWriteValue(on) < 0) return failed();
    // The byte from the file decides on a read: a save made with sound off ends here, whatever the
    // present launch setting is.
    if (on == 0) return true;
    SerializeClassSignature(file, "KTSound");
    const uint32_t version = file.Version();
    // Version 6 and those below 5 carry no mode; reading them leaves the current one.
    if (version == 5 || version >= 7) {
        int32_t savedMode = mode;
        if (file.ReadWriteValue(savedMode) < 0) return failed();
        if (reading) mode = savedMode;
    }
    // A read takes these three only to keep its place in the file. They are not applied, because
    // the library's state and its use of 3-D belong to the running program.
    uint8_t flags[3] = {uint8_t(libraryUp), uint8_t(threeD), uint8_t(levelActive)};
    for (uint8_t& flag : flags)
        if (file.ReadWriteValue(flag) < 0) return failed();
    // A read that fails after this leaves the level stopped, so the caller needs a snapshot to
    // bring the sound back.
    if (reading) Deactivate(false);
    if (!geometry.Serialize(file)) return false;
    uint8_t savedMusicMode = uint8_t(musicMode.load());
    uint16_t reserved = 0;
    uint32_t savedFades[3] = {fades[0], fades[1], fades[2]};
    uint8_t savedIntro = intro ? 1 : 0;
    uint16_t savedLoop = loopIndex;
    uint32_t position = (!reading && gameMusic.handle) ? library.StreamTimeMs(gameMusic.handle) : 0;
    if (file.ReadWriteValue(savedMusicMode) < 0 || file.ReadWriteValue(reserved) < 0) return failed();
    for (uint32_t& fade : savedFades)
        if (file.ReadWriteValue(fade) < 0) return failed();
    if (file.ReadWriteValue(savedIntro) < 0 || file.ReadWriteValue(savedLoop) < 0 ||
        file.ReadWriteValue(position) < 0)
        return failed();
    if (reading) {
        musicMode = int32_t(savedMusicMode);
        // Fades are capped at 256, so a stored 1000 becomes 256 and cannot hold the countdown up
        // for longer.
        for (int k = 0; k < 3; ++k) fades[k] = std::min<uint32_t>(savedFades[k], 256);
        intro = savedIntro != 0;
        loopIndex = savedLoop;
        // Only the position is passed, so the mode, intro flag and loop index must be in place
        // first.
        if (libraryUp) SelectMusicStream(position);
    }
    if (!m_sources->Serialize(file)) return false;
    if (version >= 13 && !SerializeRequests(file)) return false;
    if (reading) {
        Activate(nullptr);
        // The music goes on where it was saved: the activation's fresh counters and new choice
        // would restart it from its beginning.
        for (int k = 0; k < 3; ++k) fades[k] = std::min<uint32_t>(savedFades[k], 256);
        musicChange = false;
        musicStart = true;
        attributeRefresh = true;
    }
    // A closing byte, 0 when written and ignored when read.
    uint8_t tail = 0;
    if (file.ReadWriteValue(tail) < 0) return failed();
    return true;
}

KTSoundSnapshot KTSound::TakeSnapshot()
{
    KTSoundSnapshot s;
    s.mode = mode;
    s.geometry = geometry;
    s.levelActive = levelActive;
    s.musicMode = musicMode.load();
    for (int k = 0; k < 3; ++k) s.fades[k] = fades[k].load();
    s.intro = intro;
    s.loopIndex = loopIndex;
    s.musicOpen = gameMusic.handle != 0;
    s.musicPosition = s.musicOpen ? library.StreamTimeMs(gameMusic.handle) : 0;
    s.musicLength = musicLength;
    s.musicStart = musicStart;
    s.musicChange = musicChange.load();
    s.sources = m_sources->CopySlots();
    s.requests = m_requests;
    for (KTSoundRequest& r : s.requests) {
        // Each request still names a live source, which a read may delete, so it is moved to the
        // copy in the same slot: slot 3 to copy 3. A source the manager does not know becomes
        // null.
        const int32_t index = m_sources->IndexOf(r.source);
        r.source = index >= 0 ? s.sources[size_t(index)].get() : nullptr;
    }
    return s;
}

void KTSound::RestoreSnapshot(KTSoundSnapshot& s)
{
    // As a read does it: everything of the level stopped, the saved state put in place, and the
    // level started again; pending requests resume where they would be by now.
    Deactivate(false);
    // Moving the pointers keeps the objects' addresses, so the saved requests still name the right
    // sources. The snapshot is emptied by this and serves only once.
    m_sources->PutSlots(std::move(s.sources));
    mode = s.mode;
    geometry = s.geometry;
    musicMode = s.musicMode;
    intro = s.intro;
    loopIndex = s.loopIndex;
    m_requests = std::move(s.requests);
    // The saved handles belonged to sounds that are now stopped, and a stale one must not be taken
    // for a playing channel.
    for (KTSoundRequest& r : m_requests) r.channel = KTSoundRequest::kNotAudible;
    musicLength = s.musicLength;
    if (libraryUp && s.musicOpen) SelectMusicStream(s.musicPosition);
    if (s.levelActive) Activate(nullptr);
    for (int k = 0; k < 3; ++k) fades[k] = s.fades[k];
    // Activate has just asked for a new music choice; the saved value replaces that, so only a
    // change already pending is carried out.
    musicChange = s.musicChange;
    // A stream reopened above has to be started even if the saved flag was false because the
    // former stream was already playing.
    musicStart = s.musicStart || (libraryUp && s.musicOpen);
    attributeRefresh = true;
}

// Without a mission world every coordinate falls in band 0.
int32_t KTSound::BandOf(float y) const { return m_world ? m_world->CoordinateToBand(y) : 0; }
