/*
 * Writes a small clip through AviFileWriter and reads it back with libavformat, whose parser does
 * not depend on the writer. The source frames stay in memory and are compared byte for byte with
 * the packets, in order. A second test covers a frame given before opening and a path that cannot
 * be created. Each test works in a scratch directory of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/PlatformAviFile.h"
#include "support/TestSupport.h"

namespace {

// Fills a frame from its seed, so the frames differ and a swap would show; the mask leaves the top
// bit of each pixel clear.
std::vector<uint16_t> Frame(uint32_t w, uint32_t h, uint16_t seed)
{
    std::vector<uint16_t> pixels(w * h);
    for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t((seed * 977 + i * 31) & 0x7FFF);
    return pixels;
}

}  // namespace

// The file is read back by an independent demuxer: size, frame count, pixel format and bytes.
TEST(AviFileWriter, ThreeFramesReadBackByLibavformat)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "clip.avi";
    const uint32_t w = 10, h = 6;
    std::vector<std::vector<uint16_t>> frames = {Frame(w, h, 1), Frame(w, h, 2), Frame(w, h, 3)};

    platform::AviFileWriter writer;
    ASSERT_TRUE(writer.Open(path, w, h, 25));
    for (const auto& f : frames) ASSERT_TRUE(writer.WriteFrame(f.data()));
    ASSERT_TRUE(writer.Close());

    AVFormatContext* ctx = nullptr;
    ASSERT_EQ(avformat_open_input(&ctx, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(ctx, nullptr), 0);
    ASSERT_EQ(ctx->nb_streams, 1u);
    const AVCodecParameters* par = ctx->streams[0]->codecpar;
    EXPECT_EQ(par->width, int(w));
    EXPECT_EQ(par->height, int(h));
    EXPECT_EQ(par->codec_id, AV_CODEC_ID_RAWVIDEO);
    EXPECT_EQ(par->bits_per_coded_sample, 16);
    EXPECT_EQ(ctx->streams[0]->nb_frames, 3);
    // A zero denominator, which stands for an unknown rate, would otherwise divide by zero.
    EXPECT_EQ(ctx->streams[0]->avg_frame_rate.num / std::max(1, ctx->streams[0]->avg_frame_rate.den), 25);

    AVPacket* packet = av_packet_alloc();
    size_t index = 0;
    while (av_read_frame(ctx, packet) >= 0) {
        ASSERT_LT(index, frames.size());
        // 10 * 6 * 2 = 120 bytes: rows of 20 bytes are already a multiple of four and carry no
        // padding.
        ASSERT_EQ(packet->size, int(w * h * 2));
        EXPECT_EQ(std::memcmp(packet->data, frames[index].data(), w * h * 2), 0) << "frame " << index;
        ++index;
        av_packet_unref(packet);
    }
    EXPECT_EQ(index, frames.size());
    av_packet_free(&packet);
    avformat_close_input(&ctx);
}

TEST(AviFileWriter, RefusesFramesWhenNotOpenAndUnwritablePaths)
{
    testsupport::ScratchDir dir;
    platform::AviFileWriter writer;
    const uint16_t pixel = 0;
    EXPECT_FALSE(writer.WriteFrame(&pixel));
    EXPECT_FALSE(writer.Open(dir / "missing/folder/clip.avi", 1, 1, 25));
    EXPECT_TRUE(writer.Close());
}
