/*
 * Turns 32-bit frames into an MP4, WebM or GIF through FFmpeg's encoders and muxers. open builds
 * the chain in order: temporary file, muxer, encoder, converters, header. A video frame passes
 * through the optional scaler and the 4:2:0 converter into frame_, then the encoder, whose packets
 * go straight to the muxer; a GIF frame goes to the palette lanes and is encoded some frames
 * later, still in order. finish runs the chain dry, writes the trailer, closes the file and
 * renames it. A failed call leaves its objects in place for abandon, which the destructor also
 * calls.
 */
#include "record/ffmpeg_clip_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "record/palette_lanes.h"

namespace {

// Upper limit on palette threads: 2 hardware threads give 2 lanes, 16 give 4, and an unknown
// count, reported as 0, gives 1.
constexpr int kPaletteLanes = 4;

// Returns false whatever happens, so a failing caller can write the reason and return in one
// statement. A reason too long for the buffer is cut and still terminated.
bool say(char* error, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(error, size, format, args);
    va_end(args);
    return false;
}

// Returns a string of its own, so c_str() on the result lasts until the end of the calling
// statement.
std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}

// `encoder` is the default for the format; ClipSettings may name another, but the muxer is fixed.
struct Container {
    ClipFormat format;
    const char* muxer;
    const char* encoder;
};

constexpr Container kContainers[] = {
    {ClipFormat::Mp4, "mp4", "libx264"},
    {ClipFormat::Webm, "webm", "libvpx-vp9"},
    {ClipFormat::Gif, "gif", "gif"},
};

// Null for a format with no row in the table, such as a PNG sequence; open turns that into an
// error.
const Container* containerOf(ClipFormat format) {
    for (const Container& c : kContainers)
        if (c.format == format) return &c;
    return nullptr;
}

// 4:2:0 chroma covers two by two pixels.
int evenUp(int n) {
    // 101 becomes 102; 102 stays as it is.
    return n + (n & 1);
}

// The GIF format counts delays in hundredths of a second, and common viewers slow
// anything under two down to ten.
int gifDelayFor(int fps) {
    // 60 fps gives 1.67, rounded to 2, so the clip is stored at 50 fps; 30 fps gives 3, stored at
    // 33.3. From 67 fps up the rounded delay is 1 and is raised to 2.
    return std::max(2, int(std::lround(100.0 / fps)));
}

}  // namespace

// Defined here, as is the destructor, because the header only declares PaletteLanes and unique_ptr
// needs the whole type to delete it.
FfmpegClipWriter::FfmpegClipWriter() = default;

FfmpegClipWriter::~FfmpegClipWriter() {
    abandon();
}

bool FfmpegClipWriter::isGif() const {
    return settings_.format == ClipFormat::Gif;
}

// Frees whatever exists, in any state of construction: the FFmpeg calls accept null and reset the
// pointers they are given. A second call therefore does nothing. stream_ belongs to muxer_ and
// goes with it.
void FfmpegClipWriter::release() {
    // The GIF muxer frees the packet it holds back only in its trailer; an abandoned
    // clip's file is removed anyway, so the trailer may go there.
    if (muxer_ && headerWritten_ && isGif()) av_write_trailer(muxer_);
    headerWritten_ = false;
    if (muxer_) {
        avio_closep(&muxer_->pb);
        avformat_free_context(muxer_);
        muxer_ = nullptr;
    }
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    sws_freeContext(scaler_);
    sws_freeContext(converter_);
    scaler_ = converter_ = nullptr;
    if (palettes_) {
        // Read before the reset below, which destroys the lanes and their counters.
        timings_.paletteSeconds += palettes_->busySeconds();
        timings_.paletteThreads = palettes_->laneCount();
    }
    palettes_.reset();
}

// Hands the encoder's finished packets to the muxer.
bool FfmpegClipWriter::drainPackets(char* error, std::size_t errorSize) {
    // One frame may yield no packet or several. EAGAIN means the encoder wants more input, EOF
    // that it has been flushed; both are the normal way out.
    for (;;) {
        int got = avcodec_receive_packet(codec_, packet_);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return say(error, errorSize, "encoding failed: %s", avError(got).c_str());
        // Writing the header may have changed the stream's time base from the encoder's. With a
        // stream in milliseconds, frame 3 at 60 fps goes from 3 to 50.
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // The muxer takes over the packet's data and leaves packet_ blank, ready for the next
        // receive.
        int wrote = av_interleaved_write_frame(muxer_, packet_);
        if (wrote < 0)
            return say(error, errorSize, "cannot write %s: %s", path_.c_str(),
                       avError(wrote).c_str());
    }
}

// A null input flushes the encoder. Draining after each send keeps the encoder's output from
// filling up, which would make the next send fail with EAGAIN.
bool FfmpegClipWriter::encode(AVFrame* input, char* error, std::size_t errorSize) {
    StageTimer timer(timings_.encodeSeconds);
    int sent = avcodec_send_frame(codec_, input);
    if (sent < 0) return say(error, errorSize, "encoding failed: %s", avError(sent).c_str());
    return drainPackets(error, errorSize);
}

// Encodes the oldest frame the palette lanes hold, waiting for it.
bool FfmpegClipWriter::encodeOldestPalette(char* error, std::size_t errorSize) {
    AVFrame* paletted;
    {
        // The inner scope ends this timer before encode starts its own, so no time is counted
        // under both stages.
        StageTimer timer(timings_.convertSeconds);
        paletted = palettes_->take(error, errorSize);
    }
    if (!paletted) return false;
    bool ok = encode(paletted, error, errorSize);
    // take gave us ownership, and the encoder keeps its own reference to the pixels if it still
    // needs them, so the frame is freed on success and failure alike.
    av_frame_free(&paletted);
    return ok;
}

// Needs muxer_, for its flags and the new stream. The encoder name has already been looked up by
// open, so the search here finds it.
bool FfmpegClipWriter::openCodec(const char* encoderName, char* error, std::size_t errorSize) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    codec_ = avcodec_alloc_context3(encoder);
    packet_ = av_packet_alloc();
    if (!codec_ || !packet_) return say(error, errorSize, "out of memory");
    codec_->width = width_;
    codec_->height = height_;
    codec_->sample_aspect_ratio = {1, 1};
    AVDictionary* options = nullptr;
    if (isGif()) {
        codec_->pix_fmt = AV_PIX_FMT_PAL8;
        codec_->time_base = {1, 100};
    } else {
        codec_->pix_fmt = AV_PIX_FMT_YUV420P;
        codec_->time_base = {1, settings_.fps};
        codec_->framerate = {settings_.fps, 1};
        // A keyframe at least every two seconds: 120 frames at 60 fps. This bounds how far a
        // player must decode when seeking.
        codec_->gop_size = 2 * settings_.fps;
        // Rendered frames are full-range RGB; tag the matrix so players undo it exactly.
        codec_->color_range = AVCOL_RANGE_MPEG;
        codec_->colorspace = AVCOL_SPC_BT709;
        codec_->color_primaries = AVCOL_PRI_BT709;
        codec_->color_trc = AVCOL_TRC_BT709;
        if (settings_.format == ClipFormat::Mp4) {
            av_dict_set(&options, "preset", "veryfast", 0);
            av_dict_set(&options, "crf", "18", 0);
        } else {
            codec_->bit_rate = 0;  // constant quality
            av_dict_set(&options, "crf", "20", 0);
            av_dict_set(&options, "deadline", "realtime", 0);
            av_dict_set(&options, "cpu-used", "8", 0);
            av_dict_set(&options, "row-mt", "1", 0);
            av_dict_set(&options, "tile-columns", "2", 0);
        }
    }
    // Such containers, MP4 among them, keep the codec's setup data once in the file header instead
    // of in the stream. This must be set before the encoder is opened.
    if (muxer_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The encoder removes the options it recognises from the dictionary; what is left still has to
    // be freed.
    int opened = avcodec_open2(codec_, encoder, &options);
    av_dict_free(&options);
    if (opened < 0)
        return say(error, errorSize, "the %s encoder refused %d x %d: %s", encoderName, width_,
                   height_, avError(opened).c_str());
    // The stream comes after avcodec_open2 because the parameters copied into it include setup
    // data that the encoder produces on opening.
    stream_ = avformat_new_stream(muxer_, nullptr);
    if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, codec_) < 0)
        return say(error, errorSize, "out of memory");
    stream_->time_base = codec_->time_base;
    if (!isGif()) stream_->avg_frame_rate = {settings_.fps, 1};
    return true;
}

// The frame the encoder is handed and what fills it: the palette lanes for a GIF, the
// scaler and the 4:2:0 converter for video.
bool FfmpegClipWriter::openConverters(char* error, std::size_t errorSize) {
    frame_ = av_frame_alloc();
    if (!frame_) return say(error, errorSize, "out of memory");
    if (isGif()) {
        // The palettes are the slow stage; a few lanes, not the whole shared machine.
        int lanes = std::clamp(int(std::thread::hardware_concurrency()), 1, kPaletteLanes);
        palettes_ = std::make_unique<PaletteLanes>();
        return palettes_->open(settings_.sourceWidth, settings_.sourceHeight, pictureWidth_,
                               pictureHeight_, lanes, error, errorSize);
    }
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = width_;
    frame_->height = height_;
    frame_->color_range = AVCOL_RANGE_MPEG;
    frame_->colorspace = AVCOL_SPC_BT709;
    // One buffer serves the whole clip; addVideoFrame refills it for each frame.
    if (av_frame_get_buffer(frame_, 0) < 0) return say(error, errorSize, "out of memory");
    if (settings_.scale != 1.0) {
        // BGR0 names the bytes in memory order: on a little-endian machine the pixel 0x00112233 is
        // stored as 33 22 11 00, blue first. At scale 1 scaler_ stays null, and addVideoFrame
        // takes that as the sign to skip scaling.
        scaler_ = sws_getContext(settings_.sourceWidth, settings_.sourceHeight, AV_PIX_FMT_BGR0,
                                 pictureWidth_, pictureHeight_, AV_PIX_FMT_BGR0, SWS_AREA, nullptr,
                                 nullptr, nullptr);
        scaledPixels_.assign(std::size_t(pictureWidth_) * pictureHeight_, 0);
    }
    blackRow_.assign(std::size_t(pictureWidth_), 0);
    // The source height is height_, not pictureHeight_, so the padding row counts as part of the
    // image and must be supplied too.
    converter_ =
        sws_getContext(pictureWidth_, height_, AV_PIX_FMT_BGR0, width_, height_, AV_PIX_FMT_YUV420P,
                       SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!converter_ || (settings_.scale != 1.0 && !scaler_))
        return say(error, errorSize, "no colour conversion for %d x %d", width_, height_);
    // Full-range RGB in, limited-range BT.709 out, as the stream is tagged.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The 1 and 0 after the tables select full range for the source and limited range for the
    // result. Brightness 0 leaves levels alone, and 1 << 16 is 1.0 in 16.16 fixed point for
    // contrast and saturation.
    sws_setColorspaceDetails(converter_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool FfmpegClipWriter::writeHeader(char* error, std::size_t errorSize) {
    AVDictionary* options = nullptr;
    // The index goes first so players and browsers start before the whole file is in.
    if (settings_.format == ClipFormat::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
    // The last frame has no successor to take its delay from.
    if (isGif()) av_dict_set_int(&options, "final_delay", gifDelay_, 0);
    int header = avformat_write_header(muxer_, &options);
    av_dict_free(&options);
    if (header < 0)
        return say(error, errorSize, "cannot write %s: %s", path_.c_str(), avError(header).c_str());
    // Set only on success: release may write a trailer only after a header.
    headerWritten_ = true;
    return true;
}

bool FfmpegClipWriter::open(const char* path, const ClipSettings& settings, char* error,
                            std::size_t errorSize) {
    // An object serves one clip: frames_, timings_ and finished_ are not reset here.
    settings_ = settings;
    path_ = path;
    const Container* container = containerOf(settings.format);
    if (container == nullptr) return say(error, errorSize, "not a video or GIF format");
    // Reasons reach the caller through `error`; the libraries' chatter stays quiet.
    av_log_set_level(AV_LOG_ERROR);

    // Rounded to the nearest pixel and at least 2, so a tiny scale cannot give an empty picture.
    pictureWidth_ = std::max(2, int(std::lround(settings.sourceWidth * settings.scale)));
    pictureHeight_ = std::max(2, int(std::lround(settings.sourceHeight * settings.scale)));
    if (isGif()) {
        width_ = pictureWidth_;
        height_ = pictureHeight_;
        gifDelay_ = gifDelayFor(settings.fps);
        fps_ = 100.0 / gifDelay_;
    } else {
        // Scaled widths are kept even; the height keeps its rows and gains a black one.
        if (settings.scale != 1.0) pictureWidth_ &= ~1;
        // A 321 x 201 source at scale 0.5 rounds to 161 x 101. The width is cut to 160 and the
        // stored height becomes 102, its last row black.
        width_ = evenUp(pictureWidth_);
        height_ = evenUp(pictureHeight_);
        fps_ = settings.fps;
    }

    const char* encoderName = settings.encoder ? settings.encoder : container->encoder;
    // Checked before beginOutput, so a missing encoder fails before any output is begun.
    if (!avcodec_find_encoder_by_name(encoderName))
        return say(error, errorSize, "this FFmpeg has no %s encoder for %s", encoderName,
                   clipExtension(settings.format));

    // Written beside the destination and renamed when complete, so that an interrupted or
    // failed clip never replaces a good one.
    char reason[256] = "";
    if (!beginOutput(path_.c_str(), output_, reason, sizeof reason))
        return say(error, errorSize, "cannot create %s: %s", path_.c_str(), reason);
    // From here abandon has a temporary file to discard.
    outputBegun_ = true;

    // "file:" keeps a colon in the name from choosing another protocol.
    std::string url = std::string("file:") + output_.temporary;
    if (avformat_alloc_output_context2(&muxer_, nullptr, container->muxer, url.c_str()) < 0)
        return say(error, errorSize, "the %s muxer is missing", container->muxer);
    if (!openCodec(encoderName, error, errorSize) || !openConverters(error, errorSize))
        return false;
    // The file is opened for writing only once the encoder has accepted the size and the
    // converters exist; the header needs both the stream and the open file.
    int opened = avio_open(&muxer_->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0)
        return say(error, errorSize, "cannot create %s: %s", path_.c_str(),
                   avError(opened).c_str());
    return writeHeader(error, errorSize);
}

bool FfmpegClipWriter::addVideoFrame(const uint32_t* pixels, int stride, char* error,
                                     std::size_t errorSize) {
    {
        StageTimer timer(timings_.convertSeconds);
        const uint8_t* source = reinterpret_cast<const uint8_t*>(pixels);
        int sourceStride = stride;
        if (scaler_) {
            uint8_t* scaled[1] = {reinterpret_cast<uint8_t*>(scaledPixels_.data())};
            int scaledStride[1] = {pictureWidth_ * 4};
            sws_scale(scaler_, &source, &sourceStride, 0, settings_.sourceHeight, scaled,
                      scaledStride);
            source = scaled[0];
            sourceStride = scaledStride[0];
        }
        // The encoder may still hold the previous frame's buffer. In that case this gives frame_ a
        // new one, so the conversion cannot alter a picture waiting to be encoded.
        if (av_frame_make_writable(frame_) < 0) return say(error, errorSize, "out of memory");
        // The picture's rows, then the black padding row as a second slice of the same image.
        sws_scale(converter_, &source, &sourceStride, 0, pictureHeight_, frame_->data,
                  frame_->linesize);
        if (pictureHeight_ < height_) {
            const uint8_t* black = reinterpret_cast<const uint8_t*>(blackRow_.data());
            int blackStride = pictureWidth_ * 4;
            sws_scale(converter_, &black, &blackStride, pictureHeight_, 1, frame_->data,
                      frame_->linesize);
        }
    }
    // In units of 1/fps, the encoder's time base, so the frame number is the timestamp.
    frame_->pts = frames_;
    return encode(frame_, error, errorSize);
}

// Submits the frame, then encodes old ones until fewer than two per lane are in flight. With 4
// lanes the first 7 calls return without encoding; the eighth waits for frame 0. An error can
// therefore belong to an earlier frame than the one passed in.
bool FfmpegClipWriter::addGifFrame(const uint32_t* pixels, int stride, char* error,
                                   std::size_t errorSize) {
    {
        StageTimer timer(timings_.convertSeconds);
        // Hundredths of a second: with a delay of 3, frame 5 is stamped 15. Widened first so that
        // the product cannot overflow an int.
        if (!palettes_->submit(pixels, stride, int64_t(frames_) * gifDelay_, error, errorSize))
            return false;
    }
    // Two frames per lane keep every lane busy while this thread draws the next one.
    while (palettes_->inFlight() >= 2 * palettes_->laneCount())
        if (!encodeOldestPalette(error, errorSize)) return false;
    return true;
}

bool FfmpegClipWriter::addFrame(const uint32_t* pixels, char* error, std::size_t errorSize) {
    // The pitch is in pixels, the stride in bytes.
    const int stride = settings_.sourcePitch * 4;
    const bool ok = isGif() ? addGifFrame(pixels, stride, error, errorSize)
                            : addVideoFrame(pixels, stride, error, errorSize);
    // Counted after use, so the first frame has timestamp 0.
    ++frames_;
    return ok;
}

// The order matters: the lanes hand over their last frames, then the encoder its last packets, and
// only then can the trailer be written.
bool FfmpegClipWriter::finish(char* error, std::size_t errorSize) {
    if (palettes_) {
        palettes_->endInput();
        while (palettes_->inFlight() > 0)
            if (!encodeOldestPalette(error, errorSize)) return false;
    }
    if (!encode(nullptr, error, errorSize)) return false;
    int trailer;
    {
        StageTimer timer(timings_.encodeSeconds);
        trailer = av_write_trailer(muxer_);
        // Cleared even if the trailer failed, so that release does not write a second one.
        headerWritten_ = false;
    }
    // Closing flushes buffered data, so a full disk may show up only here. It also nulls pb, which
    // makes the close in release harmless.
    int closed = avio_closep(&muxer_->pb);
    if (trailer < 0 || closed < 0)
        return say(error, errorSize, "cannot write %s: %s", path_.c_str(),
                   avError(trailer < 0 ? trailer : closed).c_str());
    char reason[256] = "";
    outputBegun_ = false;
    if (!commitOutput(output_, reason, sizeof reason))
        return say(error, errorSize, "cannot write %s: %s", path_.c_str(), reason);
    // Also adds the lanes' time to timings_, which the caller reads after finishing.
    release();
    finished_ = true;
    return true;
}

void FfmpegClipWriter::abandon() {
    if (finished_) return;
    // Closes the file before it is discarded, as some systems refuse to delete an open one.
    release();
    if (outputBegun_) discardOutput(output_);
    outputBegun_ = false;
}
