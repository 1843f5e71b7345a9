// The copies and the text of one presented frame, into a headless window's image.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int32_t kFrameWidth = 1200;
constexpr int32_t kFrameHeight = 675;
constexpr int32_t kPanelSize = 400;
constexpr char kModeName[] = "Gouraud Shading and Texture Mapping ";

// Opens the window for one benchmark and closes it after, as the tests do.
struct BenchWindow {
    explicit BenchWindow(bool headless = true) {
        char error[256] = "";
        open = platform::openWindow("Quintarra bench", headless, error, sizeof error);
        if (!open) std::fprintf(stderr, "cannot open the window: %s\n", error);
    }
    ~BenchWindow() { platform::closeWindow(); }
    bool open;
};

std::vector<uint32_t> pattern(int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(std::size_t(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
    return pixels;
}

void runCopy(benchmark::State& state, int32_t width, int32_t height, platform::Rect dst) {
    BenchWindow window;
    if (!window.open) {
        state.SkipWithError("no window");
        return;
    }
    const std::vector<uint32_t> source = pattern(width, height);
    for (auto _ : state) {
        platform::blitScaled(source.data(), width, {0, 0, width, height}, dst);
        benchmark::DoNotOptimize(platform::windowImage()[dst.y * platform::kWindowWidth]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{dst.w} * dst.h);
}

// Every frame: 675 rows stretched to 705, the lowest 30 cut off by the window.
void BM_FrameCopy(benchmark::State& state) {
    runCopy(state, kFrameWidth, kFrameHeight, {0, 30, kFrameWidth, platform::kWindowHeight});
}
BENCHMARK(BM_FrameCopy);

// With the lathe: the frame squeezed into 800 columns, then the panel unscaled.
void BM_LatheFrameCopy(benchmark::State& state) {
    runCopy(state, kFrameWidth, kFrameHeight, {0, 30, 800, platform::kWindowHeight});
}
BENCHMARK(BM_LatheFrameCopy);

void BM_PanelCopy(benchmark::State& state) {
    runCopy(state, kPanelSize, kPanelSize, {800, 305, kPanelSize, kPanelSize});
}
BENCHMARK(BM_PanelCopy);

// Space: one black pixel over the 1200 x 30 strip.
void BM_StripBlanking(benchmark::State& state) {
    runCopy(state, 1, 1, {0, 0, 1200, 30});
}
BENCHMARK(BM_StripBlanking);

void BM_ModeName(benchmark::State& state) {
    BenchWindow window;
    if (!window.open) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        platform::drawText(10, 10, kModeName, 36);
        benchmark::DoNotOptimize(platform::windowImage()[10 * platform::kWindowWidth + 10]);
    }
}
BENCHMARK(BM_ModeName);

// A whole presented frame on a real screen: the copy, the name and the show. Needs a
// display; SDL_FRAMEBUFFER_ACCELERATION=1 in the environment measures SDL's texture path.
void BM_PresentOnScreen(benchmark::State& state) {
    BenchWindow window(false);
    if (!window.open) {
        state.SkipWithError("no display");
        return;
    }
    const std::vector<uint32_t> frame = pattern(kFrameWidth, kFrameHeight);
    for (auto _ : state) {
        platform::blitScaled(frame.data(), kFrameWidth, {0, 0, kFrameWidth, kFrameHeight},
                             {0, 30, kFrameWidth, platform::kWindowHeight});
        platform::drawText(10, 10, kModeName, 36);
        platform::showWindowImage();
    }
}
BENCHMARK(BM_PresentOnScreen)->Unit(benchmark::kMillisecond);

}  // namespace
