/*
 * Times the work behind a frame of the built-in shape: whole frames in each render mode, the frame
 * and depth clears alone, and the rotation alone. The frame and rotation benchmarks fill the
 * shared scene state first, outside the timed loop, so loading and map building are not measured.
 * The clears prepare no scene.
 */
#include <benchmark/benchmark.h>

#include "pipeline/frame_testing.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/texture.h"

namespace {

// The built-in shape with everything a frame of any mode reads.
void prepareBuiltInScene() {
    loadBuiltInShape();
    prepareMesh();
    computeTexCoords(false);
    resetLights();
    normaliseLightDirections();
    buildHighlightMap();
    buildDiffuseMap();
    makeStripeTexture();
    makeHeightMap(false);
}

FrameParams builtInParams(RenderMode mode) {
    FrameParams s;
    s.mode = mode;
    s.tilt = Tilt::Fixed;
    return s;
}

// One frame of the built-in shape, the counter advancing as in the frame loop.
void BM_RenderFrame(benchmark::State& state) {
    prepareBuiltInScene();
    FrameParams s = builtInParams(RenderMode(state.range(0)));
    for (auto _ : state) {
        renderFrame(s);
        // Wraps after 255, so a long run cycles through the same 256 counter values.
        s.frameCounter = (s.frameCounter + 1) % 256;
        benchmark::DoNotOptimize(frameBuffer());
        benchmark::ClobberMemory();
    }
}
// DenseRange includes both ends, hence the last argument is kRenderModeCount - 1.
BENCHMARK(BM_RenderFrame)->DenseRange(0, kRenderModeCount - 1)->ArgName("mode");

void BM_ClearFrame(benchmark::State& state) {
    for (auto _ : state) {
        clearFrame(false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFramePixels) * 4);
}
BENCHMARK(BM_ClearFrame);

void BM_ClearDepth(benchmark::State& state) {
    // Argument 1, reported as float:1, times the clear for FlatFloatDepth; 0 times the one for
    // Points.
    const RenderMode mode = state.range(0) ? RenderMode::FlatFloatDepth : RenderMode::Points;
    for (auto _ : state) {
        clearDepth(mode);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFramePixels) * 4);
}
BENCHMARK(BM_ClearDepth)->Arg(0)->Arg(1)->ArgName("float");

// The per-frame geometry work alone: rotation of the shape's vertices and normals.
void BM_RotateBuiltInShape(benchmark::State& state) {
    prepareBuiltInScene();
    const Mesh& m = mesh();
    // Both rotations write here, the normals over the points, since only the time matters. Static
    // keeps the array off the stack.
    static Float3 out[kMaxVertices];
    uint32_t frame = 0;
    for (auto _ : state) {
        const Rotation r = frameRotation(frame, Tilt::Fixed);
        rotatePoints(m.vertices, out, m.vertexCount, r);
        rotatePoints(m.vertexNormals, out, m.vertexCount, r);
        frame = (frame + 1) % 256;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RotateBuiltInShape);

}  // namespace
