/*
 * Checks the way from surface normals to diffuse-map coordinates and colours, the filling of a
 * face's corners for each kind of vertex, and the rule for drawing a simple line. The flat colour
 * tests call averageMapCoord and flatFaceColour directly, while the corner tests call the
 * functions of the reference namespace. Two helpers make wrong reads visible: indexMap builds a
 * map whose colours name their own element, and faceOf builds a face whose corners all differ in
 * position and depth. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pipeline/frame_testing.h"
#include "shading/lightmaps.h"
#include "tests/face_reference.h"

namespace {

// Builds a float from its exact bits, so that a case on the edge of rounding does not hang on how
// a decimal literal is converted.
float floatOf(uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// A diffuse map whose texel at element i is i in the low 24 bits, so a read shows where
// it came from; the top byte is set to see that it is dropped or replaced.
std::vector<uint32_t> indexMap(uint32_t topByte) {
    std::vector<uint32_t> map(kMapTexels);
    for (int i = 0; i < kMapTexels; ++i) map[i] = topByte << 24 | uint32_t(i);
    return map;
}

using reference::ProjectedFace;

// Position and depth depend on the corner k, not on the vertex index given. A corner function that
// looks these up by vertex, or normals by corner, therefore gives a wrong value as soon as the
// indices are not 0, 1, 2.
ProjectedFace faceOf(uint16_t i0, uint16_t i1, uint16_t i2) {
    ProjectedFace f;
    const uint16_t index[3] = {i0, i1, i2};
    for (int k = 0; k < 3; ++k) {
        f.p[k] = packScreenPoint(int16_t(100 + k), int16_t(200 + k));
        f.z[k] = int16_t(1000 + k);
        // Half a unit off the integer depth of the same corner, so the two depths can't be taken
        // for each other unnoticed.
        f.zf[k] = 1000.5f + float(k);
        f.index[k] = index[k];
    }
    return f;
}

}  // namespace

// Each coordinate is 255 + 255 * average, rounded to the nearest integer and kept within 0 to 511:
// u from the x components, v from the y components. With x, y and z as the three normals both
// averages are 1/3, which gives 255 + 85 = 340. The z components have no part in it, as the first
// case shows with mixed signs.
TEST(PipelineFlatColour, AverageNormalMapCoordinates) {
    struct Case {
        Float3 n[3];
        uint16_t u, v;
    };
    const Float3 x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    const Case cases[] = {
        {{{0, 0, -1}, {0, 0, -1}, {0, 0, 1}}, 255, 255},
        {{x, x, x}, 510, 255},
        {{{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}, 0, 255},
        {{x, y, z}, 340, 340},
        {{{0.2f, -0.6f, 0}, {0.2f, -0.6f, 0}, {0.2f, -0.6f, 0}}, 306, 102},
        // 279.4999998 in double; a float sum or a float average first gives 279.5000004
        // or more, and 280.
        {{{floatOf(0x3EE2A145u), 0, 0}, {floatOf(0xBE88D61Eu), 0, 0}, {floatOf(0x3DE721B2u), 0, 0}},
         279,
         255},
        // Out of the map: clamped into it, NaN to 0.
        {{{1.5f, -1.5f, 0}, {1.5f, -1.5f, 0}, {1.5f, -1.5f, 0}}, 511, 0},
        {{{INFINITY, NAN, 0}, x, x}, 511, 0},
        {{{NAN, -INFINITY, 0}, x, x}, 0, 0},
    };
    for (const Case& c : cases) {
        // The sum must be formed in double: one case lies so close under a half that rounding in
        // float moves it to the next texel.
        const TexCoord t = averageMapCoord(c.n[0], c.n[1], c.n[2]);
        EXPECT_EQ(t.u, c.u) << c.n[0].x << " " << c.n[1].x << " " << c.n[2].x;
        EXPECT_EQ(t.v, c.v) << c.n[0].y << " " << c.n[1].y << " " << c.n[2].y;
    }
}

// The flat colour takes its row from x and its column from y, the other way round from the Gouraud
// corners below. Here that is element 306 * 512 + 102 = 156774; the Gouraud order would read
// 52530. Changing one to match the other changes the picture.
TEST(PipelineFlatColour, ReadsTheMapTransposedWithTopByteSet) {
    const std::vector<uint32_t> map = indexMap(0);
    const Float3 n = {0.2f, -0.6f, -0.77f};
    // Row 306 from x, column 102 from y.
    EXPECT_EQ(flatFaceColour(n, n, n, map.data()), 0xFF000000u | (306 * kMapSize + 102));
    // u is 0 and v is 255, so row 0, column 255 is element 255. With row and column exchanged it
    // would be element 255 * 512 = 130560.
    const Float3 corner = {-1, 0, 0};
    EXPECT_EQ(flatFaceColour(corner, corner, corner, map.data()), 0xFF000000u | 255);
}

// The reference's corners against the rules, value by value; the frame path is held to
// the reference frame by frame (pipeline_faces_test).

TEST(PipelineCorners, ColourSplitsTheDiffuseTexelAtTheNormal) {
    const std::vector<uint32_t> map = indexMap(0xAB);
    const Float3 normals[2] = {{0, 0, -1}, {0, 0, 1}};
    const CornerSources src = {normals, nullptr, map.data()};
    // Vertices 1 and 0 differ only in the sign of z, so all three corners must get the same
    // colour.
    const ProjectedFace face = faceOf(1, 0, 1);
    // (0, 0, z) reads texel (255, 255): element 130815 = 0x01FEFF; the top byte is dropped.
    for (int k = 0; k < 3; ++k) {
        const GouraudVertex c = reference::gouraudCorner(face, k, src);
        EXPECT_EQ(c.p, face.p[k]);
        EXPECT_EQ(c.z, face.z[k]);
        EXPECT_EQ(c.r, 0x01);
        EXPECT_EQ(c.g, 0xFE);
        EXPECT_EQ(c.b, 0xFF);
    }
}

// The normal is off the diagonal of the map, so this test tells rows from columns, which texel
// (255, 255) above cannot do.
TEST(PipelineCorners, GouraudReadsColumnFromXRowFromY) {
    const std::vector<uint32_t> map = indexMap(0);
    const Float3 normals[1] = {{0.2f, -0.6f, -0.77f}};
    const CornerSources src = {normals, nullptr, map.data()};
    const GouraudVertex c = reference::gouraudCorner(faceOf(0, 0, 0), 0, src);
    // Row 102, column 306: element 102 * 512 + 306 = 0x00CD32.
    EXPECT_EQ(c.r, 0x00);
    EXPECT_EQ(c.g, 0xCD);
    EXPECT_EQ(c.b, 0x32);
    // A texture coordinate beside the normal must not disturb the colour: green and blue stay
    // those of element 52530.
    const TexCoord texCoords[1] = {{7, 8}};
    const GouraudTexturedVertex t =
        reference::gouraudTexturedCorner(faceOf(0, 0, 0), 0, {normals, texCoords, map.data()});
    EXPECT_EQ(t.g, 0xCD);
    EXPECT_EQ(t.b, 0x32);
}

TEST(PipelineCorners, NormalCoordinatesFollowTheCornersVertex) {
    const Float3 normals[3] = {{1, 0, 0}, {0, 0, 0.5f}, {-1, 0, 0}};
    const TexCoord texCoords[3] = {{1, 2}, {3, 4}, {5, 6}};
    // There is no diffuse map here: these corners carry the coordinates themselves and have no
    // colour to look up.
    const CornerSources src = {normals, texCoords, nullptr};
    const ProjectedFace face = faceOf(2, 0, 1);
    // Corner 0 uses vertex 2, whose x of -1 gives 0; corner 1 uses vertex 0, 255 + 255 = 510;
    // corner 2 uses vertex 1, whose x of 0 gives 255. Taking the normals in corner order would
    // give 510, 255, 0.
    const uint16_t expectedU[3] = {0, 510, 255};
    for (int k = 0; k < 3; ++k) {
        const TexturedVertex n = reference::normalCoordCorner(face, k, src);
        EXPECT_EQ(n.u, expectedU[k]) << k;
        EXPECT_EQ(n.v, 255) << k;
        const BumpVertex b = reference::bumpCorner(face, k, src);
        EXPECT_EQ(b.nu, expectedU[k]) << k;
        EXPECT_EQ(b.nv, 255) << k;
        const BumpTextureVertex bt = reference::bumpTextureCorner(face, k, src);
        EXPECT_EQ(bt.nu, expectedU[k]) << k;
    }
}

TEST(PipelineCorners, TextureCoordinatesPassUnchanged) {
    // Equal normals put every normal coordinate at 255, a value that no texture coordinate below
    // has, so a mix-up of the two shows.
    const Float3 normals[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    // 512 is one past the map's edge; the drawers deal with it.
    const TexCoord texCoords[3] = {{512, 0}, {17, 512}, {300, 301}};
    const std::vector<uint32_t> map = indexMap(0);
    const CornerSources src = {normals, texCoords, map.data()};
    const ProjectedFace face = faceOf(2, 0, 1);
    for (int k = 0; k < 3; ++k) {
        // Looked up through the face's index: corner 0 expects vertex 2's (300, 301), corner 1
        // expects (512, 0) and corner 2 expects (17, 512).
        const TexCoord want = texCoords[face.index[k]];
        SCOPED_TRACE(k);
        const TexturedVertex t = reference::texCoordCorner(face, k, src);
        EXPECT_EQ(t.p, face.p[k]);
        EXPECT_EQ(t.z, face.z[k]);
        EXPECT_EQ(t.u, want.u);
        EXPECT_EQ(t.v, want.v);
        const BumpVertex b = reference::bumpCorner(face, k, src);
        EXPECT_EQ(b.tu, want.u);
        EXPECT_EQ(b.tv, want.v);
        EXPECT_EQ(b.nu, 255);
        EXPECT_EQ(b.nv, 255);
        // Bump and texture: the same coordinate for the height map and the texture.
        const BumpTextureVertex bt = reference::bumpTextureCorner(face, k, src);
        EXPECT_EQ(bt.hu, want.u);
        EXPECT_EQ(bt.hv, want.v);
        EXPECT_EQ(bt.tu, want.u);
        EXPECT_EQ(bt.tv, want.v);
        const GouraudTexturedVertex gt = reference::gouraudTexturedCorner(face, k, src);
        EXPECT_EQ(gt.u, want.u);
        EXPECT_EQ(gt.v, want.v);
    }
}

// A line with one end outside is dropped whole, not clipped, even where part of it would cross the
// frame, as from (-1, 5) to (10, 10). The last pixel inside is (1199, 674), and a line whose ends
// are the same pixel still counts.
TEST(PipelineSimpleLine, BothEndpointsMustBeFramePixels) {
    struct Case {
        int16_t x0, y0, x1, y1;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, 1199, 674, true},       {600, 300, 600, 300, true}, {-1, 5, 10, 10, false},
        {10, 10, 5, 675, false},       {1200, 0, 10, 10, false},   {10, 10, 0, -1, false},
        {-32768, -32768, 5, 5, false}, {5, 5, 1199, 675, false},
    };
    for (const Case& c : cases) {
        const ScreenPoint a = packScreenPoint(c.x0, c.y0), b = packScreenPoint(c.x1, c.y1);
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        // The rule is checked on the plain coordinates and then on the packed points, so negative
        // values down to -32768 must keep their sign through packing.
        EXPECT_EQ(isFramePixel(c.x0, c.y0) && isFramePixel(c.x1, c.y1), c.inside);
        EXPECT_EQ(reference::plainLineDrawn(a, b), c.inside);
    }
}
