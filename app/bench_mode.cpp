#include "app/bench_mode.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/frame_step.h"
#include "app/grid.h"
#include "app/interrupt.h"
#include "app/model_file.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/stopwatch.h"
#include "pipeline/frame.h"
#include "platform/platform.h"

namespace {

constexpr int kDefaultFrames = 256;  // one full turn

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
    ms.assign(std::size_t(frames), 0.0);
    for (int i = 0; i < frames; ++i) {
        if (interrupted()) return {};
        const Stopwatch watch;
        work();
        ms[std::size_t(i)] = watch.milliseconds();
    }
    return summarise(ms);
}

}  // namespace

int runBench(const CommandLine& commandLine) {
    if (!startHeadless(commandLine)) return 1;
    prepareScriptedScene(commandLine);

    int frames = commandLine.frames > 0 ? commandLine.frames : kDefaultFrames;
    std::vector<double> ms;
    // Each technique from counter 0, on a copy: the settings stay as the events left them.
    FrameParams params = viewSettings().frame;
    for (int m = 0; m < kRenderModeCount; ++m) {
        params.mode = RenderMode(m);
        params.frameCounter = 0;
        Summary s = timeFrames(frames, ms, [&] {
            renderFrame(params);
            params.frameCounter = (params.frameCounter + 1) % 256;
        });
        if (interrupted()) break;
        std::printf("mode %d %s median_ms %.3f min_ms %.3f max_ms %.3f\n", m,
                    kRenderModes[m].benchWord, s.median, s.min, s.max);
    }

    // With the grid shown (F8 among the keys), the grid's frames too: all fourteen
    // techniques drawn and scaled into their tiles, as the frame step draws them.
    if (gridShown() && !interrupted()) {
        ViewSettings grid = viewSettings();
        grid.frame.frameCounter = 0;
        Summary s = timeFrames(frames, ms, [&] {
            renderGrid(grid);
            grid.frame.frameCounter = (grid.frame.frameCounter + 1) % 256;
        });
        if (!interrupted())
            std::printf("grid median_ms %.3f min_ms %.3f max_ms %.3f\n", s.median, s.min, s.max);
    }

    const ViewSettings& settings = viewSettings();
    Summary clears = timeFrames(frames, ms, [&] { clearFrameBuffers(settings.frame); });
    if (!interrupted()) std::printf("clears median_ms %.3f\n", clears.median);
    Summary present = timeFrames(frames, ms, [&] { presentFrame(settings.frame.mode); });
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
