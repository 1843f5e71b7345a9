/*
 * Moves control points, samples the curve they define, draws the side panel and reads single
 * pixels back to see that the samples left their dots. The points and the image are shared by the
 * whole process, so the fixture resets both around its tests. A draw has to follow the last moved
 * point, because pixelAt only reads what the latest draw left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lathe/bezier.h"
#include "lathe/panel.h"

namespace {

constexpr uint32_t kDot = 0x00FFFFFFu;

uint32_t pixelAt(int x, int y) {
    return sidePanel()[y * kPanelSize + x];
}

class LatheBezier : public ::testing::Test {
   protected:
    void SetUp() override { resetPanel(); }
    void TearDown() override { resetPanel(); }
};

struct Sample {
    float x, y;
    int column, row;
};

// The twenty samples of the start profile and the pixels they light. Y is in thirds of
// panel rows, and the dot lands on row 3 round(Y).
constexpr Sample kStartSamples[kProfileSampleCount] = {
    {15.079f, 20.379f, 15, 60},    {21.230f, 31.663f, 21, 96},    {28.326f, 40.743f, 28, 123},
    {36.240f, 47.840f, 36, 144},   {44.844f, 53.177f, 45, 159},   {54.010f, 56.977f, 54, 171},
    {63.611f, 59.461f, 64, 177},   {73.520f, 60.853f, 74, 183},   {83.609f, 61.375f, 84, 183},
    {93.750f, 61.250f, 94, 183},   {103.816f, 60.700f, 104, 183}, {113.680f, 59.947f, 114, 180},
    {123.214f, 59.214f, 123, 177}, {132.290f, 58.723f, 132, 177}, {140.781f, 58.698f, 141, 177},
    {148.560f, 59.360f, 149, 177}, {155.499f, 60.932f, 155, 183}, {161.470f, 63.637f, 161, 192},
    {166.346f, 67.696f, 166, 204}, {170.000f, 73.333f, 170, 219},
};

}  // namespace

TEST_F(LatheBezier, StartProfileSamplesAndDots) {
    const ProfileSamples samples = sampleProfile(bezierPoints());
    drawSidePanel();
    for (int k = 0; k < kProfileSampleCount; ++k) {
        const Sample& s = kStartSamples[k];
        const Float3& p = samples[k];
        SCOPED_TRACE(testing::Message() << "k = " << k + 1);
        // The table holds three decimals, so half of the last digit is allowed. Entry k is the
        // curve at t = (k + 1) / 20: entry 9 is t = 1/2, where x = (10 + 3 * 40 + 3 * 150 + 170) /
        // 8 = 93.75.
        EXPECT_NEAR(p.x, s.x, 0.0005);
        EXPECT_NEAR(p.y, s.y, 0.0005);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(pixelAt(s.column, s.row), kDot);
    }
}

TEST_F(LatheBezier, LastSampleIsP3AndItsDotIsInRow219) {
    const Float3 last = sampleProfile(bezierPoints())[kProfileSampleCount - 1];
    const Float3 p3 = bezierPoints()[3];
    EXPECT_EQ(std::memcmp(&last, &p3, sizeof last), 0);
    drawSidePanel();
    EXPECT_EQ(pixelAt(170, 219), kDot);
    // Y is 220 / 3 = 73.333, which rounds to 73, and 3 * 73 = 219: the dot lands one row above
    // P3's own row.
    EXPECT_NE(pixelAt(170, 220), kDot);
}

TEST_F(LatheBezier, EveryRedrawPlotsTheCurrentPoints) {
    drawSidePanel();
    setPanelPoint(1, packPanelPoint(300, 10));
    drawSidePanel();
    // The start curve had a dot here; a redraw that kept the old image would still show it.
    EXPECT_NE(pixelAt(21, 96), kDot);
    for (const Float3& p : sampleProfile(bezierPoints())) {
        EXPECT_EQ(pixelAt(int(std::lrint(p.x)), 3 * int(std::lrint(p.y))), kDot)
            << p.x << " " << p.y;
    }
}

TEST(LatheBezierSampling, CoincidentControlPointsGiveOnePosition) {
    const Float3 at = {250.0f, 301.0f / 3.0f, 0.0f};
    // The four Bezier weights add up to one only within float rounding, hence a tolerance instead
    // of equality.
    for (const Float3& p : sampleProfile({at, at, at, at})) {
        EXPECT_NEAR(p.x, at.x, 1e-4);
        EXPECT_NEAR(p.y, at.y, 1e-4);
        EXPECT_EQ(p.z, 0.0f);
    }
}

TEST_F(LatheBezier, DotsStayInsideThePanelAtItsCorners) {
    // The far corner puts the last dot on the last row that is a multiple of three.
    const PanelPoint corners[4] = {packPanelPoint(0, 0), packPanelPoint(399, 0),
                                   packPanelPoint(0, 399), packPanelPoint(399, 399)};
    for (uint8_t i = 0; i < 4; ++i) setPanelPoint(i, corners[i]);
    drawSidePanel();
    EXPECT_EQ(pixelAt(399, 399), kDot);
}
