/*
 * Decodes a video file with the libav libraries into packed 16-bit pixels and hands its sound to a
 * callback as PCM. Open builds a State with the demuxer, the decoders and the buffers, and
 * installs it only when the video side is ready; without it the getters answer zero or null.
 * NextFrame then reads packets, passing sound to the sink on the way, until one picture is
 * finished and scaled into the pixel buffer, where Pixels and CopyTo find it. No lock is taken, so
 * calls on one decoder must not overlap.
 */
#include "platform/PlatformVideo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {

// Owns the libav objects. The pointers start null and the destructor copes with null, so a State
// dropped halfway through Open releases just what it had acquired.
struct VideoDecoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVPixelFormat outFormat = AV_PIX_FMT_RGB565LE;
    std::vector<uint16_t> pixels;
    std::vector<int16_t> samples;
    uint32_t frameCount = 0;
    // Starts at -1 so that the first decoded frame becomes number 0.
    int64_t frameNumber = -1;
    double frameTime = 0;
    // Set once the file gives no more packets and the decoder is only handing out the frames it
    // still holds.
    bool flushing = false;
    bool ended = false;
    VideoAudioSink audioSink;

    ~State()
    {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) avformat_close_input(&format);
    }
};

namespace {

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

AVCodecContext* OpenDecoder(AVStream* stream, std::string& error)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        error = "no decoder for the stream";
        return nullptr;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    // A failed allocation is turned into an error code, so all three steps share the one failure
    // path below; freeing a null context is harmless.
    int rc = ctx ? avcodec_parameters_to_context(ctx, stream->codecpar) : AVERROR(ENOMEM);
    if (rc >= 0) rc = avcodec_open2(ctx, codec, nullptr);
    if (rc < 0) {
        error = "cannot open the decoder: " + AvError(rc);
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

}  // namespace

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// State.
VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& path, PixelFormat16 format, std::string& error)
{
    Close();
    // Built in a local: a return on error destroys it, and since Close has already run, a failed
    // Open leaves the decoder closed.
    auto s = std::make_unique<State>();
    s->outFormat = format == PixelFormat16::Rgb565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB555LE;
    // This level holds for the whole process. Failures reach the caller through the error text
    // instead.
    av_log_set_level(AV_LOG_QUIET);
    int rc = avformat_open_input(&s->format, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = AvError(rc);
        return false;
    }
    rc = avformat_find_stream_info(s->format, nullptr);
    if (rc < 0) {
        error = AvError(rc);
        return false;
    }
    s->videoStream = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s->videoStream < 0) {
        error = "the file holds no video stream";
        return false;
    }
    AVStream* vs = s->format->streams[s->videoStream];
    s->video = OpenDecoder(vs, error);
    if (!s->video) return false;
    // The upper limit also bounds the pixel buffer: 8192 x 8192 pixels of two bytes are 128 MiB.
    if (s->video->width <= 0 || s->video->height <= 0 || s->video->width > 8192 || s->video->height > 8192) {
        error = "the video's size is not usable";
        return false;
    }

    // Passing the video stream as the related one prefers sound that belongs to the same
    // programme. A file without sound gives a negative index, which no packet carries.
    s->audioStream = av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, s->videoStream, nullptr, 0);
    if (s->audioStream >= 0) {
        std::string audioError;
        s->audio = OpenDecoder(s->format->streams[s->audioStream], audioError);
        if (!s->audio) s->audioStream = -1;  // a video without its sound still plays
    }

    // The container's own count wins. Otherwise it is duration times rate, rounded: 10 seconds at
    // 25 frames per second give 250. With neither known the count stays 0, so 0 does not mean an
    // empty video.
    if (vs->nb_frames > 0) {
        s->frameCount = uint32_t(std::min<int64_t>(vs->nb_frames, UINT32_MAX));
    } else {
        const AVRational rate = av_guess_frame_rate(s->format, vs, nullptr);
        const double seconds = s->format->duration > 0 ? double(s->format->duration) / AV_TIME_BASE : 0;
        if (rate.num > 0 && rate.den > 0) s->frameCount = uint32_t(std::lround(seconds * av_q2d(rate)));
    }
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (!s->packet || !s->frame) {
        error = "out of memory";
        return false;
    }
    // Zeroed, so Pixels and CopyTo give black until the first frame is decoded.
    s->pixels.assign(size_t(s->video->width) * s->video->height, 0);
    m = std::move(s);
    return true;
}

void VideoDecoder::Close() { m.reset(); }
bool VideoDecoder::IsOpen() const { return m != nullptr; }
uint32_t VideoDecoder::Width() const { return m ? uint32_t(m->video->width) : 0; }
uint32_t VideoDecoder::Height() const { return m ? uint32_t(m->video->height) : 0; }
uint32_t VideoDecoder::FrameCount() const { return m ? m->frameCount : 0; }
uint32_t VideoDecoder::FrameNumber() const { return m && m->frameNumber >= 0 ? uint32_t(m->frameNumber) : 0; }
double VideoDecoder::FrameTime() const { return m ? m->frameTime : 0; }
double VideoDecoder::FrameDuration() const
{
    if (!m) return 0;
    AVStream* vs = m->format->streams[m->videoStream];
    const AVRational rate = av_guess_frame_rate(m->format, vs, nullptr);
    // A file that gives no rate plays at the usual 25 frames per second.
    return rate.num > 0 && rate.den > 0 ? double(rate.den) / rate.num : 1.0 / 25;
}
const uint16_t* VideoDecoder::Pixels() const { return m ? m->pixels.data() : nullptr; }
// The sink lives in the State, so it must be set after Open and is lost with Close; without an
// open file the call does nothing.
void VideoDecoder::SetAudioSink(VideoAudioSink sink)
{
    if (m) m->audioSink = std::move(sink);
}

// Asks the decoder for a picture first and feeds it one more packet only when it has none, since
// one packet may yield no picture or several. Once ended is set, later calls return false and the
// last picture stays in the buffer.
bool VideoDecoder::NextFrame()
{
    if (!m || m->ended) return false;
    State& s = *m;
    for (;;) {
        int rc = avcodec_receive_frame(s.video, s.frame);
        if (rc == 0) {
            const int w = s.video->width, h = s.video->height;
            if (s.frame->width != w || s.frame->height != h) {
                // A size change mid-stream: keep the announced size, scale into it.
                sws_freeContext(s.scaler);
                s.scaler = nullptr;
            }
            // The context is reused while its parameters stay the same, so the conversion is set
            // up once for a steady stream. SWS_POINT takes the nearest pixel without smoothing.
            s.scaler = sws_getCachedContext(s.scaler, s.frame->width, s.frame->height,
                                            AVPixelFormat(s.frame->format), w, h, s.outFormat, SWS_POINT,
                                            nullptr, nullptr, nullptr);
            if (!s.scaler) {
                s.ended = true;
                return false;
            }
            uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(s.pixels.data()), nullptr, nullptr, nullptr};
            // Rows are packed at two bytes a pixel: a width of 640 gives a pitch of 1280.
            int dstPitch[4] = {w * 2, 0, 0, 0};
            sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, s.frame->height, dst, dstPitch);
            const AVStream* vs = s.format->streams[s.videoStream];
            const int64_t pts = s.frame->best_effort_timestamp;
            ++s.frameNumber;
            // Timestamps count in the stream's time base and may not begin at zero, so the start
            // is taken off: 3600 ticks past it at 1/90000 are 0.04 seconds.
            if (pts != AV_NOPTS_VALUE) {
                const int64_t start = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
                s.frameTime = double(pts - start) * av_q2d(vs->time_base);
            } else {
                // Without a timestamp the time follows from the frame's number: frame 50 at 25 per
                // second lies at 2 seconds.
                const AVRational rate = av_guess_frame_rate(s.format, const_cast<AVStream*>(vs), nullptr);
                s.frameTime = rate.num > 0 ? double(s.frameNumber) * rate.den / rate.num : 0;
            }
            av_frame_unref(s.frame);
            return true;
        }
        // EAGAIN only means that the decoder wants more input; any other code ends the video for
        // good.
        if (rc == AVERROR_EOF || (rc != AVERROR(EAGAIN))) {
            s.ended = true;
            return false;
        }
        if (s.flushing) {
            s.ended = true;
            return false;
        }
        rc = av_read_frame(s.format, s.packet);
        // The end of the file and a read error are handled alike. The null packet tells the
        // decoder to give out its delayed frames, which the next rounds collect.
        if (rc < 0) {
            s.flushing = true;
            avcodec_send_packet(s.video, nullptr);
            continue;
        }
        if (s.packet->stream_index == s.videoStream) {
            avcodec_send_packet(s.video, s.packet);
        } else if (s.packet->stream_index == s.audioStream && s.audio) {
            if (avcodec_send_packet(s.audio, s.packet) == 0) {
                AVFrame* af = av_frame_alloc();
                // One packet can hold several sound frames, so the decoder is emptied each time.
                // This runs without a sink too, which keeps the decoder in step for one set later.
                while (af && avcodec_receive_frame(s.audio, af) == 0) {
                    if (s.audioSink) {
                        // Made from the first sound frame that meets a sink. The rate is kept,
                        // while the output is always 16-bit stereo, whatever the file's layout.
                        if (!s.resampler) {
                            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
                            swr_alloc_set_opts2(&s.resampler, &stereo, AV_SAMPLE_FMT_S16, af->sample_rate,
                                                &af->ch_layout, AVSampleFormat(af->format), af->sample_rate,
                                                0, nullptr);
                            if (s.resampler && swr_init(s.resampler) < 0) swr_free(&s.resampler);
                        }
                        if (s.resampler) {
                            // An upper bound on the frames swr_convert may write, times two for
                            // the channels. The buffer is reused for the next sound frame, so the
                            // sink must copy what it wants to keep.
                            const int out = swr_get_out_samples(s.resampler, af->nb_samples);
                            s.samples.resize(size_t(std::max(out, 0)) * 2);
                            uint8_t* outData[1] = {reinterpret_cast<uint8_t*>(s.samples.data())};
                            const int got =
                                swr_convert(s.resampler, outData, out,
                                            const_cast<const uint8_t**>(af->extended_data), af->nb_samples);
                            if (got > 0)
                                s.audioSink(s.samples.data(), uint32_t(got), uint32_t(af->sample_rate), 2);
                        }
                    }
                    av_frame_unref(af);
                }
                av_frame_free(&af);
            }
        }
        // The one packet is reused for each read, so its data is released here whichever stream it
        // belonged to.
        av_packet_unref(s.packet);
    }
}

// Clips the picture's rectangle against the surface. A 320 x 240 picture at (-10, 5) on a 300 x
// 200 surface fills columns 0 to 299 of rows 5 to 199, reading each source row from pixel 10. The
// pitch is in bytes, hence the step through a byte pointer before x0 is added in pixels.
void VideoDecoder::CopyTo(uint16_t* surface, int32_t pitchBytes, uint32_t surfaceWidth,
                          uint32_t surfaceHeight, int32_t x, int32_t y) const
{
    if (!m || !surface) return;
    const int32_t w = m->video->width, h = m->video->height;
    const int32_t x0 = std::max(0, x), y0 = std::max(0, y);
    const int32_t x1 = std::min<int32_t>(int32_t(surfaceWidth), x + w);
    const int32_t y1 = std::min<int32_t>(int32_t(surfaceHeight), y + h);
    if (x0 >= x1 || y0 >= y1) return;
    for (int32_t row = y0; row < y1; ++row) {
        const uint16_t* src = m->pixels.data() + size_t(row - y) * w + (x0 - x);
        uint16_t* dst =
            reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(surface) + intptr_t(row) * pitchBytes) +
            x0;
        std::memcpy(dst, src, size_t(x1 - x0) * 2);
    }
}

}  // namespace platform
