/*
 * Turns a panel profile into a mesh and checks each stage: the axis from two markers, the rotation
 * of a ring, the transform of points, and the finished vertices, faces and normals. The pure
 * functions are tested with plain TEST, while tests of the built mesh go through rebuild(), which
 * redraws the panel, samples the curve and builds. Markers must be moved before rebuild(), and
 * mesh() then gives the shared result. The expected indices describe 19 rings of 20 vertices, so
 * vertex j of ring i is 20 i + j.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "lathe/bezier.h"
#include "lathe/lathe.h"
#include "lathe/panel.h"
#include "scene/mesh.h"
#include "scene/vector.h"

namespace {

class LatheMesh : public ::testing::Test {
   protected:
    void SetUp() override { resetPanel(); }
    void TearDown() override { resetPanel(); }

    // What the object-source and drag commands run.
    static void rebuild() {
        drawSidePanel();
        // The axis is not passed in: buildLathe takes it from the panel's markers A and B, which
        // is why tests steer it with setPanelPoint.
        buildLathe(sampleProfile(bezierPoints()), false);
    }
};

// A tolerance of 0 demands equal values, though 0 and -0 still count as equal.
void expectNear(Float3 got, Float3 want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

bool finite(Float3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The end word lies where a vertex or a face would be, so its bytes are copied out instead of
// being read through a pointer of another type.
uint32_t wordAt(const void* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

}  // namespace

TEST(LatheAxis, MirrorsThePanelX) {
    const float h = float(M_SQRT1_2);
    struct Case {
        PanelPoint a, b;
        Float3 u;
    };
    // The axis is (a.x - b.x, b.y - a.y) brought to unit length. For the start points that is (70,
    // -70), giving (h, -h). Coincident points have no direction and must give the zero vector, not
    // a division by zero.
    const Case cases[] = {
        {packPanelPoint(100, 100), packPanelPoint(30, 30), {h, -h, 0.0f}},  // the start points
        {packPanelPoint(200, 50), packPanelPoint(10, 50), {1.0f, 0.0f, 0.0f}},
        {packPanelPoint(20, 10), packPanelPoint(20, 300), {0.0f, 1.0f, 0.0f}},
        {packPanelPoint(77, 77), packPanelPoint(77, 77), {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Float3 u = latheAxis(c.a, c.b);
        EXPECT_FLOAT_EQ(u.x, c.u.x);
        EXPECT_FLOAT_EQ(u.y, c.u.y);
        EXPECT_EQ(u.z, 0.0f);
    }
}

TEST(LatheRotation, RingsAboutTheXAxisTurnTheProfile) {
    const Float3 u = {1.0f, 0.0f, 0.0f};
    const Float3 profile[5] = {
        {15.079f, 20.379f, 0}, {93.75f, 61.25f, 0}, {170, 73.333f, 0}, {0, 0, 0}, {-3, 399, 0}};
    Float3 out[5];

    // Ring 0 stands at 90 degrees: (X, Y, 0) goes to (X, 0, Y), exactly.
    transformPoints(ringRotation(u, 0), profile, 5, out);
    // Equality holds only if the cosine of ring 0 is exactly 0; a cosine that is merely tiny would
    // leave a trace of Y in out[j].y.
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(out[j].x, profile[j].x);
        EXPECT_EQ(out[j].y, 0.0f);
        EXPECT_EQ(out[j].z, profile[j].y);
    }
    // Ring 5 at 0 degrees is the profile, ring 10 at -90 degrees gives (X, 0, -Y).
    transformPoints(ringRotation(u, 5), profile, 5, out);
    // Rings 0, 5 and 10 at 90, 0 and -90 degrees fit a step of -18 degrees per ring. The tolerance
    // is about three float steps at 399, the largest coordinate here.
    for (int j = 0; j < 5; ++j) expectNear(out[j], profile[j], 1e-4f);
    transformPoints(ringRotation(u, 10), profile, 5, out);
    for (int j = 0; j < 5; ++j) expectNear(out[j], {profile[j].x, 0, -profile[j].y}, 1e-4f);
}

TEST(LatheRotation, AxisRotationTurnsCounterClockwiseAndKeepsTheAxis) {
    // About z, a quarter turn takes x to y.
    const Float3 x = {1, 0, 0};
    Float3 out;
    transformPoints(axisRotation({0, 0, 1}, 0.0f, 1.0f), &x, 1, &out);
    expectNear(out, {0, 1, 0}, 0.0f);

    // The axes have unit length, for example 0.48² + 0.6² + 0.64² = 1. A longer or shorter axis
    // would fail the checks below, since the matrix would then no longer be a pure rotation.
    const Float3 axes[] = {{0.6f, 0.8f, 0.0f}, {0.48f, 0.6f, 0.64f}, {-1, 0, 0}};
    for (Float3 u : axes) {
        for (double angle : {0.3, 1.9, -2.5}) {
            Matrix3 m = axisRotation(u, float(std::cos(angle)), float(std::sin(angle)));
            transformPoints(m, &u, 1, &out);
            expectNear(out, u, 1e-6f);
            const Float3 rows[3] = {m.r0, m.r1, m.r2};
            for (int i = 0; i < 3; ++i) {
                for (int k = 0; k < 3; ++k) {
                    // Rows of length one at right angles to each other mean that the matrix
                    // neither stretches nor shears. The sense of the turn is not seen here; the
                    // quarter turn above settles that.
                    EXPECT_NEAR(dot(rows[i], rows[k]), i == k ? 1.0 : 0.0, 1e-6);
                }
            }
        }
    }
}

TEST(LatheRotation, TransformPointsRoundsEveryFloatStep) {
    // A scalar float reference in the same order: ((x r0 + y r1) + z r2) per component.
    std::mt19937 random(7);
    // The fixed seed gives the same points on each run, so a failure can be repeated.
    std::uniform_real_distribution<float> value(-400.0f, 400.0f);
    Float3 points[64], out[64];
    for (Float3& p : points) p = {value(random), value(random), value(random)};
    const Matrix3 m = ringRotation(latheAxis(packPanelPoint(100, 100), packPanelPoint(30, 30)), 7);
    transformPoints(m, points, 64, out);
    for (int j = 0; j < 64; ++j) {
        const Float3& p = points[j];
        float px = p.x, py = p.y, pz = p.z;
        float want[3] = {(px * m.r0.x + py * m.r1.x) + pz * m.r2.x,
                         (px * m.r0.y + py * m.r1.y) + pz * m.r2.y,
                         (px * m.r0.z + py * m.r1.z) + pz * m.r2.z};
        // There is no tolerance on purpose: adding in another order, or fusing a multiply with an
        // add, can change the last bit.
        EXPECT_EQ(out[j].x, want[0]) << j;
        EXPECT_EQ(out[j].y, want[1]) << j;
        EXPECT_EQ(out[j].z, want[2]) << j;
    }
}

TEST_F(LatheMesh, CountsEndWordsAndFaceOrder) {
    rebuild();
    const Mesh& m = mesh();
    ASSERT_EQ(m.vertexCount, kLatheVertices);
    ASSERT_EQ(m.faceCount, kLatheFaces);
    // The arrays need room for one more word behind the last element, for the mark that ends the
    // list.
    EXPECT_EQ(wordAt(&m.vertices[kLatheVertices]), kEndWord);
    EXPECT_EQ(wordAt(&m.faces[kLatheFaces]), kEndWord);

    struct Case {
        int index;
        Face face;
    };
    // Between neighbouring rings, quad j after ring i starts at face 2 (19 i + j): ring 17 with j
    // = 18 gives 682. The seam faces have the last ring in place of the next one, on the other
    // side of ring 0, so two corners trade places to keep the winding: {0, 20, 1} becomes {0, 1,
    // 360}.
    const Case cases[] = {
        {0, {0, 20, 1}},      {1, {1, 20, 21}},       {2, {1, 21, 2}},
        {38, {20, 40, 21}},   {682, {358, 378, 359}}, {683, {359, 378, 379}},  // the last quad
        {684, {0, 1, 360}},   {685, {360, 1, 361}},  // the seam to ring 18
        {720, {18, 19, 378}}, {721, {378, 19, 379}},
    };
    for (const Case& c : cases) {
        const Face& f = m.faces[c.index];
        EXPECT_EQ(f.a, c.face.a) << "face " << c.index;
        EXPECT_EQ(f.b, c.face.b) << "face " << c.index;
        EXPECT_EQ(f.c, c.face.c) << "face " << c.index;
    }
}

TEST_F(LatheMesh, EveryVertexIsUsedAndNoIndexPassesTheLast) {
    rebuild();
    const Mesh& m = mesh();
    bool used[kLatheVertices] = {};
    for (int i = 0; i < m.faceCount; ++i) {
        for (uint16_t v : {m.faces[i].a, m.faces[i].b, m.faces[i].c}) {
            // This has to stop the test before v is used as an index into used[].
            ASSERT_LT(v, kLatheVertices) << "face " << i;
            used[v] = true;
        }
    }
    for (int v = 0; v < kLatheVertices; ++v) EXPECT_TRUE(used[v]) << "vertex " << v;
}

TEST_F(LatheMesh, BothTrianglesOfAQuadFaceTheSameSide) {
    rebuild();
    const Mesh& m = mesh();
    for (int i = 0; i < m.faceCount; i += 2) {
        // A positive product means normals less than 90 degrees apart; one triangle wound the
        // wrong way would make it negative. The step of two relies on the two halves of a quad
        // being stored one after the other, in the seam as well.
        EXPECT_GT(dot(m.faceNormals[i], m.faceNormals[i + 1]), 0.0) << "faces " << i;
    }
}

TEST_F(LatheMesh, RingsAreTheTurnedProfileBeforePreparation) {
    // With the axis along x (A right of B) ring 5 is the profile itself; preparation
    // centres and scales every vertex alike, so ring 5 keeps the profile's shape.
    setPanelPoint(kAxisMarkerA, packPanelPoint(300, 30));
    setPanelPoint(kAxisMarkerB, packPanelPoint(20, 30));
    rebuild();
    const Mesh& m = mesh();
    const ProfileSamples s = sampleProfile(bezierPoints());
    for (int j = 1; j < kProfileSampleCount; ++j) {
        const Float3& a = m.vertices[5 * 20 + j];
        const Float3& b = m.vertices[5 * 20];
        // Differences from the ring's first vertex cancel the centring, and the ratio measured
        // along x stands for the scale. The divisor is never zero because x grows along the start
        // profile; another profile would need the same property.
        float ratio = (a.x - b.x) / (s[j].x - s[0].x);
        EXPECT_NEAR((a.y - b.y), ratio * (s[j].y - s[0].y), 1e-3f) << j;
        EXPECT_NEAR(a.z, m.vertices[5 * 20].z, 1e-3f) << j;
    }
}

TEST_F(LatheMesh, CoincidentAxisPointsStillBuildAFiniteMesh) {
    // B is put onto A, so the axis becomes the zero vector.
    setPanelPoint(kAxisMarkerB, axisPoints()[0]);
    rebuild();
    const Mesh& m = mesh();
    ASSERT_EQ(m.vertexCount, kLatheVertices);
    ASSERT_EQ(m.faceCount, kLatheFaces);
    for (int v = 0; v < m.vertexCount; ++v) {
        ASSERT_TRUE(finite(m.vertices[v])) << "vertex " << v;
        ASSERT_TRUE(finite(m.vertexNormals[v])) << "vertex normal " << v;
    }
    for (int i = 0; i < m.faceCount; ++i) {
        // Where two corners of a face coincide its area is zero, so the normal has no direction;
        // it still has to come out finite.
        ASSERT_TRUE(finite(m.faceNormals[i])) << "face normal " << i;
    }
    // Ring 0 collapses onto one point.
    for (int j = 1; j < 20; ++j) {
        // Apart from the cosine term, the terms of a rotation carry the axis, so a zero axis
        // leaves each point multiplied by the cosine. At ring 0 that is 0, which sends the whole
        // profile to the origin.
        EXPECT_EQ(std::memcmp(&m.vertices[j], &m.vertices[0], sizeof(Float3)), 0) << j;
    }
}
