#include <gtest/gtest.h>

#include <cmath>

#include "scene/vector.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"

namespace {

uint32_t byteMax(uint32_t a, uint32_t b) {
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t x = a >> shift & 0xFF, y = b >> shift & 0xFF;
        r |= (x > y ? x : y) << shift;
    }
    return r;
}

// The plain per-texel evaluation the fast builders must reproduce texel for texel.
uint32_t referenceDiffuse(int u, int v) {
    Float3 n = {float((u - 256) / 256.0), float((v - 256) / 256.0), 0.0f};
    n.z = float(-std::sqrt(std::fabs(1.0 - double(n.x) * n.x - double(n.y) * n.y)));
    uint32_t texel = 0;
    for (int k = 0; k < kLightCount; ++k) {
        double t = dot(lights()[k].direction, n);
        if (t > 0.0 && t < 1.0) texel = byteMax(texel, lightColour(lights()[k], t));
    }
    return texel;
}

int32_t toInt16(double x) {
    double r = std::nearbyint(x);
    return r >= -32768.0 && r <= 32767.0 ? int32_t(r) : -32768;
}

uint32_t referenceHighlight(int u, int v) {
    uint32_t texel = 0xFF000000u;
    for (int k = 0; k < kLightCount; ++k) {
        const Light& l = lights()[k];
        int32_t sx = toInt16((u - 256) - 256.0 * double(l.direction.x));
        int32_t sy = toInt16((v - 256) - 256.0 * double(l.direction.y));
        if (sx < -256 || sx > 256 || sy < -256 || sy > 256) continue;
        double d = std::sqrt(double(sx) * sx + double(sy) * sy);
        double intensity = (256.0 - d) * double(1.05f) / 256.0;
        if (intensity >= 1.0) intensity = 1.0;
        if (intensity <= 0.0) intensity = 0.0;
        texel = byteMax(texel, lightColour(l, intensity));
    }
    return texel;
}

// Whole-map comparison, stopping at the first few differences.
void expectMapsMatchReference() {
    buildDiffuseMap();
    buildHighlightMap();
    int failures = 0;
    for (int v = 0; v < kMapSize && failures < 5; ++v) {
        for (int u = 0; u < kMapSize && failures < 5; ++u) {
            uint32_t d = diffuseMap()[v * kMapSize + u], h = highlightMap()[v * kMapSize + u];
            uint32_t rd = referenceDiffuse(u, v), rh = referenceHighlight(u, v);
            if (d != rd) {
                ADD_FAILURE() << "diffuse (" << u << ", " << v << ") " << std::hex << d
                              << " != " << rd;
                ++failures;
            }
            if (h != rh) {
                ADD_FAILURE() << "highlight (" << u << ", " << v << ") " << std::hex << h
                              << " != " << rh;
                ++failures;
            }
        }
    }
}

Light lightWith(Float3 direction, uint16_t shininess) {
    Light l = {direction, {100, 120, 140, 0}, {10, 20, 30, 0}, {200, 220, 240, 0}, shininess};
    return l;
}

class LightMaps : public ::testing::Test {
   protected:
    void TearDown() override { resetLights(); }
};

}  // namespace

TEST_F(LightMaps, LightColourUsesTheSelectedExponent) {
    resetLights();
    EXPECT_EQ(lightColour(lights()[0], 1.0), 0x0005FFFFu);  // the specular colour at I = 1
    EXPECT_EQ(lightColour(lights()[2], 0.0), 0x00371B10u);  // a s / (a + d + s) per channel
    // a 1, d 100, s 254 at I = 0.5: I^8 adds 0.99 and rounds to 37, I^64 leaves 36.
    Light l = {{0, 0, -1}, {100, 100, 100, 0}, {1, 1, 1, 0}, {254, 254, 254, 0}, 5};
    EXPECT_EQ(lightColour(l, 0.5), 0x00252525u);
    l.shininess = 255;
    EXPECT_EQ(lightColour(l, 0.5), 0x00242424u);
    l.shininess = 254;
    EXPECT_EQ(lightColour(l, 0.5), 0x00252525u);
    // Exact halves at I = 0 tie to even: blue 25 / 10 = 2.5, green 15 / 10 = 1.5, red
    // 101 / 202 = 0.5.
    Light ties = {{0, 0, -1}, {0, 2, 100, 0}, {5, 3, 1, 0}, {5, 5, 101, 0}, 5};
    EXPECT_EQ(lightColour(ties, 0.0), 0x00000202u);
}

TEST_F(LightMaps, DefaultLightsGiveTheKnownCentreTexels) {
    resetLights();
    normaliseLightDirections();
    buildHighlightMap();
    buildDiffuseMap();
    // Light 0 faces this texel head-on (t = 1), so lights 1 and 2 alone colour it.
    EXPECT_EQ(diffuseMap()[256 * kMapSize + 256], 0x005F8234u);
    // Light 0's spot; light 2 adds red 55 from the offset (-105, -105).
    EXPECT_EQ(highlightMap()[256 * kMapSize + 256], 0xFF37FFFFu);
}

TEST_F(LightMaps, DefaultLightsMatchTheReference) {
    resetLights();
    normaliseLightDirections();
    expectMapsMatchReference();
}

TEST_F(LightMaps, RandomLightSetsMatchTheReference) {
    for (uint16_t seed : {uint16_t(0), uint16_t(1234), uint16_t(0x5A5A), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(seed);
        drawRandomLights(seed);
        normaliseLightDirections();
        expectMapsMatchReference();
    }
}

TEST_F(LightMaps, UnusualLightsMatchTheReference) {
    // A zero direction, the exponent 64, a spot half off the map, and a spot on a
    // half-texel offset (256 x 1/512 = 0.5) where rounding ties to even.
    setLight(0, lightWith({0.0f, 0.0f, 0.0f}, 255));
    setLight(1, lightWith({0.99f, -0.99f, -0.1f}, 5));
    setLight(2, lightWith({1.0f / 512, -3.0f / 512, -1.0f}, 255));
    expectMapsMatchReference();
}

TEST_F(LightMaps, ZeroDirectionsLeaveTheDiffuseMapBlack) {
    for (int k = 0; k < kLightCount; ++k) setLight(k, lightWith({0.0f, 0.0f, 0.0f}, 5));
    buildDiffuseMap();
    buildHighlightMap();
    for (int i = 0; i < kMapTexels; ++i) ASSERT_EQ(diffuseMap()[i], 0u) << i;
    // The spot sits at the centre; its square covers the whole map, so every texel has
    // at least the ambient part.
    EXPECT_EQ(highlightMap()[256 * kMapSize + 256], 0xFF000000u | lightColour(lights()[0], 1));
    uint32_t ambient = 0xFF000000u | lightColour(lights()[0], 0);
    EXPECT_EQ(highlightMap()[0], ambient);
    EXPECT_EQ(highlightMap()[kMapTexels - 1], ambient);
}

TEST_F(LightMaps, HighlightSquareEndsAtItsEdge) {
    // Spot at column 256 + 230.4: its square starts where round(u - 486.4) reaches -256.
    for (int k = 0; k < kLightCount; ++k) setLight(k, lightWith({0.9f, 0.0f, -0.4f}, 5));
    buildHighlightMap();
    uint32_t ambient = 0xFF000000u | lightColour(lights()[0], 0);
    EXPECT_EQ(highlightMap()[256 * kMapSize + 229], 0xFF000000u);
    EXPECT_EQ(highlightMap()[256 * kMapSize + 230], ambient);
    EXPECT_EQ(highlightMap()[256 * kMapSize + 100], 0xFF000000u);
}

TEST(MapCoordFromNormal, ScalesBy255AndClamps) {
    struct Case {
        Float3 n;
        uint16_t u, v;
    };
    const Case cases[] = {
        {{1, 0, 0}, 510, 255},
        {{-1, 0, 0}, 0, 255},
        {{0, 0, -1}, 255, 255},
        {{0.5f, -0.5f, 0}, 382, 128},  // 382.5 and 127.5 tie to even
        {{0, 1, 0}, 255, 510},
        {{1.004f, 2, 0}, 511, 511},  // not renormalised: clamped to
                                     // the map
        {{-1.01f, -5, 0}, 0, 0},
        {{NAN, INFINITY, 0}, 0, 511},
        {{-INFINITY, 1e30f, 0}, 0, 511},
    };
    for (const Case& c : cases) {
        TexCoord t = mapCoordFromNormal(c.n);
        EXPECT_EQ(t.u, c.u) << c.n.x << ", " << c.n.y;
        EXPECT_EQ(t.v, c.v) << c.n.x << ", " << c.n.y;
    }
}
