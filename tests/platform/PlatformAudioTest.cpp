// The software mixer on the null output, mixed block by block, and on SDL's dummy device.
#include "platform/PlatformAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ScopedEnv.h"
#include "support/TestSupport.h"
#include "tools/WavFiles.h"

using platform::AudioSample;
using platform::MixerAudioLibrary;
namespace audio = platform::audio;

namespace {

struct Mixed {
    std::vector<int16_t> left, right;
};

// Root mean square, the loudness measure of these tests: a sine of amplitude A gives A / sqrt(2)
// over whole periods, silence exactly 0. Squaring in double keeps the sum from overflowing, and an
// empty block gives 0 instead of a division by zero.
double Rms(const std::vector<int16_t>& v)
{
    double sum = 0;
    for (const int16_t s : v) sum += double(s) * s;
    return v.empty() ? 0 : std::sqrt(sum / double(v.size()));
}

// With the null output no device pulls blocks: the mixer moves on by exactly the frames a test
// passes to Render, so positions and ends can be checked to the frame.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override { Start(32); }

    // Replaces the library, so samples and handles from before it mean nothing afterwards. Tests
    // that need another number of channels than the 32 of SetUp call it again.
    void Start(int32_t channels)
    {
        lib = std::make_unique<MixerAudioLibrary>();
        ASSERT_TRUE(lib->SetOutput(platform::AudioOutputType::Null));
        ASSERT_TRUE(lib->Init(44100, channels, 0)) << lib->ErrorText();
    }
    // A sample at the mixing rate, so that one sample frame is one output frame.
    AudioSample Load(const std::string& name, const std::vector<int16_t>& samples, uint32_t mode = audio::k2D,
                     fixtures::WavFormat format = {44100, 1, 16})
    {
        const std::string path = dir / name;
        fixtures::WriteWav(path, format, samples);
        const AudioSample s = lib->LoadSample(audio::kFreeSampleSlot, path, mode);
        EXPECT_NE(s, 0u) << lib->ErrorText();
        return s;
    }
    Mixed Render(uint32_t frames)
    {
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_TRUE(lib->Render(out.data(), frames));
        Mixed m;
        for (uint32_t i = 0; i < frames; ++i) {
            m.left.push_back(out[2 * i]);
            m.right.push_back(out[2 * i + 1]);
        }
        return m;
    }

    testsupport::ScratchDir dir;
    std::unique_ptr<MixerAudioLibrary> lib;
    // Periods of 100 frames with a peak of half full scale; whole periods keep the RMS at peak /
    // sqrt(2).
    const std::vector<int16_t> tone = fixtures::Tone(4410, 44100, 441.0, 16384);  // ten whole periods
};

TEST_F(MixerTest, AFullToneIsHeardOnBothSidesAtTheCentreAndOnTheLeftOnlyAtPanZero)
{
    const AudioSample s = Load("tone.wav", tone);
    const double expected = 16384 / std::sqrt(2.0);

    const int32_t centre = lib->PlaySound(audio::kFreeChannel, s, false);
    ASSERT_GE(centre, 0);
    Mixed m = Render(4410);
    EXPECT_NEAR(Rms(m.left), expected, expected * 0.01);
    EXPECT_NEAR(Rms(m.right), expected, expected * 0.01);

    // Started paused, so that the pan is in force from the first frame mixed.
    const int32_t left = lib->PlaySound(audio::kFreeChannel, s, true);
    ASSERT_TRUE(lib->SetPan(left, 0));
    ASSERT_TRUE(lib->SetPaused(left, false));
    m = Render(4410);
    EXPECT_NEAR(Rms(m.left), expected, expected * 0.01);
    EXPECT_EQ(Rms(m.right), 0.0) << "pan 0 sends nothing right";

    const int32_t half = lib->PlaySound(audio::kFreeChannel, s, true);
    ASSERT_TRUE(lib->SetVolume(half, 128));
    ASSERT_TRUE(lib->SetPaused(half, false));
    m = Render(4410);
    // Volume is linear out of 255: 11585 * 128 / 255 is about 5815. The tolerance stays 1% of the
    // full-volume figure.
    EXPECT_NEAR(Rms(m.left), expected * 128 / 255, expected * 0.01);
}

TEST_F(MixerTest, TwoChannelsAddAndTheSumIsClipped)
{
    const AudioSample s = Load("tone.wav", tone);
    // Each Render lasts as long as the sample, so the groups of one, two and four voices do not
    // overlap.
    lib->PlaySound(audio::kFreeChannel, s, false);
    const Mixed one = Render(4410);
    lib->PlaySound(audio::kFreeChannel, s, false);
    lib->PlaySound(audio::kFreeChannel, s, false);
    const Mixed two = Render(4410);
    for (int i = 0; i < 4; ++i) lib->PlaySound(audio::kFreeChannel, s, false);
    const Mixed four = Render(4410);
    for (size_t i = 0; i < one.left.size(); ++i) {
        ASSERT_NEAR(two.left[i], 2 * one.left[i], 2) << i;
        ASSERT_NEAR(two.right[i], 2 * one.right[i], 2) << i;
        // One voice peaks at 16384, so four reach 65536 and are cut to 32767, or to -32768 below.
        ASSERT_EQ(four.left[i], std::clamp(4 * one.left[i], -32768, 32767)) << i;
    }
}

// Past 64 full-scale voices the sum no longer fits in 32 bits: it still clips at full scale on
// each side, up and down.
TEST_F(MixerTest, SixtyFiveFullScaleVoicesClipAtFullScale)
{
    // SetUp gives 32 channels; with 65, every voice finds a free one and none is taken over.
    Start(65);
    const AudioSample s = Load("full.wav", {32767, 32767, 32767, -32768, -32768, -32768});
    for (int i = 0; i < 65; ++i) ASSERT_GE(lib->PlaySound(audio::kFreeChannel, s, false), 0);
    const Mixed m = Render(6);
    const std::vector<int16_t> expected{32767, 32767, 32767, -32768, -32768, -32768};
    EXPECT_EQ(m.left, expected);
    EXPECT_EQ(m.right, expected);
}

TEST_F(MixerTest, ABusyMixerGivesANewSoundTheLowestChannelBelowTheDefaultPriority)
{
    // A new sound has priority 128 and takes a busy channel just when one is strictly below that:
    // four at 128 refuse it, 127 gives way, and of 50 and 60 the 50 goes.
    const struct {
        int32_t priorities[4];  // of channels 0 to 3 when the fifth sound comes
        int32_t taken;
    } cases[] = {
        {{128, 128, 128, 128}, -1}, {{128, 50, 60, 128}, 1},   {{200, 127, 255, 255}, 1},
        {{10, 128, 128, 20}, 0},    {{255, 255, 255, 127}, 3},
    };
    for (const auto& c : cases) {
        // A fresh mixer for each case, so that the channels are handed out from 1 again.
        Start(4);
        const AudioSample s = Load("loop.wav", tone, audio::k2D | audio::kLoopNormal);
        int32_t handles[4];
        // The handles are kept by channel index, not by order of starting, to line up with the
        // priorities.
        for (int32_t expected : {1, 2, 3, 0}) {
            const int32_t h = lib->PlaySound(audio::kFreeChannel, s, false);
            ASSERT_EQ(h & audio::kIndexMask, expected) << "free channels go from 1 up, 0 last";
            handles[expected] = h;
        }
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(lib->SetPriority(handles[i], c.priorities[i]));

        const int32_t h = lib->PlaySound(audio::kFreeChannel, s, false);
        if (c.taken < 0) {
            EXPECT_EQ(h, -1);
            for (int32_t old : handles) EXPECT_TRUE(lib->IsPlaying(old));
            continue;
        }
        ASSERT_GE(h, 0);
        EXPECT_EQ(h & audio::kIndexMask, c.taken);
        // The index is the same, so the handles differ in the bits above it; that is how the old
        // one is known to be stale.
        EXPECT_NE(h, handles[c.taken]);
        const int32_t stale = handles[c.taken];
        EXPECT_FALSE(lib->IsPlaying(stale));
        EXPECT_FALSE(lib->SetVolume(stale, 0)) << "the old handle acts on nothing";
        EXPECT_FALSE(lib->StopSound(stale));
        EXPECT_TRUE(lib->IsPlaying(h)) << "the new sound plays on";
        EXPECT_TRUE(lib->IsPlaying(c.taken)) << "a plain index names whatever plays there";
    }
}

TEST_F(MixerTest, APausedChannelIsSilentAndResumesWhereItWas)
{
    std::vector<int16_t> ramp(1000);
    // Each frame holds its own index times 16, so a rendered value tells the position it came
    // from; the last, 999 * 16 = 15984, fits in 16 bits.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i * 16);
    const AudioSample s = Load("ramp.wav", ramp);
    const int32_t h = lib->PlaySound(audio::kFreeChannel, s, false);
    Mixed m = Render(100);
    EXPECT_EQ(m.left[99], ramp[99]);
    ASSERT_TRUE(lib->SetPaused(h, true));
    m = Render(200);
    EXPECT_EQ(Rms(m.left), 0.0);
    EXPECT_TRUE(lib->IsPlaying(h)) << "paused is still playing";
    float l = 1, r = 1;
    ASSERT_TRUE(lib->CurrentLevels(h, l, r));
    EXPECT_EQ(l, 0.0f);
    ASSERT_TRUE(lib->SetPaused(h, false));
    m = Render(100);
    // The 200 frames rendered while paused did not move the position: 100 were heard before, so
    // frame 100 is next.
    EXPECT_EQ(m.left[0], ramp[100]);
    EXPECT_EQ(m.right[99], ramp[199]);

    // The whole output, and every channel at once.
    ASSERT_TRUE(lib->SetPaused(audio::kSystemChannel, true));
    EXPECT_EQ(Rms(Render(100).left), 0.0);
    ASSERT_TRUE(lib->SetPaused(audio::kSystemChannel, false));
    ASSERT_TRUE(lib->SetPaused(audio::kAllChannels, true));
    EXPECT_EQ(Rms(Render(100).left), 0.0);
    ASSERT_TRUE(lib->SetPaused(audio::kAllChannels, false));
    // Neither kind of pause uses up frames, so after both the next value is ramp[200].
    EXPECT_EQ(Render(1).left[0], ramp[200]);
}

TEST_F(MixerTest, HalfTheFrequencyDoublesThePlayingTime)
{
    // The sample lasts 4410 * 44100 / frequency output frames: at 11025 Hz four times 4410, 17640,
    // at 88200 Hz half, 2205.
    const struct {
        int32_t frequency;
        uint32_t frames;  // output frames the 4410-frame sample lasts
    } cases[] = {{44100, 4410}, {22050, 8820}, {11025, 17640}, {88200, 2205}};
    for (const platform::AudioMixerType mixer :
         {platform::AudioMixerType::Quality, platform::AudioMixerType::Plain}) {
        ASSERT_TRUE(lib->SetMixer(mixer));
        const AudioSample s = Load("tone.wav", tone);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.frequency);
            const int32_t h = lib->PlaySound(audio::kFreeChannel, s, true);
            ASSERT_TRUE(lib->SetFrequency(h, c.frequency));
            ASSERT_TRUE(lib->SetPaused(h, false));
            // This render stops 10 frames short of the end; the 20 that follow cross it, so index
            // 15 of them lies about five frames past the last sample.
            Render(c.frames - 10);
            EXPECT_TRUE(lib->IsPlaying(h));
            const Mixed tail = Render(20);
            EXPECT_FALSE(lib->IsPlaying(h));
            EXPECT_EQ(tail.left[15], 0) << "silent once it ended";
        }
    }
}

TEST_F(MixerTest, LevelsFollowTheSignalAndAreZeroWhenSilent)
{
    const AudioSample s = Load("tone.wav", tone);
    const int32_t h = lib->PlaySound(audio::kFreeChannel, s, false);
    float l = 0, r = 0;
    // 441 frames hold more than four periods, so the peak is in the block: 16384 / 32768 = 0.5.
    // The level follows the peak; an RMS would be near 0.35.
    Render(441);
    ASSERT_TRUE(lib->CurrentLevels(h, l, r));
    EXPECT_NEAR(l, 0.5f, 0.01f);
    EXPECT_NEAR(r, 0.5f, 0.01f);

    lib->SetVolume(h, 64);
    lib->SetPan(h, 255);
    Render(441);
    ASSERT_TRUE(lib->CurrentLevels(h, l, r));
    // Pan 255 sends nothing left, and on the right volume 64 gives 0.5 * 64 / 255, about 0.125.
    EXPECT_EQ(l, 0.0f);
    EXPECT_NEAR(r, 0.5f * 64 / 255, 0.01f);

    std::vector<int16_t> silence(4410, 0);
    const int32_t quiet = lib->PlaySound(audio::kFreeChannel, Load("silence.wav", silence), false);
    Render(441);
    ASSERT_TRUE(lib->CurrentLevels(quiet, l, r));
    // The tone still plays on its own channel, so the level is that of the one channel and not of
    // the mix.
    EXPECT_EQ(l + r, 0.0f);

    Render(4410);  // both have ended
    EXPECT_FALSE(lib->IsPlaying(h));
    ASSERT_TRUE(lib->CurrentLevels(h & audio::kIndexMask, l, r));
    EXPECT_EQ(l + r, 0.0f);
}

TEST_F(MixerTest, SamplesLoadWithTheModeOfTheirFile)
{
    // The file decides the width and channel bits, the caller the rest: an 8-bit file turns 0x2031
    // into 0x2029 (0x10 gives way to 0x08), a stereo one 0x1031 into 0x1051 (0x20 to 0x40). A file
    // of no frames still loads, with length 0 and a handle that is not 0.
    const struct {
        fixtures::WavFormat format;
        uint32_t frames;
        uint32_t loadMode;
        uint32_t mode;
    } cases[] = {
        {{22050, 1, 16}, 22050, 0x2031, 0x2031}, {{22050, 1, 8}, 100, 0x2031, 0x2029},
        {{11025, 1, 16}, 7, 0x2032, 0x2032},     {{44100, 2, 16}, 300, 0x1031, 0x1051},
        {{22050, 1, 16}, 0, 0x2031, 0x2031},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::string path = dir / "sample.wav";
        fixtures::WriteToneWav(path, c.frames, c.format);
        const AudioSample s = lib->LoadSample(audio::kFreeSampleSlot, path, c.loadMode);
        ASSERT_NE(s, 0u) << lib->ErrorText();
        EXPECT_EQ(lib->SampleMode(s), c.mode);
        EXPECT_EQ(lib->SampleLength(s), c.frames);
        int32_t frequency = 0, volume = 0, pan = 0, priority = 0;
        ASSERT_TRUE(lib->SampleDefaults(s, frequency, volume, pan, priority));
        EXPECT_EQ(frequency, int32_t(c.format.rate));
        EXPECT_EQ(volume, 255);
        EXPECT_EQ(pan, 128);
        EXPECT_EQ(priority, 128);
        lib->FreeSample(s);
        EXPECT_EQ(lib->SampleLength(s), 0u) << "a freed sample is gone";
    }

    // An 8-bit file plays as loud as its 16-bit twin, to within its resolution.
    const AudioSample wide = Load("wide.wav", tone);
    const AudioSample narrow = Load("narrow.wav", tone, audio::k2D, {44100, 1, 8});
    lib->PlaySound(audio::kFreeChannel, wide, false);
    const Mixed a = Render(4410);
    lib->PlaySound(audio::kFreeChannel, narrow, false);
    const Mixed b = Render(4410);
    // One step of an 8-bit sample is 256 in 16 bits.
    for (size_t i = 0; i < a.left.size(); ++i) ASSERT_NEAR(a.left[i], b.left[i], 256) << i;

    // Both a malformed and an absent file give 0, and the error text names the file.
    testsupport::WriteFile(dir / "broken.wav", "RIFF....WAVEjunk");
    EXPECT_EQ(lib->LoadSample(audio::kFreeSampleSlot, dir / "broken.wav", 0x2031), 0u);
    EXPECT_NE(lib->ErrorText().find("broken.wav"), std::string::npos) << lib->ErrorText();
    EXPECT_EQ(lib->LoadSample(audio::kFreeSampleSlot, dir / "missing.wav", 0x2031), 0u);
    EXPECT_NE(lib->ErrorText().find("missing.wav"), std::string::npos) << lib->ErrorText();
}

TEST_F(MixerTest, FreeingASampleStopsItsChannels)
{
    const AudioSample s = Load("loop.wav", tone, audio::k2D | audio::kLoopNormal);
    const int32_t h = lib->PlaySound(audio::kFreeChannel, s, false);
    Render(8820);
    EXPECT_TRUE(lib->IsPlaying(h)) << "a loop goes on";
    // Freeing also has to stop the voice, which would otherwise go on mixing from a sample that is
    // gone.
    lib->FreeSample(s);
    EXPECT_FALSE(lib->IsPlaying(h));
    EXPECT_EQ(lib->PlaySound(audio::kFreeChannel, s, false), -1);
    EXPECT_EQ(Rms(Render(100).left), 0.0);
}

TEST_F(MixerTest, AStreamPlaysToItsEndAndItsEndCallbackRunsOnceOnTheStreamer)
{
    const std::string path = dir / "jingle.wav";
    fixtures::WriteToneWav(path, 11025 * 3, {22050, 1, 16});  // 1.5 seconds: more than is read ahead
    const platform::AudioStream stream = lib->OpenStream(path, audio::k2D);
    ASSERT_NE(stream, 0u) << lib->ErrorText();
    EXPECT_EQ(lib->StreamLengthMs(stream), 1500u);

    // The callback runs on the streamer thread while the test renders, so the mutex guards the
    // count and the thread id.
    std::mutex mutex;
    std::condition_variable ended;
    int calls = 0;
    std::thread::id where;
    ASSERT_TRUE(lib->SetStreamEndCallback(stream, [&](platform::AudioStream s) {
        EXPECT_EQ(s, stream);
        std::lock_guard guard(mutex);
        ++calls;
        where = std::this_thread::get_id();
        ended.notify_all();
    }));
    const int32_t h = lib->PlayStream(audio::kFreeChannel, stream);
    ASSERT_GE(h, 0) << lib->ErrorText();
    double heard = 0;
    uint32_t blocks = 0;
    {
        std::unique_lock guard(mutex);
        // The block limit ends the loop if the callback does not come.
        while (calls == 0 && blocks < 2000) {
            // Unlocked while mixing, so that the callback can take the mutex; the short wait below
            // gives the streamer time to read ahead.
            guard.unlock();
            heard += Rms(Render(1024).left);
            ++blocks;
            guard.lock();
            ended.wait_for(guard, std::chrono::milliseconds(2), [&] { return calls > 0; });
        }
    }
    ASSERT_EQ(calls, 1);
    EXPECT_GT(heard, 0.0);
    EXPECT_NE(where, std::this_thread::get_id());
    // 1.5 * 44100 = 66150 frames, or 64.6 blocks. More may pass, since rendering goes on until the
    // callback has been seen.
    EXPECT_GE(blocks, 65u) << "1.5 s at 44.1 kHz is 65 blocks of 1024";
    EXPECT_FALSE(lib->IsPlaying(h));
    EXPECT_EQ(lib->StreamTimeMs(stream), 1500u);
    // Room for a second call to show itself before the count is read again.
    for (int i = 0; i < 20; ++i) Render(1024);
    ASSERT_TRUE(lib->SetStreamEndCallback(stream, nullptr));  // waits for a running one
    EXPECT_EQ(calls, 1);

    // From a time in the middle it plays the rest.
    ASSERT_TRUE(lib->SetStreamTimeMs(stream, 1000));
    EXPECT_EQ(lib->StreamTimeMs(stream), 1000u);
    // A time equal to the length is already past the last frame and is refused.
    EXPECT_FALSE(lib->SetStreamTimeMs(stream, 1500));
    ASSERT_TRUE(lib->CloseStream(stream));
    EXPECT_EQ(lib->StreamLengthMs(stream), 0u) << "a closed stream is gone";
}

// The mixer's room for a stream's block is made at Init for the fastest step a stream can take:
// a file at the highest rate on the slowest mixer still plays whole blocks.
TEST(MixerStreams, AStreamAtTheFastestStepPlaysWholeBlocks)
{
    testsupport::ScratchDir dir;
    MixerAudioLibrary lib;
    ASSERT_TRUE(lib.SetOutput(platform::AudioOutputType::Null));
    // The step is 1000000 / 8000 = 125 source frames for one output frame.
    ASSERT_TRUE(lib.Init(8000, 4, 0));
    const std::string path = dir / "fast.wav";
    fixtures::WriteToneWav(path, 300000, {1000000, 2, 16});
    const platform::AudioStream stream = lib.OpenStream(path, audio::k2D);
    ASSERT_NE(stream, 0u) << lib.ErrorText();
    ASSERT_GE(lib.PlayStream(audio::kFreeChannel, stream), 0) << lib.ErrorText();
    std::vector<int16_t> out(2 * 1024);
    ASSERT_TRUE(lib.Render(out.data(), 1024));
    // 1024 * 125 = 128000 source frames, which at 1000000 Hz is 128 ms; a short block would leave
    // the time lower.
    EXPECT_EQ(lib.StreamTimeMs(stream), 128u) << "1024 frames of 125 each";
}

TEST_F(MixerTest, ALoopingStreamGoesOnAndItsTimeComesRound)
{
    const std::string path = dir / "music.wav";
    fixtures::WriteToneWav(path, 5512, {22050, 2, 16});  // a quarter of a second, stereo
    const platform::AudioStream stream = lib->OpenStream(path, audio::k2D | audio::kLoopNormal);
    ASSERT_NE(stream, 0u) << lib->ErrorText();
    const int32_t h = lib->PlayStream(0, stream);
    ASSERT_EQ(h & audio::kIndexMask, 0) << "on the channel asked for";
    const Mixed m = Render(16537);  // a loop and a half
    EXPECT_TRUE(lib->IsPlaying(h));
    // 16537 output frames are about 8268 of the file's; less one round of 5512 that leaves 2756,
    // or 125 ms.
    EXPECT_NEAR(double(lib->StreamTimeMs(stream)), 125.0, 2.0);
    EXPECT_GT(Rms(m.right), 0.0);
    ASSERT_TRUE(lib->StopStream(stream));
    EXPECT_FALSE(lib->IsPlaying(h));
    EXPECT_EQ(Rms(Render(100).left), 0.0);
}

TEST_F(MixerTest, AClosedLibraryForgetsItsSoundsAndInitialisesAgain)
{
    const AudioSample s = Load("tone.wav", tone);
    const int32_t h = lib->PlaySound(audio::kFreeChannel, s, false);
    // Close drops sounds and samples but leaves the object usable: the second Init sets its own
    // channel count, and the old sample number stays invalid.
    lib->Close();
    EXPECT_FALSE(lib->IsPlaying(h));
    ASSERT_TRUE(lib->Init(44100, 16, 0));
    EXPECT_EQ(lib->MaxChannels(), 16);
    EXPECT_EQ(lib->SampleLength(s), 0u);
    EXPECT_EQ(lib->PlaySound(audio::kFreeChannel, s, false), -1);
    EXPECT_FALSE(lib->Init(44100, 16, 0)) << "once";
}

TEST(ChannelChoice, FreeChannelsFromOneUpThenZeroThenTheLowestPriority)
{
    // Channel 1 wins over a free 0; channel 0 is taken when it is the one left free. With all
    // busy, the lowest priority below 128 goes, and of two at 127 the lower index. 128 is not low
    // enough, and no channels at all gives -1.
    const struct {
        std::vector<bool> busy;
        std::vector<int32_t> priority;
        int32_t chosen;
    } cases[] = {
        {{false, false, false}, {128, 128, 128}, 1},
        {{false, true, false}, {128, 128, 128}, 2},
        {{false, true, true}, {128, 128, 128}, 0},
        {{true, true, true}, {128, 127, 127}, 1},
        {{true, true, true}, {0, 127, 127}, 0},
        {{true, true, true}, {128, 129, 255}, -1},
        {{}, {}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ChooseChannel(
                      int32_t(c.busy.size()), [&](int32_t i) { return bool(c.busy[size_t(i)]); },
                      [&](int32_t i) { return c.priority[size_t(i)]; }),
                  c.chosen);
}

TEST(SdlAudioOutput, TheDummyDeviceOpensPlaysPausesAndCloses)
{
    // SDL picks its audio driver from this variable, so it must be set before the library starts
    // SDL; declared first, it also outlives the library. The dummy driver needs no sound hardware.
    platformtest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    testsupport::ScratchDir dir;
    fixtures::WriteToneWav(dir / "tone.wav", 22050, {22050, 1, 16});
    MixerAudioLibrary lib;
    EXPECT_EQ(lib.Output(), platform::AudioOutputType::Device);
    EXPECT_EQ(lib.Version(), 3.6f);
    ASSERT_EQ(lib.DriverCount(), 1);
    EXPECT_EQ(lib.DriverName(0), "dummy");
    uint32_t caps = 1;
    ASSERT_TRUE(lib.DriverCaps(0, caps));
    EXPECT_EQ(caps, 0u) << "no hardware 3-D";
    ASSERT_TRUE(lib.SetDriver(0));
    ASSERT_TRUE(lib.SetMixer(platform::AudioMixerType::Quality));
    ASSERT_TRUE(lib.SetBufferSize(100));
    ASSERT_TRUE(lib.Init(44100, 32, 8)) << lib.ErrorText();
    EXPECT_EQ(lib.MaxChannels(), 32);
    EXPECT_EQ(lib.HardwareChannelCount(), 0);
    EXPECT_FALSE(lib.Render(nullptr, 0)) << "the device pulls its own blocks";

    const AudioSample s = lib.LoadSample(audio::kFreeSampleSlot, dir / "tone.wav", 0x2031);
    const int32_t h = lib.PlaySound(audio::kFreeChannel, s, false);
    ASSERT_GE(h, 0);
    // The device mixes on its own time, so the test waits for the frame count to grow by 4096 from
    // now, with a time limit.
    EXPECT_TRUE(lib.WaitForMixedFrames(lib.MixedFrames() + 4096, 5000)) << "the device pulls mixed blocks";
    ASSERT_TRUE(lib.SetPaused(audio::kSystemChannel, true));
    EXPECT_TRUE(lib.WaitForMixedFrames(lib.MixedFrames() + 4096, 5000))
        << "a paused output goes on pulling silence";
    ASSERT_TRUE(lib.SetPaused(audio::kSystemChannel, false));
    lib.Close();
    EXPECT_FALSE(lib.IsPlaying(h));
}

TEST(SdlAudioOutput, WithoutADeviceInitialisationFailsWithSdlsReason)
{
    // A driver name SDL does not know makes Init fail whatever sound hardware is present.
    platformtest::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    MixerAudioLibrary lib;
    EXPECT_FALSE(lib.DriverName(0).empty()) << "never empty";
    EXPECT_FALSE(lib.Init(44100, 32, 8));
    EXPECT_FALSE(lib.ErrorText().empty());
    EXPECT_EQ(lib.PlaySound(audio::kFreeChannel, 1, false), -1);
}

}  // namespace
