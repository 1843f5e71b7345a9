/*
 * Turns 32-bit frames into an MP4, WebM or GIF through FFmpeg, or into numbered PNG files. A
 * caller opens a path, adds frames in order and then finishes; `ClipWriter::State` holds the
 * encoder, the muxer, the frame count and the timings between those calls. Video frames go through
 * an optional scaler and a converter to 4:2:0 and then to the encoder, while GIF frames pass
 * through palette lanes and reach the encoder some calls later. Packets are muxed into a temporary
 * output that `finish` commits to the destination. `abandon`, which the destructor and a new
 * `open` also call, drops a clip that was not finished.
 */
#include "export/clip_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "export/output_file.h"
#include "export/palette_lanes.h"
#include "export/png_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Upper limit for the lanes; `open` lowers it to the number of hardware threads on smaller
// machines.
constexpr int kPaletteLanes = 4;

// One stopwatch per stage; adds the time between construction and destruction.
class StageTimer {
   public:
    // Keeps a reference to the total, so the total must outlive the timer. The scope of the timer
    // is the span measured: an early return inside it still adds its time, and scopes for
    // different stages are kept apart so that no second is counted twice.
    explicit StageTimer(double& total) : total_(total), start_(Clock::now()) {}
    ~StageTimer() { total_ += std::chrono::duration<double>(Clock::now() - start_).count(); }

   private:
    double& total_;
    Clock::time_point start_;
};

// Formats a reason into the caller's buffer, cut to `size`, and returns false so that a failing
// step can report and leave in one statement: `return say(...)`.
bool say(char* error, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(error, size, format, args);
    va_end(args);
    return false;
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}

// Compares from the end and folds just the letters A to Z of `text`, so `tail` must already be
// lower case, as the extensions in `kContainers` are. "CLIP.Mp4" matches ".mp4".
bool endsWithNoCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// Where the one frame number sits in a pattern: its span and zero-padded width.
struct FrameField {
    // `at` is the index of the percent sign and `length` covers the whole field: in
    // "clip_%03d.png" they are 5 and 4, with a width of 3. Width 0 means no padding.
    std::size_t at = 0, length = 0;
    int width = 0;
};

// Finds the one %d / %0Nd; %% stands for a percent sign. Returns the number of fields,
// or -1 for any other use of %.
int findFrameFields(std::string_view pattern, FrameField& field) {
    int found = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        std::size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '%') {
            // Steps over the second percent sign as well, or "%%d" would be read as a percent sign
            // followed by a frame number.
            i = j;
            continue;
        }
        int width = 0;
        if (j < pattern.size() && pattern[j] == '0') {
            ++j;
            if (j >= pattern.size() || pattern[j] < '1' || pattern[j] > '9') return -1;
            width = pattern[j++] - '0';
        }
        if (j >= pattern.size() || pattern[j] != 'd') return -1;
        field = {i, j + 1 - i, width};
        ++found;
        i = j;
    }
    return found;
}

// Ties a format to its file extension, FFmpeg's name for the muxer and the encoder used when the
// settings name none.
struct Container {
    ClipFormat format;
    const char* extension;
    const char* muxer;
    const char* encoder;
};

constexpr Container kContainers[] = {
    {ClipFormat::Mp4, ".mp4", "mp4", "libx264"},
    {ClipFormat::Webm, ".webm", "webm", "libvpx-vp9"},
    {ClipFormat::Gif, ".gif", "gif", "gif"},
};

const Container& containerOf(ClipFormat format) {
    for (const Container& c : kContainers)
        if (c.format == format) return c;
    // A PNG sequence has no entry here and would get the MP4 one; `open` returns for sequences
    // before it asks for a container.
    return kContainers[0];
}

// The folder part as `stat` needs it: "clip.mp4" gives ".", "/clip.mp4" gives "/" and
// "out/clip.mp4" gives "out".
std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool checkFolder(const std::string& path, char* error, std::size_t errorSize) {
    std::string folder = folderOf(path);
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return say(error, errorSize, "the folder %s does not exist", folder.c_str());
    // A destination that does not exist yet passes, and so does an existing file, which the
    // finished clip replaces.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return say(error, errorSize, "%s is a folder", path.c_str());
    return true;
}

// 4:2:0 chroma covers two by two pixels.
int evenUp(int n) {
    // Adds the lowest bit: 361 becomes 362, and 362 stays as it is.
    return n + (n & 1);
}

// The GIF format counts delays in hundredths of a second, and common viewers slow
// anything under two down to ten.
int gifDelayFor(int fps) {
    // Rounds to the nearest hundredth with a floor of two: 30 fps gives 3.33, so 3, and 60 fps
    // gives 1.67, so 2. The stored rate therefore differs from the requested one, 33.3 and 50 fps
    // in these cases.
    return std::max(2, int(std::lround(100.0 / fps)));
}

}  // namespace

ClipPathStatus clipFormatFromPath(const char* path, ClipFormat& format) {
    std::string_view name(path);
    FrameField field;
    int fields = findFrameFields(name, field);
    // Both a malformed field (-1) and one or more valid fields come in here; anything but exactly
    // one is a bad pattern. The number must also stand after the last slash, since `checkFolder`
    // looks at a single folder when the clip is opened.
    if (fields != 0) {
        std::size_t slash = name.rfind('/');
        bool inFolder = slash != std::string_view::npos && field.at < slash;
        if (fields != 1 || inFolder) return ClipPathStatus::BadPattern;
        if (!endsWithNoCase(name, ".png")) return ClipPathStatus::UnknownExtension;
        format = ClipFormat::PngSequence;
        return ClipPathStatus::Ok;
    }
    // No field was found, so a percent sign left here belongs to a "%%". That escape is undone for
    // sequences alone, while other paths are used as written, so "50%%.mp4" is rejected.
    if (name.find('%') != std::string_view::npos) return ClipPathStatus::BadPattern;
    for (const Container& c : kContainers) {
        if (endsWithNoCase(name, c.extension)) {
            format = c.format;
            return ClipPathStatus::Ok;
        }
    }
    return ClipPathStatus::UnknownExtension;
}

// Copies the pattern and puts the number in place of its field. For "clip_%03d.png" and 7, the
// copy reaches index 5, adds "007", skips the four characters of the field and goes on with
// ".png". `addFrame` and `abandon` both name files through here, which is how the written frames
// are found again.
void expandFramePattern(const char* pattern, int number, char* out, std::size_t outSize) {
    std::string_view text(pattern);
    FrameField field;
    findFrameFields(text, field);
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == field.at) {
            char digits[24];
            // The star takes the padding width from the field. A width of 0 prints the bare
            // number, so "%d" and 7 give "7".
            std::snprintf(digits, sizeof digits, "%0*d", field.width, number);
            result += digits;
            // One less than the field's length, because the loop's own increment makes the last
            // step.
            i += field.length - 1;
        } else if (text[i] == '%') {
            result += '%';
            ++i;  // %% is one percent sign
        } else {
            result += text[i];
        }
    }
    std::snprintf(out, outSize, "%s", result.c_str());
}

// Owns the FFmpeg objects and lanes of one clip. A failed `open` may leave it partly filled, so
// cleanup has to cope with null pointers.
struct ClipWriter::State {
    ClipSettings settings;
    std::string path;      // where the finished clip goes
    PendingOutput output;  // the clip while it is written, beside it
    // Tells `abandon` whether there is a temporary output to discard.
    bool outputBegun = false;
    int width = 0, height = 0;                // stored size
    int pictureWidth = 0, pictureHeight = 0;  // the scaled frame inside it
    double fps = 0;
    // Hundredths of a second per GIF frame, which is also the step between the frames' timestamps.
    int gifDelay = 0;
    // Frames handed in so far. It gives the next video or GIF frame its timestamp, counted from 0,
    // and a PNG its number, counted from 1.
    int frames = 0;
    bool finished = false;
    // A trailer may be written only after a successful header and only once, so this guards the
    // call in `release`.
    bool headerWritten = false;  // and no trailer yet
    ClipTimings timings;

    AVFormatContext* muxer = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;  // what the encoder is handed
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;     // source to the scaled picture
    SwsContext* converter = nullptr;  // picture to 4:2:0
    std::vector<uint32_t> scaledPixels;
    std::vector<uint32_t> blackRow;
    // Set for GIF alone; `finish` uses that to decide whether there are lanes to empty.
    std::unique_ptr<PaletteLanes> palettes;

    ~State() { release(); }

    // Frees the encoder, muxer and lanes but keeps sizes and timings readable. It can run twice,
    // as it does when the destructor follows `finish`: pointers are cleared, and the lanes' time
    // is added just before they are dropped, so it is not counted again. The trailer has to come
    // before the output is closed, since it still writes to it.
    void release() {
        // The GIF muxer frees the packet it holds back only in its trailer; an abandoned
        // clip's file is removed anyway, so the trailer may go there.
        if (muxer && headerWritten && settings.format == ClipFormat::Gif) av_write_trailer(muxer);
        headerWritten = false;
        if (muxer) {
            avio_closep(&muxer->pb);
            avformat_free_context(muxer);
            muxer = nullptr;
        }
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        sws_freeContext(converter);
        scaler = converter = nullptr;
        if (palettes) {
            timings.paletteSeconds += palettes->busySeconds();
            timings.paletteThreads = palettes->laneCount();
        }
        palettes.reset();
    }

    // Hands the encoder's finished packets to the muxer.
    bool drainPackets(char* error, std::size_t errorSize) {
        // Loops because one frame may yield no packet or several. EAGAIN means the encoder wants
        // more input and EOF that a flush is complete; both are a normal end.
        for (;;) {
            int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return say(error, errorSize, "encoding failed: %s", avError(got).c_str());
            // The muxer may replace the stream's time base when the header is written, so
            // timestamps are converted from the encoder's. If it counts in thousandths, timestamp
            // 30 at 60 fps becomes 500.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, so the same one can be
            // reused in the next round.
            int wrote = av_interleaved_write_frame(muxer, packet);
            if (wrote < 0)
                return say(error, errorSize, "cannot write %s: %s", path.c_str(),
                           avError(wrote).c_str());
        }
    }

    // A null `input` flushes the encoder, after which it accepts no more frames. Draining after
    // each frame keeps the encoder from refusing the next one with EAGAIN, which would count as a
    // failure here.
    bool encode(AVFrame* input, char* error, std::size_t errorSize) {
        StageTimer timer(timings.encodeSeconds);
        int sent = avcodec_send_frame(codec, input);
        if (sent < 0) return say(error, errorSize, "encoding failed: %s", avError(sent).c_str());
        return drainPackets(error, errorSize);
    }

    // Encodes the oldest frame the palette lanes hold, waiting for it.
    bool encodeOldestPalette(char* error, std::size_t errorSize) {
        AVFrame* paletted;
        {
            // The wait for a lane counts as conversion time; the inner scope ends before `encode`
            // starts its own timer.
            StageTimer timer(timings.convertSeconds);
            paletted = palettes->take(error, errorSize);
        }
        if (!paletted) return false;
        bool ok = encode(paletted, error, errorSize);
        // The frame taken from the lanes belongs to this method, so it is freed whether or not
        // encoding worked.
        av_frame_free(&paletted);
        return ok;
    }

    bool openCodec(const char* encoderName, char* error, std::size_t errorSize);
    bool addVideoFrame(const uint32_t* pixels, int stride, char* error, std::size_t errorSize);
    bool addGifFrame(const uint32_t* pixels, int stride, char* error, std::size_t errorSize);
};

// Opens the encoder and adds the one stream of the file. It needs the muxer, the stored size and
// an encoder name that `open` has already looked up, because the lookup here is not checked again.
bool ClipWriter::State::openCodec(const char* encoderName, char* error, std::size_t errorSize) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    codec = avcodec_alloc_context3(encoder);
    packet = av_packet_alloc();
    if (!codec || !packet) return say(error, errorSize, "out of memory");
    codec->width = width;
    codec->height = height;
    codec->sample_aspect_ratio = {1, 1};
    AVDictionary* options = nullptr;
    if (settings.format == ClipFormat::Gif) {
        codec->pix_fmt = AV_PIX_FMT_PAL8;
        // Timestamps count hundredths of a second, matching `gifDelay`.
        codec->time_base = {1, 100};
    } else {
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        codec->time_base = {1, settings.fps};
        codec->framerate = {settings.fps, 1};
        // At most two seconds between key frames, 120 frames at 60 fps, which bounds how far a
        // player has to decode when seeking.
        codec->gop_size = 2 * settings.fps;
        // Rendered frames are full-range RGB; tag the matrix so players undo it exactly.
        codec->color_range = AVCOL_RANGE_MPEG;
        codec->colorspace = AVCOL_SPC_BT709;
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
        if (settings.format == ClipFormat::Mp4) {
            av_dict_set(&options, "preset", "veryfast", 0);
            av_dict_set(&options, "crf", "18", 0);
        } else {
            codec->bit_rate = 0;  // constant quality
            av_dict_set(&options, "crf", "20", 0);
            av_dict_set(&options, "deadline", "realtime", 0);
            av_dict_set(&options, "cpu-used", "8", 0);
            av_dict_set(&options, "row-mt", "1", 0);
            av_dict_set(&options, "tile-columns", "2", 0);
        }
    }
    // Some containers keep the codec's headers once for the whole file instead of in the packets.
    // The encoder has to know before it is opened.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Options the encoder does not know stay in the dictionary rather than failing the call, so
    // another encoder named in the settings can still open. What is left is freed next.
    int opened = avcodec_open2(codec, encoder, &options);
    av_dict_free(&options);
    if (opened < 0)
        return say(error, errorSize, "the %s encoder refused %d x %d: %s", encoderName, width,
                   height, avError(opened).c_str());
    stream = avformat_new_stream(muxer, nullptr);
    // Copied after opening, because the encoder may fill in its headers while it opens and the
    // muxer needs them.
    if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
        return say(error, errorSize, "out of memory");
    stream->time_base = codec->time_base;
    if (settings.format != ClipFormat::Gif) stream->avg_frame_rate = {settings.fps, 1};
    return true;
}

bool ClipWriter::State::addVideoFrame(const uint32_t* pixels, int stride, char* error,
                                      std::size_t errorSize) {
    {
        StageTimer timer(timings.convertSeconds);
        const uint8_t* source = reinterpret_cast<const uint8_t*>(pixels);
        int sourceStride = stride;
        // Null at scale 1, where the caller's pixels go straight to the converter with the
        // caller's own row stride.
        if (scaler) {
            uint8_t* scaled[1] = {reinterpret_cast<uint8_t*>(scaledPixels.data())};
            int scaledStride[1] = {pictureWidth * 4};
            sws_scale(scaler, &source, &sourceStride, 0, settings.sourceHeight, scaled,
                      scaledStride);
            source = scaled[0];
            sourceStride = scaledStride[0];
        }
        // The encoder may still hold a reference to the previous picture. This gives the frame a
        // buffer of its own where needed, so that a picture waiting to be encoded is not
        // overwritten.
        if (av_frame_make_writable(frame) < 0) return say(error, errorSize, "out of memory");
        // The picture's rows, then the black padding row as a second slice of the same image.
        sws_scale(converter, &source, &sourceStride, 0, pictureHeight, frame->data,
                  frame->linesize);
        if (pictureHeight < height) {
            const uint8_t* black = reinterpret_cast<const uint8_t*>(blackRow.data());
            int blackStride = pictureWidth * 4;
            sws_scale(converter, &black, &blackStride, pictureHeight, 1, frame->data,
                      frame->linesize);
        }
    }
    // The time base is one frame, so the count is the timestamp.
    frame->pts = frames;
    return encode(frame, error, errorSize);
}

// Queues the frame for the lanes, then encodes the oldest ones until fewer than two per lane are
// in flight: with four lanes, at most seven remain on a successful return. This bounds the memory
// used, and it means that an error reported here can belong to an earlier frame.
bool ClipWriter::State::addGifFrame(const uint32_t* pixels, int stride, char* error,
                                    std::size_t errorSize) {
    {
        StageTimer timer(timings.convertSeconds);
        if (!palettes->submit(pixels, stride, int64_t(frames) * gifDelay, error, errorSize))
            return false;
    }
    // Two frames per lane keep every lane busy while this thread draws the next one.
    while (palettes->inFlight() >= 2 * palettes->laneCount())
        if (!encodeOldestPalette(error, errorSize)) return false;
    return true;
}

ClipWriter::ClipWriter() = default;

ClipWriter::~ClipWriter() {
    abandon();
}

bool ClipWriter::open(const char* path, const ClipSettings& settings, char* error,
                      std::size_t errorSize) {
    abandon();
    // A finished clip passes through `abandon` untouched, so its state is dropped here and its
    // file stays.
    state_.reset();
    // Reasons reach the caller through `error`; the libraries' chatter stays quiet.
    av_log_set_level(AV_LOG_ERROR);
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.settings = settings;
    s.path = path;
    // Written as a negated range so that a scale that is not a number fails too. The frame rate is
    // a divisor later on and must be at least 1.
    if (!(settings.scale > 0.0 && settings.scale <= 1.0) || settings.fps < 1)
        return say(error, errorSize, "bad scale or frame rate");
    if (settings.format == ClipFormat::PngSequence && settings.scale != 1.0)
        return say(error, errorSize, "PNG frames are the exact pixels: no --scale");
    if (!checkFolder(s.path, error, errorSize)) return false;

    s.pictureWidth = std::max(2, int(std::lround(settings.sourceWidth * settings.scale)));
    s.pictureHeight = std::max(2, int(std::lround(settings.sourceHeight * settings.scale)));
    s.fps = settings.fps;
    if (settings.format == ClipFormat::PngSequence) {
        s.width = s.pictureWidth;
        s.height = s.pictureHeight;
        // A sequence needs no encoder, muxer or temporary output; `addFrame` writes its files
        // directly under their final names.
        return true;
    }
    if (settings.format == ClipFormat::Gif) {
        s.width = s.pictureWidth;
        s.height = s.pictureHeight;
        s.gifDelay = gifDelayFor(settings.fps);
        s.fps = 100.0 / s.gifDelay;
    } else {
        // Scaled widths are kept even; the height keeps its rows and gains a black one.
        if (settings.scale != 1.0) s.pictureWidth &= ~1;
        // For example, 1282 x 722 at scale 0.5 gives 641 x 361. The width drops to 640 and the
        // stored size is 640 x 362. The difference between `pictureHeight` and `height` is what
        // makes `addVideoFrame` add the black row.
        s.width = evenUp(s.pictureWidth);
        s.height = evenUp(s.pictureHeight);
    }

    const Container& container = containerOf(settings.format);
    const char* encoderName = settings.encoder ? settings.encoder : container.encoder;
    // Checked before the output is begun, so an unknown encoder creates no file.
    if (!avcodec_find_encoder_by_name(encoderName))
        return say(error, errorSize, "this FFmpeg has no %s encoder for %s", encoderName,
                   container.extension);

    // Written beside the destination and renamed when complete, so that an interrupted or
    // failed clip never replaces a good one.
    char reason[256] = "";
    if (!beginOutput(s.path.c_str(), s.output, reason, sizeof reason))
        return say(error, errorSize, "cannot create %s: %s", s.path.c_str(), reason);
    s.outputBegun = true;

    // "file:" keeps a colon in the name from choosing another protocol.
    std::string url = std::string("file:") + s.output.temporary;
    if (avformat_alloc_output_context2(&s.muxer, nullptr, container.muxer, url.c_str()) < 0)
        return say(error, errorSize, "the %s muxer is missing", container.muxer);
    if (!s.openCodec(encoderName, error, errorSize)) return false;

    s.frame = av_frame_alloc();
    if (!s.frame) return say(error, errorSize, "out of memory");
    if (settings.format == ClipFormat::Gif) {
        // The palettes are the slow stage; a few lanes, not the whole shared machine.
        int lanes = std::clamp(int(std::thread::hardware_concurrency()), 1, kPaletteLanes);
        s.palettes = std::make_unique<PaletteLanes>();
        if (!s.palettes->open(settings.sourceWidth, settings.sourceHeight, s.pictureWidth,
                              s.pictureHeight, lanes, error, errorSize)) {
            return false;
        }
    } else {
        s.frame->format = AV_PIX_FMT_YUV420P;
        s.frame->width = s.width;
        s.frame->height = s.height;
        s.frame->color_range = AVCOL_RANGE_MPEG;
        s.frame->colorspace = AVCOL_SPC_BT709;
        if (av_frame_get_buffer(s.frame, 0) < 0) return say(error, errorSize, "out of memory");
        if (settings.scale != 1.0) {
            // On a little-endian machine a pixel with red in bits 16..23 lies in memory as blue,
            // green, red and an unused byte, which is BGR0.
            s.scaler = sws_getContext(settings.sourceWidth, settings.sourceHeight, AV_PIX_FMT_BGR0,
                                      s.pictureWidth, s.pictureHeight, AV_PIX_FMT_BGR0, SWS_AREA,
                                      nullptr, nullptr, nullptr);
            s.scaledPixels.assign(std::size_t(s.pictureWidth) * s.pictureHeight, 0);
        }
        s.blackRow.assign(std::size_t(s.pictureWidth), 0);
        // The source height is the stored height, not the picture's, so that the picture's rows
        // and the black row together make up one complete image.
        s.converter = sws_getContext(s.pictureWidth, s.height, AV_PIX_FMT_BGR0, s.width, s.height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr,
                                     nullptr, nullptr);
        if (!s.converter || (settings.scale != 1.0 && !s.scaler))
            return say(error, errorSize, "no colour conversion for %d x %d", s.width, s.height);
        // Full-range RGB in, limited-range BT.709 out, as the stream is tagged.
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // Brightness 0 leaves the levels alone, and `1 << 16` is 1.0 in 16.16 fixed point, so
        // contrast and saturation are unchanged.
        sws_setColorspaceDetails(s.converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }

    int opened = avio_open(&s.muxer->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0)
        return say(error, errorSize, "cannot create %s: %s", s.path.c_str(),
                   avError(opened).c_str());
    AVDictionary* options = nullptr;
    // The index goes first so players and browsers start before the whole file is in.
    if (settings.format == ClipFormat::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
    // The last frame has no successor to take its delay from.
    if (settings.format == ClipFormat::Gif) av_dict_set_int(&options, "final_delay", s.gifDelay, 0);
    // Needs the stream from `openCodec` and the opened output, and settles the stream's final time
    // base, so it has to come before any packet is written.
    int header = avformat_write_header(s.muxer, &options);
    av_dict_free(&options);
    if (header < 0)
        return say(error, errorSize, "cannot write %s: %s", s.path.c_str(),
                   avError(header).c_str());
    s.headerWritten = true;
    return true;
}

// Needs a successful `open`. `pixels` must hold `sourceHeight` rows, `sourcePitch` pixels apart.
bool ClipWriter::addFrame(const uint32_t* pixels, char* error, std::size_t errorSize) {
    State& s = *state_;
    // Bytes per row, as the scaler expects: a pitch of 1920 pixels is 7680 bytes. `writePng` is
    // given the pitch in pixels instead.
    int stride = s.settings.sourcePitch * 4;
    bool ok;
    if (s.settings.format == ClipFormat::PngSequence) {
        char name[4096];
        expandFramePattern(s.path.c_str(), s.frames + 1, name, sizeof name);
        StageTimer timer(s.timings.encodeSeconds);
        ok = writePng(name, pixels, s.settings.sourceWidth, s.settings.sourceHeight,
                      s.settings.sourcePitch);
        // Counted even when it failed, so that abandoning removes its remains too.
        ++s.frames;
        if (!ok) say(error, errorSize, "cannot write %s", name);
        return ok;
    }
    ok = s.settings.format == ClipFormat::Gif ? s.addGifFrame(pixels, stride, error, errorSize)
                                              : s.addVideoFrame(pixels, stride, error, errorSize);
    // Raised after the call, because the frame's timestamp is computed from the old value.
    ++s.frames;
    return ok;
}

// The order matters: the lanes are emptied into the encoder, the encoder is flushed into the
// muxer, the trailer is written and the file closed, and then it is moved into place. A failure
// returns with `finished` still false, so `abandon` cleans up.
bool ClipWriter::finish(char* error, std::size_t errorSize) {
    State& s = *state_;
    if (s.settings.format != ClipFormat::PngSequence) {
        if (s.palettes) {
            s.palettes->endInput();
            while (s.palettes->inFlight() > 0)
                if (!s.encodeOldestPalette(error, errorSize)) return false;
        }
        if (!s.encode(nullptr, error, errorSize)) return false;
        int trailer;
        {
            // For MP4 the trailer also moves the index to the front, which rewrites the file, so
            // its time belongs to the encoding stage.
            StageTimer timer(s.timings.encodeSeconds);
            trailer = av_write_trailer(s.muxer);
            s.headerWritten = false;
        }
        // Closing writes out what is still buffered, so an error can first show up here; it is
        // checked before the output is committed.
        int closed = avio_closep(&s.muxer->pb);
        if (trailer < 0 || closed < 0)
            return say(error, errorSize, "cannot write %s: %s", s.path.c_str(),
                       avError(trailer < 0 ? trailer : closed).c_str());
        char reason[256] = "";
        s.outputBegun = false;
        if (!commitOutput(s.output, reason, sizeof reason))
            return say(error, errorSize, "cannot write %s: %s", s.path.c_str(), reason);
    }
    s.release();
    // Makes `abandon` leave the clip alone. The state itself stays, so size, rate and timings can
    // still be read.
    s.finished = true;
    return true;
}

// Does nothing for a finished clip or when none is open. The file is closed by `release` before
// the temporary output is discarded, and the names of a sequence are worked out again from the
// pattern, from 1 to the number of frames tried.
void ClipWriter::abandon() {
    if (!state_ || state_->finished) return;
    State& s = *state_;
    s.release();
    if (s.outputBegun) discardOutput(s.output);
    if (s.settings.format == ClipFormat::PngSequence) {
        char name[4096];
        for (int i = 1; i <= s.frames; ++i) {
            expandFramePattern(s.path.c_str(), i, name, sizeof name);
            unlink(name);
        }
    }
    state_.reset();
}

int ClipWriter::width() const {
    return state_ ? state_->width : 0;
}

int ClipWriter::height() const {
    return state_ ? state_->height : 0;
}

double ClipWriter::storedFps() const {
    return state_ ? state_->fps : 0;
}

// The reference points into the current state, so it must not be kept past `abandon` or the next
// `open`. With no clip it refers to a shared set of zeros.
const ClipTimings& ClipWriter::timings() const {
    static const ClipTimings none;
    return state_ ? state_->timings : none;
}
