#pragma once
// The process-wide sound system, reached through its one instance: the sample cache, the
// listener's geometry, the streams and the music that follows the soldiers' alert level, and
// the modes of the program. The mission's view moves the listener every frame.
//
// One object for the whole run: the program makes it over its sound library and installs it as
// the shell's sound services; CreateSound makes it the instance and DestroySound closes the
// library again. With the launch setting soundOn off nothing reaches the library.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "game/app/KTSoundServices.h"
#include "game/sound/KTSoundCache.h"
#include "game/sound/KTSoundGeometry.h"

struct KTSoundConfig;
class KTSoundPcmOutput;

class KTSound : public KTSoundServices {
public:
    explicit KTSound(platform::AudioLibrary& library);
    ~KTSound() override;
    KTSound(const KTSound&) = delete;
    KTSound& operator=(const KTSound&) = delete;

    static KTSound* GetInstance();
    // An owned instance for the callers that have no program around them (tools, tests).
    static KTSound& Create(platform::AudioLibrary& library);
    static void Destroy();

    // A new point moves the listener, takes its band and asks the channels to refresh their
    // attributes; with a level active and 3-D in use the library's listener is set at the
    // origin, as channel positions are given relative to it.
    void SetListener(const QFGeoPoint2D& point, uint32_t band) override;

    platform::AudioLibrary& library;
    KTSoundCache cache;
    KTSoundGeometry geometry;
    bool levelActive = false;
    bool threeD = false;
    bool attributeRefresh = false;

    // ---- Start-up, settings, modes, the level's activation, the update and the saved state.
public:
    static constexpr float kLibraryVersion = 3.6f;
    static constexpr uint16_t kNoDriver = 0xFFFF;
    // Polls of a stream that is not ready yet, 1 ms apart: two seconds.
    static constexpr uint32_t kStreamPolls = 2000;

    // Channel kinds of the streams in the channel records.
    enum StreamKind : uint32_t { kMusicStream = 6, kDialogueStream = 7, kJingleStream = 8 };
    enum MusicMode : int32_t { kNoMusic = 0, kQuiet = 1, kAlert = 2, kFight = 3, kSlowMotion = 4 };

    // The shell's services.
    void CreateSound() override;
    bool Initialize(std::string& cause) override;
    void StartMenuMusic() override { ReapplySettings(); }
    void SetMode(SoundMode mode, bool force) override;
    void DestroySound() override;
    KTSoundOutput* GetOutputHandle() override;
    void Activate(KTMissionEntry* mission) override;
    void Deactivate() override { Deactivate(true); }
    void Update() override;
    void PlayJingle(Jingle which) override { PlayJingle(int32_t(which)); }
    void ReadLevelSounds(QFFile& file) override;
    void GetCacheState(uint32_t counters[12], int32_t& pending) override;
    uint32_t GetMusicPosition() override;
    void GetMusicLevels(uint32_t levels[3], int32_t& mode) override;

    // Driver choice from the registry: the stored index when the stored checksum matches the
    // drivers present, else driver 0, stored anew.
    uint16_t ChooseDriver();
    static uint32_t DriverChecksum(platform::AudioLibrary& library);
    bool InitFmod(uint16_t driverIndex, bool want3D, std::string& error);
    bool ApplySettings(uint16_t driverIndex, bool force, int32_t& resumeMs, std::string& error);
    void ReapplySettings();
    void Deactivate(bool full);
    void LowerGameVolume();
    void RestoreGameVolume();
    void ComputeVolumeFactors();
    bool Serialize(QFFile& file);
    uint32_t GetDriverCount();
    std::string GetDriverName(uint32_t index);

    // The player's settings the system applies: the current profile's, or the defaults.
    static KTSoundConfig CurrentConfig();

    uint16_t driver = kNoDriver;
    bool libraryUp = false;
    int32_t mode = 0;
    bool hardware3D = false;
    bool eax = false;
    bool quality = false;
    int32_t channelCount = 0;
    bool ducked = false;
    // The cinematics' sound on our mixer, made at the first ask while the library is up.
    std::unique_ptr<KTSoundPcmOutput> pcmOutput;

    // ---- Streams: the game music, the menu music, jingles and dialogues, and the music state.
public:
    struct StreamSlot {
        platform::AudioStream handle = 0;
        int32_t channel = -1;
    };

    void PlayJingle(int32_t index);
    bool PlayDialogue(const std::string& path);
    bool IsDialogueDone();
    float GetDialogueLevel();
    bool StopDialogue();
    bool PauseDialogue();
    bool ResumeDialogue();
    // The AI's reports of the soldiers' overall alert level, and the game music's end.
    void StepFade(int32_t kind);
    void StartFade(int32_t kind);
    void SetMusicVolume(float factor);

    // A music file of the music folder; its length in ms, 0 when it never came ready.
    uint32_t OpenMusicStream(const std::string& name, StreamSlot& slot, bool loop, uint32_t startMs);
    int32_t PlayStream(StreamSlot& slot, platform::AudioLibrary::StreamEndCallback callback, int32_t channel);
    void CloseStream(StreamSlot& slot);
    void SelectMusicStream(uint32_t startMs);
    void ChooseMusic();
    void OpenMenuMusic(uint32_t startMs);
    void CloseMenuMusic() { CloseStream(menuMusic); }
    int32_t MusicVolume() const;
    // The end callbacks, on the library's thread.
    void OnMusicEnd();
    void OnJingleEnd() { jingleEnded = true; }
    void OnDialogueEnd()
    {
        dialogueDone = true;
        dialogueEnded = true;
    }

    // The slowed world's track, in the music folder like the loops.
    static constexpr const char* kSlowMotionTrack = "SlowMotion";

    StreamSlot gameMusic, menuMusic, jingle, dialogue;
    uint32_t musicLength = 1;
    std::atomic<bool> dialogueDone{true};
    std::atomic<bool> musicChange{false};
    bool musicStart = false;
    bool musicVolumeRefresh = false;
    std::atomic<bool> jingleEnded{false};
    std::atomic<bool> dialogueEnded{false};
    std::atomic<int32_t> musicMode{kNoMusic};
    uint16_t loopIndex = 0;
    std::atomic<uint32_t> fades[3] = {0, 0, 0};  // quiet, alert, fight: 0 .. 256
    bool intro = true;
    // Set by the AI, read by the game music's end callback.
    std::atomic<uint16_t> alertedSoldiers{0};
    std::atomic<uint16_t> fightingSoldiers{0};

    // ---- The channels' and the sources' steps of the update and of the level's life.
private:
    void RecordStreamChannel(int32_t channel, uint32_t kind);
    void FreeChannelRecord(int32_t channel);
    void ResetChannelTable(int32_t count);
    void UpdateSourceTimers();
    void ReapChannels();
    void PlayEffectsList();
    bool EffectsListEmpty();
    void UpdatePendingRequests();
    void StartEnabledSources();
    void StopLevelChannels();
    void EndLevelSources(bool full);
    void PauseAllButMenuChannels();
    void SetChannelSpeeds(bool slow);
    void RemoveAllSources();
    bool SerializeSources(QFFile& file);
    bool SerializeRequests(QFFile& file);
    int32_t PendingRequestCount();
};
