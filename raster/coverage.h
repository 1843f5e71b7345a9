// Which triangles the drawers' rules leave without a pixel, told from the three corners
// alone, so that the face loops can pass them by before any set-up: a model of a million
// faces in this frame has most of them under a pixel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "raster/raster.h"

// How a drawer steps the column of an edge of dy rows from its upper vertex's x * 256:
// by (dx * 256) / dy, truncating (every triangle drawer but one), or by round(dx / (dy /
// 255)) in single precision (the bump-and-texture triangle), 255/256 of the slope.
enum class ColumnSteps : uint8_t { Truncated, Rounded255 };

// The tallest face coversNoPixel walks row by row in general; taller ones are left to
// their drawer, but for the slivers below.
constexpr int32_t kCoverageRowsWalked = 8;
// The tallest sliver (a face no wider than a column or so on every row, as the long thin
// faces of cylinders and fins are) that coversNoPixel walks: its drawer would step every
// attribute down all those rows for nothing.
constexpr int32_t kSliverRowsWalked = 256;

namespace raster_detail {

// coversNoPixel for corners ordered by y, walked row by row with the drawers' own edge
// columns: rowsCoverNoPixel with EdgeColumn, bumpTextureRowsCoverNoPixel with the
// bump-and-texture drawer's edges.
bool rowsCoverNoPixel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
bool bumpTextureRowsCoverNoPixel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                 int32_t y3);
// coversNoPixel for a sliver of kCoverageRowsWalked + 1 .. kSliverRowsWalked rows: with
// truncated steps one row looked at first, where a face that is more than a sliver shows a
// pixel, and only then the walk. Out of line: such faces are few, and their drawers cost
// far more.
bool sliverCoversNoPixel(ScreenPoint a, ScreenPoint b, ScreenPoint c, ColumnSteps steps);

}  // namespace raster_detail

// True when the triangle drawers' rules (raster/triangles.h) leave a triangle with these
// corners no pixel, whatever its attributes: it has no rows (its corners share one), or on
// each of its rows the two edges meet at one column. A row's edges start at a vertex, so
// a face of one row has the columns x1 and x1, or x1 and x2; with truncated steps the
// columns of a second row are the halfway columns floor((xa + xb) / 2); faces of up to
// kCoverageRowsWalked rows are walked with the drawer's own edges. Which of two corners on
// one row comes first does not change the answer. False only leaves the face to its
// drawer, which may still draw nothing (a face off the frame, one taller than walked, or
// one wider than 32767 columns, whose 16-bit differences some drawers wrap).
[[gnu::always_inline]] inline bool coversNoPixel(ScreenPoint a, ScreenPoint b, ScreenPoint c,
                                                 ColumnSteps steps = ColumnSteps::Truncated) {
    int32_t y1 = screenY(a), y2 = screenY(b), y3 = screenY(c);
    int32_t x1 = screenX(a), x2 = screenX(b), x3 = screenX(c);
    const int32_t rows = std::max(std::max(y1, y2), y3) - std::min(std::min(y1, y2), y3);
    if (rows > kCoverageRowsWalked) {
        if (rows > kSliverRowsWalked) return false;
        // A face without a pixel is under a column wide on the middle corner's row, or
        // under 9/8 of one and two edges' lag at the bottom, the lag under 1/256 of a column
        // per row truncated, under (|dx| / dy + 2) / 256 rounded. Twice the area is that
        // width times the rows.
        const int64_t twiceArea =
            std::abs(int64_t(x2 - x1) * (y3 - y1) - int64_t(x3 - x1) * (y2 - y1));
        int64_t lag = 3 * rows;
        if (steps == ColumnSteps::Rounded255) {
            lag = 5 * rows + 3 * (std::max(std::max(x1, x2), x3) - std::min(std::min(x1, x2), x3));
        }
        if (256 * twiceArea >= int64_t(rows) * (288 + lag)) return false;
        return raster_detail::sliverCoversNoPixel(a, b, c, steps);
    }
    auto order = [](int32_t& ya, int32_t& xa, int32_t& yb, int32_t& xb) {
        if (ya > yb) {
            std::swap(ya, yb);
            std::swap(xa, xb);
        }
    };
    order(y1, x1, y2, x2);
    order(y2, x2, y3, x3);
    order(y1, x1, y2, x2);
    if (rows == 0) return true;
    // Two corners on the first row: it runs from x1 to x2, and when they meet, both edges
    // of every later row step alike from there to x3.
    if (y1 == y2) return x1 == x2;
    // One corner on the first row starts both edges there.
    if (rows == 1) return true;
    const int32_t width = std::max(std::max(x1, x2), x3) - std::min(std::min(x1, x2), x3);
    if (width > INT16_MAX) return false;
    if (steps == ColumnSteps::Rounded255) {
        // Both edges from x1 to one corner step alike.
        if (y2 == y3 && x2 == x3) return true;
        // Those steps lag 255/256 of the slope and round in single precision, under
        // (|dx| / dy + 2) / 256 of a column per row: on the middle corner's row (the other
        // edge restarted at x2) the long edge is then within that many rows of it of
        // where twice the area over the rows puts it.
        if (y2 != y3) {
            const int64_t twiceArea =
                std::abs(int64_t(x2 - x1) * (y3 - y1) - int64_t(x3 - x1) * (y2 - y1));
            const int64_t lag = int64_t(y2 - y1) * (std::abs(x3 - x1) + 2 * rows);
            if (256 * twiceArea > 256 * int64_t(rows) + lag) return false;
        }
        return raster_detail::bumpTextureRowsCoverNoPixel(x1, y1, x2, y2, x3, y3);
    }
    if (rows == 2) {
        // The second row meets the long edge halfway, and the other at x2 (restarted
        // there) or also halfway.
        const int32_t longHalfway = (x1 + x3) >> 1;
        return longHalfway == (y2 == y3 ? (x1 + x2) >> 1 : x2);
    }
    // Truncated steps move a column by under 1/256 of a column per row, under 8/256 over
    // the rows walked. Two corners on the last row: its two edges meet there, and two or
    // more columns apart they are more than a column apart on the row above it.
    if (y2 == y3) {
        if (x2 == x3) return true;
        if (std::abs(x3 - x2) >= 2) return false;
    } else {
        // The middle corner's row: the other edge restarts at x2 exactly, twice the area
        // over the rows from the long edge. More than one column from it is a pixel.
        const int64_t twiceArea =
            std::abs(int64_t(x2 - x1) * (y3 - y1) - int64_t(x3 - x1) * (y2 - y1));
        if (twiceArea > rows) return false;
    }
    return raster_detail::rowsCoverNoPixel(x1, y1, x2, y2, x3, y3);
}
