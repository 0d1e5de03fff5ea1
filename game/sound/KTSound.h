#pragma once
// The process-wide sound system, reached through its one instance: the sample cache, the
// listener's geometry, the channel table, the play requests and the level's sound sources,
// the streams and the music that follows the soldiers' alert level, and the modes of the
// program. The mission's view moves the listener every frame.
//
// One object for the whole run: the program makes it over its sound library and installs it as
// the shell's sound services; CreateSound makes it the instance and DestroySound closes the
// library again. With the launch setting soundOn off nothing reaches the library.
//
// Every sample goes through a play request. Short effects are played at the next frame and
// forgotten; everything else stays pending, timed by the system clock, repositioned when the
// listener moves and started again where it would be by now when it comes back into earshot.
// Channels are named by the whole handle the library gave, so that a sound that lost its
// channel to another is never stopped, moved or turned down in that other's place.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/app/KTSoundServices.h"
#include "game/sound/KTSoundCache.h"
#include "game/sound/KTSoundGeometry.h"
#include "game/sound/KTSoundSourceManager.h"
#include "game/sound/KTSoundWorld.h"

class QFFile;

// What one channel of the library plays, as far as the game knows.
struct KTSoundChannel {
    enum Kind : uint32_t {
        Free = 0,
        SourceSample = 1,
        Effect = 2,
        MaterialSet = 3,
        Menu = 4,
        Speech = 5,
        Music = 6,  // game or menu music
        Dialogue = 7,
        Jingle = 8,
    };
    uint32_t kind = Free;
    uint32_t value = 0;                  // speech: the speech id
    int32_t handle = -1;                 // the library's handle of the sound recorded
    KTSoundCacheEntry* entry = nullptr;  // holds one reference while recorded
    KTSoundSource* source = nullptr;     // source samples
    int32_t speaker = -1;                // speech: the speaking element's id
};

// A sound to play. Pending requests add the channel, the start and the duration.
struct KTSoundRequest {
    static constexpr int32_t kToStart = -2;
    static constexpr int32_t kNotAudible = -1;

    KTSoundRequestKind kind = KTSoundRequestKind::Effect;
    QFGeoPoint2D position;
    // Effect: the FX id; material set: its index; speech: the character's exclamation table
    // in the high 16 bits, the exclamation in the low ones.
    uint32_t id = 0;
    // Effect: material type or member position (0 .. 255); speech: the member, -1 for a
    // random one.
    int32_t variant = 0;
    KTSoundSource* source = nullptr;  // source requests
    int32_t speaker = -1;             // speech: the speaking element's id, -1 for none
    int32_t channel = kToStart;       // a handle, or kToStart, or kNotAudible
    uint32_t start = 0;               // milliseconds of the system clock
    uint32_t duration = 0;            // milliseconds; 0 until known
};

// What a savegame's read changes of the sound system, taken aside before it: a read that fails
// after it touched the system puts the running mission's sound back with it. The pending
// requests name the copies of the sources.
struct KTSoundSnapshot {
    int32_t mode = 0;
    KTSoundGeometry geometry;
    bool levelActive = false;
    int32_t musicMode = 0;
    uint32_t fades[3] = {0, 0, 0};
    bool intro = true;
    uint16_t loopIndex = 0;
    bool musicOpen = false;
    uint32_t musicPosition = 0;  // ms into the game music, when open
    uint32_t musicLength = 1;
    bool musicStart = false;
    bool musicChange = false;
    std::vector<std::unique_ptr<KTSoundSource>> sources;  // slot for slot, empty slots null
    std::vector<KTSoundRequest> requests;
};

struct KTSoundConfig;
class KTSoundPcmOutput;

class KTSound : public KTSoundServices {
public:
    // Effects at or above this length become pending requests.
    static constexpr uint32_t kPendingFrom = 800;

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

    // The running mission's link; null when the mission world goes.
    void SetWorld(KTSoundWorld* world) { m_world = world; }
    KTSoundWorld* World() const { return m_world; }

    // ---- Channels ----
    // The table grows to the library's channel count (it never shrinks); every record is
    // cleared, releasing the samples it held.
    void ResizeChannels(int32_t count);
    // Every record freed with its sample's reference: before the cache lets go of samples that
    // records may still name (the end of a level).
    void ClearChannels();
    // The channel handle (or -1) the sample plays on, started at that frame.
    int32_t PlayOnChannel(const KTSoundRequest& request, KTSoundAttributes attributes, uint32_t offset);
    void SetChannelAttributes(int32_t channel, const KTSoundAttributes& attributes);
    // -1 and -2 are ignored; a handle whose sound has gone acts on nothing.
    void StopChannel(int32_t channel);
    void SetChannelUsage(int32_t channel, uint32_t kind, KTSoundCacheEntry* entry, KTSoundSource* source,
                         int32_t speaker, uint32_t value);
    // The record of a handle's channel, or null when the handle is none or out of the table.
    KTSoundChannel* ChannelRecord(int32_t channel);
    // Records whose sound no longer plays are freed.
    void ReapChannels();

    // ---- Play requests ----
    KTSoundCacheEntry* ResolveRequest(const KTSoundRequest& request, bool load);
    // An element's effect: false when it is on another band than the listener's or has no
    // sample; true when it was taken or no level is active.
    bool PlayElementSound(uint16_t fxId, const QFGeoPoint2D& position, uint8_t variant);
    // A footstep: the sound of a material set at the point, on the effects' path.
    bool PlayFootstep(uint32_t materialSet, const QFGeoPoint2D& position);
    // A character's speech; the element (may be null) is told when it has ended.
    void PlayPositionalSound(bool atPoint, uint32_t highWord, uint16_t speechIndex, int32_t variant,
                             const QFGeoPoint2D& position, KTSoundSpeaker* speaker);
    // Stops the element's speech; true when a channel of it was found (or no level is active).
    bool StopSoundsOf(const KTSoundSpeaker& speaker);
    // Bank x 65536 + sound; plays also with no level active.
    bool PlayMenuSound(uint32_t menuId);
    // The frame's work: the short effects played, then the pending requests timed, finished,
    // repositioned and started.
    void PlayEffects();
    void UpdateRequests();
    bool SerializeRequests(QFFile& file);

    // The short effects waiting for the next frame, process-wide.
    using EffectList = std::vector<std::pair<KTSoundRequest, KTSoundAttributes>>;
    static EffectList& EffectsToPlay();

    const std::vector<KTSoundChannel>& Channels() const { return m_channels; }
    std::vector<KTSoundRequest>& Requests() { return m_requests; }
    const std::vector<KTSoundRequest>& Requests() const { return m_requests; }

    // ---- Sound sources ----
    // The level's "SND " chunk: the sources read, their samples loaded and marked looping.
    void ReadLevelSounds(QFFile& file) override;
    KTSoundSourceManager& Sources() { return *m_sources; }
    // With a level active the manager takes the source (the pointer is then empty); otherwise
    // the caller keeps it. True.
    bool AddSource(std::unique_ptr<KTSoundSource>& source);
    void EnableSource(KTSoundSource& source);
    void StopSourceChannels(KTSoundSource& source);
    bool RemoveSource(KTSoundSource* source);
    void StopLoopingSounds();
    void RestartSources(const QFGeoPoint2D& point, int32_t band);
    void StartSource(KTSoundSource& source);
    void StartEnabledSources();
    bool HasPendingRequest(const KTSoundSource& source) const;
    void SourceFinished(KTSoundSource& source);
    // Each frame: repeating sources count down and start again.
    void UpdateSources();
    // A removed source: its requests dropped and its channel records forgotten.
    void ForgetSource(const KTSoundSource& source);

    platform::AudioLibrary& library;
    KTSoundCache cache;
    KTSoundGeometry geometry;
    bool libraryUp = false;
    bool levelActive = false;
    int32_t mode = 0;
    bool threeD = false;  // in use: the driver has hardware 3-D and the player wants it
    bool attributeRefresh = false;

    // ---- Start-up, settings, modes, the level's activation, the update and the saved state.
public:
    static constexpr float kLibraryVersion = 3.6f;
    static constexpr uint16_t kNoDriver = 0xFFFF;
    // Polls of a stream that is not ready yet, 1 ms apart: two seconds.
    static constexpr uint32_t kStreamPolls = 2000;

    enum MusicMode : int32_t { kNoMusic = 0, kQuiet = 1, kAlert = 2, kFight = 3, kSlowMotion = 4 };

    // The shell's services.
    void CreateSound() override;
    bool Initialize(std::string& cause) override;
    void StartMenuMusic() override { ReapplySettings(); }
    void SetMode(SoundMode newMode, bool force) override;
    void DestroySound() override;
    KTSoundOutput* GetOutputHandle() override;
    void Activate(KTMissionEntry* mission) override;
    void Deactivate() override { Deactivate(true); }
    void Update() override;
    void PlayJingle(Jingle which) override { PlayJingle(int32_t(which)); }
    void GetCacheState(uint32_t counters[12], int32_t& pending) override;
    uint32_t GetMusicPosition() override;
    void GetMusicLevels(uint32_t levels[3], int32_t& modeOut) override;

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
    KTSoundSnapshot TakeSnapshot();
    // The level's sounds stopped and started again from the snapshot, the music where it was.
    void RestoreSnapshot(KTSoundSnapshot& snapshot);
    uint32_t GetDriverCount();
    std::string GetDriverName(uint32_t index);

    // The player's settings the system applies: the current profile's, or the defaults.
    static KTSoundConfig CurrentConfig();

    uint16_t driver = kNoDriver;
    // The player's choice of 3-D as last applied; threeD is what the library uses.
    bool wanted3D = false;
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

    // ---- The channels' share of the modes and of the level's end.
private:
    void RecordStreamChannel(int32_t channel, uint32_t kind);
    void FreeChannelRecord(int32_t channel);
    // Every channel but the menu's own sounds: the menu music and the menu sounds.
    bool IsMenuChannel(const KTSoundChannel& record) const;
    void StopLevelChannels();
    void EndLevelSources(bool full);
    void PauseAllButMenuChannels();
    // Slowed: samples of sources, effects and material sets at a quarter of their default
    // frequency, speech at two thirds; otherwise at their defaults.
    void SetChannelSpeeds(bool slow);

private:
    bool Live() const { return libraryUp && levelActive; }
    int32_t BandOf(float y) const;
    // The attributes of a request now; false when it cannot be heard.
    bool Evaluate(const KTSoundRequest& request, KTSoundAttributes& out);
    bool IsLowPriority(const KTSoundRequest& request) const;
    void TellSpeechEnded(int32_t speaker, uint32_t id);
    bool QueueEffect(KTSoundRequest request);
    // A failed call on a channel is a failure only while its sound still plays.
    bool ChannelFailed(bool ok, int32_t channel);
    void ToLibraryValues(KTSoundAttributes& a) const;

    std::vector<KTSoundChannel> m_channels;
    std::vector<KTSoundRequest> m_requests;
    std::unique_ptr<KTSoundSourceManager> m_sources;
    KTSoundWorld* m_world = nullptr;
};
