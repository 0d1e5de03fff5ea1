/*
 * Writes small clips with the test encoder and decodes them with VideoDecoder, checking pixels,
 * timing, sound and the clipped copy to a surface. The order is Open, then NextFrame until it
 * returns false; Pixels, FrameNumber and FrameTime are read for the frame last decoded. A refused
 * Open leaves its reason in the error string.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/PlatformVideo.h"
#include "support/TestSupport.h"
#include "tools/TestClip.h"

using platform::PixelFormat16;
using platform::VideoDecoder;

namespace {
// Full-strength channels, so each converts exactly to 16 bits; frames take them in turn.
const std::vector<testclip::Rgb> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
}

// Lossless frames come out as the exact 16-bit value of their colour in either format, in order,
// with timestamps a frame apart.
TEST(VideoDecoder, DecodesEveryFrameInBothPixelFormats)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "clip.mkv";
    std::string error;
    ASSERT_TRUE(testclip::WriteClip(path, 32, 16, 10, 25, kColours, true, error)) << error;

    struct Case {
        PixelFormat16 format;
        // In 565 red is 31 << 11 = 0xF800 and green 63 << 5 = 0x07E0; in 555 red is 31 << 10 =
        // 0x7C00 and green 31 << 5 = 0x03E0, and white leaves the top bit clear.
        uint16_t expected[4];
    } cases[] = {
        {PixelFormat16::Rgb565, {0xF800, 0x07E0, 0x001F, 0xFFFF}},
        {PixelFormat16::Rgb555, {0x7C00, 0x03E0, 0x001F, 0x7FFF}},
    };
    for (const Case& c : cases) {
        VideoDecoder video;
        ASSERT_TRUE(video.Open(path, c.format, error)) << error;
        EXPECT_EQ(video.Width(), 32u);
        EXPECT_EQ(video.Height(), 16u);
        EXPECT_EQ(video.FrameCount(), 10u);
        uint32_t decoded = 0;
        uint64_t soundFrames = 0;
        // Set before the first NextFrame, so that no sound is missed.
        video.SetAudioSink([&](const int16_t*, uint32_t frames, uint32_t rate, uint32_t channels) {
            EXPECT_EQ(rate, 22050u);
            EXPECT_EQ(channels, 2u);
            soundFrames += frames;
        });
        while (video.NextFrame()) {
            EXPECT_EQ(video.FrameNumber(), decoded);
            // Frames lie 0.04 s apart, so the tolerance cannot hide a frame that is one off.
            EXPECT_NEAR(video.FrameTime(), decoded / 25.0, 1e-3);
            // The four colours repeat: frame 5 has 5 % 4 = 1, green.
            EXPECT_EQ(video.Pixels()[0], c.expected[decoded % 4]) << "frame " << decoded;
            EXPECT_EQ(video.Pixels()[32 * 16 - 1], c.expected[decoded % 4]);
            ++decoded;
        }
        EXPECT_EQ(decoded, 10u);
        EXPECT_GT(soundFrames, 0u);
    }
}

TEST(VideoDecoder, CopyIsClippedToTheSurface)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "clip.mkv";
    std::string error;
    ASSERT_TRUE(testclip::WriteClip(path, 8, 4, 1, 25, {{255, 255, 255}}, false, error)) << error;
    VideoDecoder video;
    ASSERT_TRUE(video.Open(path, PixelFormat16::Rgb565, error)) << error;
    ASSERT_TRUE(video.NextFrame());

    // A 6x5 surface with a padded pitch of 8 pixels; the frame placed at (3, 2) overhangs it.
    std::vector<uint16_t> surface(8 * 5, 0x1234);
    // The pitch is in bytes: 8 pixels of 2 bytes make 16. The 8x4 frame would cover columns 3 to
    // 10 and rows 2 to 5; columns 3 to 5 and rows 2 to 4 remain.
    video.CopyTo(surface.data(), 16, 6, 5, 3, 2);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            // Columns 6 and 7 are padding and must keep 0x1234, which a copy clipped to the pitch
            // instead of the width would overwrite.
            const bool inside = x >= 3 && x < 6 && y >= 2;
            EXPECT_EQ(surface[y * 8 + x], inside ? 0xFFFF : 0x1234) << x << "," << y;
        }
}

TEST(VideoDecoder, MissingAndDamagedFilesAreRefusedWithAReason)
{
    testsupport::ScratchDir dir;
    std::string error;
    VideoDecoder video;
    EXPECT_FALSE(video.Open(dir / "nothing.bik", PixelFormat16::Rgb565, error));
    EXPECT_FALSE(error.empty());

    // The text has 31 characters, so the length of 32 takes in the literal's terminating zero too.
    testsupport::WriteFile(dir.Path() / "junk.bik",
                           std::string("BIKi\x01\x02\x03garbage that is no video", 32));
    // Cleared so that the reason checked next comes from this Open and not from the one before.
    error.clear();
    EXPECT_FALSE(video.Open(dir / "junk.bik", PixelFormat16::Rgb565, error));
    EXPECT_FALSE(error.empty());
    // Asking for a frame after a refused Open is allowed and yields none.
    EXPECT_FALSE(video.NextFrame());
}
