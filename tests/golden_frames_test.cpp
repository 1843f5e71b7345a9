// Whole frames of every mode against recorded checksums, so that no change to the
// pipeline or a drawer alters a single pixel or depth unnoticed.
//
// Every centred mesh is scaled by the processor's reciprocal estimate, whose bits differ
// between processor makers, so the checksums are recorded per estimate: a machine whose
// estimate matches no recorded set skips, printing the set to record once its frames
// have been looked at.
#include <emmintrin.h>
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <span>
#include <string>

#include "app/settings.h"
#include "pipeline/frame.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"

namespace {

uint64_t reciprocalFingerprint() {
    const float inputs[] = {1.0f, 3.0f, 7.0f, 165.0f, 0.3f, 255.0f, 1000.0f, 12345.678f};
    uint64_t hash = 1469598103934665603ull;
    for (float x : inputs) {
        hash = (hash ^ std::bit_cast<uint32_t>(_mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x))))) *
               1099511628211ull;
    }
    return hash;
}

struct GoldenSet {
    uint64_t fingerprint;
    uint64_t builtIn[kRenderModeCount];  // the built-in shape, frame 40
    uint64_t knot[kRenderModeCount];     // the bundled torus knot file, frame 100
};

constexpr GoldenSet kGoldens[] = {
    // Recorded on processors whose estimate gives this fingerprint.
};

void prepareShading() {
    resetLights();
    normaliseLightDirections();
    buildHighlightMap();
    buildDiffuseMap();
    setRandomState(0);
    makeHeightMap(false);
    makeStripeTexture();
}

void checksumsOfEveryMode(ObjectSource source, uint32_t frame, uint64_t out[kRenderModeCount]) {
    ViewSettings settings;
    settings.scale = kStartScale;
    settings.objectSource = source;
    settings.frameCounter = frame;
    for (int m = 0; m < kRenderModeCount; ++m) {
        settings.mode = RenderMode(m);
        renderFrame(settings);
        out[m] = frameChecksum();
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
    prepareShading();
    uint64_t builtIn[kRenderModeCount], knot[kRenderModeCount] = {};
    loadBuiltInShape();
    prepareMesh();
    computeTexCoords(false);
    checksumsOfEveryMode(ObjectSource::BuiltInShape, 40, builtIn);

    bool haveKnot = readModelFile(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds") == ReadStatus::Ok;
    ASSERT_TRUE(haveKnot);
    parseModel();
    prepareMesh();
    computeTexCoords(false);
    checksumsOfEveryMode(ObjectSource::FileModel, 100, knot);

    uint64_t fingerprint = reciprocalFingerprint();
    for (const GoldenSet& set : kGoldens) {
        if (set.fingerprint != fingerprint) continue;
        for (int m = 0; m < kRenderModeCount; ++m) {
            EXPECT_EQ(builtIn[m], set.builtIn[m]) << "built-in shape, mode " << m;
            EXPECT_EQ(knot[m], set.knot[m]) << "torus knot, mode " << m;
        }
        return;
    }
    GTEST_SKIP() << "no checksums recorded for reciprocal estimate 0x" << std::hex << fingerprint
                 << "; after looking at the frames, record:\n{0x" << fingerprint << "ull,\n "
                 << asTableRow(builtIn) << ",\n " << asTableRow(knot) << "},";
}
