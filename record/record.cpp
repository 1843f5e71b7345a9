#include "record/record.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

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

// Removes the partial clip, says why, and gives the exit code.
int abandonRecording(ClipWriter& clip, ProgressBar& progress, const char* reason, int code) {
    clip.abandon();
    platform::closeWindow();
    progress.clear();
    std::fprintf(stderr, "quintarra: %s\n", reason);
    return code;
}

void printSummary(ProgressBar& progress, const CommandLine& commandLine, const ClipWriter& clip,
                  int frames, double drawSeconds) {
    double seconds = progress.elapsedSeconds();
    char size[48] = "";
    struct stat info;
    if (stat(commandLine.recordPath, &info) == 0)
        std::snprintf(size, sizeof size, " (%.1f MB)", info.st_size / 1e6);
    const ClipTimings& t = clip.timings();
    // The four parts are this thread's and add up to the total; the GIF palettes' threads
    // run beside it, so their time is told apart.
    double other = std::max(0.0, seconds - drawSeconds - t.convertSeconds - t.encodeSeconds);
    char palettes[96] = "";
    if (t.paletteThreads > 0)
        std::snprintf(palettes, sizeof palettes,
                      "; GIF palettes %.2f s of thread time on %d threads", t.paletteSeconds,
                      t.paletteThreads);
    char line[1024];
    std::snprintf(line, sizeof line,
                  "quintarra: recorded %d frames of %d x %d at %g fps to %s%s in %.2f s (%.1f "
                  "fps): drawing %.2f s, conversion %.2f s, encoding %.2f s, other %.2f s%s",
                  frames, clip.width(), clip.height(), clip.storedFps(), commandLine.recordPath,
                  size, seconds, seconds > 0 ? frames / seconds : 0.0, drawSeconds,
                  t.convertSeconds, t.encodeSeconds, other, palettes);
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
    ProgressBar progress(stderr, frames);
    double drawSeconds = 0;
    for (int i = 0; i < frames; ++i) {
        const Stopwatch watch;
        frameStep();
        drawSeconds += watch.seconds();
        if (!clip.addFrame(image, error, sizeof error))
            return abandonRecording(clip, progress, error, 1);
        progress.update(i + 1);
        if (interrupted())
            return abandonRecording(clip, progress, "interrupted", interruptExitCode());
    }
    if (!clip.finish(error, sizeof error)) return abandonRecording(clip, progress, error, 1);
    platform::closeWindow();
    printSummary(progress, commandLine, clip, frames, drawSeconds);
    return 0;
}
