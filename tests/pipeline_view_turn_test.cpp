#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "pipeline/frame_testing.h"
#include "pipeline/view_turn.h"
#include "scene/mesh.h"

namespace {

// A point of the model file as the readers store it: (f0, f1, f2) becomes (f1, f2, f0).
Float3 fromFile(double f0, double f1, double f2) {
    return {float(f1), float(f2), float(f0)};
}

Float3 exactTurn(const TurnMatrix& t, Float3 p) {
    return turnPoint(p, t);
}

// Within `tolerance`: the counter's cosines and sines are floats, a turn only to their
// rounding.
void expectRotation(const TurnMatrix& t, double tolerance = 1e-12) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const double d = t.m[r][0] * t.m[c][0] + t.m[r][1] * t.m[c][1] + t.m[r][2] * t.m[c][2];
            EXPECT_NEAR(d, r == c ? 1.0 : 0.0, tolerance) << "rows " << r << " " << c;
        }
    }
    const double det = t.m[0][0] * (t.m[1][1] * t.m[2][2] - t.m[1][2] * t.m[2][1]) -
                       t.m[0][1] * (t.m[1][0] * t.m[2][2] - t.m[1][2] * t.m[2][0]) +
                       t.m[0][2] * (t.m[1][0] * t.m[2][1] - t.m[1][1] * t.m[2][0]);
    EXPECT_NEAR(det, 1.0, tolerance) << "a mirror, not a turn";
}

// The same bits, or both not a number: a NaN's sign depends on where the compiler formed
// it, and every NaN projects to the same overflow value.
bool sameFloat(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

void loadPoints(std::initializer_list<Float3> points) {
    Mesh& m = meshForWriting();
    m.vertexCount = 0;
    for (Float3 p : points) {
        m.vertexNormals[m.vertexCount] = p;
        m.vertices[m.vertexCount++] = p;
    }
    m.faceCount = 0;
}

FrameParams pointsParams(uint32_t counter, const ViewTurn& view) {
    FrameParams p;
    p.mode = RenderMode::Points;
    p.frameCounter = counter;
    p.view = view;
    return p;
}

}  // namespace

TEST(ViewTurn, EachUpAxisPointsUpTheScreenAsARotation) {
    struct Case {
        UpAxis up;
        Float3 axis;   // the file's axis, as stored
        Float3 right;  // the file axis that ends up pointing right
    };
    const Case cases[] = {
        {UpAxis::PlusY, fromFile(0, 1, 0), fromFile(1, 0, 0)},
        {UpAxis::PlusZ, fromFile(0, 0, 1), fromFile(1, 0, 0)},
        {UpAxis::MinusY, fromFile(0, -1, 0), fromFile(1, 0, 0)},
        {UpAxis::MinusZ, fromFile(0, 0, -1), fromFile(0, 1, 0)},
        {UpAxis::PlusX, fromFile(1, 0, 0), fromFile(0, 1, 0)},
        {UpAxis::MinusX, fromFile(-1, 0, 0), fromFile(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(upAxisName(c.up));
        const TurnMatrix t = upAxisTurn(c.up);
        expectRotation(t);
        // Screen y grows downwards: up is -y.
        const Float3 up = exactTurn(t, c.axis);
        EXPECT_EQ(up.x, 0.0f);
        EXPECT_EQ(up.y, -1.0f);
        EXPECT_EQ(up.z, 0.0f);
        EXPECT_EQ(exactTurn(t, c.right).x, 1.0f);
    }
    // Today's view is the default: the identity, so nothing needs composing for it.
    EXPECT_TRUE(isIdentity(upAxisTurn(kDefaultUpAxis)));
}

TEST(ViewTurn, TheCounterAloneTurnsUntilSomethingIsSet) {
    ViewTurn view;
    EXPECT_TRUE(isCounterTurnOnly(view));
    EXPECT_FALSE(frameTurn(pointsParams(37, view)).composed);
    ViewTurn spun = view;
    spun.spin = Spin::Turntable;
    ViewTurn upright = view;
    upright.up = UpAxis::PlusZ;
    ViewTurn turned = view;
    turned.user = screenTurn(0.01, 0.0);
    for (const ViewTurn& v : {spun, upright, turned}) {
        EXPECT_FALSE(isCounterTurnOnly(v));
        EXPECT_TRUE(frameTurn(pointsParams(37, v)).composed);
    }
}

TEST(ViewTurn, ComposedTumbleFollowsTheCountersTurn) {
    // The tumble as a matrix is the counter's two turns as one: the same point within a
    // float's rounding, for both tilts, and exactly the point at counter 0.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (Tilt tilt : {Tilt::Tumbling, Tilt::Fixed}) {
        for (uint32_t counter : {0u, 1u, 37u, 64u, 200u}) {
            const Rotation r = frameRotation(counter, tilt);
            const TurnMatrix t = spinTurn(r, Spin::Tumble);
            expectRotation(t, 1e-7);
            for (int i = 0; i < 50; ++i) {
                const Float3 p{coordinate(random), coordinate(random), coordinate(random)};
                const Float3 a = rotatePoint(p, r), b = turnPoint(p, t);
                EXPECT_NEAR(a.x, b.x, 3e-7f);
                EXPECT_NEAR(a.y, b.y, 3e-7f);
                EXPECT_NEAR(a.z, b.z, 3e-7f);
            }
        }
    }
}

TEST(ViewTurn, MatrixPointsInLanesMatchOneAtATime) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    std::uniform_real_distribution<double> angle(-3.2, 3.2);
    constexpr int kCount = 257;
    Float3 in[kCount], out[kCount];
    for (Float3& p : in) p = {coordinate(random), coordinate(random), coordinate(random)};
    in[0] = {0.0f, -0.0f, 0.0f};
    in[1] = {INFINITY, 1.0f, NAN};
    for (int turn = 0; turn < 20; ++turn) {
        const TurnMatrix t =
            screenTurn(angle(random), angle(random)) *
            spinTurn(frameRotation(uint32_t(turn * 13), Tilt::Tumbling), Spin::Tumble) *
            upAxisTurn(UpAxis(turn % kUpAxisCount));
        rotatePoints(in, out, kCount, t);
        for (int i = 0; i < kCount; ++i) {
            const Float3 want = turnPoint(in[i], t);
            ASSERT_TRUE(sameFloat(out[i].x, want.x)) << i;
            ASSERT_TRUE(sameFloat(out[i].y, want.y)) << i;
            ASSERT_TRUE(sameFloat(out[i].z, want.z)) << i;
        }
    }
}

TEST(ViewTurn, TurntableKeepsTheUpAxisInPlaceAndTurnsOncePer256Frames) {
    struct Case {
        UpAxis up;
        Float3 axis;  // a point on the file's up axis, as stored
    };
    const Case cases[] = {
        {UpAxis::PlusY, fromFile(0, 0.5, 0)},
        {UpAxis::PlusZ, fromFile(0, 0, 0.5)},
        {UpAxis::MinusX, fromFile(-0.5, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(upAxisName(c.up));
        ViewTurn view;
        view.spin = Spin::Turntable;
        view.up = c.up;
        loadPoints({c.axis, {0.25f, 0.5f, -0.75f}});
        renderFrame(pointsParams(0, view));
        const ScreenPoint axisAt0 = projectedVertices()[0].p;
        const ScreenPoint offAt0 = projectedVertices()[1].p;
        // Half a unit up at scale 337: 337 - 168.5, a tie, to even.
        EXPECT_EQ(screenX(axisAt0), 600);
        EXPECT_EQ(screenY(axisAt0), 168);
        bool offMoved = false;
        for (uint32_t counter = 1; counter < 256; ++counter) {
            renderFrame(pointsParams(counter, view));
            EXPECT_EQ(projectedVertices()[0].p, axisAt0) << counter;
            offMoved |= projectedVertices()[1].p != offAt0;
        }
        EXPECT_TRUE(offMoved);
    }
}

TEST(ViewTurn, AHorizontalScreenTurnKeepsTheVerticalAxisAndMovesTheNearSideRight) {
    const TurnMatrix t = screenTurn(0.3, 0.0);
    const Float3 onVertical = turnPoint({0.0f, 0.7f, 0.0f}, t);
    EXPECT_EQ(onVertical.x, 0.0f);
    EXPECT_EQ(onVertical.y, 0.7f);
    EXPECT_EQ(onVertical.z, 0.0f);
    EXPECT_GT(turnPoint({0.0f, 0.0f, -1.0f}, t).x, 0.0f);  // smaller z is nearer
    EXPECT_LT(turnPoint({0.0f, 0.0f, -1.0f}, screenTurn(0.0, 0.3)).y, 0.0f);
    EXPECT_TRUE(isIdentity(screenTurn(0.0, 0.0)));
}

TEST(ViewTurn, ManySmallTurnsStayARotation) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> step(-0.02, 0.02);
    TurnMatrix t = kIdentityTurn;
    for (int i = 0; i < 20000; ++i) t = orthonormalised(screenTurn(step(random), step(random)) * t);
    expectRotation(t);
    // And one that has drifted is pulled back.
    TurnMatrix skewed = screenTurn(0.5, 0.2);
    skewed.m[0][1] += 1e-3;
    skewed.m[2][2] *= 1.01;
    expectRotation(orthonormalised(skewed));
}
