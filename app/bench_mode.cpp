/*
 * Measures frame times and prints them as text lines on stdout, with failures going to stderr. The
 * model, the scene and the scripted events are dealt with before timing starts. Each render mode
 * is then timed through the shared view settings, followed by the buffer clears and the presenting
 * step on their own. One sample vector serves all the loops, and an interrupt ends the run early
 * with its own exit code.
 */
#include "app/bench_mode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/interrupt.h"
#include "app/model_file.h"
#include "app/present.h"
#include "app/settings.h"
#include "app/startup.h"
#include "pipeline/frame.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "scene/reader.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultFrames = 256;  // one full turn

// Script-friendly names, one word each.
constexpr const char* kModeWords[kRenderModeCount] = {
    "points",    "flat",    "gouraud", "env",       "bump",     "texture",  "texgouraud",
    "doubletex", "bumptex", "lines",   "flatfloat", "envlines", "texlines", "plainlines"};

struct Summary {
    double median, min, max;
};

// Sorts the samples in place, so their frame order is lost. The vector must not be empty; runBench
// ensures that with a frame count of at least 1. An even count averages the two middle samples: 1,
// 2, 4, 9 gives (2 + 4) / 2 = 3.
Summary summarise(std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    std::size_t n = ms.size();
    double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2.0;
    return {median, ms.front(), ms.back()};
}

// Times `frames` calls of `work`; nothing is printed inside the loop. An interrupt ends
// it after the current call; the caller then prints nothing of it.
template <typename Work>
Summary timeFrames(int frames, std::vector<double>& ms, Work work) {
    // Sizing the vector here keeps allocation out of the loop and drops the sorted samples of the
    // previous run.
    ms.assign(std::size_t(frames), 0.0);
    for (int i = 0; i < frames; ++i) {
        if (interrupted()) return {};
        Clock::time_point start = Clock::now();
        work();
        ms[std::size_t(i)] =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    return summarise(ms);
}

}  // namespace

int runBench(const CommandLine& commandLine) {
    watchInterrupts();
    char error[512] = "";
    if (!platform::openWindow("Quintarra SSE2", true, error, sizeof error)) {
        std::fprintf(stderr, "quintarra: %s\n", error);
        return 1;
    }
    std::string detail;
    if (commandLine.model &&
        loadModelFile(commandLine.model, {commandLine.fit}, &detail) != ModelFileStatus::Ok) {
        std::fprintf(stderr, "quintarra: %s: %s\n", commandLine.model, kReadFailureMessage);
        if (!detail.empty()) std::fprintf(stderr, "quintarra: %s\n", detail.c_str());
        platform::closeWindow();
        return 1;
    }
    prepareScene();
    // Must come before the events, since a Tab among them draws its lights from the seed.
    if (commandLine.fixedSeed) useFixedSeeds(commandLine.seed);
    // The result can be ignored: parseEventList has no name for Escape or for closing the window,
    // the two events that quit.
    for (int i = 0; i < commandLine.eventCount && !interrupted(); ++i) {
        handleEvent(commandLine.events[i]);
    }

    int frames = commandLine.frames > 0 ? commandLine.frames : kDefaultFrames;
    std::vector<double> ms;
    ViewSettings& settings = viewSettings();
    RenderMode startMode = settings.mode;
    for (int m = 0; m < kRenderModeCount; ++m) {
        settings.mode = RenderMode(m);
        // Gives every mode the same sequence of counter values; 256 frames bring it back to 0.
        settings.frameCounter = 0;
        Summary s = timeFrames(frames, ms, [&] {
            renderFrame(frameParamsFrom(settings));
            settings.frameCounter = (settings.frameCounter + 1) % 256;
        });
        // Prints nothing for the mode that was cut off. The two later loops then return at once,
        // and the check after them closes the window.
        if (interrupted()) break;
        std::printf("mode %d %s median_ms %.3f min_ms %.3f max_ms %.3f\n", m, kModeWords[m],
                    s.median, s.min, s.max);
    }
    settings.mode = startMode;

    Summary clears = timeFrames(frames, ms, [&] { clearFrameBuffers(frameParamsFrom(settings)); });
    if (!interrupted()) std::printf("clears median_ms %.3f\n", clears.median);
    Summary present = timeFrames(frames, ms, [] { presentFrame(); });
    if (interrupted()) {
        platform::closeWindow();
        return interruptExitCode();
    }
    std::printf("present median_ms %.3f\n", present.median);
    const StartupTimings& t = startupTimings();
    std::printf(
        "startup parse_ms %.3f prepare_ms %.3f maps_ms %.3f height_ms %.3f uv_ms %.3f "
        "texture_ms %.3f\n",
        t.parseMs, t.prepareMs, t.mapsMs, t.heightMs, t.uvMs, t.textureMs);
    const ModelLoadTimings& load = modelLoadTimings();
    std::printf("load read_ms %.3f import_ms %.3f weld_ms %.3f fit_ms %.3f\n", load.readMs,
                load.importMs, load.weldMs, load.fitMs);
    platform::closeWindow();
    return 0;
}
