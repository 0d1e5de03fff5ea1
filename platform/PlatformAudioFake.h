#pragma once
// The sound library for tests of the sound system: it records every call with its arguments,
// plays nothing, and times its channels on the installed platform::Clock, so that a test that
// steps its clock sees sounds end exactly when their length at their frequency has passed.
// Failures are injected per call; streams can be made to come ready only after some polls;
// end callbacks run on a thread of the fake's own, as the mixer's run on its streamer.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/PlatformAudio.h"
#include "platform/PlatformThread.h"

namespace platform {

class FakeAudioLibrary final : public AudioLibrary {
public:
    struct Options {
        std::vector<std::string> drivers{"Fake sound device"};
        bool hardware3D = false;       // every driver reports hardware 3-D
        int32_t hardwareChannels = 0;  // added to the channels by Init when hardware 3-D is on
        uint32_t streamPollsUntilReady = 0;
        float version = audio::kVersion;  // what Version answers
    };

    FakeAudioLibrary();
    explicit FakeAudioLibrary(Options options);
    ~FakeAudioLibrary() override;
    FakeAudioLibrary(const FakeAudioLibrary&) = delete;
    FakeAudioLibrary& operator=(const FakeAudioLibrary&) = delete;

    // One line per call, "Name(argument, argument)", failed calls included.
    std::vector<std::string> Calls() const;
    size_t CountCalls(const std::string& name) const;
    void ClearCalls();
    // The next `times` calls of the named operation fail.
    void FailNext(const std::string& name, uint32_t times = 1);
    // Streams opened from now on answer "not ready" (length 0, seek and play refused) to
    // this many polls first.
    void SetStreamPollsUntilReady(uint32_t polls);
    // How loud the open stream itself sounds on each side, from 0 to 1, before its channel's
    // volume and pan: what CurrentLevels then reads of its channel. A stream starts at full
    // scale (1, 1). False for no such stream.
    bool SetStreamLevels(AudioStream stream, float left, float right);

    struct ChannelState {
        bool playing = false, paused = false;
        AudioSample sample = 0;
        AudioStream stream = 0;
        int32_t volume = 0, pan = 0, priority = 0, frequency = 0;
        AudioVector position;
    };
    // What a channel (index or handle) plays now; false for none.
    bool Channel(int32_t channel, ChannelState& state);
    bool OutputPaused() const;
    // Waits in real time until `count` end callbacks have run since the fake was made.
    bool WaitForEndCallbacks(uint32_t count, uint32_t timeoutMs);
    // Runs once at the start of the next SetVolume call, outside the fake's lock: a test lets
    // time pass there, so that a sound ends (and its end callback runs) inside the call.
    void BeforeNextSetVolume(std::function<void()> hook);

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

private:
    struct Sound {
        uint64_t frames = 0;
        uint32_t rate = 0, mode = 0, pollsLeft = 0;
        bool loop = false, endPending = false;
        uint64_t played = 0;  // streams: frames played when not on a channel
        int32_t channel = -1;
        StreamEndCallback callback;
        float levels[2] = {1.0f, 1.0f};  // streams: the source's own loudness per side
    };
    struct Voice {
        bool active = false, paused = false;
        uint32_t serial = 0;
        AudioSample sample = 0;
        AudioStream stream = 0;
        int32_t volume = 0, pan = 0, priority = 0, frequency = 0;
        uint64_t frameMs = 0;  // frames played times 1000
        uint32_t lastTick = 0;
        AudioVector position;
    };

    bool Call(const std::string& line);  // logs; false when a failure was injected
    bool Fail(const std::string& why);
    int32_t Resolve(int32_t channel) const;
    template <class F>
    bool Each(int32_t channel, F f);
    void Advance();  // brings every channel up to the clock
    void StopVoice(Voice& v);
    Sound* FindSample(AudioSample sample);
    Sound* FindStream(AudioStream stream);
    bool NotReady(Sound& s);
    int32_t Take(int32_t channel);
    void CallbackBody(std::stop_token stop);

    Options m_options;
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::map<std::string, uint32_t> m_failures;
    std::string m_error;
    AudioOutputType m_output = AudioOutputType::Device;
    bool m_initialised = false, m_outputPaused = false;
    int32_t m_hardware = 0;
    std::vector<Voice> m_voices;
    std::map<uint32_t, Sound> m_samples, m_streams;
    uint32_t m_nextHandle = 1;
    uint32_t m_callbacksRun = 0;
    AudioStream m_inCallback = 0;
    std::function<void()> m_beforeSetVolume;
    std::condition_variable m_changed, m_threadWake;
    Thread m_thread;
};

}  // namespace platform
