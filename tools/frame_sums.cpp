// Checksums of whole frames, for comparing two trees frame by frame and for counting a
// frame's instructions under callgrind.
//   frame_sums MODE MODEL.3ds|builtin   64 frames (every fourth of the turn) of one mode,
//                                       one combined checksum
//   frame_sums --full MODE MODEL.3ds    the same with the model read whole into the model
//                                       store
//   frame_sums --sweep [MODEL.3ds ...]  every mode at four zooms (the start, 1500, 90, and
//                                       40000, past 16-bit screen space), 32 frames each with
//                                       the trail on every eighth, on the built-in shape and
//                                       each model: a checksum per mode and one for all
//   --threads N, --bands N before either   the frames drawn by N threads, or in N bands
// Two trees that draw the same frames print the same lines.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pipeline/frame_testing.h"
#include "tools/scene_fixture.h"

namespace {

constexpr uint64_t kFnvStart = 1469598103934665603ull;

uint64_t folded(uint64_t hash, uint64_t value) {
    return (hash ^ value) * 1099511628211ull;
}

bool isBuiltIn(const char* path) {
    return path == nullptr || std::strcmp(path, "builtin") == 0;
}

bool loadScene(const char* path, bool whole = false) {
    if (whole && !isBuiltIn(path) ? fixture::loadWholeScene(path)
                                  : fixture::loadStartScene(isBuiltIn(path) ? nullptr : path))
        return true;
    std::fprintf(stderr, "frame_sums: cannot read %s\n", path);
    return false;
}

// As the demo turns them: the built-in shape keeps a fixed tilt, a model file tumbles.
Tilt tiltOf(const char* path) {
    return isBuiltIn(path) ? Tilt::Fixed : Tilt::Tumbling;
}

int oneMode(int mode, const char* path, bool whole) {
    if (mode < 0 || mode >= kRenderModeCount) {
        std::fprintf(stderr, "frame_sums: no mode %d\n", mode);
        return 2;
    }
    if (!loadScene(path, whole)) return 1;
    FrameParams params;
    params.mode = RenderMode(mode);
    params.tilt = tiltOf(path);
    uint64_t hash = kFnvStart;
    for (uint32_t frame = 0; frame < 256; frame += 4) {
        params.frameCounter = frame;
        renderFrame(params);
        hash = folded(hash, frameChecksum());
    }
    std::printf("mode %d %016" PRIx64 "\n", mode, hash);
    return 0;
}

int sweep(int modelCount, char** models) {
    const float scales[] = {kStartScale, 1500.0f, 90.0f, 40000.0f};
    uint64_t all = kFnvStart;
    uint64_t perMode[kRenderModeCount];
    for (uint64_t& hash : perMode) hash = kFnvStart;
    long frames = 0;
    for (int i = -1; i < modelCount; ++i) {
        const char* path = i < 0 ? nullptr : models[i];
        if (!loadScene(path)) return 1;
        for (int mode = 0; mode < kRenderModeCount; ++mode) {
            for (float scale : scales) {
                FrameParams params;
                params.mode = RenderMode(mode);
                params.scale = scale;
                params.tilt = tiltOf(path);
                for (uint32_t frame = 0; frame < 256; frame += 8) {
                    params.frameCounter = frame;
                    params.trail = frame / 8 % 8 == 7;
                    renderFrame(params);
                    const uint64_t sum = frameChecksum();
                    all = folded(all, sum);
                    perMode[mode] = folded(perMode[mode], sum);
                    ++frames;
                }
            }
        }
    }
    for (int mode = 0; mode < kRenderModeCount; ++mode) {
        std::printf("mode %2d %016" PRIx64 "\n", mode, perMode[mode]);
    }
    std::printf("frames %ld all %016" PRIx64 "\n", frames, all);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Leading --threads N and --bands N: the frames drawn by N threads, or cut into N bands.
    for (;;) {
        const bool threads = argc >= 3 && std::strcmp(argv[1], "--threads") == 0;
        const bool bands = argc >= 3 && std::strcmp(argv[1], "--bands") == 0;
        if (!threads && !bands) break;
        const int n = std::atoi(argv[2]);
        if (n < 1) {
            std::fprintf(stderr, "frame_sums: %s takes a count of at least 1\n", argv[1]);
            return 2;
        }
        if (threads && !setFrameThreads(n)) {
            std::fprintf(stderr, "frame_sums: cannot start %d threads\n", n);
            return 1;
        }
        if (bands) setFrameBandCount(n);
        argc -= 2;
        argv += 2;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--sweep") == 0) return sweep(argc - 2, argv + 2);
    if (argc == 3) return oneMode(std::atoi(argv[1]), argv[2], false);
    if (argc == 4 && std::strcmp(argv[1], "--full") == 0)
        return oneMode(std::atoi(argv[2]), argv[3], true);
    std::fprintf(stderr,
                 "usage: frame_sums [--threads N] [--bands N] [--full] MODE MODEL.3ds|builtin\n"
                 "       frame_sums [--threads N] [--bands N] --sweep [MODEL.3ds ...]\n");
    return 2;
}
