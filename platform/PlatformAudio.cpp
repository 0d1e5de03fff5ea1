/*
 * Plays sounds held in memory and streams read from files or fed by the program, mixing them in
 * software to 16-bit stereo. The mixer runs in SDL's audio callback or, with the null output,
 * inside Render, and pulls each active voice through interpolating fixed-point loops. A streamer
 * thread keeps the file streams' rings filled and runs their end callbacks, so that the mixer
 * neither reads files nor calls user code. One mutex guards the shared state; each stream has a
 * second one for its file, which is taken first when both are needed. Init must succeed before
 * anything can be loaded, opened or played, and Close stops the device and the streamer before it
 * drops what they use.
 */
#include "platform/PlatformAudio.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/PlatformThread.h"

namespace platform {

// Searches for a free channel from 1 upwards and takes 0 only when the others are busy. With no
// free channel, the busy one of lowest priority gives way, but only if it lies below the default:
// channels left at the default priority are not taken over, and the answer is then -1. It is also
// -1 for a count of 0.
int32_t ChooseChannel(int32_t count, const std::function<bool(int32_t index)>& busy,
                      const std::function<int32_t(int32_t index)>& priority)
{
    for (int32_t i = 1; i < count; ++i)
        if (!busy(i)) return i;
    if (count > 0 && !busy(0)) return 0;
    int32_t chosen = -1, lowest = audio::kDefaultPriority;
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t index = i % count;  // channel 0 last here too
        // The strict comparison lets the first channel win a tie: with 4 channels and priorities
        // 5, 3, 3, 9 for channels 0 to 3, all below the default, channel 1 is chosen.
        if (priority(index) < lowest) {
            lowest = priority(index);
            chosen = index;
        }
    }
    return chosen;
}

uint32_t WavInfo::FormatMode() const
{
    return (bits == 8 ? audio::k8Bits : audio::k16Bits) | (channels == 2 ? audio::kStereo : audio::kMono);
}

namespace {

// The highest rate a sound file or a fed stream may have.
constexpr uint32_t kMaxStreamRate = 1000000;

// Opens a sound file and checks what the mixer can play of it.
SNDFILE* OpenSoundFile(const std::string& path, WavInfo& info, std::string& error)
{
    // libsndfile wants a zeroed SF_INFO when it opens a file for reading.
    SF_INFO sf{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sf);
    if (!file) {
        // There is no handle to ask after a failed open; with null, libsndfile reports the error
        // of the last open.
        error = path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    // From here on the file is open, so each refusal has to close it. On success the caller owns
    // the handle.
    auto refuse = [&](const std::string& why) -> SNDFILE* {
        sf_close(file);
        error = path + ": " + why;
        return nullptr;
    };
    if (sf.channels < 1 || sf.channels > 2)
        return refuse(std::to_string(sf.channels) + " channels (only mono and stereo play)");
    if (sf.samplerate <= 0 || uint32_t(sf.samplerate) > kMaxStreamRate)
        return refuse("sample rate " + std::to_string(sf.samplerate) + " out of range");
    if (sf.frames < 0 || uint64_t(sf.frames) > audio::kMaxFrames)
        return refuse(std::to_string(sf.frames) + " frames (at most " + std::to_string(audio::kMaxFrames) +
                      ")");
    const int subtype = sf.format & SF_FORMAT_SUBMASK;
    info.frames = uint64_t(sf.frames);
    info.rate = uint32_t(sf.samplerate);
    info.channels = uint16_t(sf.channels);
    // Tells only how the file stores its samples. They are read as 16-bit values whatever this
    // says.
    info.bits = (subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8) ? 8 : 16;
    return file;
}

}  // namespace

bool ReadWavInfo(const std::string& path, WavInfo& info, std::string& error)
{
    SNDFILE* file = OpenSoundFile(path, info, error);
    if (!file) return false;
    sf_close(file);
    return true;
}

bool ReadWav(const std::string& path, WavInfo& info, std::vector<int16_t>& samples, std::string& error)
{
    SNDFILE* file = OpenSoundFile(path, info, error);
    if (!file) return false;
    // The samples are interleaved, so a stereo file of 1000 frames takes 2000 values.
    samples.assign(size_t(info.frames) * info.channels, 0);
    // An empty file is not read at all and gives a valid sound of no frames.
    const sf_count_t got = info.frames ? sf_readf_short(file, samples.data(), sf_count_t(info.frames)) : 0;
    sf_close(file);
    if (got < 0) {
        error = path + ": unreadable sound data";
        return false;
    }
    // A data block shorter than its header says holds only what is there.
    info.frames = uint64_t(got);
    samples.resize(size_t(info.frames) * info.channels);
    return true;
}

namespace {

// The most frames mixed in one pass. The sum buffers and the stream scratch are sized from it at
// Init, so it bounds what MixVoice may be asked for.
constexpr uint32_t kChunkFrames = 1024;
constexpr int32_t kGainOne = 1024;  // gains are fixed point with 10 fraction bits

// A whole sound in memory, shared by the sample table and the voices that play it.
struct SampleData {
    WavInfo info;
    uint32_t mode = 0;
    std::vector<int16_t> data;
    float minDistance = 1.0f, maxDistance = 1000000000.0f;
};

// Frames read ahead for a stream, in the file's own format.
struct Ring {
    // A circular buffer: `read` is the oldest frame and the next one is written at (read + count)
    // % capacity. Positions and sizes count frames, so a place in `data` is the frame times the
    // channels. Reset must give it a capacity above 0 before frames pass through, because Pop
    // divides by it.
    std::vector<int16_t> data;
    uint32_t capacity = 0, read = 0, count = 0, channels = 1;

    void Reset(uint32_t frames, uint32_t ch)
    {
        capacity = frames;
        channels = ch;
        data.assign(size_t(frames) * ch, 0);
        read = count = 0;
    }
    uint32_t Space() const { return capacity - count; }
    // Appends frames, in two runs where they cross the end of the buffer. With capacity 8, read 6
    // and count 1, three frames go to index 7 and then to 0 and 1. The caller must not push more
    // than Space(), since unread frames would be overwritten.
    void Push(const int16_t* src, uint32_t frames)
    {
        for (uint32_t done = 0; done < frames;) {
            const uint32_t at = (read + count) % capacity;
            const uint32_t run = std::min(frames - done, capacity - at);
            std::memcpy(&data[size_t(at) * channels], src + size_t(done) * channels,
                        size_t(run) * channels * 2);
            count += run;
            done += run;
        }
    }
    // Reads from the oldest frame without removing anything. The mixer looks further ahead than it
    // consumes, as interpolation needs the frame after the current one, and calls Pop afterwards
    // for the frames it has passed.
    void Copy(int16_t* dst, uint32_t frames) const
    {
        for (uint32_t done = 0; done < frames;) {
            const uint32_t at = (read + done) % capacity;
            const uint32_t run = std::min(frames - done, capacity - at);
            std::memcpy(dst + size_t(done) * channels, &data[size_t(at) * channels],
                        size_t(run) * channels * 2);
            done += run;
        }
    }
    void Pop(uint32_t frames)
    {
        read = (read + frames) % capacity;
        count -= frames;
    }
    void Clear() { read = count = 0; }
};

// One open stream, from a file or fed by QueuePcm, in which case `file` stays null. The table, the
// playing voice and the streamer's work list share it, and the file closes with the last of them.
struct StreamData {
    ~StreamData()
    {
        if (file) sf_close(file);
    }
    AudioStream handle = 0;
    WavInfo info;
    bool loop = false;
    std::mutex fileLock;  // the file and its position; taken before the mixer's lock
    SNDFILE* file = nullptr;
    // The rest is guarded by the mixer's lock.
    Ring ring;
    bool fileEnded = false;  // every frame of the file is in the ring (never for a loop)
    // Goes on growing through the rounds of a loop; StreamTimeMs folds it back into the file's
    // length.
    uint64_t played = 0;     // frames the mixer took since the start of the file
    // Set by the mixer when the last frame has been played and taken back by the streamer, which
    // then runs the callback. A seek in between cancels it.
    bool endPending = false;
    // Tells a thread that still holds the stream that it has left the table, so that no more
    // frames or callbacks are delivered.
    bool closed = false;
    // The index of the voice playing this stream, -1 for none. It mirrors Voice::stream, and the
    // two must change together.
    int32_t channel = -1;
    AudioLibrary::StreamEndCallback callback;
};

// One mixing channel. While it is active it holds either a sample or a stream; a paused voice
// stays active and keeps its channel.
struct Voice {
    bool active = false, paused = false;
    std::shared_ptr<SampleData> sample;
    std::shared_ptr<StreamData> stream;
    AudioSample sampleHandle = 0;
    // For a sample this counts from its start. For a stream it counts from the oldest frame in the
    // ring, so it drops whenever frames are popped.
    uint64_t pos = 0;  // frames, 32 fraction bits
    int32_t frequency = 0, volume = audio::kDefaultVolume, pan = audio::kCentrePan,
            priority = audio::kDefaultPriority;
    // Goes up each time the channel is taken, which makes the handles of earlier sounds stale. It
    // is 0 until the first use.
    uint32_t serial = 0;
    float levelLeft = 0, levelRight = 0;
    AudioVector position, velocity;
};

// Handles of a table: a serial in the high 16 bits, the slot + 1 in the low ones.
template <class T>
class HandleTable {
public:
    // Puts the item into the first empty slot, or a new one, and returns its handle; 0 means the
    // table is full. The first item of a fresh table gets 0x00010001. After its removal the same
    // slot gives 0x00020001, and the old handle finds nothing.
    uint32_t Add(std::shared_ptr<T> item)
    {
        size_t i = 0;
        while (i < m_slots.size() && m_slots[i].item) ++i;
        if (i == m_slots.size()) {
            // The slot number plus one has to fit into 16 bits, so 0xFFFE is the last usable
            // index.
            if (i >= 0xFFFF) return 0;
            m_slots.push_back({});
        }
        Slot& s = m_slots[i];
        // The serial wraps from 0xFFFF to 1 and skips 0.
        s.serial = uint16_t(s.serial + 1 == 0x10000 ? 1 : s.serial + 1);
        s.item = std::move(item);
        return uint32_t(s.serial) << 16 | uint32_t(i + 1);
    }
    std::shared_ptr<T> Find(uint32_t handle) const
    {
        // For a handle whose low half is 0 this wraps to the largest value; the next test refuses
        // it before any slot is touched.
        const uint32_t i = (handle & 0xFFFF) - 1;
        if ((handle & 0xFFFF) == 0 || i >= m_slots.size() || m_slots[i].serial != handle >> 16)
            return nullptr;
        // Null as well for an item that was removed while its slot has not been used again, since
        // the serial still matches then.
        return m_slots[i].item;
    }
    bool Remove(uint32_t handle)
    {
        if (!Find(handle)) return false;
        m_slots[(handle & 0xFFFF) - 1].item.reset();
        return true;
    }
    // The slots and their serials stay, so handles given out before a Close are not mistaken for
    // items added after the next Init.
    void Clear()
    {
        for (Slot& s : m_slots) s.item.reset();
    }
    template <class F>
    void ForEach(F f) const
    {
        for (const Slot& s : m_slots)
            if (s.item) f(s.item);
    }

private:
    struct Slot {
        std::shared_ptr<T> item;
        uint16_t serial = 0;
    };
    std::vector<Slot> m_slots;
};

// A voice adds at most 2^25 to a side of a frame (a full-scale sample at gain one): 64 voices
// fill a 32-bit sum, so more are summed 64 at a time and the partial sums added in 64 bits.
constexpr uint32_t kVoicesPerSum = 64;

// One output frame of a source at the frame a, interpolated towards b by f (15 bits).
template <int C, bool Lerp>
inline void MixFrame(const int16_t* a, const int16_t* b, int32_t f, int32_t gl, int32_t gr, int32_t* acc,
                     int32_t& peakL, int32_t& peakR)
{
    // A mono source feeds both sides with the same value.
    int32_t l = a[0], r;
    // The largest product, 65535 * 32767 = 2147385345, still fits into 32 bits, which is why f has
    // 15 bits and not 16. The result lies between the two samples.
    if constexpr (Lerp) l += ((b[0] - a[0]) * f) >> 15;
    if constexpr (C == 2) {
        r = a[1];
        if constexpr (Lerp) r += ((b[1] - a[1]) * f) >> 15;
    } else {
        r = l;
    }
    acc[0] += l * gl;
    acc[1] += r * gr;
    // Peaks are taken before the gain; MixVoice applies it once to the final peak.
    peakL = std::max(peakL, l < 0 ? -l : l);
    peakR = std::max(peakR, r < 0 ? -r : r);
}

// Mixes n frames while every frame index and its successor lie inside the data.
template <int C, bool Lerp>
void MixRun(const int16_t* d, uint64_t& pos, uint64_t step, uint32_t n, int32_t gl, int32_t gr, int32_t* acc,
            int32_t& peakL, int32_t& peakR)
{
    uint64_t p = pos;
    int32_t pl = peakL, pr = peakR;
    for (uint32_t k = 0; k < n; ++k) {
        const int16_t* a = d + (p >> 32) * C;
        // Takes the upper 15 bits of the position's 32-bit fraction: for position 1.5 the weight
        // is 16384 of 32768, half way to the next frame.
        MixFrame<C, Lerp>(a, a + C, int32_t((p >> 17) & 0x7FFF), gl, gr, acc + 2 * k, pl, pr);
        p += step;
    }
    pos = p;
    peakL = pl;
    peakR = pr;
}

// What MixSource reads from: a whole sample, or the frames copied out of a stream's ring for one
// block.
struct Source {
    const int16_t* data;
    uint64_t frames;
    bool loop;  // the frame after the last is the first
    bool tail;  // no frame comes after the last: it is repeated for the interpolation
};

// Mixes up to n frames of a voice from a source; returns the frames mixed (fewer when the
// source ran out: at its end, or at the last frame read so far of a stream).
template <int C, bool Lerp>
uint32_t MixSource(const Source& s, uint64_t& pos, uint64_t step, uint32_t n, int32_t gl, int32_t gr,
                   int32_t* acc, int32_t& peakL, int32_t& peakR)
{
    uint32_t done = 0;
    // Each round wraps a loop, mixes a run that needs no end checks, or handles the last frame
    // alone. `pos` always ends at the next frame to play, so the following call continues without
    // a gap.
    while (done < n) {
        const uint64_t i = pos >> 32;
        if (i >= s.frames) {
            // An empty source stops here even when it loops. This also keeps s.frames - 1 below
            // from wrapping.
            if (!s.loop || s.frames == 0) break;
            // The remainder is used because a fast step can jump over a short loop more than once.
            // The fraction is kept so that the pitch does not waver at the seam.
            pos = ((i % s.frames) << 32) | (pos & 0xFFFFFFFFu);
            continue;
        }
        // Positions below this have a successor inside the data. A source of one frame has none,
        // so it goes through the last-frame branch each time.
        const uint64_t end = (s.frames - 1) << 32;
        if (pos < end) {
            // Counts the steps that start below the end. With 4 frames, position 0 and step 1.5
            // the end is 3.0, and the frames at 0 and 1.5 give a count of 2. The step must not be
            // 0, as it is the divisor.
            const uint32_t count = uint32_t(std::min<uint64_t>(n - done, (end - 1 - pos) / step + 1));
            MixRun<C, Lerp>(s.data, pos, step, count, gl, gr, acc + 2 * done, peakL, peakR);
            done += count;
            continue;
        }
        if (!s.loop && !s.tail) break;  // the next frame is not read yet
        // The last frame blends into the first one in a loop, so the seam is smooth; otherwise it
        // blends into itself and holds its value.
        const int16_t* a = s.data + (s.frames - 1) * C;
        MixFrame<C, Lerp>(a, s.loop ? s.data : a, int32_t((pos >> 17) & 0x7FFF), gl, gr, acc + 2 * done,
                          peakL, peakR);
        pos += step;
        ++done;
    }
    return done;
}

using MixFn = uint32_t (*)(const Source&, uint64_t&, uint64_t, uint32_t, int32_t, int32_t, int32_t*, int32_t&,
                           int32_t&);

// Chooses the loop once per voice and block, so that the channel count and the interpolation are
// not tested for every frame.
MixFn PickMix(uint16_t channels, bool lerp)
{
    if (channels == 2) return lerp ? MixSource<2, true> : MixSource<2, false>;
    return lerp ? MixSource<1, true> : MixSource<1, false>;
}

// Serials have 19 bits, and 0x7FFFF is followed by 1. Zero is left out because Resolve reads a
// channel argument with serial 0 as a plain index.
uint32_t NextSerial(uint32_t serial)
{
    serial = (serial + 1) & 0x7FFFF;
    return serial ? serial : 1;
}

}  // namespace

// All that the library's threads share. Apart from EnsureSdlAudio's callers, who hold it too, the
// helpers that touch voices or the error text also expect `lock` to be held and must not take it
// again, since the mutex is not recursive.
struct MixerAudioLibrary::State {
    std::mutex lock;  // everything below, taken by the callers, the device and the streamer
    AudioOutputType output = AudioOutputType::Device;
    AudioMixerType mixer = AudioMixerType::Quality;
    int32_t driver = 0, bufferMs = 100, minHardware = 0, maxHardware = 0;
    bool initialised = false;
    int32_t rate = 44100;
    std::string error;
    std::vector<Voice> voices;
    bool outputPaused = false;
    HandleTable<SampleData> samples;
    HandleTable<StreamData> streams;
    std::vector<int32_t> acc;   // the sum of up to kVoicesPerSum voices
    std::vector<int64_t> wide;  // the sum of the partial sums, past kVoicesPerSum voices
    // A stream's frames for one block, sized at Init for the fastest step a stream can take, so
    // that mixing never allocates.
    std::vector<int16_t> scratch;
    // Frames mixed since Init, silence of a paused output included.
    uint64_t mixedFrames = 0;
    std::condition_variable mixed;
    float distanceFactor = 1.0f, rolloffFactor = 1.0f;
    AudioVector listener[4];

    bool sdlAudio = false;  // we hold SDL's audio subsystem
    SDL_AudioDeviceID device = 0;

    Thread streamer;
    // The _any variant is needed because only it can wait with a stop token.
    std::condition_variable_any streamWake;
    // Raised by the mixer when a ring runs low or a stream has ended; the streamer lowers it
    // before it looks at the streams.
    bool streamWork = false;
    // The stream whose end callback is running right now, null for none. Those who remove a stream
    // or its callback wait on `callbackDone` until it is another.
    const StreamData* inCallback = nullptr;
    std::condition_variable callbackDone;

    bool Fail(const std::string& why) { return Fail(why, false); }
    template <class T>
    T Fail(const std::string& why, T value)
    {
        error = why;
        return value;
    }
    bool EnsureSdlAudio()
    {
        // SDL counts the starts of a subsystem, so it is started once at most and the destructor
        // gives back exactly that one. Close leaves it running.
        if (!sdlAudio && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) sdlAudio = true;
        return sdlAudio;
    }

    // The index a channel argument names, or -1 (out of range, or a handle gone stale).
    int32_t Resolve(int32_t channel) const
    {
        if (channel < 0) return -1;
        const int32_t index = channel & audio::kIndexMask;
        const uint32_t serial = uint32_t(channel) >> audio::kIndexBits;
        if (index >= int32_t(voices.size())) return -1;
        if (serial != 0 && serial != voices[size_t(index)].serial) return -1;
        return index;
    }
    // Runs f on the named voice or, for kAllChannels, on every voice, busy or not. f runs under
    // the mixer's lock and has no way to report a failure itself.
    template <class F>
    bool Each(int32_t channel, F f)
    {
        if (!initialised) return Fail("the library is not initialised");
        if (channel == audio::kAllChannels) {
            for (Voice& v : voices) f(v);
            return true;
        }
        const int32_t index = Resolve(channel);
        if (index < 0) return Fail("no such channel: " + std::to_string(channel));
        f(voices[size_t(index)]);
        return true;
    }
    // The channel a play call takes: a free one, or the plain index it was given.
    int32_t TakeChannel(int32_t channel)
    {
        int32_t index = -1;
        if (channel == audio::kFreeChannel)
            index = ChooseChannel(
                int32_t(voices.size()), [&](int32_t i) { return voices[size_t(i)].active; },
                [&](int32_t i) { return voices[size_t(i)].priority; });
        else if (channel >= 0 && channel < int32_t(voices.size()))
            index = channel;
        if (index < 0) {
            Fail(channel == audio::kFreeChannel ? "every channel is busy" : "no such channel");
            return -1;
        }
        Voice& v = voices[size_t(index)];
        // The old sound has to be detached before the voice is overwritten; otherwise its stream
        // would still name this channel and a later StopStream would silence the new sound.
        Stop(v);
        const uint32_t serial = NextSerial(v.serial);
        // Volume, pan, priority and position go back to their defaults, and only the serial is
        // carried on.
        v = Voice{};
        v.serial = serial;
        return index;
    }
    int32_t Handle(int32_t index) const
    {
        return int32_t(voices[size_t(index)].serial << audio::kIndexBits) | index;
    }
    // Ends what the voice plays and unlinks a stream from it. The serial stays, so the handle
    // remains valid and IsPlaying answers false until the channel is taken again. No stream end is
    // announced: that is left to MixVoice.
    static void Stop(Voice& v)
    {
        if (v.stream && v.stream->channel >= 0) v.stream->channel = -1;
        v.active = false;
        v.sample.reset();
        v.stream.reset();
        v.levelLeft = v.levelRight = 0;
    }
    // The source frames to advance per output frame, with 32 fraction bits: 22050 Hz on a 44100 Hz
    // output gives 0x80000000, half a frame.
    uint64_t StepOf(int32_t frequency) const
    {
        return (uint64_t(uint32_t(frequency)) << 32) / uint32_t(rate);
    }

    void Mix(int16_t* out, uint32_t frames);
    void MixVoice(Voice& v, int32_t* accum, uint32_t frames);
    void FillLocked(StreamData& s);  // with the stream's file lock held, not the mixer's
    void StreamerBody(std::stop_token stop);
    void CloseDevice();
    void RemoveStream(const std::shared_ptr<StreamData>& s, std::unique_lock<std::mutex>& held);
};

// Writes interleaved stereo frames with the mixer's lock held. Active voices are summed block by
// block in 32 bits and scaled back to 16 bits with clipping.
void MixerAudioLibrary::State::Mix(int16_t* out, uint32_t frames)
{
    // Cleared once per call and not per block, so the levels are the peaks over everything this
    // call mixes.
    for (Voice& v : voices) v.levelLeft = v.levelRight = 0;
    mixedFrames += frames;
    // A paused output writes silence and leaves the voices where they are, but the frames still
    // count, so WaitForMixedFrames goes on.
    if (outputPaused) {
        std::memset(out, 0, size_t(frames) * 4);
        return;
    }
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(kChunkFrames, frames - done);
        std::fill(acc.begin(), acc.begin() + 2 * n, 0);
        uint32_t summed = 0;
        bool widened = false;
        // Adds the partial sum to the wide one and starts the next.
        const auto widen = [&] {
            // The first partial sum ignores what an earlier block left in the wide buffer. With 65
            // voices, 64 are moved here, and the last one follows in the final call below.
            for (uint32_t k = 0; k < 2 * n; ++k) wide[k] = (widened ? wide[k] : 0) + acc[k];
            std::fill(acc.begin(), acc.begin() + 2 * n, 0);
            widened = true;
            summed = 0;
        };
        for (Voice& v : voices) {
            if (!v.active || v.paused) continue;
            if (summed == kVoicesPerSum) widen();
            MixVoice(v, acc.data(), n);
            ++summed;
        }
        int16_t* o = out + size_t(done) * 2;
        if (!widened) {
            // The shift takes the 10 fraction bits of the gain away again. Clipping comes after
            // the whole sum, so loud voices that cancel each other stay undistorted.
            for (uint32_t k = 0; k < 2 * n; ++k) o[k] = int16_t(std::clamp(acc[k] >> 10, -32768, 32767));
        } else {
            widen();
            for (uint32_t k = 0; k < 2 * n; ++k)
                o[k] = int16_t(std::clamp<int64_t>(wide[k] >> 10, -32768, 32767));
        }
        done += n;
    }
}

// Adds one block of a voice to the sum and moves its position on. A sample that runs out stops
// here; a stream also hands the frames it passed back to its ring and asks the streamer for more.
void MixerAudioLibrary::State::MixVoice(Voice& v, int32_t* accum, uint32_t frames)
{
    // Pan keeps the near side at full strength and fades the far one.
    const int32_t leftPan = v.pan <= 128 ? 128 : (255 - v.pan) * 128 / 127;
    // Pan 128 gives 128 on both sides, pan 0 gives 128 left and 0 right, and pan 192 gives 63 left
    // and 128 right.
    const int32_t rightPan = v.pan >= 128 ? 128 : v.pan;
    // Volume 255 on the stronger side gives 1024, gain one, and volume 128 gives 514. Neither side
    // can exceed gain one, which the limit of voices per sum relies on.
    const int32_t gl = v.volume * kGainOne * leftPan / (255 * 128);
    const int32_t gr = v.volume * kGainOne * rightPan / (255 * 128);
    const uint64_t step = StepOf(v.frequency);
    const bool lerp = mixer == AudioMixerType::Quality;
    int32_t peakL = 0, peakR = 0;
    if (v.sample) {
        const SampleData& s = *v.sample;
        const Source src{s.data.data(), s.info.frames, (s.mode & audio::kLoopNormal) != 0, true};
        const uint32_t done =
            PickMix(s.info.channels, lerp)(src, v.pos, step, frames, gl, gr, accum, peakL, peakR);
        // A loop that has frames fills the block and never gets here.
        if (done < frames) Stop(v);
    } else if (v.stream) {
        StreamData& s = *v.stream;
        // The whole frames the block moves over, plus the current one and its successor for the
        // interpolation: 1024 output frames at step 1.0 from position 0 ask for 1026.
        const uint64_t need = ((v.pos + step * frames) >> 32) + 2;
        const uint32_t avail =
            uint32_t(std::min<uint64_t>({s.ring.count, need, scratch.size() / s.info.channels}));
        s.ring.Copy(scratch.data(), avail);
        // The last copied frame ends the sound only when the file is read out and the ring holds
        // nothing further. Otherwise a dry ring means a late refill: the rest of the block stays
        // silent and the voice goes on later.
        const bool tail = s.fileEnded && avail == s.ring.count;
        const Source src{scratch.data(), avail, false, tail};
        const uint32_t done =
            PickMix(s.info.channels, lerp)(src, v.pos, step, frames, gl, gr, accum, peakL, peakR);
        // Only frames wholly behind the position leave the ring. Ending at 1023.5 pops 1023 and
        // leaves position 0.5, so the frame being blended is still there for the next block. A
        // fast step may land past the copied frames; the excess then stays in the position.
        const uint32_t consumed = uint32_t(std::min<uint64_t>(v.pos >> 32, avail));
        s.ring.Pop(consumed);
        v.pos -= uint64_t(consumed) << 32;
        s.played += consumed;
        if (done < frames && tail) {
            // The callback cannot run here, since the mixer's lock is held and the audio thread
            // must not wait for user code. The streamer is told instead.
            s.endPending = true;
            streamWork = true;
            // Half empty is early enough to ask for a refill while the other half still plays.
            Stop(v);
        } else if (!s.fileEnded && s.ring.count < s.ring.capacity / 2) {
            streamWork = true;
        }
    }
    if (!v.active) return;  // it has ended: silent now
    // The peak as a share of full scale after volume and pan: 16384 at gain 1024 gives 0.5. The
    // maximum joins the blocks of one Mix call.
    v.levelLeft = std::max(v.levelLeft, float(peakL) * float(gl) / (32768.0f * kGainOne));
    v.levelRight = std::max(v.levelRight, float(peakR) * float(gr) / (32768.0f * kGainOne));
}

// Tops up a stream's ring from its file. The mixer's lock is held only to look at the ring and to
// push, not during the read, so the audio callback need not wait for the disk.
void MixerAudioLibrary::State::FillLocked(StreamData& s)
{
    uint32_t space;
    {
        std::lock_guard guard(lock);
        if (s.closed || s.fileEnded || !s.file) return;
        // This stays valid without the lock: for a file stream, frames are pushed only under its
        // file lock, which the caller holds, and the mixer can only make more room.
        space = s.ring.Space();
    }
    // Leaves small gaps alone: a ring of 44100 frames is refilled once 11025 are free.
    if (space < s.ring.capacity / 4) return;
    std::vector<int16_t> buffer(size_t(space) * s.info.channels);
    uint32_t got = 0;
    bool ended = false, rewound = false;
    while (got < space) {
        const sf_count_t n =
            sf_readf_short(s.file, buffer.data() + size_t(got) * s.info.channels, space - got);
        if (n > 0) {
            got += uint32_t(n);
            rewound = false;
            continue;
        }
        // The end of the file: a loop starts over (unless nothing comes after a rewind either),
        // anything else has all its frames read.
        if (!s.loop || rewound || sf_seek(s.file, 0, SEEK_SET) < 0) {
            ended = true;
            break;
        }
        rewound = true;
    }
    std::lock_guard guard(lock);
    // The stream may have been closed while the file was being read.
    if (s.closed) return;
    s.ring.Push(buffer.data(), got);
    if (ended) s.fileEnded = true;
}

// Each round fills the rings first and then runs the pending end callbacks. It starts when the
// mixer asks for work and otherwise after 20 ms, so a stream is looked at even without a request.
void MixerAudioLibrary::State::StreamerBody(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        std::vector<std::shared_ptr<StreamData>> list;
        {
            std::unique_lock guard(lock);
            streamWake.wait_for(guard, stop, std::chrono::milliseconds(20), [&] { return streamWork; });
            streamWork = false;
            // The shared pointers keep the streams alive while the round works without the mixer's
            // lock.
            streams.ForEach([&](const std::shared_ptr<StreamData>& s) { list.push_back(s); });
        }
        if (stop.stop_requested()) break;
        for (auto& s : list) {
            // The file lock comes before the mixer's lock that FillLocked takes. The reverse order
            // could deadlock with SetStreamTimeMs.
            std::lock_guard file(s->fileLock);
            FillLocked(*s);
        }
        for (auto& s : list) {
            AudioLibrary::StreamEndCallback callback;
            {
                std::lock_guard guard(lock);
                if (!s->endPending) continue;
                s->endPending = false;
                if (s->closed || !s->callback) continue;
                callback = s->callback;
                // Set under the same lock as the check of `closed`: a closing thread has either
                // marked the stream already, and no callback starts, or it sees this value and
                // waits.
                inCallback = s.get();
            }
            // Called with no lock held, so the callback may use the library, for example to close
            // this stream or start another. It runs on the streamer's thread and delays refills
            // while it lasts.
            callback(s->handle);
            {
                std::lock_guard guard(lock);
                inCallback = nullptr;
            }
            callbackDone.notify_all();
        }
    }
}

// Stops the stream, marks it closed and takes it out of the table before the wait, which releases
// the lock for a while. The caller must pass a reference of its own and not the table's, since the
// table's is dropped here.
void MixerAudioLibrary::State::RemoveStream(const std::shared_ptr<StreamData>& s,
                                            std::unique_lock<std::mutex>& held)
{
    if (s->channel >= 0) Stop(voices[size_t(s->channel)]);
    s->closed = true;
    s->callback = nullptr;
    streams.Remove(s->handle);
    // A callback of the stream that is running now ends before the stream is gone, unless it is
    // the callback itself that closes it.
    if (!streamer.IsCurrent()) callbackDone.wait(held, [&] { return inCallback != s.get(); });
}

// Must be called without the mixer's lock: the running callback needs that lock to finish, and SDL
// waits for the callback.
void MixerAudioLibrary::State::CloseDevice()
{
    if (device) SDL_CloseAudioDevice(device);  // waits for a callback that runs
    device = 0;
}

namespace {

// Runs on SDL's audio thread. The length is in bytes, 4 to a stereo frame. The waiters are woken
// after the lock is released, so they do not wake only to block on it.
void DeviceCallback(void* user, Uint8* stream, int length)
{
    auto* s = static_cast<MixerAudioLibrary::State*>(user);
    {
        std::lock_guard guard(s->lock);
        s->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4);
    }
    s->streamWake.notify_all();
    s->mixed.notify_all();
}

}  // namespace

MixerAudioLibrary::MixerAudioLibrary() : m(std::make_unique<State>()) {}

MixerAudioLibrary::~MixerAudioLibrary()
{
    // The device has to be gone before SDL's audio subsystem is given back.
    Close();
    if (m->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Lets the caller drive the mixer by hand when no device does. The buffer must hold two samples
// per frame. As with the device, the streamer is woken afterwards because the mixing may have
// drained a ring.
bool MixerAudioLibrary::Render(int16_t* stereo, uint32_t frames)
{
    {
        std::lock_guard guard(m->lock);
        if (!m->initialised || m->output != AudioOutputType::Null)
            return m->Fail("rendering needs the initialised null output");
        if (frames == 0) return true;
        m->Mix(stereo, frames);
    }
    m->streamWake.notify_all();
    m->mixed.notify_all();
    return true;
}

// Waits until that many frames were mixed since Init and returns false on a timeout. With the null
// output the count moves only through Render, so another thread has to render meanwhile.
bool MixerAudioLibrary::WaitForMixedFrames(uint64_t frames, uint32_t timeoutMs)
{
    std::unique_lock guard(m->lock);
    return m->mixed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                             [&] { return m->mixedFrames >= frames; });
}

uint64_t MixerAudioLibrary::MixedFrames()
{
    std::lock_guard guard(m->lock);
    return m->mixedFrames;
}

float MixerAudioLibrary::Version() { return audio::kVersion; }

bool MixerAudioLibrary::SetOutput(AudioOutputType output)
{
    std::lock_guard guard(m->lock);
    if (m->initialised) return m->Fail("the output is chosen before initialisation");
    if (output != AudioOutputType::Null && output != AudioOutputType::Device)
        return m->Fail("unknown output");
    m->output = output;
    return true;
}

AudioOutputType MixerAudioLibrary::Output()
{
    std::lock_guard guard(m->lock);
    return m->output;
}

int32_t MixerAudioLibrary::DriverCount() { return 1; }

std::string MixerAudioLibrary::DriverName(int32_t driver)
{
    std::lock_guard guard(m->lock);
    if (driver != 0) return std::string();
    if (m->output == AudioOutputType::Null) return "null output";
    // Asking for the name may start SDL's audio subsystem, because SDL has no current driver
    // before that.
    const char* name = m->EnsureSdlAudio() ? SDL_GetCurrentAudioDriver() : nullptr;
    return name && *name ? std::string(name) : std::string("SDL audio");
}

bool MixerAudioLibrary::DriverCaps(int32_t driver, uint32_t& caps)
{
    std::lock_guard guard(m->lock);
    if (driver != 0) return m->Fail("no such driver: " + std::to_string(driver));
    caps = 0;  // no hardware 3-D, no EAX
    return true;
}

bool MixerAudioLibrary::SetDriver(int32_t driver)
{
    std::lock_guard guard(m->lock);
    if (m->initialised) return m->Fail("the driver is chosen before initialisation");
    if (driver != 0) return m->Fail("no such driver: " + std::to_string(driver));
    m->driver = driver;
    return true;
}

bool MixerAudioLibrary::SetMixer(AudioMixerType mixer)
{
    std::lock_guard guard(m->lock);
    if (mixer != AudioMixerType::Plain && mixer != AudioMixerType::Quality) return m->Fail("unknown mixer");
    // Allowed while sounds play: MixVoice reads the choice for each block.
    m->mixer = mixer;
    return true;
}

bool MixerAudioLibrary::SetMinHardwareChannels(int32_t count)
{
    std::lock_guard guard(m->lock);
    if (m->initialised || count < 0) return m->Fail("hardware channels are set before initialisation");
    m->minHardware = count;
    return true;
}

bool MixerAudioLibrary::SetMaxHardwareChannels(int32_t count)
{
    std::lock_guard guard(m->lock);
    if (m->initialised || count < 0) return m->Fail("hardware channels are set before initialisation");
    m->maxHardware = count;
    return true;
}

bool MixerAudioLibrary::SetBufferSize(int32_t milliseconds)
{
    std::lock_guard guard(m->lock);
    if (m->initialised) return m->Fail("the buffer size is set before initialisation");
    if (milliseconds < 10 || milliseconds > 1000) return m->Fail("buffer size out of range");
    m->bufferMs = milliseconds;
    return true;
}

// Sets up voices and buffers, opens the device, starts the streamer and only then lets the device
// run. The number of voices is fixed until Close, so indices stay valid in between. The flags are
// ignored.
bool MixerAudioLibrary::Init(int32_t rate, int32_t softwareChannels, uint32_t flags)
{
    (void)flags;
    AudioOutputType output;
    // The device block starts at 256 frames and doubles while it fits into the buffer time: 100 ms
    // at 44100 Hz is 4410 frames, which gives 4096.
    uint32_t block = 256;
    {
        std::lock_guard guard(m->lock);
        if (m->initialised) return m->Fail("the library is initialised already");
        if (rate < 8000 || rate > 192000) return m->Fail("mixing rate out of range: " + std::to_string(rate));
        if (softwareChannels < 1 || softwareChannels > audio::kIndexMask + 1)
            return m->Fail("channel count out of range: " + std::to_string(softwareChannels));
        // Has to be set before the scratch size below, because StepOf divides by it.
        m->rate = rate;
        m->voices.assign(size_t(softwareChannels), Voice{});
        m->acc.assign(2 * kChunkFrames, 0);
        m->wide.assign(2 * kChunkFrames, 0);
        // A block's frames at the fastest step, from a position inside the first frame, with the
        // frames its last interpolation reads; in stereo.
        const uint64_t fastest = m->StepOf(int32_t(std::max<uint32_t>(audio::kMaxFrequency, kMaxStreamRate)));
        m->scratch.assign(size_t((fastest * (kChunkFrames + 1) >> 32) + 3) * 2, 0);
        m->outputPaused = false;
        m->mixedFrames = 0;
        m->initialised = true;
        output = m->output;
        while (block * 2 <= uint64_t(rate) * uint32_t(m->bufferMs) / 1000) block *= 2;
    }
    if (output == AudioOutputType::Device) {
        std::string error;
        {
            std::lock_guard guard(m->lock);
            if (!m->EnsureSdlAudio()) error = SDL_GetError();
        }
        if (error.empty()) {
            SDL_AudioSpec want{}, have{};
            want.freq = rate;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = Uint16(block);
            want.callback = DeviceCallback;
            want.userdata = m.get();
            // The last 0 allows SDL no deviation from the wanted format, so it converts where the
            // hardware differs and Mix can count on its own rate and stereo. A new device starts
            // paused.
            m->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (!m->device) error = SDL_GetError();
        }
        if (!error.empty()) {
            std::lock_guard guard(m->lock);
            // Back to the state before the call, so Init can be tried again, for instance with the
            // null output. The streamer is not running yet and needs no stop.
            m->initialised = false;
            m->voices.clear();
            return m->Fail(error);
        }
    }
    m->streamer.Start([s = m.get()](std::stop_token stop) { s->StreamerBody(stop); }, "Audio streamer");
    // Let go last, when a streamer is there to answer the first request for frames.
    if (m->device) SDL_PauseAudioDevice(m->device, 0);
    return true;
}

// Does nothing when the library is not initialised, so calling it again is harmless.
void MixerAudioLibrary::Close()
{
    {
        std::lock_guard guard(m->lock);
        if (!m->initialised) return;
    }
    // The device and the streamer end before the lock is taken, because both need that lock to
    // finish their current work. Afterwards neither can touch the voices cleared below.
    m->CloseDevice();
    m->streamer.RequestStop();
    m->streamer.Join();
    std::lock_guard guard(m->lock);
    for (Voice& v : m->voices) State::Stop(v);
    m->streams.ForEach([](const std::shared_ptr<StreamData>& s) {
        // Another thread may still hold a stream it is opening or seeking; the mark keeps it from
        // filling that stream any further.
        s->closed = true;
        s->callback = nullptr;
    });
    m->streams.Clear();
    m->samples.Clear();
    m->voices.clear();
    m->initialised = false;
}

// The text of the last failure. A success does not clear it, so it means something only right
// after a call that failed.
std::string MixerAudioLibrary::ErrorText()
{
    std::lock_guard guard(m->lock);
    return m->error;
}

int32_t MixerAudioLibrary::MaxChannels()
{
    std::lock_guard guard(m->lock);
    return int32_t(m->voices.size());
}

int32_t MixerAudioLibrary::HardwareChannelCount() { return 0; }

bool MixerAudioLibrary::Set3DDistanceFactor(float factor)
{
    std::lock_guard guard(m->lock);
    m->distanceFactor = factor;
    return true;
}

bool MixerAudioLibrary::Set3DRolloffFactor(float factor)
{
    std::lock_guard guard(m->lock);
    m->rolloffFactor = factor;
    return true;
}

bool MixerAudioLibrary::Set3DListener(const AudioVector& position, const AudioVector& velocity,
                                      const AudioVector& forward, const AudioVector& top)
{
    std::lock_guard guard(m->lock);
    m->listener[0] = position;
    m->listener[1] = velocity;
    m->listener[2] = forward;
    m->listener[3] = top;
    return true;
}

void MixerAudioLibrary::Update3D() {}

bool MixerAudioLibrary::Set3DAttributes(int32_t channel, const AudioVector& position,
                                        const AudioVector& velocity)
{
    // Without hardware 3-D the position is kept and not heard.
    std::lock_guard guard(m->lock);
    return m->Each(channel, [&](Voice& v) {
        v.position = position;
        v.velocity = velocity;
    });
}

// Reads a whole file into memory. The file is read without the lock so that playing sounds are not
// held up, which is why the library's state is checked again before the sample is added.
AudioSample MixerAudioLibrary::LoadSample(int32_t slot, const std::string& path, uint32_t mode)
{
    {
        std::lock_guard guard(m->lock);
        if (!m->initialised) return m->Fail("the library is not initialised", 0u);
        if (slot != audio::kFreeSampleSlot) return m->Fail("samples go into free slots only", 0u);
    }
    auto sample = std::make_shared<SampleData>();
    std::string error;
    if (!ReadWav(path, sample->info, sample->data, error)) {
        std::lock_guard guard(m->lock);
        return m->Fail(error, 0u);
    }
    const uint32_t loop = (mode & audio::kLoopNormal) ? audio::kLoopNormal : audio::kLoopOff;
    // The format bits come from the file and not from the caller; of the caller's mode only the
    // loop, hardware 3-D and 2-D bits are kept.
    sample->mode = sample->info.FormatMode() | loop | (mode & (audio::kHardware3D | audio::k2D));
    std::lock_guard guard(m->lock);
    if (!m->initialised) return m->Fail("the library is not initialised", 0u);
    const AudioSample handle = m->samples.Add(std::move(sample));
    if (!handle) m->Fail("too many samples");
    return handle;
}

// Stops the voices that play the sample before removing it. An unknown handle is ignored and
// leaves the error text alone.
void MixerAudioLibrary::FreeSample(AudioSample sample)
{
    std::lock_guard guard(m->lock);
    if (!m->samples.Find(sample)) return;
    for (Voice& v : m->voices)
        if (v.sampleHandle == sample) State::Stop(v);
    m->samples.Remove(sample);
}

uint32_t MixerAudioLibrary::SampleMode(AudioSample sample)
{
    std::lock_guard guard(m->lock);
    const auto s = m->samples.Find(sample);
    return s ? s->mode : 0;
}

uint32_t MixerAudioLibrary::SampleLength(AudioSample sample)
{
    std::lock_guard guard(m->lock);
    const auto s = m->samples.Find(sample);
    return s ? uint32_t(s->info.frames) : 0;
}

// The values a voice starts with when PlaySound plays this sample; only the frequency depends on
// the sample.
bool MixerAudioLibrary::SampleDefaults(AudioSample sample, int32_t& frequency, int32_t& volume, int32_t& pan,
                                       int32_t& priority)
{
    std::lock_guard guard(m->lock);
    const auto s = m->samples.Find(sample);
    if (!s) return m->Fail("no such sample");
    frequency = int32_t(s->info.rate);
    volume = audio::kDefaultVolume;
    pan = audio::kCentrePan;
    priority = audio::kDefaultPriority;
    return true;
}

bool MixerAudioLibrary::SetSampleMinMaxDistance(AudioSample sample, float minDistance, float maxDistance)
{
    std::lock_guard guard(m->lock);
    const auto s = m->samples.Find(sample);
    if (!s) return m->Fail("no such sample");
    // The comparisons are written negated so that a NaN is refused too.
    if (!(minDistance > 0) || !(maxDistance >= minDistance)) return m->Fail("distances out of range");
    s->minDistance = minDistance;
    s->maxDistance = maxDistance;
    return true;
}

// Starts a sample on a free or given channel and returns a handle that stays good until the
// channel is taken again. Starting it paused lets the caller set volume and pan before the first
// block is mixed.
int32_t MixerAudioLibrary::PlaySound(int32_t channel, AudioSample sample, bool paused)
{
    std::lock_guard guard(m->lock);
    if (!m->initialised) return m->Fail("the library is not initialised", -1);
    // Looked up before a channel is taken, so that a bad handle does not cut off another sound.
    auto s = m->samples.Find(sample);
    if (!s) return m->Fail("no such sample", -1);
    const int32_t index = m->TakeChannel(channel);
    if (index < 0) return -1;
    Voice& v = m->voices[size_t(index)];
    v.frequency = int32_t(s->info.rate);
    v.sample = std::move(s);
    v.sampleHandle = sample;
    v.paused = paused;
    v.active = true;
    return m->Handle(index);
}

bool MixerAudioLibrary::StopSound(int32_t channel)
{
    std::lock_guard guard(m->lock);
    return m->Each(channel, [](Voice& v) { State::Stop(v); });
}

bool MixerAudioLibrary::SetVolume(int32_t channel, int32_t volume)
{
    std::lock_guard guard(m->lock);
    // The clamp keeps the gain at one or below, and the 32-bit sums in Mix depend on that.
    return m->Each(channel, [&](Voice& v) { v.volume = std::clamp(volume, 0, 255); });
}

bool MixerAudioLibrary::SetPan(int32_t channel, int32_t pan)
{
    std::lock_guard guard(m->lock);
    // Outside 0 to 255 one side's gain would turn negative or rise above one.
    return m->Each(channel, [&](Voice& v) { v.pan = std::clamp(pan, 0, 255); });
}

bool MixerAudioLibrary::SetPriority(int32_t channel, int32_t priority)
{
    std::lock_guard guard(m->lock);
    // A value below the default lets ChooseChannel take this channel over when all are busy.
    return m->Each(channel, [&](Voice& v) { v.priority = std::clamp(priority, 0, 255); });
}

// Out-of-range values are refused and not clamped. The upper limit also belongs to the scratch
// size made in Init: a faster step would need more stream frames than fit there.
bool MixerAudioLibrary::SetFrequency(int32_t channel, int32_t frequency)
{
    std::lock_guard guard(m->lock);
    if (frequency < audio::kMinFrequency || frequency > audio::kMaxFrequency)
        return m->Fail("frequency out of range: " + std::to_string(frequency));
    return m->Each(channel, [&](Voice& v) { v.frequency = frequency; });
}

bool MixerAudioLibrary::SetCurrentPosition(int32_t channel, uint32_t frame)
{
    std::lock_guard guard(m->lock);
    bool stream = false;
    const bool ok = m->Each(channel, [&](Voice& v) {
        if (v.stream) {
            stream = true;
            return;
        }
        // Past the end a sound ends at its next block; a loop goes on where the frame falls.
        if (v.sample) v.pos = uint64_t(frame) << 32;
    });
    // A stream's position is relative to its ring, so a frame of the file cannot be set here;
    // SetStreamTimeMs does that.
    if (stream) return m->Fail("a stream is positioned by time");
    return ok;
}

bool MixerAudioLibrary::SetPaused(int32_t channel, bool paused)
{
    std::lock_guard guard(m->lock);
    // Pauses the whole output and leaves each voice's own pause flag alone, so voices paused one
    // by one are still paused afterwards.
    if (channel == audio::kSystemChannel) {
        if (!m->initialised) return m->Fail("the library is not initialised");
        m->outputPaused = paused;
        return true;
    }
    return m->Each(channel, [&](Voice& v) { v.paused = paused; });
}

// True for a paused voice as well. A stale handle answers false without setting an error.
bool MixerAudioLibrary::IsPlaying(int32_t channel)
{
    std::lock_guard guard(m->lock);
    if (!m->initialised) return false;
    const int32_t index = m->Resolve(channel);
    return index >= 0 && m->voices[size_t(index)].active;
}

// Gives the peaks of the last Mix call, after volume and pan. They are 0 for a paused voice and
// for one that has ended.
bool MixerAudioLibrary::CurrentLevels(int32_t channel, float& left, float& right)
{
    std::lock_guard guard(m->lock);
    if (!m->initialised) return m->Fail("the library is not initialised");
    const int32_t index = m->Resolve(channel);
    if (index < 0) return m->Fail("no such channel: " + std::to_string(channel));
    left = m->voices[size_t(index)].levelLeft;
    right = m->voices[size_t(index)].levelRight;
    return true;
}

// Opens a file for streaming and fills its ring before anyone else can see the stream, so the
// first block has frames to play. A failure on the way drops the last reference, which closes the
// file.
AudioStream MixerAudioLibrary::OpenStream(const std::string& path, uint32_t mode)
{
    {
        std::lock_guard guard(m->lock);
        if (!m->initialised) return m->Fail("the library is not initialised", 0u);
    }
    auto s = std::make_shared<StreamData>();
    std::string error;
    s->file = OpenSoundFile(path, s->info, error);
    if (!s->file) {
        std::lock_guard guard(m->lock);
        return m->Fail(error, 0u);
    }
    s->loop = (mode & audio::kLoopNormal) != 0;
    // A second of sound read ahead, at least a few mixing blocks.
    s->ring.Reset(std::max<uint32_t>(s->info.rate, 4 * kChunkFrames), s->info.channels);
    // An empty file counts as read out, so playing it ends at once and still reaches the end
    // callback.
    s->fileEnded = s->info.frames == 0;
    {
        std::lock_guard file(s->fileLock);
        m->FillLocked(*s);
    }
    std::lock_guard guard(m->lock);
    if (!m->initialised) return m->Fail("the library is not initialised", 0u);
    s->handle = m->streams.Add(s);
    if (!s->handle) m->Fail("too many streams");
    return s->handle;
}

uint32_t MixerAudioLibrary::StreamLengthMs(AudioStream stream)
{
    std::lock_guard guard(m->lock);
    const auto s = m->streams.Find(stream);
    if (!s) return m->Fail("no such stream", 0u);
    // Never 0 for an open stream, since 0 means "not ready yet".
    return std::max<uint32_t>(1, uint32_t(s->info.frames * 1000 / s->info.rate));
}

uint32_t MixerAudioLibrary::StreamTimeMs(AudioStream stream)
{
    std::lock_guard guard(m->lock);
    const auto s = m->streams.Find(stream);
    if (!s) return m->Fail("no such stream", 0u);
    // For a loop of 88200 frames at 44100 Hz, 110250 played frames are 22050 into the second
    // round, which gives 500 ms. Frames waiting in the ring are not counted.
    const uint64_t frame = s->loop && s->info.frames ? s->played % s->info.frames : s->played;
    return uint32_t(frame * 1000 / s->info.rate);
}

bool MixerAudioLibrary::SetStreamTimeMs(AudioStream stream, uint32_t milliseconds)
{
    std::shared_ptr<StreamData> s;
    {
        std::lock_guard guard(m->lock);
        s = m->streams.Find(stream);
        if (!s) return m->Fail("no such stream");
    }
    const uint64_t frame = uint64_t(milliseconds) * s->info.rate / 1000;
    // The mixer's lock was released first, because the file lock must be taken before it. It is
    // held to the end so that the streamer cannot read between the seek and the refill.
    std::lock_guard file(s->fileLock);
    {
        std::lock_guard guard(m->lock);
        // Also refuses each time for a fed stream, whose length is 0, so the seek below has a file
        // to work on.
        if (frame >= s->info.frames) return m->Fail("time beyond the stream's end");
        if (sf_seek(s->file, sf_count_t(frame), SEEK_SET) < 0) return m->Fail("the stream cannot seek");
        // The frames read ahead belong to the old place. The ring, the end marks and the voice's
        // position start over together; 1500 ms at 44100 Hz makes the played count 66150.
        s->ring.Clear();
        s->fileEnded = false;
        s->endPending = false;
        s->played = frame;
        if (s->channel >= 0) m->voices[size_t(s->channel)].pos = 0;
    }
    m->FillLocked(*s);
    return true;
}

// Plays a stream from where it stands: after StopStream it goes on with the frames still in the
// ring. One that reached its end has to be set to a time first, or it ends again at once.
int32_t MixerAudioLibrary::PlayStream(int32_t channel, AudioStream stream)
{
    std::lock_guard guard(m->lock);
    if (!m->initialised) return m->Fail("the library is not initialised", -1);
    auto s = m->streams.Find(stream);
    if (!s) return m->Fail("no such stream", -1);
    // A stream has one ring and one position, so it can play on one channel only.
    if (s->channel >= 0) State::Stop(m->voices[size_t(s->channel)]);
    const int32_t index = m->TakeChannel(channel);
    if (index < 0) return -1;
    Voice& v = m->voices[size_t(index)];
    v.frequency = int32_t(s->info.rate);
    // Set after TakeChannel, whose Stop clears the link of the stream that held the channel
    // before.
    s->channel = index;
    v.stream = std::move(s);
    v.active = true;
    return m->Handle(index);
}

// Keeps the stream open with its read-ahead frames, and does not count as reaching the end, so it
// triggers no end callback.
bool MixerAudioLibrary::StopStream(AudioStream stream)
{
    std::lock_guard guard(m->lock);
    const auto s = m->streams.Find(stream);
    if (!s) return m->Fail("no such stream");
    if (s->channel >= 0) State::Stop(m->voices[size_t(s->channel)]);
    return true;
}

bool MixerAudioLibrary::CloseStream(AudioStream stream)
{
    // A unique_lock, because RemoveStream may have to release it while a callback finishes.
    std::unique_lock guard(m->lock);
    const auto s = m->streams.Find(stream);
    if (!s) return m->Fail("no such stream");
    m->RemoveStream(s, guard);
    return true;
}

// An empty callback removes the old one and waits until a running call has returned, so the caller
// can then release what it used. On the streamer's own thread that wait would never end, so it is
// left out there.
bool MixerAudioLibrary::SetStreamEndCallback(AudioStream stream, StreamEndCallback callback)
{
    std::unique_lock guard(m->lock);
    const auto s = m->streams.Find(stream);
    if (!s) return m->Fail("no such stream");
    s->callback = std::move(callback);
    if (!s->callback && !m->streamer.IsCurrent())
        m->callbackDone.wait(guard, [&] { return m->inCallback != s.get(); });
    return true;
}

// Opens a stream without a file whose ring holds the given number of seconds. Its end is never
// marked, so a playing voice turns silent when the ring runs dry and goes on when more is queued.
AudioStream MixerAudioLibrary::OpenPcmStream(uint32_t rate, uint16_t channels, uint32_t seconds)
{
    std::lock_guard guard(m->lock);
    if (!m->initialised) return m->Fail("the library is not initialised", 0u);
    if (rate == 0 || rate > kMaxStreamRate || (channels != 1 && channels != 2) || seconds == 0 ||
        uint64_t(rate) * seconds > audio::kMaxFrames)
        return m->Fail("unsupported PCM format", 0u);
    auto s = std::make_shared<StreamData>();
    s->info.rate = rate;
    s->info.channels = channels;
    s->info.bits = 16;
    s->info.frames = 0;
    s->ring.Reset(rate * seconds, channels);
    s->handle = m->streams.Add(s);
    if (!s->handle) m->Fail("too many streams");
    return s->handle;
}

// Takes as many frames as there is room for and returns that number; the caller has to offer the
// rest again later. A stereo frame is two values in the array.
uint32_t MixerAudioLibrary::QueuePcm(AudioStream stream, const int16_t* frames, uint32_t count)
{
    std::lock_guard guard(m->lock);
    const auto s = m->streams.Find(stream);
    // File streams are refused because FillLocked relies on nobody else pushing into their ring.
    if (!s || s->file) return m->Fail("no such PCM stream", 0u);
    const uint32_t taken = std::min(count, s->ring.Space());
    s->ring.Push(frames, taken);
    return taken;
}

// Drops what is queued but not yet played. The voice stays active and waits for new frames.
bool MixerAudioLibrary::ClearPcm(AudioStream stream)
{
    std::lock_guard guard(m->lock);
    const auto s = m->streams.Find(stream);
    if (!s || s->file) return m->Fail("no such PCM stream");
    s->ring.Clear();
    return true;
}

}  // namespace platform
