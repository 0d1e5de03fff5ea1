// The recording sound library: its channels live on the stepped clock, its calls are logged,
// its failures injected.
#include "platform/PlatformAudioFake.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/PlatformClock.h"
#include "support/TestSupport.h"
#include "tools/WavFiles.h"

using platform::AudioSample;
using platform::FakeAudioLibrary;
namespace audio = platform::audio;

namespace {

// Puts a stepped clock in place of the platform clock for each test, so sounds and streams age
// only when the test calls Advance. TearDown takes the clock out again while the member still
// exists; otherwise the global pointer would outlive it.
class FakeAudioTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock); }
    void TearDown() override { platform::SetClock(nullptr); }

    std::string Wav(const std::string& name, uint32_t frames, uint32_t rate)
    {
        const std::string path = dir / name;
        fixtures::WriteToneWav(path, frames, {rate, 1, 16});
        return path;
    }

    platform::SteppedClock clock;
    testsupport::ScratchDir dir;
};

TEST_F(FakeAudioTest, ASoundLastsItsLengthAtItsFrequencyOnTheSteppedClock)
{
    // The sample is 22050 frames at 22050 Hz, so 1000 ms. At 11025 Hz it lasts 22050 / 11025 = 2
    // s, at 44100 Hz half a second, and a pause of 300 ms pushes the end to 1300 ms.
    const struct {
        int32_t frequency;  // 0: the sample's own
        uint32_t pausedMs;
        uint32_t lastsMs;
    } cases[] = {{0, 0, 1000}, {11025, 0, 2000}, {44100, 0, 500}, {0, 300, 1300}};
    FakeAudioLibrary fake;
    ASSERT_TRUE(fake.Init(44100, 32, 8));
    const AudioSample s = fake.LoadSample(audio::kFreeSampleSlot, Wav("s.wav", 22050, 22050), 0x2031);
    ASSERT_NE(s, 0u) << fake.ErrorText();
    EXPECT_EQ(fake.SampleLength(s), 22050u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastsMs);
        const int32_t h = fake.PlaySound(audio::kFreeChannel, s, false);
        if (c.frequency) {
            ASSERT_TRUE(fake.SetFrequency(h, c.frequency));
        }
        if (c.pausedMs) {
            clock.Advance(100);
            ASSERT_TRUE(fake.SetPaused(h, true));
            clock.Advance(c.pausedMs);
            ASSERT_TRUE(fake.SetPaused(h, false));
            // Stops one millisecond short of the end, as the other branch does: 100 before the
            // pause, 300 in it and 1300 - 300 - 101 = 899 after it make 1299.
            clock.Advance(c.lastsMs - c.pausedMs - 101);
        } else {
            clock.Advance(c.lastsMs - 1);
        }
        EXPECT_TRUE(fake.IsPlaying(h));
        clock.Advance(1);
        EXPECT_FALSE(fake.IsPlaying(h));
    }

    // A loop never ends; a paused output holds every channel.
    const AudioSample loop = fake.LoadSample(audio::kFreeSampleSlot, Wav("s.wav", 22050, 22050), 0x2032);
    const int32_t h = fake.PlaySound(audio::kFreeChannel, loop, false);
    // Five times the sample's length, so a sound that did not loop would have ended.
    clock.Advance(5000);
    EXPECT_TRUE(fake.IsPlaying(h));
    const int32_t once = fake.PlaySound(audio::kFreeChannel, s, false);
    // The 5000 ms that pass while the output is paused take nothing from the sound: it still needs
    // its full 1000 ms afterwards.
    ASSERT_TRUE(fake.SetPaused(audio::kSystemChannel, true));
    clock.Advance(5000);
    EXPECT_TRUE(fake.IsPlaying(once));
    ASSERT_TRUE(fake.SetPaused(audio::kSystemChannel, false));
    clock.Advance(1000);
    EXPECT_FALSE(fake.IsPlaying(once));
}

TEST_F(FakeAudioTest, AnInjectedFailureReachesTheCallerOnce)
{
    FakeAudioLibrary fake;
    // A failure is armed by method name and by default used up by one call, so the second Init
    // goes through.
    fake.FailNext("Init");
    EXPECT_FALSE(fake.Init(44100, 32, 8));
    EXPECT_EQ(fake.ErrorText(), "injected failure of Init");
    ASSERT_TRUE(fake.Init(44100, 32, 8));
    const AudioSample s = fake.LoadSample(audio::kFreeSampleSlot, Wav("s.wav", 100, 22050), 0x2031);
    const int32_t h = fake.PlaySound(audio::kFreeChannel, s, true);
    fake.FailNext("SetVolume", 2);
    EXPECT_FALSE(fake.SetVolume(h, 10));
    EXPECT_FALSE(fake.SetVolume(h, 10));
    EXPECT_TRUE(fake.SetVolume(h, 10));
    fake.FailNext("PlaySound");
    EXPECT_EQ(fake.PlaySound(audio::kFreeChannel, s, false), -1);
    fake.FailNext("LoadSample");
    // The file is there from the load above, so the 0 comes from the injected failure and not from
    // a missing file.
    EXPECT_EQ(fake.LoadSample(audio::kFreeSampleSlot, dir / "s.wav", 0x2031), 0u);
    EXPECT_EQ(fake.CountCalls("SetVolume"), 3u) << "failed calls are logged too";
}

TEST_F(FakeAudioTest, TheLogHoldsEveryCallWithItsArguments)
{
    FakeAudioLibrary fake;
    fake.SetOutput(platform::AudioOutputType::Device);
    fake.SetMixer(platform::AudioMixerType::Plain);
    fake.Init(44100, 16, 8);
    const std::string path = Wav("s.wav", 100, 22050);
    const AudioSample s = fake.LoadSample(audio::kFreeSampleSlot, path, 0x2031);
    const int32_t h = fake.PlaySound(audio::kFreeChannel, s, true);
    fake.SetPan(h, 40);
    fake.SetPaused(h, false);
    fake.StopSound(audio::kAllChannels);
    // Arguments are logged as plain numbers: enumerators by value, booleans as 0 or 1, and the
    // mode 0x2031 in decimal as 8241. The comparison covers order too, so an added or moved call
    // must be matched here.
    const std::vector<std::string> expected = {
        "SetOutput(2)",
        "SetMixer(0)",
        "Init(44100, 16, 8)",
        "LoadSample(-1, " + path + ", 8241)",
        "PlaySound(-1, " + std::to_string(s) + ", 1)",
        "SetPan(" + std::to_string(h) + ", 40)",
        "SetPaused(" + std::to_string(h) + ", 0)",
        "StopSound(-3)",
    };
    EXPECT_EQ(fake.Calls(), expected);
    EXPECT_EQ(h, (1 << audio::kIndexBits) | 1) << "the first sound: serial 1 on channel 1";
    platform::FakeAudioLibrary::ChannelState state;
    EXPECT_FALSE(fake.Channel(h, state)) << "stopped";
}

TEST_F(FakeAudioTest, StreamsComeReadyAfterTheirPollsAndEndOnTheFakesThread)
{
    FakeAudioLibrary fake;
    ASSERT_TRUE(fake.Init(44100, 32, 8));
    fake.SetStreamPollsUntilReady(3);
    const platform::AudioStream stream = fake.OpenStream(Wav("m.wav", 11025, 22050), 0x2000);
    ASSERT_NE(stream, 0u);
    // Each of these three refused calls counts as one poll, so the length asked for next is the
    // first to see the stream ready: 11025 frames at 22050 Hz, 500 ms. Adding or removing a call
    // here shifts that point.
    EXPECT_EQ(fake.StreamLengthMs(stream), 0u);
    EXPECT_FALSE(fake.SetStreamTimeMs(stream, 100));
    EXPECT_EQ(fake.PlayStream(0, stream), -1);
    EXPECT_EQ(fake.StreamLengthMs(stream), 500u) << "ready after three polls";

    // A default id stands for no thread, so the check further down also tells that the callback
    // ran.
    std::thread::id where;
    ASSERT_TRUE(fake.SetStreamEndCallback(
        stream, [&](platform::AudioStream) { where = std::this_thread::get_id(); }));
    ASSERT_TRUE(fake.SetStreamTimeMs(stream, 100));
    const int32_t h = fake.PlayStream(0, stream);
    ASSERT_EQ(h & audio::kIndexMask, 0) << "on the channel asked for";
    // From 100 ms the stream goes to 300, then to 499 where it still plays, then to 500, its end.
    clock.Advance(200);
    EXPECT_EQ(fake.StreamTimeMs(stream), 300u);
    clock.Advance(199);
    EXPECT_TRUE(fake.IsPlaying(h));
    clock.Advance(1);
    // The end callback runs on another thread, so its id is read only after this wait in real
    // time.
    ASSERT_TRUE(fake.WaitForEndCallbacks(1, 5000));
    EXPECT_NE(where, std::this_thread::get_id());
    EXPECT_NE(where, std::thread::id());
    EXPECT_FALSE(fake.IsPlaying(h));
    EXPECT_TRUE(fake.CloseStream(stream));
    EXPECT_FALSE(fake.CloseStream(stream));
}

TEST_F(FakeAudioTest, HardwareThreeDCapsLetTheThreeDPathsRun)
{
    FakeAudioLibrary::Options options;
    options.drivers = {"Card A", "Card B"};
    options.hardware3D = true;
    options.hardwareChannels = 32;
    FakeAudioLibrary fake(options);
    ASSERT_EQ(fake.DriverCount(), 2);
    EXPECT_EQ(fake.DriverName(1), "Card B");
    EXPECT_EQ(fake.DriverName(2), "");
    uint32_t caps = 0;
    ASSERT_TRUE(fake.DriverCaps(1, caps));
    EXPECT_EQ(caps & audio::kCapsHardware3D, audio::kCapsHardware3D);
    ASSERT_TRUE(fake.Init(44100, 32, 8));
    EXPECT_EQ(fake.HardwareChannelCount(), 32);
    // The 32 channels asked for in Init and the 32 hardware channels add up.
    EXPECT_EQ(fake.MaxChannels(), 64);

    const AudioSample s = fake.LoadSample(audio::kFreeSampleSlot, Wav("s.wav", 100, 22050), 0x1031);
    EXPECT_EQ(fake.SampleMode(s), 0x1031u);
    EXPECT_TRUE(fake.SetSampleMinMaxDistance(s, 2.0f, 1000.0f));
    const int32_t h = fake.PlaySound(audio::kFreeChannel, s, true);
    ASSERT_TRUE(fake.Set3DAttributes(h, {-0.5f, 0.25f, 0.5f}, {}));
    ASSERT_TRUE(fake.Set3DListener({}, {}, {0, 0, -1}, {0, 1, 0}));
    fake.Update3D();
    FakeAudioLibrary::ChannelState state;
    ASSERT_TRUE(fake.Channel(h, state));
    EXPECT_EQ(state.position.x, -0.5f);
    EXPECT_TRUE(state.paused);
    const std::vector<std::string> calls = fake.Calls();
    // Update3D made the last entry, so the listener call is the one before it; reading the channel
    // state logs nothing.
    EXPECT_EQ(calls[calls.size() - 2], "Set3DListener((0 0 0), (0 0 0), (0 0 -1), (0 1 0))");
}

}  // namespace
