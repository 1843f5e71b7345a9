// Whole frames of every mode against recorded checksums, so that no change to the
// pipeline or a drawer alters a single pixel or depth unnoticed.
//
// Every centred mesh is scaled by the processor's reciprocal estimate, whose bits differ
// between processor makers, so the checksums are recorded per estimate: a machine whose
// estimate matches no recorded set skips, printing the set to record once its frames
// have been looked at. A frame that differs is written as a PNG into the tests' output
// folder, named with the checksum it should have had. Built with the estimate table, every
// machine has the first set's.
#include <emmintrin.h>
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "export/png_writer.h"
#include "pipeline/frame_testing.h"
#include "raster/reciprocal.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"
#include "tools/scene_fixture.h"

namespace {

uint64_t reciprocalFingerprint() {
    const float inputs[] = {1.0f, 3.0f, 7.0f, 165.0f, 0.3f, 255.0f, 1000.0f, 12345.678f};
    uint64_t hash = 1469598103934665603ull;
    for (float x : inputs) {
        hash = (hash ^ std::bit_cast<uint32_t>(reciprocalEstimate(x))) * 1099511628211ull;
    }
    return hash;
}

struct GoldenSet {
    uint64_t fingerprint;
    uint64_t builtIn[kRenderModeCount];  // the built-in shape, frame 40
    uint64_t knot[kRenderModeCount];     // the bundled torus knot file, frame 100
};

constexpr GoldenSet kGoldens[] = {
    // AMD EPYC (x86-64), each frame looked at before it was recorded.
    {0xe32a819d0e54d1e3ull,
     {0xc41bed7ae6083813ull, 0x88e31e75e08f8199ull, 0x1e6d7a532d9059ddull, 0x2ba9eb3ba489acf7ull,
      0x51e9f492fa9c18fdull, 0xe3481c2d97ba5c0full, 0x481aedb71df18f70ull, 0xc24f7b08d874f79bull,
      0x9f838a8bfc227b40ull, 0x9206c1f8665a82d3ull, 0x6db9c451e4239865ull, 0x0c28e2a6d91786f1ull,
      0xb40cb774b4679590ull, 0x8ce61c0261235fa5ull},
     {0xbd729c3f38562f37ull, 0xfdc9a5aa95c03f62ull, 0xb331c8229d5fba82ull, 0x2f718909a82360ffull,
      0x6cc728938a4e60c1ull, 0xb3e5c0db24124515ull, 0xd12ccc1dfa1eeeb5ull, 0x7f5ef09f80e771e1ull,
      0x4197d6d10cf64ffeull, 0xab7b4160d5241f91ull, 0xb9ef08f09f9e91ccull, 0x0b2305f76ee08d54ull,
      0x4dbfa603900413cbull, 0x205d4b723a66eea5ull}},
};

const GoldenSet* goldenSetFor(uint64_t fingerprint) {
    for (const GoldenSet& set : kGoldens) {
        if (set.fingerprint == fingerprint) return &set;
    }
    return nullptr;
}

// The frame buffer as it is now, as a PNG in the tests' output folder; returns its path,
// or why it could not be written.
std::string writeDifferingFrame(const char* source, int mode, uint64_t expected) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::create_directories(QUINTARRA_TEST_OUTPUT_DIR, ignored);
    char name[128];
    std::snprintf(name, sizeof name, "golden_%s_mode%02d_expected_%016" PRIx64 ".png", source, mode,
                  expected);
    const std::string path = (fs::path(QUINTARRA_TEST_OUTPUT_DIR) / name).string();
    char error[256] = "";
    if (!writePng(path.c_str(), frameBuffer(), kFrameWidth, kFrameHeight, kFrameWidth, error,
                  sizeof error)) {
        return "(no image: " + path + ": " + error + ")";
    }
    return path;
}

// Draws every mode of the mesh in the store and checks each frame against `expected`
// (when there is a recorded set); the checksums go to `out`.
void checkEveryMode(const char* source, Tilt tilt, uint32_t frame, const uint64_t* expected,
                    uint64_t out[kRenderModeCount]) {
    FrameParams params;
    params.tilt = tilt;
    params.frameCounter = frame;
    for (int m = 0; m < kRenderModeCount; ++m) {
        params.mode = RenderMode(m);
        renderFrame(params);
        out[m] = frameChecksum();
        if (expected != nullptr && out[m] != expected[m]) {
            ADD_FAILURE() << source << ", mode " << m << ": checksum 0x" << std::hex << out[m]
                          << ", expected 0x" << expected[m] << "; the frame is "
                          << writeDifferingFrame(source, m, expected[m]);
        }
    }
}

std::string asTableRow(const uint64_t sums[kRenderModeCount]) {
    std::string row = "{";
    char item[32];
    for (int m = 0; m < kRenderModeCount; ++m) {
        std::snprintf(item, sizeof item, "%s0x%016" PRIx64 "ull", m ? ", " : "", sums[m]);
        row += item;
    }
    return row + "}";
}

}  // namespace

TEST(GoldenFrames, EveryModeMatchesTheRecordedChecksums) {
    const uint64_t fingerprint = reciprocalFingerprint();
    const GoldenSet* set = goldenSetFor(fingerprint);
    fixture::prepareStartShading();
    uint64_t builtIn[kRenderModeCount], knot[kRenderModeCount];
    // The same frames from every number of drawing threads.
    for (int threads : {1, 2, 3, 7, 15}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ASSERT_TRUE(setFrameThreads(threads));
        loadBuiltInShape();
        prepareMesh();
        computeTexCoords(false);
        checkEveryMode("built-in_shape", Tilt::Fixed, 40, set ? set->builtIn : nullptr, builtIn);

        ASSERT_EQ(readModelFile(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds"), ReadStatus::Ok);
        parseModelBuffer(meshForWriting());
        prepareMesh();
        computeTexCoords(false);
        checkEveryMode("torus_knot", Tilt::Tumbling, 100, set ? set->knot : nullptr, knot);
    }
    setFrameThreads(1);

    if (set != nullptr) return;
    GTEST_SKIP() << "no checksums recorded for reciprocal estimate 0x" << std::hex << fingerprint
                 << "; after looking at the frames, record:\n{0x" << fingerprint << "ull,\n "
                 << asTableRow(builtIn) << ",\n " << asTableRow(knot) << "},";
}
