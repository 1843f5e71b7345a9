#include "record/record.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "app/cli.h"
#include "app/frame_step.h"
#include "app/interrupt.h"
#include "app/progress.h"
#include "app/startup.h"
#include "app/stopwatch.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "record/clip_writer.h"

namespace {

constexpr int kDefaultFrames = 256;  // one full turn
constexpr int kDefaultFps = 60;

// Refusals of OUT itself are usage errors (exit 2), found before anything is opened.
bool checkOutputName(const CommandLine& commandLine, ClipFormat& format) {
    const char* path = commandLine.recordPath;
    char line[8192];
    switch (clipFormatFromPath(path, format)) {
        case ClipPathStatus::Ok:
            break;
        case ClipPathStatus::UnknownExtension:
            std::snprintf(line, sizeof line,
                          "--record: '%s': cannot record that kind of file (.mp4, .webm, .gif, "
                          "or a name with %%d ending in .png)",
                          path);
            printUsageError(line);
            return false;
        case ClipPathStatus::BadPattern:
            std::snprintf(line, sizeof line,
                          "--record: '%s': the frame number is one %%d or %%0Nd in the file name "
                          "(%%%% for a percent sign)",
                          path);
            printUsageError(line);
            return false;
    }
    if (format == ClipFormat::PngSequence && commandLine.scale != 1.0) {
        printUsageError(
            "--scale: not with PNG frames, which are the exact pixels; --scale is "
            "for video and GIF");
        return false;
    }
    return true;
}

// Frames drawn ahead of the encoder: the drawing thread copies each finished frame into a
// free slot and draws the next while the encoder's thread writes the slots in order. The
// slots are made once, before the first frame.
class FrameQueue {
   public:
    static constexpr int kSlots = 3;

    bool open(std::size_t pixels) {
        pixels_ = pixels;
        room_.reset(new (std::nothrow) uint32_t[pixels * kSlots]);
        return room_ != nullptr;
    }
    // The next free slot, waiting while all are full; nullptr once the writer has stopped.
    uint32_t* slotToFill() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queued_ < kSlots || stopped_; });
        return stopped_ ? nullptr : slot(first_ + queued_);
    }
    void filled() {
        const std::lock_guard lock(mutex_);
        ++queued_;
        changed_.notify_all();
    }
    // The oldest frame, waiting for one; nullptr once no more will come.
    const uint32_t* slotToWrite() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queued_ > 0 || ended_ || stopped_; });
        return queued_ > 0 && !stopped_ ? slot(first_) : nullptr;
    }
    void written() {
        const std::lock_guard lock(mutex_);
        first_ = (first_ + 1) % kSlots;
        --queued_;
        changed_.notify_all();
    }
    // No more frames: the writer ends after those queued.
    void end() {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }
    // Both sides stop at once.
    void stop() {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

   private:
    uint32_t* slot(int i) { return room_.get() + std::size_t(i % kSlots) * pixels_; }

    std::unique_ptr<uint32_t[]> room_;
    std::size_t pixels_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    int first_ = 0, queued_ = 0;
    bool ended_ = false, stopped_ = false;
};

// Removes the partial clip, says why, and gives the exit code.
int abandonRecording(ClipWriter& clip, ProgressBar& progress, const char* reason, int code) {
    clip.abandon();
    platform::closeWindow();
    progress.clear();
    std::fprintf(stderr, "quintarra: %s\n", reason);
    return code;
}

void printSummary(ProgressBar& progress, const CommandLine& commandLine, const ClipWriter& clip,
                  int frames, double drawSeconds, double waitSeconds) {
    double seconds = progress.elapsedSeconds();
    char size[48] = "";
    struct stat info;
    if (stat(commandLine.recordPath, &info) == 0)
        std::snprintf(size, sizeof size, " (%.1f MB)", info.st_size / 1e6);
    const ClipTimings& t = clip.timings();
    // Drawing, waiting for a free slot and the rest are this thread's and add up to the
    // total; the encoder's thread (conversion and encoding) and the GIF palettes' threads
    // run beside it, so their times are told apart.
    double other = std::max(0.0, seconds - drawSeconds - waitSeconds);
    char palettes[96] = "";
    if (t.paletteThreads > 0)
        std::snprintf(palettes, sizeof palettes,
                      "; GIF palettes %.2f s of thread time on %d threads", t.paletteSeconds,
                      t.paletteThreads);
    char line[1024];
    std::snprintf(line, sizeof line,
                  "quintarra: recorded %d frames of %d x %d at %g fps to %s%s in %.2f s (%.1f "
                  "fps): drawing %.2f s, waiting for the encoder %.2f s, other %.2f s; beside "
                  "them conversion %.2f s, encoding %.2f s%s",
                  frames, clip.width(), clip.height(), clip.storedFps(), commandLine.recordPath,
                  size, seconds, seconds > 0 ? frames / seconds : 0.0, drawSeconds, waitSeconds,
                  other, t.convertSeconds, t.encodeSeconds, palettes);
    progress.finish(line);
}

}  // namespace

int runRecord(const CommandLine& commandLine) {
    ClipFormat format;
    if (!checkOutputName(commandLine, format)) return 2;
    if (!startHeadless(commandLine)) return 1;

    ClipSettings settings;
    settings.format = format;
    settings.sourceWidth = commandLine.recordWindow ? platform::kWindowWidth : kFrameWidth;
    settings.sourceHeight = commandLine.recordWindow ? platform::kWindowHeight : kFrameHeight;
    settings.sourcePitch = settings.sourceWidth;
    settings.fps = commandLine.fps > 0 ? commandLine.fps : kDefaultFps;
    settings.scale = commandLine.scale;
    char error[512] = "";
    ClipWriter clip;
    if (!clip.open(commandLine.recordPath, settings, error, sizeof error)) {
        std::fprintf(stderr, "quintarra: cannot record to %s: %s\n", commandLine.recordPath, error);
        platform::closeWindow();
        return 1;
    }

    prepareScriptedScene(commandLine);
    int frames = commandLine.frames > 0 ? commandLine.frames : kDefaultFrames;
    const uint32_t* image = commandLine.recordWindow ? platform::windowImage() : frameBuffer();
    const std::size_t pixels = std::size_t(settings.sourceWidth) * settings.sourceHeight;
    FrameQueue queue;
    if (!queue.open(pixels)) {
        clip.abandon();
        platform::closeWindow();
        std::fprintf(stderr, "quintarra: not enough memory to record\n");
        return 1;
    }
    // The encoder's thread: writes the queued frames in order until they end or one fails.
    bool writeFailed = false;
    char writeError[512] = "";
    std::thread writer([&] {
        while (const uint32_t* frame = queue.slotToWrite()) {
            if (!clip.addFrame(frame, writeError, sizeof writeError)) {
                writeFailed = true;
                queue.stop();
                return;
            }
            queue.written();
        }
    });
    // Ends the writer; true when every frame it was given is written.
    auto joinWriter = [&](bool all) {
        all ? queue.end() : queue.stop();
        writer.join();
        return !writeFailed;
    };
    ProgressBar progress(stderr, frames);
    double drawSeconds = 0, waitSeconds = 0;
    for (int i = 0; i < frames; ++i) {
        const Stopwatch watch;
        frameStep();
        drawSeconds += watch.seconds();
        const Stopwatch wait;
        uint32_t* slot = queue.slotToFill();
        waitSeconds += wait.seconds();
        if (slot == nullptr) break;  // the writer failed
        std::memcpy(slot, image, pixels * sizeof *image);
        queue.filled();
        progress.update(i + 1);
        if (interrupted()) {
            joinWriter(false);
            return abandonRecording(clip, progress, "interrupted", interruptExitCode());
        }
    }
    if (!joinWriter(true)) return abandonRecording(clip, progress, writeError, 1);
    if (!clip.finish(error, sizeof error)) return abandonRecording(clip, progress, error, 1);
    platform::closeWindow();
    printSummary(progress, commandLine, clip, frames, drawSeconds, waitSeconds);
    return 0;
}
