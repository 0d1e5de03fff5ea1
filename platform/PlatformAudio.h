#pragma once
// The sound library the game's sound system drives: output and drivers, a software mixer of
// sample channels with priorities, the 3-D listener, and streams read ahead from disk. One
// interface, two implementations: the mixer here (on SDL's audio device, or on a null output
// that mixes only when asked) and the recording fake of PlatformAudioFake.h.
//
// Channels are named by an index (0 .. MaxChannels() - 1) or by the handle a play call returned:
// the index in the low 12 bits and a serial above them. A plain index acts on whatever plays on
// that channel now; a handle only on the sound it was given for, so a stale one acts on nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using AudioSample = uint32_t;  // 0: none
using AudioStream = uint32_t;  // 0: none

namespace audio {

constexpr float kVersion = 3.6f;

// Channel arguments beside an index or a handle.
constexpr int32_t kFreeChannel = -1;       // play calls: any free channel
constexpr int32_t kAllChannels = -3;       // every channel
constexpr int32_t kSystemChannel = -1000;  // SetPaused: the whole output
constexpr int32_t kIndexBits = 12;
constexpr int32_t kIndexMask = (1 << kIndexBits) - 1;
constexpr int32_t kFreeSampleSlot = -1;

// Mode flags of samples and streams, as given to the load and open calls and as a loaded
// sample reports them (the file decides the width and the channel count).
constexpr uint32_t kLoopOff = 0x1;
constexpr uint32_t kLoopNormal = 0x2;
constexpr uint32_t k8Bits = 0x8;
constexpr uint32_t k16Bits = 0x10;
constexpr uint32_t kMono = 0x20;
constexpr uint32_t kStereo = 0x40;
constexpr uint32_t kHardware3D = 0x1000;
constexpr uint32_t k2D = 0x2000;
constexpr uint32_t kNonBlocking = 0x01000000;

// Driver capabilities.
constexpr uint32_t kCapsHardware3D = 0x1;
constexpr uint32_t kCapsEax2 = 0x2;
constexpr uint32_t kCapsEax3 = 0x10;

// What a new sound starts with.
constexpr int32_t kDefaultVolume = 255;
constexpr int32_t kCentrePan = 128;
constexpr int32_t kDefaultPriority = 128;
constexpr int32_t kMinFrequency = 100;
constexpr int32_t kMaxFrequency = 705600;

// The largest sample or stream the library takes, in frames (about 12 minutes at 44.1 kHz).
constexpr uint64_t kMaxFrames = uint64_t(1) << 25;

}  // namespace audio

enum class AudioOutputType : int32_t {
    Null = 0,    // mixes only when asked (Render), for offline work and tests
    Device = 2,  // the sound device (SDL's audio device)
};

enum class AudioMixerType : int32_t {
    Plain = 0,    // nearest sample
    Quality = 4,  // linear interpolation
};

struct AudioVector {
    float x = 0, y = 0, z = 0;
};

class AudioLibrary {
public:
    // Runs on the library's own thread; must not wait for the thread that closes the stream.
    using StreamEndCallback = std::function<void(AudioStream stream)>;

    virtual ~AudioLibrary() = default;

    virtual float Version() = 0;

    // The set-up, before Init.
    virtual bool SetOutput(AudioOutputType output) = 0;
    virtual AudioOutputType Output() = 0;
    virtual int32_t DriverCount() = 0;
    // Empty for an index out of range.
    virtual std::string DriverName(int32_t driver) = 0;
    virtual bool DriverCaps(int32_t driver, uint32_t& caps) = 0;
    virtual bool SetDriver(int32_t driver) = 0;
    virtual bool SetMixer(AudioMixerType mixer) = 0;
    virtual bool SetMinHardwareChannels(int32_t count) = 0;
    virtual bool SetMaxHardwareChannels(int32_t count) = 0;
    virtual bool SetBufferSize(int32_t milliseconds) = 0;

    virtual bool Init(int32_t rate, int32_t softwareChannels, uint32_t flags) = 0;
    // Stops everything and frees every sample and stream; Init may follow again.
    virtual void Close() = 0;
    // Why the last failed call failed.
    virtual std::string ErrorText() = 0;
    virtual int32_t MaxChannels() = 0;
    virtual int32_t HardwareChannelCount() = 0;

    // The 3-D listener and channel positions.
    virtual bool Set3DDistanceFactor(float factor) = 0;
    virtual bool Set3DRolloffFactor(float factor) = 0;
    virtual bool Set3DListener(const AudioVector& position, const AudioVector& velocity,
                               const AudioVector& forward, const AudioVector& top) = 0;
    virtual void Update3D() = 0;
    virtual bool Set3DAttributes(int32_t channel, const AudioVector& position,
                                 const AudioVector& velocity) = 0;

    // Samples: a whole file in memory. Length in frames.
    virtual AudioSample LoadSample(int32_t slot, const std::string& path, uint32_t mode) = 0;
    // Stops the channels that play it.
    virtual void FreeSample(AudioSample sample) = 0;
    virtual uint32_t SampleMode(AudioSample sample) = 0;
    virtual uint32_t SampleLength(AudioSample sample) = 0;
    virtual bool SampleDefaults(AudioSample sample, int32_t& frequency, int32_t& volume, int32_t& pan,
                                int32_t& priority) = 0;
    virtual bool SetSampleMinMaxDistance(AudioSample sample, float minDistance, float maxDistance) = 0;

    // Channels. Play calls return the channel's handle, or -1 when no channel can be had.
    virtual int32_t PlaySound(int32_t channel, AudioSample sample, bool paused) = 0;
    virtual bool StopSound(int32_t channel) = 0;
    virtual bool SetVolume(int32_t channel, int32_t volume) = 0;  // 0 .. 255
    virtual bool SetPan(int32_t channel, int32_t pan) = 0;        // 0 left .. 255 right
    virtual bool SetPriority(int32_t channel, int32_t priority) = 0;
    virtual bool SetFrequency(int32_t channel, int32_t frequency) = 0;  // Hz
    virtual bool SetCurrentPosition(int32_t channel, uint32_t frame) = 0;
    virtual bool SetPaused(int32_t channel, bool paused) = 0;
    virtual bool IsPlaying(int32_t channel) = 0;  // also while paused
    // Peak levels (0 .. 1) of the channel's last mixed block, after volume and pan.
    virtual bool CurrentLevels(int32_t channel, float& left, float& right) = 0;

    // Streams: read from disk while they play.
    virtual AudioStream OpenStream(const std::string& path, uint32_t mode) = 0;
    // 0 while the stream is not ready yet.
    virtual uint32_t StreamLengthMs(AudioStream stream) = 0;
    virtual uint32_t StreamTimeMs(AudioStream stream) = 0;
    virtual bool SetStreamTimeMs(AudioStream stream, uint32_t milliseconds) = 0;
    virtual int32_t PlayStream(int32_t channel, AudioStream stream) = 0;
    virtual bool StopStream(AudioStream stream) = 0;
    virtual bool CloseStream(AudioStream stream) = 0;
    // An empty callback removes it; when it returns, a running call of the old one has ended.
    virtual bool SetStreamEndCallback(AudioStream stream, StreamEndCallback callback) = 0;
};

// The channel a new sound of the default priority takes when the caller leaves the choice to
// the library: the first free one from index 1 up, channel 0 last (the game music's); with every
// channel busy, the one of the lowest priority below the default; else -1.
int32_t ChooseChannel(int32_t count, const std::function<bool(int32_t index)>& busy,
                      const std::function<int32_t(int32_t index)>& priority);

// A sound file read through libsndfile: interleaved 16-bit samples whatever the file's width.
struct WavInfo {
    uint64_t frames = 0;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;  // 8 for 8-bit files, 16 for every wider one
    // The mode flags of the format (width and channel count).
    uint32_t FormatMode() const;
};
bool ReadWavInfo(const std::string& path, WavInfo& info, std::string& error);
bool ReadWav(const std::string& path, WavInfo& info, std::vector<int16_t>& samples, std::string& error);

// Our software mixer: stereo 16-bit output at the rate given to Init.
class MixerAudioLibrary final : public AudioLibrary {
public:
    MixerAudioLibrary();
    ~MixerAudioLibrary() override;
    MixerAudioLibrary(const MixerAudioLibrary&) = delete;
    MixerAudioLibrary& operator=(const MixerAudioLibrary&) = delete;

    // With the null output: mixes the next frames (interleaved left, right). False with any
    // other output or before Init.
    bool Render(int16_t* stereo, uint32_t frames);
    // Frames mixed since Init (by Render or by the device), and a wait for a count of them.
    uint64_t MixedFrames();
    bool WaitForMixedFrames(uint64_t frames, uint32_t timeoutMs);

    // A stream fed by its caller instead of a file (a video's sound): interleaved 16-bit frames
    // at the rate and channel count given here, played on a channel like any stream. It never
    // ends; while nothing is queued it is silent. Holds up to `seconds` of sound; QueuePcm takes
    // what fits and answers how many frames that was. ClearPcm drops what is queued.
    AudioStream OpenPcmStream(uint32_t rate, uint16_t channels, uint32_t seconds);
    uint32_t QueuePcm(AudioStream stream, const int16_t* frames, uint32_t count);
    bool ClearPcm(AudioStream stream);

    float Version() override;
    bool SetOutput(AudioOutputType output) override;
    AudioOutputType Output() override;
    int32_t DriverCount() override;
    std::string DriverName(int32_t driver) override;
    bool DriverCaps(int32_t driver, uint32_t& caps) override;
    bool SetDriver(int32_t driver) override;
    bool SetMixer(AudioMixerType mixer) override;
    bool SetMinHardwareChannels(int32_t count) override;
    bool SetMaxHardwareChannels(int32_t count) override;
    bool SetBufferSize(int32_t milliseconds) override;
    bool Init(int32_t rate, int32_t softwareChannels, uint32_t flags) override;
    void Close() override;
    std::string ErrorText() override;
    int32_t MaxChannels() override;
    int32_t HardwareChannelCount() override;
    bool Set3DDistanceFactor(float factor) override;
    bool Set3DRolloffFactor(float factor) override;
    bool Set3DListener(const AudioVector& position, const AudioVector& velocity, const AudioVector& forward,
                       const AudioVector& top) override;
    void Update3D() override;
    bool Set3DAttributes(int32_t channel, const AudioVector& position, const AudioVector& velocity) override;
    AudioSample LoadSample(int32_t slot, const std::string& path, uint32_t mode) override;
    void FreeSample(AudioSample sample) override;
    uint32_t SampleMode(AudioSample sample) override;
    uint32_t SampleLength(AudioSample sample) override;
    bool SampleDefaults(AudioSample sample, int32_t& frequency, int32_t& volume, int32_t& pan,
                        int32_t& priority) override;
    bool SetSampleMinMaxDistance(AudioSample sample, float minDistance, float maxDistance) override;
    int32_t PlaySound(int32_t channel, AudioSample sample, bool paused) override;
    bool StopSound(int32_t channel) override;
    bool SetVolume(int32_t channel, int32_t volume) override;
    bool SetPan(int32_t channel, int32_t pan) override;
    bool SetPriority(int32_t channel, int32_t priority) override;
    bool SetFrequency(int32_t channel, int32_t frequency) override;
    bool SetCurrentPosition(int32_t channel, uint32_t frame) override;
    bool SetPaused(int32_t channel, bool paused) override;
    bool IsPlaying(int32_t channel) override;
    bool CurrentLevels(int32_t channel, float& left, float& right) override;
    AudioStream OpenStream(const std::string& path, uint32_t mode) override;
    uint32_t StreamLengthMs(AudioStream stream) override;
    uint32_t StreamTimeMs(AudioStream stream) override;
    bool SetStreamTimeMs(AudioStream stream, uint32_t milliseconds) override;
    int32_t PlayStream(int32_t channel, AudioStream stream) override;
    bool StopStream(AudioStream stream) override;
    bool CloseStream(AudioStream stream) override;
    bool SetStreamEndCallback(AudioStream stream, StreamEndCallback callback) override;

    struct State;

private:
    std::unique_ptr<State> m;
};

}  // namespace platform
