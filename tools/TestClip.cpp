/*
 * Encodes a clip of solid-colour frames, with silence beside them if asked, and muxes it into a
 * Matroska file. WriteClip sets up the encoders and streams, opens the file and writes the header,
 * then sends each picture and its stretch of sound through the encoders. Drain moves finished
 * packets to the muxer after every send. At the end both encoders are flushed before the trailer
 * is written. Writer owns the FFmpeg objects except the frames, so an early return during setup
 * releases what exists by then.
 */
#include "tools/TestClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

namespace testclip {

namespace {

// Holds the muxer, the encoders and the one packet that both streams reuse. The streams belong to
// the format context and are not freed separately. The destructor copes with a half-built state,
// as the free calls accept null pointers.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = av_packet_alloc();
    ~Writer()
    {
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // The file is closed first because its handle is reached through the format context,
            // which the next line frees.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    bool Drain(AVCodecContext* ctx, AVStream* stream)
    {
        for (;;) {
            int rc = avcodec_receive_packet(ctx, packet);
            // EAGAIN means the encoder wants more input, EOF that a flush is complete; both end
            // the loop as success.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return false;
            // The muxer may replace a stream's time base when the header is written, so timestamps
            // are converted from the encoder's. At 25 frames a second, frame 3 becomes 120 in a
            // stream counting milliseconds.
            av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

// Takes the first packed 32-bit RGB layout in the encoder's own list, since WriteClip stores
// pixels as whole uint32_t values. AV_PIX_FMT_NONE tells the caller there is none.
AVPixelFormat RgbFormatOf(const AVCodec* codec)
{
    for (const AVPixelFormat* f = codec->pix_fmts; f && *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_0RGB32 || *f == AV_PIX_FMT_RGB32) return *f;
    return AV_PIX_FMT_NONE;
}

}  // namespace

bool WriteClip(const std::string& path, uint32_t width, uint32_t height, uint32_t frames, uint32_t rate,
               const std::vector<Rgb>& colours, bool withSound, std::string& error)
{
    if (colours.empty() || width == 0 || height == 0 || rate == 0) {
        error = "bad clip parameters";
        return false;
    }
    Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "matroska", path.c_str()) < 0) {
        error = "no matroska muxer";
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    const AVPixelFormat pixfmt = codec ? RgbFormatOf(codec) : AV_PIX_FMT_NONE;
    if (pixfmt == AV_PIX_FMT_NONE) {
        error = "no lossless RGB encoder";
        return false;
    }
    w.video = avcodec_alloc_context3(codec);
    w.video->width = int(width);
    w.video->height = int(height);
    w.video->pix_fmt = pixfmt;
    w.video->time_base = AVRational{1, int(rate)};
    w.video->framerate = AVRational{int(rate), 1};
    // Matroska keeps codec setup data in its header, so the encoder must know before it is opened
    // to put that data in extradata.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, codec, nullptr) < 0) {
        error = "cannot open the video encoder";
        return false;
    }
    w.videoStream = avformat_new_stream(w.format, nullptr);
    // Copied after avcodec_open2, which fills in the extradata the stream has to carry.
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.videoStream->time_base = w.video->time_base;

    // The sound stream has to be added before the header is written, because the header describes
    // all streams.
    if (withSound) {
        const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        w.audio = avcodec_alloc_context3(pcm);
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = 22050;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&w.audio->ch_layout, &stereo);
        w.audio->time_base = AVRational{1, 22050};
        if (avcodec_open2(w.audio, pcm, nullptr) < 0) {
            error = "cannot open the audio encoder";
            return false;
        }
        w.audioStream = avformat_new_stream(w.format, nullptr);
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
    }

    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        error = "cannot create " + path;
        return false;
    }
    if (avformat_write_header(w.format, nullptr) < 0) {
        error = "cannot write the header";
        return false;
    }

    AVFrame* frame = av_frame_alloc();
    frame->format = pixfmt;
    frame->width = int(width);
    frame->height = int(height);
    av_frame_get_buffer(frame, 0);
    AVFrame* sound = nullptr;
    // Sound per picture, rounded down: 882 samples per channel at 25 frames a second.
    const int samplesPerFrame = 22050 / int(rate);
    if (w.audio) {
        sound = av_frame_alloc();
        sound->format = AV_SAMPLE_FMT_S16;
        sound->sample_rate = 22050;
        av_channel_layout_copy(&sound->ch_layout, &w.audio->ch_layout);
        sound->nb_samples = samplesPerFrame;
        av_frame_get_buffer(sound, 0);
    }
    bool ok = true;
    for (uint32_t i = 0; i < frames && ok; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame its own copy before it is overwritten.
        av_frame_make_writable(frame);
        // Red 0x12, green 0x34 and blue 0x56 pack to 0xFF123456; the top byte is opaque alpha
        // where the layout has alpha.
        const Rgb c = colours[i % colours.size()];
        // Both 32-bit RGB layouts hold B, G, R in their low three bytes on a little-endian machine.
        const uint32_t pixel = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b | 0xFF000000u;
        for (uint32_t y = 0; y < height; ++y) {
            // Rows are found by linesize, which can exceed width * 4 because of alignment padding.
            auto* row = reinterpret_cast<uint32_t*>(frame->data[0] + y * frame->linesize[0]);
            for (uint32_t x = 0; x < width; ++x) row[x] = pixel;
        }
        frame->pts = i;
        ok = avcodec_send_frame(w.video, frame) >= 0 && w.Drain(w.video, w.videoStream);
        if (ok && sound) {
            av_frame_make_writable(sound);
            // Stereo S16 is interleaved in one plane, hence two values per sample.
            std::fill_n(reinterpret_cast<int16_t*>(sound->data[0]), samplesPerFrame * 2, int16_t(0));
            sound->pts = int64_t(i) * samplesPerFrame;
            ok = avcodec_send_frame(w.audio, sound) >= 0 && w.Drain(w.audio, w.audioStream);
        }
    }
    av_frame_free(&frame);
    av_frame_free(&sound);
    // A null frame starts the flush, and Drain then runs until EOF. Without it, packets the
    // encoder still holds would be missing from the file.
    ok = ok && avcodec_send_frame(w.video, nullptr) >= 0 && w.Drain(w.video, w.videoStream);
    if (ok && w.audio) ok = avcodec_send_frame(w.audio, nullptr) >= 0 && w.Drain(w.audio, w.audioStream);
    ok = ok && av_write_trailer(w.format) >= 0;
    if (!ok) error = "encoding failed";
    return ok;
}

}  // namespace testclip
