/*
 * Checks the panel's six movable points and the image drawn from them. A pixel carries an id in
 * its top byte and a colour below it, and that id is how a press finds the point to move. Tests
 * set points, call drawSidePanel and read pixels back; nothing appears in the image until that
 * call. Points and image are shared state, so the fixture resets them before and after its tests.
 * Lines and curve dots lie over the markers, and a later marker lies over an earlier one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "lathe/bezier.h"
#include "lathe/panel.h"
#include "raster/lines.h"
#include "raster/raster.h"

// Panel points pack x low and screen points x high: neither converts to the other, nor a
// bare word to either.
static_assert(!std::is_convertible_v<PanelPoint, ScreenPoint> &&
              !std::is_convertible_v<ScreenPoint, PanelPoint>);
// Only implicit conversion is ruled out here; building a point explicitly is not covered.
static_assert(!std::is_convertible_v<uint32_t, PanelPoint> &&
              !std::is_convertible_v<uint32_t, ScreenPoint>);

namespace {

// Read during dynamic initialisation, before any test can move a point.
const std::array<PanelPoint, 6> pointsAtStart = {controlPoints()[0], controlPoints()[1],
                                                 controlPoints()[2], controlPoints()[3],
                                                 axisPoints()[0],    axisPoints()[1]};

// The id of the background is 255, which setPanelPoint ignores, so a press on empty panel moves
// nothing.
constexpr uint32_t kBackground = 0xFF1F1F1Fu;

uint32_t pixelAt(int x, int y) {
    return sidePanel()[y * kPanelSize + x];
}
uint8_t idAt(int x, int y) {
    return uint8_t(pixelAt(x, y) >> 24);
}

class LathePanel : public ::testing::Test {
   protected:
    void SetUp() override { resetPanel(); }
    void TearDown() override { resetPanel(); }
};

}  // namespace

TEST_F(LathePanel, PointsAndImageHoldTheirStartValuesAtStartAndAfterReset) {
    const std::array<PanelPoint, 6> start = {packPanelPoint(10, 20),   packPanelPoint(40, 320),
                                             packPanelPoint(150, 90),  packPanelPoint(170, 220),
                                             packPanelPoint(100, 100), packPanelPoint(30, 30)};
    // SetUp has already reset the panel by now, so only this copy shows the values from program
    // start. It also needs the panel's points to be set without dynamic initialisation of their
    // own, whose order between source files is not fixed.
    EXPECT_EQ(pointsAtStart, start);

    setPanelPoint(2, packPanelPoint(7, 8));
    setPanelPoint(kAxisMarkerB, packPanelPoint(9, 10));
    drawSidePanel();
    resetPanel();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(controlPoints()[i], start[i]) << "P" << i;
    EXPECT_EQ(axisPoints()[0], start[4]);
    EXPECT_EQ(axisPoints()[1], start[5]);
    // A reset leaves zero words, not the background colour; the background comes with the next
    // draw.
    EXPECT_EQ(std::count(sidePanel(), sidePanel() + kPanelPixels, 0u), kPanelPixels);
}

TEST_F(LathePanel, SetPanelPointMovesByIdIgnoresOthersAndClamps) {
    setPanelPoint(3, packPanelPoint(1, 2));
    setPanelPoint(kAxisMarkerA, packPanelPoint(3, 4));
    setPanelPoint(kAxisMarkerB, packPanelPoint(5, 6));
    // These ids lie next to the valid ones: 4 follows the control points, and 252 and 255 enclose
    // the markers 253 and 254.
    for (uint8_t id : {4, 100, 252, 255}) setPanelPoint(id, packPanelPoint(0, 0));
    EXPECT_EQ(controlPoints()[3], packPanelPoint(1, 2));
    EXPECT_EQ(axisPoints()[0], packPanelPoint(3, 4));
    EXPECT_EQ(axisPoints()[1], packPanelPoint(5, 6));
    EXPECT_EQ(controlPoints()[0], packPanelPoint(10, 20));  // untouched by the bad ids

    // Outside 0..399 a point would take its lines out of the panel.
    setPanelPoint(0, packPanelPoint(-5, 400));
    EXPECT_EQ(controlPoints()[0], packPanelPoint(0, 399));
    // The ends of the 16-bit range show that the halves are unpacked with their sign: -32768 read
    // as unsigned would be 32768 and clamp to 399 instead of 0.
    setPanelPoint(1, packPanelPoint(32767, -32768));
    EXPECT_EQ(controlPoints()[1], packPanelPoint(399, 0));
}

TEST_F(LathePanel, BezierPointsAreXAndThirdsOfY) {
    const Float3 expected[4] = {{10.0f, float(20.0 / 3.0), 0.0f},
                                {40.0f, float(320.0 / 3.0), 0.0f},
                                {150.0f, 30.0f, 0.0f},
                                {170.0f, float(220.0 / 3.0), 0.0f}};
    for (int i = 0; i < 4; ++i) {
        // Compared exactly, so y has to be divided by three and rounded once. Multiplying by the
        // float nearest to one third would give 6.66666698 for y = 20, one float step above the
        // value expected below.
        EXPECT_EQ(bezierPoints()[i].x, expected[i].x) << "P" << i;
        EXPECT_EQ(bezierPoints()[i].y, expected[i].y) << "P" << i;
        EXPECT_EQ(bezierPoints()[i].z, 0.0f) << "P" << i;
    }
    EXPECT_EQ(bezierPoints()[0].y, 6.66666651f);
}

TEST_F(LathePanel, MarkerBlocksClampAndCarryTheirIds) {
    struct Case {
        int16_t x, y;
        uint8_t id;
        uint32_t colour;
        int left, top;
    };
    // The expected corners fit a point clamped to 5..395 in both directions, with the block
    // starting five columns left of it and two rows above. So (0, 0) becomes (5, 5) and gives left
    // 0, top 3, while (399, 399) becomes (395, 395) and gives 390, 393.
    const Case cases[] = {
        {10, 20, 0, 0x00FF0000u, 5, 18},
        {0, 0, 2, 0x02FF0000u, 0, 3},
        {399, 399, 3, 0x03FF0000u, 390, 393},
        {-100, 30000, kAxisMarkerA, 0xFD00FFFFu, 0, 393},
        {200, 300, kAxisMarkerB, 0xFE00FFFFu, 195, 298},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point (" << c.x << ", " << c.y << ")");
        setPanelPoint(0, packPanelPoint(200, 200));  // nothing of the panel near the cases
        setPanelPoint(1, packPanelPoint(200, 200));
        setPanelPoint(2, packPanelPoint(200, 200));
        setPanelPoint(3, packPanelPoint(200, 200));
        setPanelPoint(kAxisMarkerA, packPanelPoint(200, 200));
        setPanelPoint(kAxisMarkerB, packPanelPoint(200, 200));
        drawSidePanel();
        // Drawn after the panel, because drawSidePanel would paint over it.
        drawMarker(packPanelPoint(c.x, c.y), c.id);
        // The loops cover the 5 by 5 block and a border one pixel wide, so a block that is too
        // large or shifted fails too.
        for (int y = c.top - 1; y <= c.top + 5; ++y) {
            for (int x = c.left - 1; x <= c.left + 5; ++x) {
                // Beyond the left or right edge, pixelAt would read a pixel of the neighbouring
                // row, and above or below the panel it would leave the image.
                if (x < 0 || y < 0 || x >= kPanelSize || y >= kPanelSize) continue;
                bool inside = x >= c.left && x < c.left + 5 && y >= c.top && y < c.top + 5;
                EXPECT_EQ(pixelAt(x, y), inside ? c.colour : kBackground)
                    << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(LathePanel, StartMarkersHoldTheirColourWhereNoLineCrosses) {
    drawSidePanel();
    struct Case {
        int left, top;
        uint32_t colour;
    };
    // P0, P1, P2, P3, A, B.
    const Case cases[] = {{5, 18, 0x00FF0000u},    {35, 318, 0x01FF0000u}, {145, 88, 0x02FF0000u},
                          {165, 218, 0x03FF0000u}, {95, 98, 0xFD00FFFFu},  {25, 28, 0xFE00FFFFu}};
    for (const Case& c : cases) {
        int marker = 0;
        for (int y = c.top; y < c.top + 5; ++y) {
            for (int x = c.left; x < c.left + 5; ++x) {
                uint32_t p = pixelAt(x, y);
                if (p == c.colour) {
                    ++marker;
                } else {
                    EXPECT_TRUE(p == kPlainLineColour || p == 0x00FFFFFFu)
                        << "pixel (" << x << ", " << y << ") = " << std::hex << p;
                }
            }
        }
        // A block has 25 pixels, so lines and dots may cover at most five of them.
        EXPECT_GE(marker, 20) << "marker at column " << c.left << ", row " << c.top;
    }
    // P0's block is clear of the lines and the curve.
    for (int y = 18; y <= 22; ++y) {
        for (int x = 5; x <= 9; ++x) EXPECT_EQ(pixelAt(x, y), 0x00FF0000u);
    }
    // The axis line ends inside A's block and turns that pixel into id 0.
    EXPECT_EQ(pixelAt(99, 100), kPlainLineColour);
}

TEST_F(LathePanel, LaterMarkersWin) {
    const PanelPoint shared = packPanelPoint(200, 200);
    for (uint8_t i = 0; i < 4; ++i) setPanelPoint(i, shared);
    setPanelPoint(kAxisMarkerA, packPanelPoint(300, 300));
    setPanelPoint(kAxisMarkerB, packPanelPoint(300, 300));
    drawSidePanel();
    // Column 197 is inside the block, which spans 195 to 199, and clear of the shared point, where
    // lines and dots could hide the marker. Of the four stacked control points the last one shows,
    // so that is the one a press would pick.
    EXPECT_EQ(pixelAt(197, 200), 0x03FF0000u);
    EXPECT_EQ(pixelAt(297, 300), 0xFE00FFFFu);

    setPanelPoint(kAxisMarkerA, shared);
    drawSidePanel();
    // A is drawn after the control points and takes the pixel from P3; B below takes it from A in
    // turn.
    EXPECT_EQ(pixelAt(197, 200), 0xFD00FFFFu);

    setPanelPoint(kAxisMarkerB, shared);
    drawSidePanel();
    EXPECT_EQ(pixelAt(197, 200), 0xFE00FFFFu);
}

TEST_F(LathePanel, PressFiveColumnsLeftOfAPointHitsItsMarker) {
    drawSidePanel();
    const uint8_t ids[6] = {0, 1, 2, 3, kAxisMarkerA, kAxisMarkerB};
    for (int i = 0; i < 6; ++i) {
        PanelPoint p = i < 4 ? controlPoints()[i] : axisPoints()[i - 4];
        int x = panelX(p), y = panelY(p);
        SCOPED_TRACE(testing::Message() << "marker " << int(ids[i]));
        // The block spans columns x - 5 to x - 1 and rows y - 2 to y + 2. These three probes lie
        // on its left edge, top row and bottom right corner; the point's own column is already
        // outside.
        EXPECT_EQ(idAt(x - 5, y), ids[i]);
        EXPECT_EQ(idAt(x - 4, y - 2), ids[i]);
        EXPECT_EQ(idAt(x - 1, y + 2), ids[i]);
        // P0's own pixel starts its handle line, whose id 0 a press would read as P0.
        if (ids[i] != 0) {
            EXPECT_NE(idAt(x, y), ids[i]);
        }
        // The ids are masked off, so it is the visible colour that has to change between the block
        // and the point's pixel.
        EXPECT_NE(pixelAt(x, y) & 0x00FFFFFFu, pixelAt(x - 1, y) & 0x00FFFFFFu);
        // One column left of the block and one row below it, the id must be gone again.
        EXPECT_NE(idAt(x - 6, y), ids[i]);
        EXPECT_NE(idAt(x - 3, y + 3), ids[i]);
    }
}

TEST_F(LathePanel, LinesAreGreenWithIdZeroAndTheFrameIsLeftAlone) {
    // The frame is filled with a recognisable value first, so a single pixel written there by the
    // panel's drawing lowers the count.
    std::fill_n(frameBuffer(), kFramePixels, 0x12345678u);
    drawSidePanel();
    EXPECT_EQ(std::count(frameBuffer(), frameBuffer() + kFramePixels, 0x12345678u), kFramePixels);
    // On the handle P0-P1 (rows step 30/301 of a column) and on the axis B-A.
    EXPECT_EQ(pixelAt(25, 170), kPlainLineColour);
    EXPECT_EQ(idAt(25, 170), 0);
    EXPECT_EQ(pixelAt(65, 65), kPlainLineColour);
    // There is no line from P1 to P2: the middle of that segment stays background.
    EXPECT_EQ(pixelAt(95, 205), kBackground);
}
