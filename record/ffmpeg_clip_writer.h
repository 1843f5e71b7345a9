// Clips encoded by FFmpeg's libraries: H.264 in MP4, VP9 in WebM, or an animated GIF with a
// palette per frame. Frames are encoded as they arrive; nothing is kept beyond the
// encoders' own buffers. The clip is written beside OUT and replaces it only once complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/clip_settings.h"
#include "export/output_file.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;
class PaletteLanes;

class FfmpegClipWriter {
   public:
    FfmpegClipWriter();
    ~FfmpegClipWriter();  // abandons the clip unless it was finished
    FfmpegClipWriter(const FfmpegClipWriter&) = delete;
    FfmpegClipWriter& operator=(const FfmpegClipWriter&) = delete;

    // ClipWriter's calls, in the order it keeps (record/clip_writer.h), each returning false
    // with a one-line reason on failure. open, for Mp4, Webm or Gif: checks the encoder,
    // creates the temporary file and writes the container's header. addFrame: converts and
    // encodes one frame of the source size. finish: drains the encoders, completes the file
    // and moves it into place. abandon: frees the encoders and removes the temporary file,
    // unless finished.
    bool open(const char* path, const ClipSettings& settings, char* error, std::size_t errorSize);
    bool addFrame(const uint32_t* pixels, char* error, std::size_t errorSize);
    bool finish(char* error, std::size_t errorSize);
    void abandon();

    int width() const { return width_; }
    int height() const { return height_; }
    double storedFps() const { return fps_; }
    const ClipTimings& timings() const { return timings_; }

   private:
    bool isGif() const;
    void release();
    bool openCodec(const char* encoderName, char* error, std::size_t errorSize);
    bool openConverters(char* error, std::size_t errorSize);
    bool writeHeader(char* error, std::size_t errorSize);
    bool drainPackets(char* error, std::size_t errorSize);
    bool encode(AVFrame* input, char* error, std::size_t errorSize);
    bool encodeOldestPalette(char* error, std::size_t errorSize);
    bool addVideoFrame(const uint32_t* pixels, int stride, char* error, std::size_t errorSize);
    bool addGifFrame(const uint32_t* pixels, int stride, char* error, std::size_t errorSize);

    ClipSettings settings_;
    std::string path_;      // where the finished clip goes
    PendingOutput output_;  // the clip while it is written, beside it
    bool outputBegun_ = false;
    int width_ = 0, height_ = 0;                // stored size
    int pictureWidth_ = 0, pictureHeight_ = 0;  // the scaled frame inside it
    double fps_ = 0;
    int gifDelay_ = 0;
    int frames_ = 0;
    bool finished_ = false;
    bool headerWritten_ = false;  // and no trailer yet
    ClipTimings timings_;

    AVFormatContext* muxer_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;  // what the encoder is handed
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;     // source to the scaled picture
    SwsContext* converter_ = nullptr;  // picture to 4:2:0
    std::vector<uint32_t> scaledPixels_;
    std::vector<uint32_t> blackRow_;
    std::unique_ptr<PaletteLanes> palettes_;
};
