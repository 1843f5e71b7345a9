/*
 * Tests the geometry preparation: vector operations, centring and scaling, face normals and vertex
 * normals. The expected vertex normals come from a slow scan of all faces for each vertex and are
 * compared bit for bit, so a change of summation order or precision shows as a failure. Small
 * hand-made meshes pin the edge cases, while seeded random meshes and the model corpus cover
 * ordinary shapes. Tests that use the shared mesh load their own shape into it first, and the
 * corpus test resets the shared stores at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pipeline/frame.h"
#include "raster/reciprocal.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/vector.h"
#include "tools/scene_fixture.h"

namespace {

// Stricter than ==: -0.0f and 0.0f differ here, so a test that expects zero demands positive zero,
// while two NaNs with the same bits match.
bool sameBits(Float3 a, Float3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The per-vertex scan the accumulation must reproduce: every face in ascending order, for
// either store.
template <typename Store>
void vertexNormalsByScan(const Store& m, Float3* out) {
    for (uint32_t v = 0; v < m.vertexCount; ++v) {
        Float3 sum = {0, 0, 0};
        int n = 0;
        for (uint32_t i = 0; i < m.faceCount; ++i) {
            const auto& f = m.faces[i];
            // One condition covers the three corners, so a face such as {3, 3, 0} adds its normal
            // and its count once for vertex 3.
            if (f.a != v && f.b != v && f.c != v) continue;
            const Float3& fn = m.faceNormals[i];
            // Every step rounds to float, so the sum depends on the order of the faces; ascending
            // order is part of the expected result.
            sum = {sum.x + fn.x, sum.y + fn.y, sum.z + fn.z};
            ++n;
        }
        // A vertex that no face uses would otherwise divide 0 by 0 and end up as NaN.
        if (n == 0) {
            out[v] = {0, 0, 0};
            continue;
        }
        Float3 mean = {float(sum.x / double(n)), float(sum.y / double(n)),
                       float(sum.z / double(n))};
        normalise(mean);
        out[v] = mean;
    }
}

// Uses the counts as write positions and checks neither capacity nor face indices, so callers pass
// short lists with indices inside them.
std::unique_ptr<Mesh> meshOf(std::initializer_list<Float3> vertices,
                             std::initializer_list<Face> faces) {
    auto m = std::make_unique<Mesh>();
    for (Float3 v : vertices) m->vertices[m->vertexCount++] = v;
    for (Face f : faces) m->faces[m->faceCount++] = f;
    return m;
}

}  // namespace

TEST(VectorOps, NormaliseKeepsZeroAndSpreadsNaN) {
    Float3 zero = {0, 0, 0};
    normalise(zero);
    EXPECT_TRUE(sameBits(zero, Float3{0, 0, 0}));

    Float3 bad = {1.0f, NAN, 0.0f};
    normalise(bad);
    EXPECT_TRUE(std::isnan(bad.x) && std::isnan(bad.y) && std::isnan(bad.z));

    // A 3-4-5 triangle: the length is exactly 5, so the results are the floats nearest to 3/5 and
    // 4/5.
    Float3 v = {3, 0, 4};
    normalise(v);
    EXPECT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.z, 0.8f);
}

TEST(VectorOps, DotIsReturnedUnrounded) {
    // 1/3 in float squared is not a float: the sum must keep double precision.
    Float3 p = {1.0f / 3.0f, 0, 0};
    // The product of two 24-bit significands needs at most 48 bits and fits a double, so the
    // expected value is exact.
    EXPECT_EQ(dot(p, p), double(1.0f / 3.0f) * double(1.0f / 3.0f));
    EXPECT_NE(dot(p, p), double(float(dot(p, p))));
}

TEST(CentreAndScale, BuiltInShapeFillsTheUnitCube) {
    loadBuiltInShape();
    Mesh& m = meshForWriting();
    centreAndScale(m.vertices, m.vertexCount);
    float r = reciprocalEstimate(165.0f);
    // Vertex 0 (125, 175, 0) less the centre (215, 225, 12.5), times the estimate of 1/165.
    EXPECT_EQ(m.vertices[0].x, -90.0f * r);
    EXPECT_EQ(m.vertices[0].y, -50.0f * r);
    EXPECT_EQ(m.vertices[0].z, -12.5f * r);
    float lo[3] = {1, 1, 1}, hi[3] = {-1, -1, -1};
    for (int i = 0; i < m.vertexCount; ++i) {
        const float c[3] = {m.vertices[i].x, m.vertices[i].y, m.vertices[i].z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    }
    // The tolerance leaves room for the error of the reciprocal estimate, about 1.5 / 4096 =
    // 0.00037.
    EXPECT_NEAR(hi[0], 1.0f, 1e-3f);
    EXPECT_NEAR(lo[0], -1.0f, 1e-3f);
    // The longest axis sets one scale for all three: half extents of 165, 125 and 137.5 give 1,
    // 125 / 165 = 0.758 and 137.5 / 165 = 0.833.
    EXPECT_NEAR(hi[1], 0.758f, 1e-3f);
    EXPECT_NEAR(hi[2], 0.833f, 1e-3f);
}

TEST(CentreAndScale, CoincidentPointsStayAtTheOrigin) {
    // There is no extent to divide by, and 3e38 + 3e38 is past the float range, so a midpoint
    // summed in float would become infinite.
    Float3 points[3] = {{3e38f, 5, 5}, {3e38f, 5, 5}, {3e38f, 5, 5}};
    centreAndScale(points, 3);
    for (const Float3& p : points) EXPECT_TRUE(sameBits(p, Float3{0, 0, 0}));
}

TEST(CentreAndScale, TetrahedronIsScaledByTheEstimateOfOne) {
    loadTetrahedron();
    Mesh& m = meshForWriting();
    centreAndScale(m.vertices, m.vertexCount);
    // The estimate of 1/1 need not be exactly 1, so the coordinates are compared with the estimate
    // itself.
    float r = reciprocalEstimate(1.0f);
    EXPECT_EQ(m.vertices[1].x, r);
    EXPECT_EQ(m.vertices[2].y, r);
    EXPECT_NEAR(r, 1.0f, 1.5f / 4096);
}

TEST(FaceNormals, DegenerateFacesGetZeroAndOrderFixesTheSide) {
    // Face 0 has three corners on the x axis and so no area; faces 1 and 2 share their corners in
    // opposite order.
    auto m =
        meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 3}, {0, 3, 1}});
    computeFaceNormals(*m);
    EXPECT_TRUE(sameBits(m->faceNormals[0], Float3{0, 0, 0}));
    EXPECT_EQ(m->faceNormals[1].z, 1.0f);
    EXPECT_EQ(m->faceNormals[2].z, -1.0f);
}

TEST(VertexNormals, OppositeFacesCancelAndRepeatedCornersCountOnce) {
    // Vertices 0 and 1 are shared by two faces of opposite normals; face 2 lists 3 twice.
    auto m =
        meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 2, 1}, {3, 3, 0}});
    // Set by hand because face 2 has a repeated corner and no area, so a computed normal would be
    // zero and add nothing to vertices 3 and 0.
    m->faceNormals[0] = {0, 0, 1};
    m->faceNormals[1] = {0, 0, -1};
    m->faceNormals[2] = {1, 0, 0};
    computeVertexNormals(*m);
    EXPECT_TRUE(sameBits(m->vertexNormals[1], Float3{0, 0, 0}));
    // Vertex 3: only face 2, counted once, so the mean is (1, 0, 0) itself.
    EXPECT_TRUE(sameBits(m->vertexNormals[3], Float3{1, 0, 0}));
    // Vertex 0: (0,0,1) + (0,0,-1) + (1,0,0) over three faces, normalised.
    EXPECT_TRUE(sameBits(m->vertexNormals[0], Float3{1, 0, 0}));
}

TEST(VertexNormals, AccumulationEqualsTheFullScanOnRandomMeshes) {
    std::mt19937 rng(7);
    // One mesh serves all rounds, so sums left over from a larger round would show in a smaller
    // one.
    auto m = std::make_unique<Mesh>();
    static Float3 expected[kMaxVertices];
    for (int round = 0; round < 20; ++round) {
        int vertices = 1 + int(rng() % 300), faces = int(rng() % 600);
        m->vertexCount = uint16_t(vertices);
        m->faceCount = uint16_t(faces);
        std::uniform_real_distribution<float> coord(-5, 5);
        for (int i = 0; i < vertices; ++i) m->vertices[i] = {coord(rng), coord(rng), coord(rng)};
        for (int i = 0; i < faces; ++i) {
            // Small index ranges make shared and repeated corners common.
            auto pick = [&] { return uint16_t(rng() % std::min(vertices, 1 + round * 15)); };
            // Round 0 can only pick index 0, so each face names vertex 0 three times; by round 19
            // up to 286 vertices are in reach.
            m->faces[i] = {pick(), pick(), pick()};
        }
        prepareMesh(*m);
        // Has to follow prepareMesh, since the scan reads the face normals computed there.
        vertexNormalsByScan(*m, expected);
        for (int v = 0; v < vertices; ++v) {
            ASSERT_TRUE(sameBits(m->vertexNormals[v], expected[v]))
                << "round " << round << " v " << v;
        }
    }
}

namespace {

std::vector<std::string> corpus3dsFiles() {
    std::vector<std::string> files;
    for (const char* dir : {QUINTARRA_CORPUS_DIR, QUINTARRA_EXAMPLES_DIR}) {
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            if (e.path().extension() == ".3ds") files.push_back(e.path().string());
        }
    }
    // Directory iteration has no fixed order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// The scan's cost is vertices times faces: models past this are left to the random meshes.
constexpr double kScanVisits = 2e8;

}  // namespace

// Every corpus model's normals as the Mesh reads it, and as the model store reads it whole
// (the same vertices and faces where the Mesh holds them all, more where it does not).
TEST(VertexNormals, AccumulationEqualsTheFullScanOnTheCorpusInEitherStore) {
    const std::vector<std::string> files = corpus3dsFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << QUINTARRA_CORPUS_DIR;
    static Float3 expected[kMaxVertices];
    std::vector<Float3> expectedWhole;
    int scanned = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        if (!fixture::loadStartScene(file.c_str())) continue;  // not a 3DS file
        const Mesh& m = mesh();
        vertexNormalsByScan(m, expected);
        for (int v = 0; v < m.vertexCount; ++v)
            ASSERT_TRUE(sameBits(m.vertexNormals[v], expected[v])) << v;

        ASSERT_TRUE(fixture::loadWholeScene(file.c_str()));
        const ModelStore& whole = modelStore();
        // Multiplied in double so that large counts, such as 100000 x 50000 = 5e9, cannot wrap at
        // 32 bits. A model skipped here has still had its Mesh normals compared.
        if (double(whole.vertexCount) * whole.faceCount > kScanVisits) continue;
        expectedWhole.resize(whole.vertexCount);
        vertexNormalsByScan(whole, expectedWhole.data());
        for (uint32_t v = 0; v < whole.vertexCount; ++v)
            ASSERT_TRUE(sameBits(whole.vertexNormals[v], expectedWhole[v])) << v;
        ++scanned;
    }
    // Keeps the test from passing when nearly every file was skipped: at least 21 models must get
    // through both comparisons.
    EXPECT_GT(scanned, 20);
    resetMesh();
    resetFrameStores();
}
