/*
 * Pins the two projections from a point to a texture coordinate to exact texel values, then checks
 * the fill of a whole mesh against the same table. The planar projection maps x to u and y to v as
 * 256 times the coordinate plus 256 and ignores z. Results are rounded to whole texels and stored
 * in 16 bits, so the halfway and out-of-range cases get tests of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/texcoords.h"

namespace {

struct Case {
    Float3 p;
    TexCoord planar, spherical;
};

// Axis points, a diagonal and a point off the axes, with both projections.
constexpr Case kCases[] = {
    {{0, 0, 0}, {256, 256}, {256, 256}},  {{1, 0, 0}, {512, 256}, {320, 256}},
    {{-1, 0, 0}, {0, 256}, {192, 256}},   {{0, 0, 1}, {256, 256}, {256, 256}},
    {{0, 0, -1}, {256, 256}, {384, 256}}, {{0, 1, 0}, {256, 512}, {256, 320}},
    {{0, -1, 0}, {256, 0}, {256, 192}},   {{0.5f, -0.5f, 0}, {384, 128}, {320, 206}},
    {{1, 1, 1}, {512, 512}, {288, 299}},
};

TEST(SceneTexCoords, ProjectsTheTablePoints) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
        const TexCoord planar = planarTexCoord(c.p);
        EXPECT_EQ(planar.u, c.planar.u);
        EXPECT_EQ(planar.v, c.planar.v);
        const TexCoord spherical = sphericalTexCoord(c.p);
        EXPECT_EQ(spherical.u, c.spherical.u);
        EXPECT_EQ(spherical.v, c.spherical.v);
    }
}

TEST(SceneTexCoords, RoundsHalfwayValuesToEven) {
    struct Tie {
        float coordinate;
        uint16_t texel;
    };
    // 256 x + 256 lands exactly halfway for odd multiples of 1/512.
    constexpr Tie kTies[] = {{1.0f / 512, 256},  {3.0f / 512, 258},   {-1.0f / 512, 256},
                             {-3.0f / 512, 254}, {511.0f / 512, 512}, {-511.0f / 512, 0}};
    // 3/512 gives 257.5 and rounds up to 258, while 1/512 gives 256.5 and rounds down to 256;
    // rounding halves up would make that 257.
    for (const Tie& t : kTies) {
        SCOPED_TRACE(t.coordinate);
        EXPECT_EQ(planarTexCoord({t.coordinate, 0, 0}).u, t.texel);
        EXPECT_EQ(planarTexCoord({0, t.coordinate, 0}).v, t.texel);
    }
    // The hair above 1 that the scaling's reciprocal estimate may leave still gives 512.
    EXPECT_EQ(planarTexCoord({1.0f + 1.5f / 4096, 0, 0}).u, 512);
}

TEST(SceneTexCoords, OutOfRangeResultsBecomeTheSigned16BitMinimum) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(planarTexCoord({nan, 0, 0}).u, 0x8000);
    EXPECT_EQ(planarTexCoord({0, inf, 0}).v, 0x8000);
    // 256 x 200 + 256 = 51456 is finite but above 32767, the largest signed 16-bit value.
    EXPECT_EQ(planarTexCoord({200.0f, 0, 0}).u, 0x8000);
    EXPECT_EQ(sphericalTexCoord({nan, 0, 0}).u, 0x8000);
    // Below 0 but within 16 bits: the signed value's bits.
    EXPECT_EQ(planarTexCoord({-2.0f, 0, 0}).u, uint16_t(-256));
}

Mesh store;

TEST(SceneTexCoords, FillsEveryVertexAndNothingPast) {
    store.vertexCount = 0;
    for (const Case& c : kCases) store.vertices[store.vertexCount++] = c.p;
    // A guard just past the last vertex; it has to be set after the loop has settled the count.
    store.texCoords[store.vertexCount] = {7, 7};

    computeTexCoords(store, true);
    for (int i = 0; i < store.vertexCount; ++i)
        EXPECT_EQ(store.texCoords[i].u, kCases[i].spherical.u);
    computeTexCoords(store, false);
    for (int i = 0; i < store.vertexCount; ++i) {
        EXPECT_EQ(store.texCoords[i].u, kCases[i].planar.u);
        EXPECT_EQ(store.texCoords[i].v, kCases[i].planar.v);
    }
    EXPECT_EQ(store.texCoords[store.vertexCount].u, 7);
}

}  // namespace
