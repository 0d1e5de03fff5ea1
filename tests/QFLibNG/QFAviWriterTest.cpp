/*
 * Captures a draw manager's screen into AVI files and reads them back with libavformat, a reader
 * independent of the writer. A test calls Start first, and those that look at pixels then paint
 * surface 1, write frames and close the writer before ReadBack opens the file. Start changes the
 * working directory and the static pixel format setting, which TearDown puts back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "QFLibNG/QFAviWriter.h"
#include "QFLibNG/QFDrawManager.h"
#include "support/TestSupport.h"

using platform::PixelFormat16;

namespace {

class QFAviWriterTest : public ::testing::Test {
protected:
    // Stands in for SetUp because the tests differ in format and size. The writer gets relative
    // names, so the working directory moves to the scratch directory, and the format is set before
    // the manager is built and initialised so that it applies to the screen.
    void Start(PixelFormat16 format, uint16_t w, uint16_t h)
    {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.Path());
        QFDrawManager::SetPixelFormatSetting(format);
        m_draw = std::make_unique<QFDrawManager>();
        m_draw->Init(w, h, 1);
    }
    void TearDown() override
    {
        m_draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
        // An empty path means that Start never recorded a directory to return to.
        if (!m_previous.empty()) std::filesystem::current_path(m_previous);
    }
    // Sets each pixel of surface 1 to f(x, y). As f is a plain function pointer, the lambdas
    // passed cannot capture. A failed lock ends Paint only, not the calling test.
    void Paint(uint16_t (*f)(int x, int y))
    {
        QFViewport v;
        ASSERT_TRUE(m_draw->LockViewport(1, v));
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) v.Row(y)[x] = f(x, y);
        m_draw->UnlockViewport(v);
    }

    testsupport::ScratchDir m_dir;
    std::filesystem::path m_previous;
    std::unique_ptr<QFDrawManager> m_draw;
};

// Holds one vector of words per packet, in stored order. It stays at zero and empty when the file
// cannot be opened, which the callers' size checks catch.
struct Read {
    int width = 0, height = 0;
    int64_t frames = 0;
    std::vector<std::vector<uint16_t>> pixels;
};

Read ReadBack(const std::string& path)
{
    Read r;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) != 0) return r;
    avformat_find_stream_info(ctx, nullptr);
    r.width = ctx->streams[0]->codecpar->width;
    r.height = ctx->streams[0]->codecpar->height;
    r.frames = ctx->streams[0]->nb_frames;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(ctx, packet) >= 0) {
        // Packets are taken undecoded, so the words are those of the file. Frames 2 or 4 pixels
        // wide have rows of 4 or 8 bytes, which need no padding to a multiple of four, so a
        // pixel's index is row * width + x.
        std::vector<uint16_t> frame(size_t(packet->size) / 2);
        std::memcpy(frame.data(), packet->data, frame.size() * 2);
        r.pixels.push_back(frame);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&ctx);
    return r;
}

}  // namespace

// Three frames of a 5-6-5 screen, every second pixel, bottom row first, in 5-5-5.
TEST_F(QFAviWriterTest, ThreeSubsampledFramesAreAValidVideo)
{
    Start(PixelFormat16::Rgb565, 8, 6);
    QFAviWriter writer;
    std::string name = "capture";
    // A step of 2 halves both sides, 8 x 6 to 4 x 3, and the name is replaced by the one chosen
    // for the file.
    ASSERT_TRUE(writer.Open(name, 0, 2));
    EXPECT_EQ(name, "capture.avi");
    EXPECT_EQ(writer.FrameWidth(), 4u);
    EXPECT_EQ(writer.FrameHeight(), 3u);
    // Red carries x and green carries y, so a pixel taken from the wrong place shows in its value.
    Paint([](int x, int y) { return uint16_t(y == 5 && x == 0 ? 0xFFFF : (x << 11) | (y << 5) | 1); });
    ASSERT_TRUE(writer.WriteFrame());
    Paint([](int, int) { return uint16_t(0xF800); });
    ASSERT_TRUE(writer.WriteFrame());
    ASSERT_TRUE(writer.WriteFrameAveraged());
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(writer.FrameCounter(), 3u);

    const Read r = ReadBack(m_dir / "capture.avi");
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(r.height, 3);
    EXPECT_EQ(r.frames, 3);
    // Shifting right by one moves red into its 5-5-5 place, and the mask 0x03C0 keeps the top four
    // of green's six bits. For x 2, y 5 that gives 0x0800 + 0x0040 + 1 = 0x0841; for y 3 green
    // vanishes and 1 is left.
    ASSERT_EQ(r.pixels.size(), 3u);
    // First stored pixel: the bottom-left one, 0xFFFF in 5-6-5 becomes 0x7FDF.
    EXPECT_EQ(r.pixels[0][0], 0x7FDF);
    // The next stored pixel of the bottom row is source x 2, y 5: red 2, green 5.
    EXPECT_EQ(r.pixels[0][1], uint16_t(((2 << 11) >> 1) | ((((5 << 5)) >> 1) & 0x03C0) | 1));
    // Second row of the frame is source row 3.
    EXPECT_EQ(r.pixels[0][4], uint16_t((((3 << 5)) >> 1) & 0x03C0) | 1);
    for (uint16_t p : r.pixels[1]) EXPECT_EQ(p, 0x7C00);
    for (uint16_t p : r.pixels[2]) EXPECT_EQ(p, 0x7C00);
}

TEST_F(QFAviWriterTest, AveragingTakesTheTwoByTwoBlockAboveAndRight)
{
    Start(PixelFormat16::Rgb565, 4, 2);
    QFAviWriter writer;
    std::string name = "avg";
    ASSERT_TRUE(writer.Open(name, 0, 2));
    // Blue values: row 0: 0 4 8 12, row 1: 16 20 24 28.
    Paint([](int x, int y) { return uint16_t(y * 16 + x * 4); });
    // The values stay below 32, so they lie wholly in blue. The blocks give 40 / 4 = 10 and 72 / 4
    // = 18.
    ASSERT_TRUE(writer.WriteFrameAveraged());
    writer.Close();
    const Read r = ReadBack(m_dir / "avg.avi");
    ASSERT_EQ(r.pixels.size(), 1u);
    ASSERT_EQ(r.pixels[0].size(), 2u);
    EXPECT_EQ(r.pixels[0][0], (16 + 20 + 0 + 4) / 4);
    EXPECT_EQ(r.pixels[0][1], (24 + 28 + 8 + 12) / 4);
}

TEST_F(QFAviWriterTest, FramesOfA555ScreenAreCopied)
{
    Start(PixelFormat16::Rgb555, 2, 1);
    QFAviWriter writer;
    std::string name = "c";
    ASSERT_TRUE(writer.Open(name, 0, 1));
    Paint([](int x, int) { return uint16_t(x ? 0x7FFF : 0x1234); });
    writer.WriteFrame();
    writer.Close();
    const Read r = ReadBack(m_dir / "c.avi");
    ASSERT_EQ(r.pixels.size(), 1u);
    EXPECT_EQ(r.pixels[0], (std::vector<uint16_t>{0x1234, 0x7FFF}));
}

TEST_F(QFAviWriterTest, NamesAreNumberedAfterTheBaseName)
{
    Start(PixelFormat16::Rgb565, 8, 8);
    QFAviWriter writer;
    struct Case {
        std::vector<std::string> onDisk;
        std::string expected;
    } cases[] = {
        {{}, "capture.avi"},
        {{"capture_000.avi"}, "capture.avi"},
        {{"capture.avi", "capture_000.avi"}, "capture_001.avi"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty directory, since the file made by the case before would
        // otherwise take a name. The writer is closed by then.
        for (auto& e : std::filesystem::directory_iterator(m_dir.Path())) std::filesystem::remove(e.path());
        for (const std::string& f : c.onDisk) testsupport::WriteFile(m_dir.Path() / f, "x");
        std::string name = "capture";
        ASSERT_TRUE(writer.Open(name, 0, 1));
        EXPECT_EQ(name, c.expected);
        writer.Close();
    }
}

TEST_F(QFAviWriterTest, FramesAreWrittenOnlyWhileACaptureIsOpen)
{
    Start(PixelFormat16::Rgb565, 8, 8);
    QFAviWriter writer;
    // Without an open capture, writing a frame succeeds and counts nothing, so callers need not
    // ask first.
    EXPECT_TRUE(writer.WriteFrame());
    EXPECT_EQ(writer.FrameCounter(), 0u);
    std::string name = "z";
    EXPECT_FALSE(writer.Open(name, 0, 0));
    EXPECT_FALSE(writer.Open(name, 77, 1));
}
