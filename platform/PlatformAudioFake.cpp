/*
 * Stands in for the sound library without making a sound: calls are written to a log as text, can
 * be made to fail on request, and move channels along by the installed clock instead of by mixing.
 * Public calls take one lock, log themselves through Call, then change voices (the channels) and
 * sounds (samples and streams) found by handle. There is no timer per sound: Advance works out
 * from the clock how far each voice has come, so methods run it before they read or change
 * playback. A thread of its own looks at the clock as well and runs the end callbacks of streams,
 * with the lock released.
 */
#include "platform/PlatformAudioFake.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/PlatformClock.h"

namespace platform {

namespace {

std::string Arg(int32_t v) { return std::to_string(v); }
std::string Arg(uint32_t v) { return std::to_string(v); }
// Bools are logged as 1 or 0, so a paused PlaySound on channel 2 of sample 7 reads "PlaySound(2,
// 7, 1)".
std::string Arg(bool v) { return v ? "1" : "0"; }
// %g drops trailing zeros and keeps six significant digits: 1.0f is logged as "1" and 0.5f as
// "0.5".
std::string Arg(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}
std::string Arg(const std::string& v) { return v; }
// Needed beside the std::string overload: a character pointer converts to bool in preference to
// std::string, so without this one "set" would be logged as "1".
std::string Arg(const char* v) { return v; }
std::string Arg(const AudioVector& v) { return "(" + Arg(v.x) + " " + Arg(v.y) + " " + Arg(v.z) + ")"; }

// Joins the arguments with ", " in call order: Line("SetVolume", 3, 200) gives "SetVolume(3,
// 200)". The Arg overload follows the argument's type, so an enum has to be cast to int32_t first.
// Call and CountCalls rely on the name ending at the first "(".
template <class... A>
std::string Line(const char* name, const A&... args)
{
    std::string text = std::string(name) + "(";
    bool first = true;
    ((text += (first ? "" : ", ") + Arg(args), first = false), ...);
    return text + ")";
}

}  // namespace

FakeAudioLibrary::FakeAudioLibrary() : FakeAudioLibrary(Options()) {}

FakeAudioLibrary::FakeAudioLibrary(Options options) : m_options(std::move(options))
{
    // Started in the body, when the members are already constructed, because CallbackBody uses the
    // lock, the voices and the streams at once.
    m_thread.Start([this](std::stop_token stop) { CallbackBody(stop); }, "Fake audio callbacks");
}

// The stop is requested under the lock, so it cannot fall between the thread's test of the flag
// and its wait. Join comes after the lock is released, because the thread must take the lock again
// to leave its wait.
FakeAudioLibrary::~FakeAudioLibrary()
{
    {
        std::lock_guard guard(m_lock);
        m_thread.RequestStop();
    }
    m_threadWake.notify_all();
    m_thread.Join();
}

// Holds m_lock except while it waits and while a callback runs. The due callbacks are copied to a
// list first, because a callback may open or close streams and so change m_streams in the middle
// of a walk over it.
void FakeAudioLibrary::CallbackBody(std::stop_token stop)
{
    std::unique_lock guard(m_lock);
    while (!stop.stop_requested()) {
        // Looks at the installed clock every millisecond, so that a stepped clock's move is seen
        // however it falls between two looks; an ended stream wakes it at once.
        m_threadWake.wait_for(guard, std::chrono::milliseconds(1));
        if (stop.stop_requested()) break;
        Advance();
        std::vector<std::pair<AudioStream, StreamEndCallback>> due;
        for (auto& [handle, s] : m_streams)
            if (s.endPending) {
                // Cleared whether or not there is a callback: an end that nobody listened to is
                // not reported to a callback set later, and does not count in m_callbacksRun.
                s.endPending = false;
                if (s.callback) due.emplace_back(handle, s.callback);
            }
        for (auto& [handle, callback] : due) {
            // Looked up again because the lock was released for the callbacks before this one, and
            // any of them, or another thread, may have closed this stream or removed its callback.
            const auto it = m_streams.find(handle);
            if (it == m_streams.end() || !it->second.callback) continue;
            // Set before the lock is released, so that CloseStream and SetStreamEndCallback on
            // another thread can see that this stream's callback is running and wait for it.
            m_inCallback = handle;
            guard.unlock();
            callback(handle);
            guard.lock();
            m_inCallback = 0;
            ++m_callbacksRun;
            // Wakes both kinds of waiter: WaitForEndCallbacks, which looks at the count, and the
            // calls that wait for m_inCallback to leave their stream.
            m_changed.notify_all();
        }
    }
}

std::vector<std::string> FakeAudioLibrary::Calls() const
{
    std::lock_guard guard(m_lock);
    return m_calls;
}

size_t FakeAudioLibrary::CountCalls(const std::string& name) const
{
    std::lock_guard guard(m_lock);
    return size_t(std::count_if(m_calls.begin(), m_calls.end(), [&](const std::string& c) {
        // The "(" is part of the comparison, so counting "Close" does not also count
        // "CloseStream(4)".
        return c.compare(0, name.size() + 1, name + "(") == 0;
    }));
}

void FakeAudioLibrary::ClearCalls()
{
    std::lock_guard guard(m_lock);
    m_calls.clear();
}

// Adds to what is still outstanding: two requests of 1 and 2 make the next three calls of that
// name fail. Call uses up one for each call. The name is the bare method name, without "(".
void FakeAudioLibrary::FailNext(const std::string& name, uint32_t times)
{
    std::lock_guard guard(m_lock);
    m_failures[name] += times;
}

// Affects streams opened from now on; OpenStream copies the number into the stream, so those
// already open keep their own count.
void FakeAudioLibrary::SetStreamPollsUntilReady(uint32_t polls)
{
    std::lock_guard guard(m_lock);
    m_options.streamPollsUntilReady = polls;
}

// Sets the loudness of the stream itself; CurrentLevels still applies the channel's volume and pan
// to it. Not logged, as it is no call of the library's interface.
bool FakeAudioLibrary::SetStreamLevels(AudioStream stream, float left, float right)
{
    std::lock_guard guard(m_lock);
    Sound* s = FindStream(stream);
    if (!s) return false;
    s->levels[0] = left;
    s->levels[1] = right;
    return true;
}

bool FakeAudioLibrary::Channel(int32_t channel, ChannelState& state)
{
    std::lock_guard guard(m_lock);
    // Brings the voices up to the present first, so a sound whose time has run out is reported as
    // gone. On false the caller's state is left untouched.
    Advance();
    const int32_t index = Resolve(channel);
    if (index < 0 || !m_voices[size_t(index)].active) return false;
    const Voice& v = m_voices[size_t(index)];
    state = {v.active, v.paused, v.sample, v.stream, v.volume, v.pan, v.priority, v.frequency, v.position};
    return true;
}

bool FakeAudioLibrary::OutputPaused() const
{
    std::lock_guard guard(m_lock);
    return m_outputPaused;
}

// The count is a total since construction, not since this call, so a test that waits for a second
// end passes 2. The timeout runs in real time, even when the installed clock is a stepped one;
// Advance marks the ends that are due at the clock's present time.
bool FakeAudioLibrary::WaitForEndCallbacks(uint32_t count, uint32_t timeoutMs)
{
    std::unique_lock guard(m_lock);
    Advance();
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_callbacksRun >= count; });
}

// The caller holds m_lock. The line is logged before the failure is looked up, so a call made to
// fail is still in the log. True means carry on; on false the error text is set and the caller
// returns its own failure value. Methods with no way to answer a failure, such as Close, ignore
// the result and do their work anyway.
bool FakeAudioLibrary::Call(const std::string& line)
{
    m_calls.push_back(line);
    const std::string name = line.substr(0, line.find('('));
    const auto it = m_failures.find(name);
    if (it == m_failures.end() || it->second == 0) return true;
    --it->second;
    m_error = "injected failure of " + name;
    return false;
}

// Returns false so that a bool method can end with it; methods that return a handle use the comma
// form, as in "return Fail(why), 0u".
bool FakeAudioLibrary::Fail(const std::string& why)
{
    m_error = why;
    return false;
}

// Splits a handle: 12293 is 3 * 4096 + 5, so index 5 and serial 3. Serial 0 marks a plain index,
// which matches whatever is there. The serial changes only in Take, so a handle still resolves
// after its sound has ended, until the channel is taken again; a caller that cares must test
// active.
int32_t FakeAudioLibrary::Resolve(int32_t channel) const
{
    if (channel < 0) return -1;
    const int32_t index = channel & audio::kIndexMask;
    const uint32_t serial = uint32_t(channel) >> audio::kIndexBits;
    if (index >= int32_t(m_voices.size())) return -1;
    if (serial != 0 && serial != m_voices[size_t(index)].serial) return -1;
    return index;
}

template <class F>
bool FakeAudioLibrary::Each(int32_t channel, F f)
{
    if (!m_initialised) return Fail("the library is not initialised");
    // Must come before f: the time up to now has to be counted with the old pause state and
    // frequency, or a change would apply backwards to time already played.
    Advance();
    if (channel == audio::kAllChannels) {
        // Idle voices are included, and the call succeeds even if nothing plays.
        for (Voice& v : m_voices) f(v);
        return true;
    }
    const int32_t index = Resolve(channel);
    if (index < 0) return Fail("no such channel");
    f(m_voices[size_t(index)]);
    return true;
}

// Moves each running voice on by the clock time since its last look and stops those that reached
// their end. The caller holds m_lock. Calling it again at the same tick adds nothing, so it can be
// called freely.
void FakeAudioLibrary::Advance()
{
    const uint32_t now = GetClock().TickCount();
    for (Voice& v : m_voices) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const uint32_t elapsed = now - v.lastTick;
        // Updated for idle and paused voices too, so that time spent paused is not added when the
        // voice resumes.
        v.lastTick = now;
        if (!v.active || v.paused || m_outputPaused) continue;
        Sound* s = v.sample ? FindSample(v.sample) : FindStream(v.stream);
        if (!s) continue;
        // Kept in thousandths of a frame, so that no fraction is lost over many short steps: 10 ms
        // at 44100 Hz adds 441000, which is 441 frames.
        v.frameMs += uint64_t(elapsed) * uint32_t(v.frequency);
        // A loop wraps and never reaches the end test below. An empty sound skips the wrap, which
        // would divide by zero, and ends at once.
        if (s->loop && s->frames) v.frameMs %= s->frames * 1000;
        if (v.frameMs < s->frames * 1000) continue;
        // Tested before StopVoice, which clears v.stream. Only running out of sound sets
        // endPending; StopVoice alone does not, so a stopped or replaced stream gets no end
        // callback.
        if (v.stream) {
            s->endPending = true;
            m_threadWake.notify_all();
        }
        StopVoice(v);
    }
}

// Harmless on an idle voice. For a stream it undoes the link on both sides and saves the position
// reached, capped at the length, so that StreamTimeMs still answers and PlayStream goes on from
// there.
void FakeAudioLibrary::StopVoice(Voice& v)
{
    if (Sound* s = v.stream ? FindStream(v.stream) : nullptr) {
        s->played = std::min(v.frameMs / 1000, s->frames);
        s->channel = -1;
    }
    v.active = false;
    v.sample = v.stream = 0;
}

FakeAudioLibrary::Sound* FakeAudioLibrary::FindSample(AudioSample sample)
{
    const auto it = m_samples.find(sample);
    return it == m_samples.end() ? nullptr : &it->second;
}

FakeAudioLibrary::Sound* FakeAudioLibrary::FindStream(AudioStream stream)
{
    const auto it = m_streams.find(stream);
    return it == m_streams.end() ? nullptr : &it->second;
}

// Models a stream that is still opening: with pollsLeft at 2 the next two polls fail and the third
// goes through. StreamLengthMs, SetStreamTimeMs and PlayStream draw on the same count.
bool FakeAudioLibrary::NotReady(Sound& s)
{
    if (s.pollsLeft == 0) return false;
    --s.pollsLeft;
    m_error = "the stream is not ready yet";
    return true;
}

// Gets a channel for a new sound and resets it to the defaults; the caller then fills in the sound
// and its frequency. Takes kFreeChannel or a plain index, whose present sound is cut off. Advance
// comes first so that sounds already over count as free.
int32_t FakeAudioLibrary::Take(int32_t channel)
{
    Advance();
    int32_t index = -1;
    if (channel == audio::kFreeChannel)
        index = ChooseChannel(
            int32_t(m_voices.size()), [&](int32_t i) { return m_voices[size_t(i)].active; },
            [&](int32_t i) { return m_voices[size_t(i)].priority; });
    else if (channel >= 0 && channel < int32_t(m_voices.size()))
        index = channel;
    if (index < 0) {
        Fail("no channel");
        return -1;
    }
    Voice& v = m_voices[size_t(index)];
    StopVoice(v);
    // 19 bits of serial above 12 bits of index keep a handle positive in an int32_t. After 0x7FFFF
    // the serial goes to 1, not 0, because Resolve reads 0 as a plain index.
    uint32_t serial = (v.serial + 1) & 0x7FFFF;
    v = Voice{};
    v.serial = serial ? serial : 1;
    v.volume = audio::kDefaultVolume;
    v.pan = audio::kCentrePan;
    v.priority = audio::kDefaultPriority;
    // Without this the first Advance would count the time since tick 0 as already played.
    v.lastTick = GetClock().TickCount();
    v.active = true;
    return index;
}

float FakeAudioLibrary::Version()
{
    std::lock_guard guard(m_lock);
    Call("Version()");
    return m_options.version;
}

bool FakeAudioLibrary::SetOutput(AudioOutputType output)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("SetOutput", int32_t(output)))) return false;
    m_output = output;
    return true;
}

AudioOutputType FakeAudioLibrary::Output()
{
    std::lock_guard guard(m_lock);
    Call("Output()");
    return m_output;
}

int32_t FakeAudioLibrary::DriverCount()
{
    std::lock_guard guard(m_lock);
    if (!Call("DriverCount()")) return 0;
    return int32_t(m_options.drivers.size());
}

std::string FakeAudioLibrary::DriverName(int32_t driver)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("DriverName", driver)) || driver < 0 || driver >= int32_t(m_options.drivers.size()))
        return {};
    return m_options.drivers[size_t(driver)];
}

bool FakeAudioLibrary::DriverCaps(int32_t driver, uint32_t& caps)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("DriverCaps", driver))) return false;
    if (driver < 0 || driver >= int32_t(m_options.drivers.size())) return Fail("no such driver");
    // Only the 3-D hardware flag can be reported; the EAX flags are never set.
    caps = m_options.hardware3D ? audio::kCapsHardware3D : 0;
    return true;
}

bool FakeAudioLibrary::SetDriver(int32_t driver)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("SetDriver", driver))) return false;
    return driver >= 0 && driver < int32_t(m_options.drivers.size()) ? true : Fail("no such driver");
}

bool FakeAudioLibrary::SetMixer(AudioMixerType mixer)
{
    std::lock_guard guard(m_lock);
    // Logged and nothing more, like the hardware channel limits and buffer size below: the channel
    // count comes from the options and Init, not from these calls.
    return Call(Line("SetMixer", int32_t(mixer)));
}

bool FakeAudioLibrary::SetMinHardwareChannels(int32_t count)
{
    std::lock_guard guard(m_lock);
    return Call(Line("SetMinHardwareChannels", count));
}

bool FakeAudioLibrary::SetMaxHardwareChannels(int32_t count)
{
    std::lock_guard guard(m_lock);
    return Call(Line("SetMaxHardwareChannels", count));
}

bool FakeAudioLibrary::SetBufferSize(int32_t milliseconds)
{
    std::lock_guard guard(m_lock);
    return Call(Line("SetBufferSize", milliseconds));
}

bool FakeAudioLibrary::Init(int32_t rate, int32_t softwareChannels, uint32_t flags)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("Init", rate, softwareChannels, flags))) return false;
    if (m_initialised) return Fail("initialised already");
    m_hardware = m_options.hardware3D ? m_options.hardwareChannels : 0;
    // With 32 software channels and 16 hardware ones in the options this makes 48 voices, or 32
    // when hardware3D is off. A negative sum gives none.
    m_voices.assign(size_t(std::max(0, softwareChannels + m_hardware)), Voice{});
    m_initialised = true;
    m_outputPaused = false;
    return true;
}

// Ends that were due but not yet reported are dropped with their streams. The log, the outstanding
// failures and m_nextHandle are kept, so handles from before Close are not given out again after a
// new Init.
void FakeAudioLibrary::Close()
{
    std::lock_guard guard(m_lock);
    Call("Close()");
    m_voices.clear();
    m_samples.clear();
    m_streams.clear();
    m_initialised = false;
}

// Not logged, so asking for the text does not disturb a comparison of the log. A later success
// does not clear the text.
std::string FakeAudioLibrary::ErrorText()
{
    std::lock_guard guard(m_lock);
    return m_error;
}

int32_t FakeAudioLibrary::MaxChannels()
{
    std::lock_guard guard(m_lock);
    Call("MaxChannels()");
    return int32_t(m_voices.size());
}

int32_t FakeAudioLibrary::HardwareChannelCount()
{
    std::lock_guard guard(m_lock);
    Call("HardwareChannelCount()");
    return m_initialised ? m_hardware : 0;
}

bool FakeAudioLibrary::Set3DDistanceFactor(float factor)
{
    std::lock_guard guard(m_lock);
    return Call(Line("Set3DDistanceFactor", factor));
}

bool FakeAudioLibrary::Set3DRolloffFactor(float factor)
{
    std::lock_guard guard(m_lock);
    return Call(Line("Set3DRolloffFactor", factor));
}

bool FakeAudioLibrary::Set3DListener(const AudioVector& position, const AudioVector& velocity,
                                     const AudioVector& forward, const AudioVector& top)
{
    std::lock_guard guard(m_lock);
    return Call(Line("Set3DListener", position, velocity, forward, top));
}

void FakeAudioLibrary::Update3D()
{
    std::lock_guard guard(m_lock);
    Call("Update3D()");
}

bool FakeAudioLibrary::Set3DAttributes(int32_t channel, const AudioVector& position,
                                       const AudioVector& velocity)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("Set3DAttributes", channel, position, velocity))) return false;
    // Only the position is kept for Channel to report; the velocity can be checked in the log
    // alone.
    return Each(channel, [&](Voice& v) { v.position = position; });
}

AudioSample FakeAudioLibrary::LoadSample(int32_t slot, const std::string& path, uint32_t mode)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("LoadSample", slot, path, mode))) return 0;
    if (!m_initialised) return Fail("the library is not initialised"), 0u;
    WavInfo info;
    std::string error;
    if (!ReadWavInfo(path, info, error)) return Fail(error), 0u;
    Sound s;
    s.frames = info.frames;
    s.rate = info.rate;
    s.loop = (mode & audio::kLoopNormal) != 0;
    // Width and channel count come from the file, the loop and 2-D/3-D flags from the caller; a
    // width asked for in mode is ignored.
    s.mode = info.FormatMode() | (s.loop ? audio::kLoopNormal : audio::kLoopOff) |
             (mode & (audio::kHardware3D | audio::k2D));
    // Samples and streams draw from one counter, so a handle of one kind is never found among the
    // other.
    const AudioSample handle = m_nextHandle++;
    m_samples[handle] = std::move(s);
    return handle;
}

void FakeAudioLibrary::FreeSample(AudioSample sample)
{
    std::lock_guard guard(m_lock);
    Call(Line("FreeSample", sample));
    // Must come before the erase: Advance skips a voice whose sound it cannot find, so such a
    // voice would stay active for good.
    for (Voice& v : m_voices)
        if (v.active && v.sample == sample) StopVoice(v);
    m_samples.erase(sample);
}

uint32_t FakeAudioLibrary::SampleMode(AudioSample sample)
{
    std::lock_guard guard(m_lock);
    const Sound* s = Call(Line("SampleMode", sample)) ? FindSample(sample) : nullptr;
    return s ? s->mode : 0;
}

uint32_t FakeAudioLibrary::SampleLength(AudioSample sample)
{
    std::lock_guard guard(m_lock);
    const Sound* s = Call(Line("SampleLength", sample)) ? FindSample(sample) : nullptr;
    return s ? uint32_t(s->frames) : 0;
}

bool FakeAudioLibrary::SampleDefaults(AudioSample sample, int32_t& frequency, int32_t& volume, int32_t& pan,
                                      int32_t& priority)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("SampleDefaults", sample))) return false;
    const Sound* s = FindSample(sample);
    if (!s) return Fail("no such sample");
    frequency = int32_t(s->rate);
    volume = audio::kDefaultVolume;
    pan = audio::kCentrePan;
    priority = audio::kDefaultPriority;
    return true;
}

bool FakeAudioLibrary::SetSampleMinMaxDistance(AudioSample sample, float minDistance, float maxDistance)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("SetSampleMinMaxDistance", sample, minDistance, maxDistance))) return false;
    return FindSample(sample) ? true : Fail("no such sample");
}

int32_t FakeAudioLibrary::PlaySound(int32_t channel, AudioSample sample, bool paused)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("PlaySound", channel, sample, paused))) return -1;
    if (!m_initialised) return Fail("the library is not initialised"), -1;
    // Checked before Take, so a bad sample handle does not cut off what the channel is playing.
    const Sound* s = FindSample(sample);
    if (!s) return Fail("no such sample"), -1;
    const int32_t index = Take(channel);
    if (index < 0) return -1;
    Voice& v = m_voices[size_t(index)];
    v.sample = sample;
    v.frequency = int32_t(s->rate);
    v.paused = paused;
    // Serial above, index below: serial 3 on channel 5 gives 12293, which Resolve takes apart
    // again.
    return int32_t(v.serial << audio::kIndexBits) | index;
}

bool FakeAudioLibrary::StopSound(int32_t channel)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("StopSound", channel))) return false;
    return Each(channel, [&](Voice& v) { StopVoice(v); });
}

void FakeAudioLibrary::BeforeNextSetVolume(std::function<void()> hook)
{
    std::lock_guard guard(m_lock);
    m_beforeSetVolume = std::move(hook);
}

// The hook is swapped out under the lock, so it runs once, and is called without the lock, so it
// may use the library itself, even SetVolume. It runs before this call is logged, so whatever it
// calls stands earlier in the log, as if another thread had got in first.
bool FakeAudioLibrary::SetVolume(int32_t channel, int32_t volume)
{
    std::function<void()> hook;
    {
        std::lock_guard guard(m_lock);
        hook.swap(m_beforeSetVolume);
    }
    if (hook) hook();
    std::lock_guard guard(m_lock);
    if (!Call(Line("SetVolume", channel, volume))) return false;
    return Each(channel, [&](Voice& v) { v.volume = std::clamp(volume, 0, 255); });
}

bool FakeAudioLibrary::SetPan(int32_t channel, int32_t pan)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("SetPan", channel, pan))) return false;
    return Each(channel, [&](Voice& v) { v.pan = std::clamp(pan, 0, 255); });
}

bool FakeAudioLibrary::SetPriority(int32_t channel, int32_t priority)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("SetPriority", channel, priority))) return false;
    return Each(channel, [&](Voice& v) { v.priority = std::clamp(priority, 0, 255); });
}

bool FakeAudioLibrary::SetFrequency(int32_t channel, int32_t frequency)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("SetFrequency", channel, frequency))) return false;
    // Refused instead of clamped, unlike volume, pan and priority: 50 Hz fails and leaves the
    // channel's frequency as it was.
    if (frequency < audio::kMinFrequency || frequency > audio::kMaxFrequency)
        return Fail("frequency out of range");
    return Each(channel, [&](Voice& v) { v.frequency = frequency; });
}

bool FakeAudioLibrary::SetCurrentPosition(int32_t channel, uint32_t frame)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("SetCurrentPosition", channel, frame))) return false;
    return Each(channel, [&](Voice& v) { v.frameMs = uint64_t(frame) * 1000; });
}

bool FakeAudioLibrary::SetPaused(int32_t channel, bool paused)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("SetPaused", channel, paused))) return false;
    if (channel == audio::kSystemChannel) {
        // The time up to now is counted under the old state before the switch. The voices' own
        // paused flags are not touched, so a channel paused by itself stays paused when the output
        // resumes.
        Advance();
        m_outputPaused = paused;
        return true;
    }
    return Each(channel, [&](Voice& v) { v.paused = paused; });
}

bool FakeAudioLibrary::IsPlaying(int32_t channel)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("IsPlaying", channel))) return false;
    Advance();
    const int32_t index = Resolve(channel);
    // A stale handle or a bad index simply answers false, without setting the error text.
    return index >= 0 && m_voices[size_t(index)].active;
}

bool FakeAudioLibrary::CurrentLevels(int32_t channel, float& left, float& right)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("CurrentLevels", channel))) return false;
    return Each(channel, [&](Voice& v) {
        // The sound's own loudness (full scale but for a stream given its levels) through the
        // channel's volume and pan.
        const bool heard = v.active && !v.paused && !m_outputPaused;
        const float volume = heard ? float(v.volume) / 255.0f : 0.0f;
        float source[2] = {1.0f, 1.0f};
        if (const Sound* s = v.stream ? FindStream(v.stream) : nullptr)
            source[0] = s->levels[0], source[1] = s->levels[1];
        // Pan turns down only the far side: 128 leaves both full, 192 gives left 63/127 (about
        // 0.5) and right 1, and 64 gives right 0.5 and left 1. The divisors differ so that both
        // 255 and 0 reach exact silence.
        left = source[0] * volume * (v.pan <= 128 ? 1.0f : float(255 - v.pan) / 127.0f);
        right = source[1] * volume * (v.pan >= 128 ? 1.0f : float(v.pan) / 128.0f);
    });
}

AudioStream FakeAudioLibrary::OpenStream(const std::string& path, uint32_t mode)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("OpenStream", path, mode))) return 0;
    if (!m_initialised) return Fail("the library is not initialised"), 0u;
    WavInfo info;
    std::string error;
    if (!ReadWavInfo(path, info, error)) return Fail(error), 0u;
    Sound s;
    s.frames = info.frames;
    s.rate = info.rate;
    s.loop = (mode & audio::kLoopNormal) != 0;
    s.mode = info.FormatMode();
    s.pollsLeft = m_options.streamPollsUntilReady;
    const AudioStream handle = m_nextHandle++;
    m_streams[handle] = std::move(s);
    return handle;
}

uint32_t FakeAudioLibrary::StreamLengthMs(AudioStream stream)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("StreamLengthMs", stream))) return 0;
    Sound* s = FindStream(stream);
    if (!s || NotReady(*s)) return 0;
    // At least 1, because 0 tells the caller that the stream is not ready: 20 frames at 44100 Hz
    // would round down to 0.
    return std::max<uint32_t>(1, uint32_t(s->frames * 1000 / s->rate));
}

uint32_t FakeAudioLibrary::StreamTimeMs(AudioStream stream)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("StreamTimeMs", stream))) return 0;
    Advance();
    const Sound* s = FindStream(stream);
    if (!s) return 0;
    // While the stream plays, the voice holds the position; played is only brought up to date by
    // StopVoice and SetStreamTimeMs. The result uses the file's rate, not the channel's frequency,
    // so a 44100 Hz stream played at 88200 Hz shows 2000 ms after one second.
    const uint64_t frames = s->channel >= 0 ? m_voices[size_t(s->channel)].frameMs / 1000 : s->played;
    return uint32_t(frames * 1000 / s->rate);
}

bool FakeAudioLibrary::SetStreamTimeMs(AudioStream stream, uint32_t milliseconds)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("SetStreamTimeMs", stream, milliseconds))) return false;
    Advance();
    Sound* s = FindStream(stream);
    if (!s) return Fail("no such stream");
    if (NotReady(*s)) return false;
    const uint64_t frame = uint64_t(milliseconds) * s->rate / 1000;
    if (frame >= s->frames) return Fail("time beyond the stream's end");
    // Written to both places, so the new time holds whether the stream is playing or is started
    // later: 1500 ms at 44100 Hz is frame 66150.
    s->played = frame;
    if (s->channel >= 0) m_voices[size_t(s->channel)].frameMs = frame * 1000;
    return true;
}

int32_t FakeAudioLibrary::PlayStream(int32_t channel, AudioStream stream)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("PlayStream", channel, stream))) return -1;
    if (!m_initialised) return Fail("the library is not initialised"), -1;
    Sound* s = FindStream(stream);
    if (!s) return Fail("no such stream"), -1;
    if (NotReady(*s)) return -1;
    // A stream has room for one channel only, so it leaves the old one first; StopVoice saves its
    // position, and the new channel continues from it.
    if (s->channel >= 0) StopVoice(m_voices[size_t(s->channel)]);
    const int32_t index = Take(channel);
    if (index < 0) return -1;
    Voice& v = m_voices[size_t(index)];
    v.stream = stream;
    v.frequency = int32_t(s->rate);
    v.frameMs = s->played * 1000;
    // The other half of the link to v.stream; StopStream, CloseStream and the time calls find the
    // voice through it.
    s->channel = index;
    return int32_t(v.serial << audio::kIndexBits) | index;
}

bool FakeAudioLibrary::StopStream(AudioStream stream)
{
    std::lock_guard guard(m_lock);
    if (!Call(Line("StopStream", stream))) return false;
    Advance();
    Sound* s = FindStream(stream);
    if (!s) return Fail("no such stream");
    if (s->channel >= 0) StopVoice(m_voices[size_t(s->channel)]);
    return true;
}

bool FakeAudioLibrary::CloseStream(AudioStream stream)
{
    std::unique_lock guard(m_lock);
    if (!Call(Line("CloseStream", stream))) return false;
    Sound* s = FindStream(stream);
    if (!s) return Fail("no such stream");
    if (s->channel >= 0) StopVoice(m_voices[size_t(s->channel)]);
    m_streams.erase(stream);
    // Once this returns, the owner may destroy what the callback uses, so a running call is waited
    // for; the wait releases m_lock, which the callback thread needs to finish. On that thread
    // itself the wait is skipped, since a callback that closes its own stream would wait for
    // itself for ever.
    if (!m_thread.IsCurrent()) m_changed.wait(guard, [&] { return m_inCallback != stream; });
    return true;
}

bool FakeAudioLibrary::SetStreamEndCallback(AudioStream stream, StreamEndCallback callback)
{
    std::unique_lock guard(m_lock);
    if (!Call(Line("SetStreamEndCallback", stream, callback ? "set" : "none"))) return false;
    Sound* s = FindStream(stream);
    if (!s) return Fail("no such stream");
    s->callback = std::move(callback);
    // Only a removal waits for a running call, with the same exception for the callback thread as
    // in CloseStream; setting a new callback returns at once.
    if (!s->callback && !m_thread.IsCurrent()) m_changed.wait(guard, [&] { return m_inCallback != stream; });
    return true;
}

}  // namespace platform
