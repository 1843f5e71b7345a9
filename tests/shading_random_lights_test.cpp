/*
 * Pins the random generator and the light set drawn from it to exact values. The generator has one
 * shared 16-bit state: each draw first advances it, then scales the new state into the requested
 * range, which includes lo but not hi. drawRandomLights starts from its seed and replaces the
 * shared lights, so the tests that touch the lights end with resetLights.
 */
#include <gtest/gtest.h>

#include "shading/lights.h"
#include "shading/random.h"

TEST(RandomGenerator, RunsItsFixedSequenceFromZero) {
    setRandomState(0);
    // A step adds 0x9248 and rotates right by three bits, so 0 becomes 0x1249; the requested range
    // has no effect on it.
    const uint16_t states[] = {0x1249, 0x3492, 0x58DB, 0x7D64};
    for (uint16_t expected : states) {
        randomInRange(0, 1);
        EXPECT_EQ(randomState(), expected);
    }
    setRandomState(0);
    const int32_t values[] = {18, 52, 88, 124, 129, 161, 229, 46};
    for (int32_t expected : values) EXPECT_EQ(randomInRange(0, 255), expected);
}

TEST(RandomGenerator, TopStateGivesOneBelowHi) {
    // 0x6DB7 + 0x9248 = 0xFFFF, which the rotation keeps: the new state is 65535.
    struct Case {
        int16_t lo, hi;
        int32_t expected;
    };
    // 65535 / 65536 of the span, rounded down, stays one short of it: 255 gives 254. The widest
    // range has a span of 65535, so its product needs 32 unsigned bits.
    const Case cases[] = {
        {0, 255, 254}, {-5, 5, 4}, {100, 101, 100}, {-32768, 32767, 32766}, {-10, -5, -6}};
    for (const Case& c : cases) {
        setRandomState(0x6DB7);
        EXPECT_EQ(randomInRange(c.lo, c.hi), c.expected) << c.lo << ".." << c.hi;
        EXPECT_EQ(randomState(), 0xFFFF);
    }
}

TEST(RandomGenerator, NegativeResultsAreSignExtended) {
    setRandomState(0);
    for (int i = 0; i < 1000; ++i) {
        // -300 kept as an unsigned 16-bit value would read 65236.
        int32_t r = randomInRange(-300, -200);
        ASSERT_GE(r, -300);
        ASSERT_LT(r, -200);
    }
}

TEST(Lights, DefaultDirectionsNormalise) {
    resetLights();
    normaliseLightDirections();
    const Light* l = lights();
    EXPECT_EQ(l[0].direction.x, 0.0f);
    EXPECT_EQ(l[0].direction.y, 0.0f);
    EXPECT_EQ(l[0].direction.z, -1.0f);
    for (int i = 1; i < 3; ++i) {
        float sign = i == 1 ? -1.0f : 1.0f;
        // 0.5 / sqrt(0.25 + 0.25 + 1) = 0.408248, and z is twice as long.
        EXPECT_NEAR(l[i].direction.x, sign * 0.408248f, 1e-6);
        EXPECT_EQ(l[i].direction.y, l[i].direction.x);
        EXPECT_NEAR(l[i].direction.z, -0.816497f, 1e-6);
    }
    resetLights();
    EXPECT_EQ(lights()[1].direction.x, -0.5f);
}

TEST(Lights, RandomLightsFollowTheDrawOrder) {
    resetLights();
    drawRandomLights(0);
    // The first thirteen draws from state 0: 57, 164, 347, then the colours.
    const Light& l = lights()[0];
    EXPECT_EQ(l.direction.x, float((57 - 400) / 400.0));
    EXPECT_EQ(l.direction.y, float((164 - 400) / 400.0));
    EXPECT_EQ(l.direction.z, float(-347 / 500.0));
    // Three draws for the direction, four here and three for each of the other colours make the
    // thirteen.
    const uint16_t specular[4] = {237, 237, 242, 251};
    const uint16_t diffuse[3] = {125, 181, 173};
    const uint16_t ambient[3] = {95, 53, 170};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(l.specular[c], specular[c]);
        EXPECT_EQ(l.diffuse[c], diffuse[c]);
        EXPECT_EQ(l.ambient[c], ambient[c]);
    }
    EXPECT_EQ(l.specular[3], specular[3]);

    // Thirteen draws per light, 39 in all.
    setRandomState(0);
    for (int i = 0; i < 39; ++i) randomInRange(0, 1);
    uint16_t after39 = randomState();
    drawRandomLights(0);
    EXPECT_EQ(randomState(), after39);
    resetLights();
}

TEST(Lights, RandomLightsKeepTheirChannelOrderAndExponent) {
    for (uint16_t seed :
         {uint16_t(0), uint16_t(1), uint16_t(0x8000), uint16_t(0xBEEF), uint16_t(0xFFFF)}) {
        resetLights();
        drawRandomLights(seed);
        for (int i = 0; i < kLightCount; ++i) {
            const Light& l = lights()[i];
            EXPECT_EQ(l.shininess, 5);  // random lights always use the exponent 8
            EXPECT_EQ(l.diffuse[3], 0);
            EXPECT_EQ(l.ambient[3], 0);
            // The draws behind x run from 0 to 799 and those behind z from 0 to 999, which gives
            // 399 / 400 = 0.9975 and -999 / 500 = -1.998 at the far ends.
            EXPECT_GE(l.direction.x, -1.0f);
            EXPECT_LE(l.direction.x, 0.9975f);
            EXPECT_GE(l.direction.z, -1.998f);
            EXPECT_LE(l.direction.z, 0.0f);
            for (int c = 0; c < 3; ++c) {
                EXPECT_LE(1, l.ambient[c]);
                EXPECT_LT(l.ambient[c], l.diffuse[c]);
                EXPECT_LT(l.diffuse[c], l.specular[c]);
                EXPECT_LE(l.specular[c], 254);
            }
        }
    }
    resetLights();
}

TEST(Lights, ZeroDirectionStaysZero) {
    Light l = lights()[0];
    l.direction = {0.0f, 0.0f, 0.0f};
    setLight(0, l);
    // Dividing by a zero length would give NaN, which fails the comparisons below.
    normaliseLightDirections();
    EXPECT_EQ(lights()[0].direction.x, 0.0f);
    EXPECT_EQ(lights()[0].direction.y, 0.0f);
    EXPECT_EQ(lights()[0].direction.z, 0.0f);
    resetLights();
}
