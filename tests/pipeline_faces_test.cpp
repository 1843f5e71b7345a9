// Frames drawn from the vertices projected once per frame against the same frames drawn
// face by face by the reference, each face projected on its own and its corners formed
// afresh: every pixel and depth must agree, in every mode, whatever the zoom.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "pipeline/frame_testing.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"
#include "tests/face_reference.h"
#include "tools/scene_fixture.h"

namespace {

void expectSameFrames(Tilt tilt, const char* name) {
    FrameParams s;
    s.tilt = tilt;
    // The start scale, a zoom that pushes faces across every border, and one at which
    // corners overflow 16 bits.
    for (double zoom : {1.0, std::pow(1.2, 5), std::pow(1.2, 14)}) {
        s.scale = float(kStartScale * zoom);
        for (uint32_t frame : {40u, 201u}) {
            s.frameCounter = frame;
            for (int mode = 0; mode < kRenderModeCount; ++mode) {
                s.mode = RenderMode(mode);
                renderFrame(s);
                const uint64_t perVertex = frameChecksum();
                reference::drawFaceByFace(s);
                EXPECT_EQ(perVertex, frameChecksum())
                    << name << ", scale " << s.scale << ", frame " << frame << ", mode " << mode;
            }
        }
    }
}

// Equal bits, or both not a number: which NaN comes out of an operation on two depends on
// the order in which the compiler hands over the operands, and nothing reads its bits.
bool sameFloat(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (a != a && b != b);
}

}  // namespace

TEST(PipelineRotationLanes, MatchesOnePointAtATimeToTheBit) {
    std::mt19937 rng(7);
    auto anyFloat = [&] { return std::bit_cast<float>(uint32_t(rng())); };
    auto unitish = [&] { return float(int32_t(rng() % 2000001) - 1000000) * 1e-6f; };
    const float specials[] = {0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    std::vector<Float3> points;
    for (float x : specials)
        for (float y : specials)
            for (float z : specials) points.push_back({x, y, z});
    for (int i = 0; i < 20000; ++i) points.push_back({unitish(), unitish(), unitish()});
    for (int i = 0; i < 20000; ++i) points.push_back({anyFloat(), anyFloat(), anyFloat()});
    std::vector<Float3> lanes(points.size());
    for (Tilt tilt : {Tilt::Tumbling, Tilt::Fixed}) {
        for (uint32_t frame : {0u, 1u, 64u, 100u, 128u, 255u}) {
            const Rotation r = frameRotation(frame, tilt);
            rotatePoints(points.data(), lanes.data(), int(points.size()), r);
            for (size_t i = 0; i < points.size(); ++i) {
                const Float3 one = rotatePoint(points[i], r);
                ASSERT_TRUE(sameFloat(one.x, lanes[i].x) && sameFloat(one.y, lanes[i].y) &&
                            sameFloat(one.z, lanes[i].z))
                    << "point " << i << ", frame " << frame;
            }
        }
    }
}

TEST(PipelineFaces, BuiltInShapeMatchesFaceByFace) {
    fixture::prepareStartShading();
    loadBuiltInShape();
    prepareMesh();
    computeTexCoords(false);
    expectSameFrames(Tilt::Fixed, "built-in shape");
}

TEST(PipelineFaces, ModelFileMatchesFaceByFace) {
    fixture::prepareStartShading();
    ASSERT_EQ(readModelFile(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds"), ReadStatus::Ok);
    parseModelBuffer(meshForWriting());
    prepareMesh();
    computeTexCoords(true);
    expectSameFrames(Tilt::Tumbling, "torus knot");
}
