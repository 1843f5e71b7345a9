/*
 * Checks one frame of the pipeline stage by stage, from rounding and rotation through projection
 * to plotted points, clearing and line edges. Single functions are compared with written-out
 * values, floats by their bits where the last place matters. The other tests put a few vertices
 * and faces into the mesh store, call renderFrame and read what it leaves in the frame buffer, the
 * depth buffer or the rotated vertices and normals. Store and buffers outlive a test, so each one
 * loads its own mesh before it draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pipeline/frame_testing.h"
#include "scene/mesh.h"
#include "scene/rounding.h"
#include "shading/trail.h"

namespace {

// Comparing bits makes a difference in the last place fail, and tells 0 from -0, which == takes as
// equal.
uint32_t bitsOf(float f) {
    return std::bit_cast<uint32_t>(f);
}
float floatOf(uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// Puts a small mesh into the store; normals default to zero.
void loadMesh(std::initializer_list<Float3> vertices, std::initializer_list<Face> faces,
              std::initializer_list<Float3> normals = {}) {
    Mesh& m = meshForWriting();
    m.vertexCount = 0;
    for (Float3 v : vertices) {
        m.vertexNormals[m.vertexCount] = {0, 0, 0};
        m.vertices[m.vertexCount++] = v;
    }
    // The normals overwrite the zeros from index 0 and leave vertexCount alone, so a list shorter
    // than the vertices leaves the remaining normals at zero.
    int n = 0;
    for (Float3 v : normals) m.vertexNormals[n++] = v;
    m.faceCount = 0;
    for (Face f : faces) m.faces[m.faceCount++] = f;
}

// With the defaults both rotation angles are zero and a vertex keeps its coordinates, which
// atPixel relies on. Tilt::Fixed turns the mesh even at frame 0.
FrameParams paramsFor(RenderMode mode, float scale = 1.0f, uint32_t frameCounter = 0,
                      Tilt tilt = Tilt::Tumbling) {
    FrameParams p;
    p.mode = mode;
    p.scale = scale;
    p.frameCounter = frameCounter;
    p.tilt = tilt;
    return p;
}

// A vertex that lands on screen pixel (x, y) at scale 1.
Float3 atPixel(int x, int y) {
    // Undoes the projection, which adds 600 to x and 337 to y: pixel (10, 10) comes from (-590,
    // -327). With z at 0 the vertex gets depth 1000.
    return {float(x - 600), float(y - 337), 0.0f};
}

// The indices, y * kFrameWidth + x, come out in rising order with each pixel listed once, so
// expected lists must be sorted the same way. A pixel neither white nor 0 fails the calling test.
std::vector<int> whitePixels() {
    std::vector<int> found;
    const uint32_t* pixels = frameBuffer();
    for (int i = 0; i < kFramePixels; ++i) {
        if (pixels[i] == 0xFFFFFFFFu)
            found.push_back(i);
        else
            EXPECT_EQ(pixels[i], 0u) << "pixel " << i;
    }
    return found;
}

// Callers pass values that the frame under test should not leave behind, so that a pixel or depth
// that was not cleared shows up.
void fillBuffers(uint32_t pixel, int32_t depth) {
    std::fill_n(frameBuffer(), kFramePixels, pixel);
    std::fill_n(depthBuffer(), kFramePixels, depth);
}

}  // namespace

TEST(PipelineRounding, RoundToShortTiesToEvenAndOverflow) {
    struct Case {
        double value;
        int16_t expected;
    };
    // Ties go to the even neighbour: 600.5 to 600, but 601.5 to 602. 32767.5 rounds to 32768,
    // which no longer fits and becomes -32768, as do infinity and NaN. 65541 tells this from plain
    // truncation to 16 bits, which would give 5.
    const Case cases[] = {
        {600.5, 600},       {601.5, 602},       {-0.5, 0},          {-1.5, -2},
        {336.4999, 336},    {32767.0, 32767},   {32767.49, 32767},  {32767.5, -32768},
        {-32768.0, -32768}, {-32767.5, -32768}, {-32766.5, -32766}, {40000.0, -32768},
        {65541.0, -32768},  {1e300, -32768},    {-1e300, -32768},   {INFINITY, -32768},
        {NAN, -32768},
    };
    for (const Case& c : cases) EXPECT_EQ(roundToShort(c.value), c.expected) << c.value;
}

TEST(PipelineRotation, AnglesOfAFrame) {
    struct Case {
        uint32_t frame;
        Tilt tilt;
        uint32_t cosA, sinA, cosB, sinB;
    };
    const uint32_t one = 0x3F800000u;
    // Tilt::Fixed has the same b at frames 0 and 64, while Tumbling moves b at twice the pace of
    // a. At frame 37 b is already past a quarter turn, hence the negative cosine beside a positive
    // sine.
    const Case cases[] = {
        {0, Tilt::Tumbling, one, 0, one, 0},
        {0, Tilt::Fixed, one, 0, 0x3F7C1C5Cu, 0x3E31D0D4u},
        // a just below pi/2: cos a is 7.5497901e-08, not 0; b = 2a just below pi.
        {64, Tilt::Tumbling, 0x33A22169u, one, 0xBF800000u, 0x34222169u},
        {64, Tilt::Fixed, 0x33A22169u, one, 0x3F7C1C5Cu, 0x3E31D0D4u},
        {37, Tilt::Tumbling, 0x3F1D7FD2u, 0x3F49D112u, 0xBE78CFC6u, 0x3F7853F8u},
        // b doubled from a rounded to float would give sin b 0x3EDAE87F.
        {9, Tilt::Tumbling, 0x3F79C79Du, 0x3E605C13u, 0x3F676BD8u, 0x3EDAE880u},
    };
    for (const Case& c : cases) {
        const Rotation r = frameRotation(c.frame, c.tilt);
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " tilt " << int(c.tilt));
        EXPECT_EQ(bitsOf(r.cosA), c.cosA);
        EXPECT_EQ(bitsOf(r.sinA), c.sinA);
        EXPECT_EQ(bitsOf(r.cosB), c.cosB);
        EXPECT_EQ(bitsOf(r.sinB), c.sinB);
    }
}

// The unit points show the order of the turns. At frame 64, y = 1 ends at (sin a sin b, cos b,
// -cos a sin b): b first turns y and z, then a turns x and the new z. Swapping the two would leave
// x at 0.
TEST(PipelineRotation, RenderFrameRotatesVerticesAndNormals) {
    struct Case {
        uint32_t frame;
        Tilt tilt;
        uint32_t in[3];
        uint32_t out[3];
    };
    // The frame-37 points are ones where float arithmetic, or z1 left unrounded, gives a
    // different last bit.
    const Case cases[] = {
        {0,
         Tilt::Tumbling,
         {0x3E99999Au, 0xBF333333u, 0x3F666666u},
         {0x3E99999Au, 0xBF333333u, 0x3F666666u}},
        {0, Tilt::Fixed, {0, 0x3F800000u, 0}, {0, 0x3F7C1C5Cu, 0xBE31D0D4u}},
        {64, Tilt::Tumbling, {0x3F800000u, 0, 0}, {0x33A22169u, 0, 0x3F800000u}},
        {64, Tilt::Tumbling, {0, 0x3F800000u, 0}, {0x34222169u, 0xBF800000u, 0xA84D5C9Bu}},
        {37,
         Tilt::Tumbling,
         {0x3F76FFE6u, 0x3F3EAC3Bu, 0xBED7C063u},
         {0x3F8A8E04u, 0xBF16F8F9u, 0x3EC21C3Cu}},
        {37,
         Tilt::Tumbling,
         {0xBEC29A63u, 0x3F2314CDu, 0xBD1DBC45u},
         {0x3E7BD742u, 0xBE44C10Au, 0xBF2C8F3Bu}},
    };
    for (const Case& c : cases) {
        const Float3 p = {floatOf(c.in[0]), floatOf(c.in[1]), floatOf(c.in[2])};
        // The normal array gets the same point at index 1, so both rotations are seen.
        loadMesh({p, {0, 0, 0}}, {}, {{0, 0, 0}, p});
        // The scale of 337 must not show in the results: at frame 0 with Tumbling the expected
        // output equals the input, because the rotated arrays hold points before scaling.
        renderFrame(paramsFor(RenderMode::Points, 337.0f, c.frame, c.tilt));
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " x " << p.x);
        const Float3 v = rotatedVertices()[0];
        const Float3 n = rotatedNormals()[1];
        EXPECT_EQ(bitsOf(v.x), c.out[0]);
        EXPECT_EQ(bitsOf(v.y), c.out[1]);
        EXPECT_EQ(bitsOf(v.z), c.out[2]);
        EXPECT_EQ(bitsOf(n.x), c.out[0]);
        EXPECT_EQ(bitsOf(n.y), c.out[1]);
        EXPECT_EQ(bitsOf(n.z), c.out[2]);
    }
}

TEST(PipelineProjection, CornersRoundOnceTiesToEven) {
    struct Case {
        Float3 v;
        float scale;
        int16_t x, y, z;
        uint32_t zf;
    };
    // Each coordinate is scaled, offset by 600, 337 or 1000, then rounded: 0.5 at scale 1 gives
    // 600.5, 337.5 and 1000.5, so 600, 338 and 1000. zf keeps the unrounded depth, so at scale 1e6
    // it still holds 1001000 where z has overflowed to -32768.
    const Case cases[] = {
        {{0, 0, 0}, 337.0f, 600, 337, 1000, bitsOf(1000.0f)},
        {{1, 0, 0}, 337.0f, 937, 337, 1000, bitsOf(1000.0f)},
        {{-1, 1, -1}, 337.0f, 263, 674, 663, bitsOf(663.0f)},
        {{0.5f, 0.5f, 0.5f}, 1.0f, 600, 338, 1000, bitsOf(1000.5f)},
        {{1.5f, -0.5f, 1.5f}, 1.0f, 602, 336, 1002, bitsOf(1001.5f)},
        // The product and the offset rounded separately in float would give 0x44A506F2.
        {{0, 0, floatOf(0x3F734040u)}, 337.0f, 600, 337, 1320, 0x44A506F3u},
        {{1, -1, 1}, 1e6f, -32768, -32768, -32768, bitsOf(1001000.0f)},
    };
    for (const Case& c : cases) {
        const ProjectedVertex v = projectVertex(c.v, paramsFor(RenderMode::Points, c.scale));
        SCOPED_TRACE(testing::Message() << c.v.x << " " << c.v.y << " " << c.v.z);
        EXPECT_EQ(screenX(v.p), c.x);
        EXPECT_EQ(screenY(v.p), c.y);
        EXPECT_EQ(v.z, c.z);
        EXPECT_EQ(bitsOf(v.zf), c.zf);
    }
}

TEST(PipelineProjection, NotANumberBecomesOverflow) {
    const ProjectedVertex v = projectVertex({NAN, NAN, NAN}, paramsFor(RenderMode::Points));
    EXPECT_EQ(v.p, packScreenPoint(-32768, -32768));
    EXPECT_EQ(v.z, -32768);
    EXPECT_TRUE(std::isnan(v.zf));
}

TEST(PipelinePoints, PlotsOnlyStrictlyInsideTheFrame) {
    // One face per position, all three corners on it.
    const int positions[][2] = {{0, 100},    {100, 0}, {1200, 100}, {100, 675}, {1, 1},
                                {1199, 674}, {-1, 5},  {5, -1},     {1199, 0},  {0, 674}};
    // The positions probe both sides of each border. Column 0 and row 0 do not count as inside
    // although the buffer has them, so only (1, 1) and (1199, 674) are plotted; (1199, 0) fails on
    // y alone.
    Mesh& m = meshForWriting();
    m.vertexCount = 0;
    m.faceCount = 0;
    for (const auto& pos : positions) {
        const uint16_t i = m.vertexCount++;
        m.vertices[i] = atPixel(pos[0], pos[1]);
        m.vertexNormals[i] = {0, 0, 0};
        m.faces[m.faceCount++] = {i, i, i};
    }
    fillBuffers(0x12345678u, 77);
    renderFrame(paramsFor(RenderMode::Points));
    EXPECT_EQ(whitePixels(), (std::vector<int>{1 * kFrameWidth + 1, 674 * kFrameWidth + 1199}));
    // Points leave the depth buffer as cleared.
    EXPECT_EQ(std::count(depthBuffer(), depthBuffer() + kFramePixels, int32_t(kDepthClear16_16)),
              kFramePixels);
}

TEST(PipelinePoints, FirstCornerOffScreenEndsTheFace) {
    const Float3 a = atPixel(10, 10), b = atPixel(20, 20), c = atPixel(30, 30);
    const Float3 off = atPixel(-5, 10);
    const int pa = 10 * kFrameWidth + 10, pb = 20 * kFrameWidth + 20, pc = 30 * kFrameWidth + 30;

    // Corners are plotted in order until one is off screen. The first face stops at once; the
    // second plots corner 2, meets vertex 3 and never reaches vertex 1, so only pc is white.
    loadMesh({a, b, c, off}, {{3, 0, 1}, {2, 3, 1}});
    renderFrame(paramsFor(RenderMode::Points));
    EXPECT_EQ(whitePixels(), std::vector<int>{pc});

    // A later face that starts on screen still plots the shared corners.
    loadMesh({a, b, c, off}, {{3, 0, 1}, {2, 3, 1}, {0, 1, 3}});
    renderFrame(paramsFor(RenderMode::Points));
    EXPECT_EQ(whitePixels(), (std::vector<int>{pa, pb, pc}));
}

TEST(PipelineClear, DepthClearValueFollowsTheMode) {
    // With no vertices or faces, whatever the buffers hold afterwards comes from the clear alone.
    loadMesh({}, {});
    for (int mode = 0; mode < kRenderModeCount; ++mode) {
        fillBuffers(0xDEADBEEFu, -1);
        renderFrame(paramsFor(RenderMode(mode)));
        // The depth buffer is read as int32_t in every mode, so the clear value of FlatFloatDepth
        // is compared as a bit pattern. Literals are used here so that a changed constant in the
        // pipeline fails the test.
        const int32_t expected =
            int32_t(RenderMode(mode) == RenderMode::FlatFloatDepth ? 0x45BB80CDu : 0x13880000u);
        EXPECT_EQ(std::count(depthBuffer(), depthBuffer() + kFramePixels, expected), kFramePixels)
            << "mode " << mode;
        EXPECT_EQ(std::count(frameBuffer(), frameBuffer() + kFramePixels, 0u), kFramePixels)
            << "mode " << mode;
    }
}

TEST(PipelineClear, TrailFadesTheLastFrameInsteadOfClearing) {
    loadMesh({}, {});
    uint32_t* pixels = frameBuffer();
    // The multiplier is odd and the product wraps modulo 2^32, so no two pixels are equal and a
    // fade that mixed up pixels would show.
    for (int i = 0; i < kFramePixels; ++i) pixels[i] = uint32_t(i) * 2654435761u;
    std::vector<uint32_t> expected(pixels, pixels + kFramePixels);
    // The expected fade is worked out on a copy taken before renderFrame, which changes the pixels
    // in place.
    trailPassScalar(expected.data(), 1);

    FrameParams s = paramsFor(RenderMode::GouraudShading);
    s.trail = true;
    renderFrame(s);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pixels));
    // The trail spares only the colours; depths are cleared as in any other frame, or the last
    // frame's faces would hide the new ones.
    EXPECT_EQ(std::count(depthBuffer(), depthBuffer() + kFramePixels, int32_t(kDepthClear16_16)),
              kFramePixels);
}

TEST(PipelineFrame, FacesWithIndicesPastTheVerticesAreSkipped) {
    // The store's invariant keeps indices below vertexCount; a frame must not read past the
    // rotated vertices even when a mesh breaks it.
    loadMesh({atPixel(40, 40)}, {{0, 0, 9000}, {0, 0, 0}});
    // Index 9000 lies far past the single vertex. The good face after it must still be drawn,
    // leaving just the pixel of vertex 0.
    renderFrame(paramsFor(RenderMode::Points));
    EXPECT_EQ(whitePixels(), std::vector<int>{40 * kFrameWidth + 40});
}

TEST(PipelineFrame, ChecksumSeesOnePixel) {
    loadMesh({atPixel(40, 40)}, {{0, 0, 0}});
    renderFrame(paramsFor(RenderMode::Points));
    const uint64_t first = frameChecksum();
    renderFrame(paramsFor(RenderMode::Points));
    EXPECT_EQ(frameChecksum(), first);
    // The last pixel was 0, as the only point is at (40, 40). Changing it by one bit catches a
    // checksum that stops short of the buffer's end.
    frameBuffer()[kFramePixels - 1] = 1;
    EXPECT_NE(frameChecksum(), first);
}

TEST(PipelineFrame, LineModesDrawOnlyTheFirstEdge) {
    // Corner 2 lies off screen: the edge from corner 0 to corner 1 is drawn all the same.
    loadMesh({atPixel(100, 50), atPixel(110, 50), atPixel(-50, -50)}, {{0, 1, 2}});
    for (RenderMode mode :
         {RenderMode::GouraudLine, RenderMode::TexturedLineEnvironment, RenderMode::TexturedLine}) {
        renderFrame(paramsFor(mode));
        std::vector<int> written;
        for (int i = 0; i < kFramePixels; ++i) {
            // Depth tells which pixels were drawn whatever their colour, since a line pixel may
            // come out black. The vertices lie at depth 1000, which differs from the clear value.
            if (depthBuffer()[i] != int32_t(kDepthClear16_16)) written.push_back(i);
        }
        // The start endpoint is drawn, the end endpoint is not.
        std::vector<int> edge;
        // Ten pixels, x from 100 to 109 on row 50, in the rising order in which the scan above
        // collects them.
        for (int x = 100; x < 110; ++x) edge.push_back(50 * kFrameWidth + x);
        EXPECT_EQ(written, edge) << "mode " << int(mode);
    }
}
