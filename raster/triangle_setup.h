// Set-up steps every triangle drawer shares (internal to raster/): vertex order, the
// three edges and their row walk, and the ordering and clipping of one row.
//
// Fixed-point stepping wraps modulo 2^32. While a face lies within 16-bit screen space
// every stepped value stays between the values at its ends, so the wrap never shows;
// beyond that (overflow markers, extreme zoom) the face draws something defined and
// still writes only inside the buffers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "raster/exact_division.h"
#include "raster/raster.h"

namespace raster_detail {

constexpr int32_t kOne24_8 = 1 << kFrac24_8;    // 1.0 in 24.8
constexpr int32_t kOne16_16 = 1 << kFrac16_16;  // 1.0 in 16.16

// Sums and products modulo 2^32: the stepping arithmetic of every drawer, and the
// arithmetic of a 32-bit SIMD lane.
constexpr int32_t wrapAdd(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}
constexpr int32_t wrapMul(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) * uint32_t(b));
}

// The integer part of a 24.8 value, rounding toward minus infinity.
constexpr int32_t floor24_8(int32_t value24_8) {
    return value24_8 >> kFrac24_8;
}

// Orders three vertices by screen y with the exchange sequence: 1-2, then 2-3 and start
// again, until neither exchanges. Vertices with equal y keep their input order, and
// every attribute moves with its vertex.
template <typename Vertex>
void orderByY(Vertex& v1, Vertex& v2, Vertex& v3) {
    for (;;) {
        if (screenY(v1.p) > screenY(v2.p)) std::swap(v1, v2);
        if (screenY(v2.p) > screenY(v3.p)) {
            std::swap(v2, v3);
            continue;
        }
        return;
    }
}

// A triangle whose three x or three y are all negative draws nothing.
template <typename Vertex>
bool offScreenLeftOrAbove(const Vertex& v1, const Vertex& v2, const Vertex& v3) {
    bool allLeft = screenX(v1.p) < 0 && screenX(v2.p) < 0 && screenX(v3.p) < 0;
    bool allAbove = screenY(v1.p) < 0 && screenY(v2.p) < 0 && screenY(v3.p) < 0;
    return allLeft || allAbove;
}

// Rows from one vertex down to another: never negative once the vertices are ordered.
// Differences are taken in 32 bits, so a face taller than 32767 rows keeps its shape.
template <typename Vertex>
int32_t rowsBetween(const Vertex& from, const Vertex& to) {
    return int32_t(screenY(to.p)) - screenY(from.p);
}

// One fixed-point attribute along an edge: its value at the current row and its
// increment per row.
struct EdgeValue {
    int32_t value;
    int32_t step;
    void advance() { value = wrapAdd(value, step); }
};

// An attribute going from `start` to `end` over `rows` rows, both ends scaled by `one`
// into fixed point (256 for 24.8, 65536 for 16.16). The increment truncates toward
// zero; an edge of no rows does not move. The difference is taken in 64 bits because a
// 16.16 depth difference can need 33.
constexpr EdgeValue edgeValue(int32_t start, int32_t end, int32_t rows, int32_t one) {
    int64_t span = (int64_t(end) - start) * one;
    return {int32_t(int64_t(start) * one), rows == 0 ? 0 : int32_t(span / rows)};
}

// Walks a triangle row by row: the long edge 1-3 against the upper edge 1-2, then
// against the lower edge 2-3 restarted at vertex 2, over rows y1 .. y3 - 1, every one of
// them stepped: the plain walk of the drawers' pixel-by-pixel twins, which
// walkVisibleRows must match row for row. `Edge` provides `Edge::between(from, to)`,
// `advance()` and `end()` (the span end at the current row); `span(y, endA, endB)` draws
// one row with the two ends in either order.
template <typename Edge, typename Vertex, typename Span>
void walkTriangle(const Vertex corners[3], Span span) {
    Vertex v1 = corners[0], v2 = corners[1], v3 = corners[2];
    orderByY(v1, v2, v3);
    if (offScreenLeftOrAbove(v1, v2, v3)) return;

    Edge longEdge = Edge::between(v1, v3);
    Edge shortEdge = Edge::between(v1, v2);
    int32_t y = screenY(v1.p);
    auto walkRowsTo = [&](int32_t yEnd) {
        for (; y < yEnd; ++y) {
            span(y, longEdge.end(), shortEdge.end());
            longEdge.advance();
            shortEdge.advance();
        }
    };
    walkRowsTo(screenY(v2.p));
    shortEdge = Edge::between(v2, v3);
    walkRowsTo(screenY(v3.p));
}

// Spans refuse rows outside the frame; the triangle walks never reach them.
constexpr bool rowInFrame(int32_t y) {
    return y >= 0 && y < kFrameHeight;
}

// The pixels of one row between columns left < right, clipped to the frame.
struct RowRun {
    int32_t width;     // right - left before clipping: the divisor of the increments
    int32_t clipped;   // columns cut off left of 0
    int32_t count;     // pixels visited
    int32_t y, end;    // the row, and the column after the last visited pixel
    int32_t offset;    // the first visited pixel's place in the buffers
    uint32_t* pixels;  // the first visited pixel
    int32_t* depth;    // and its depth entry
    int32_t bandEnd;   // the row after the target's last

    // Whether a whole group of four at the last visited pixels stays inside the target's
    // rows (it may run into the next row, which another thread may be drawing): on any row
    // but the band's last, or three columns short of that row's end. Asked only at the end
    // of a row, so that nothing is kept for it.
    bool tailInBuffer() const { return y + 1 < bandEnd || end <= kFrameWidth - 4; }
};

// The run of row y (inside 0..674) from column left to right (left <= right); false when
// nothing of it is inside the frame: no width, or wholly left or right of it, all of which
// leave no pixel between the clipped ends.
[[gnu::always_inline]] inline bool rowRun(int32_t y, int32_t left, int32_t right,
                                          RenderTarget target, RowRun& run) {
    int32_t first = left < 0 ? 0 : left;
    int32_t end = right > kFrameWidth ? kFrameWidth : right;
    if (end <= first) return false;
    int32_t offset = y * kFrameWidth + first;
    run = {right - left,           first - left,          end - first,    y, end, offset,
           target.pixels + offset, target.depth + offset, target.rows.end};
    return true;
}

// The run of row y (inside 0..674) between columns xa and xb in either order, each with
// what goes with it (`a` and `b`, exchanged when the columns are); false when the columns
// are equal or nothing of the row is inside the frame.
template <typename Value>
[[gnu::always_inline]] inline bool orderedRowRun(int32_t y, int32_t xa, Value& a, int32_t xb,
                                                 Value& b, RenderTarget target, RowRun& run) {
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(a, b);
    }
    return rowRun(y, xa, xb, target, run);
}

// The ends of row y ordered so that `left` has the smaller column (`End` has it in `x`),
// and the row clipped into `run`; false when nothing is left to draw: rows outside
// 0..674, equal columns, L >= 1200 and R <= 0. Columns are floors of 24.8 positions, so
// their difference fits 32 bits.
template <typename End>
bool beginSpan(int32_t y, End& left, End& right, RenderTarget target, RowRun& run) {
    return rowInFrame(y) && orderedRowRun(y, left.x, left, right.x, right, target, run);
}

// The per-pixel increment of an attribute across a span, truncating toward zero, with
// both ends first scaled by `one` (256 widens whole units to 24.8). The difference is
// taken in 64 bits so that no pair of ends can overflow it.
constexpr int32_t spanStep(int32_t left, int32_t right, int32_t width, int32_t one = 1) {
    int64_t difference = (int64_t(right) - left) * one;
    // The 32-bit division is the quicker one, and the usual case.
    if (difference == int32_t(difference)) return int32_t(difference) / width;
    return int32_t(difference / width);
}

// `value` moved on by `n` increments, modulo 2^32 like the step-by-step sums: rows an
// edge jumps over, or pixels the left clip cuts off.
constexpr int32_t advancedBy(int32_t value, int32_t step, int32_t n) {
    return wrapAdd(value, wrapMul(step, n));
}

// The column every fast edge steps: 24.8 at the current row, and its increment per row,
// truncating toward zero.
struct EdgeColumn {
    int32_t x24_8, xStep24_8;

    // At `from`, not moving: an edge of no rows.
    static EdgeColumn at(ScreenPoint from) { return {screenX(from) * kOne24_8, 0}; }
    // From `from` to `to`, with reciprocal = divisionReciprocal(rows) of the rows between.
    static EdgeColumn along(ScreenPoint from, ScreenPoint to, double reciprocal) {
        int32_t span24_8 = (int32_t(screenX(to)) - screenX(from)) * kOne24_8;
        return {screenX(from) * kOne24_8, divideTruncating(span24_8, reciprocal)};
    }
    void advance() { x24_8 = wrapAdd(x24_8, xStep24_8); }
    void skip(int32_t rows) { x24_8 = advancedBy(x24_8, xStep24_8, rows); }
    int32_t column() const { return floor24_8(x24_8); }
};

// A vertex as the edges of `Edge` want it: Edge::corner(vertex) where the edge has it,
// made once per vertex, else the vertex itself.
template <typename Edge, typename Vertex>
[[gnu::always_inline]] inline auto edgeCorner(const Vertex& v) {
    if constexpr (requires { Edge::corner(v); }) {
        return Edge::corner(v);
    } else {
        return v;
    }
}

// Draws a row whose edges crossed, against the side the face's shape predicts: only the
// rounding of the column steps, or an extreme face, gets there. Kept out of line, and given
// copies, so that the walk's own edges and row drawer can stay in registers.
template <typename Edge, typename Row>
[[gnu::noinline]] void drawCrossedRow(Row row, int32_t y, Edge left, Edge right) {
    row(y, left, right);
}

// Rows y .. end - 1 with the long edge on the left or right; from row lowerFrom on the
// other edge is makeLower(). Edges go by value, so that they stay in registers.
template <bool longOnLeft, typename Edge, typename MakeLower, typename Row>
[[gnu::always_inline]] inline void walkSide(int32_t y, int32_t lowerFrom, int32_t end,
                                            Edge longEdge, Edge otherEdge, MakeLower makeLower,
                                            Row& row) {
    for (int32_t partEnd = std::min(lowerFrom, end);; partEnd = end) {
        for (; y < partEnd; ++y) {
            const Edge& left = longOnLeft ? longEdge : otherEdge;
            const Edge& right = longOnLeft ? otherEdge : longEdge;
            if (left.column() <= right.column()) [[likely]] {
                row(y, left, right);
            } else {
                drawCrossedRow(row, y, right, left);
            }
            longEdge.advance();
            otherEdge.advance();
        }
        if (y >= end) return;
        otherEdge = makeLower();
    }
}

// The rows of a triangle as walkTriangle visits them, but only those of `band` (inside
// 0..674): the edges jump over the rows above the band in one step (k increments added at
// once are the same, modulo 2^32, as k added one by one; an extreme face can have tens of
// thousands of them; edges that step anything else, such as a float, step it row by row
// in skip()) and the walk stops at the bottom of the band. So a band's rows get the
// values the walk of the whole frame gives them. Faces wholly right of the frame or
// outside the band are skipped. `Edge` provides
//   Edge::corner(vertex)         optional: a vertex as the edges want it (its point in
//                                `p`), made once per vertex
//   Edge::between(from, to)      the edge between two corners
//   advance(), skip(rows)        one row on, `rows` rows on
//   column()                     the integer column at the current row
// and `row(y, left, right)` draws row y between two edges whose columns are in order.
//
// A loop per side of the long edge, so that the sides never need telling apart row by
// row; the row drawer is expanded in both, and is inlined by force
// (`[&] [[gnu::always_inline]] (...)`): left as a call, it costs a face of a few pixels
// per row dearly.
template <typename Edge, typename Vertex, typename Row>
void walkVisibleRows(const Vertex corners[3], RowBand band, Row row) {
    // orderByY's order, found from the rows alone (the exchanges of a stable sort), so that
    // only the three corners taken are copied.
    int i1 = 0, i2 = 1, i3 = 2;
    auto exchange = [corners](int& i, int& j) {
        if (screenY(corners[i].p) > screenY(corners[j].p)) std::swap(i, j);
    };
    exchange(i1, i2);
    exchange(i2, i3);
    exchange(i1, i2);
    auto v1 = edgeCorner<Edge>(corners[i1]);
    auto v2 = edgeCorner<Edge>(corners[i2]);
    auto v3 = edgeCorner<Edge>(corners[i3]);
    if (offScreenLeftOrAbove(v1, v2, v3)) return;
    bool allRight = screenX(v1.p) >= kFrameWidth && screenX(v2.p) >= kFrameWidth &&
                    screenX(v3.p) >= kFrameWidth;
    int32_t y1 = screenY(v1.p), y2 = screenY(v2.p), y3 = screenY(v3.p);
    if (allRight || y1 >= band.end || y3 <= band.first) return;

    // The long edge carries on through row y2, where the lower edge takes over from the
    // upper one; when the upper part is wholly above the frame the lower edge starts the
    // walk.
    int32_t y = y1 < band.first ? band.first : y1;
    int32_t end = y3 < band.end ? y3 : band.end;
    bool upperVisible = y < y2;
    Edge longEdge = Edge::between(v1, v3);
    Edge shortEdge = upperVisible ? Edge::between(v1, v2) : Edge::between(v2, v3);
    if (y != y1) {
        longEdge.skip(y - y1);
        shortEdge.skip(upperVisible ? y - y1 : y - y2);
    }
    int32_t lowerFrom = upperVisible ? y2 : INT32_MAX;  // INT32_MAX: no switch left to make
    auto makeLower = [&] { return Edge::between(v2, v3); };
    // Vertex 2 right of the long edge puts the long edge on the left, for every row but
    // those where the edges' rounding crosses them.
    const int64_t x1 = screenX(v1.p);
    if ((screenX(v2.p) - x1) * (y3 - y1) > (screenX(v3.p) - x1) * (y2 - y1)) {
        walkSide<true>(y, lowerFrom, end, longEdge, shortEdge, makeLower, row);
    } else {
        walkSide<false>(y, lowerFrom, end, longEdge, shortEdge, makeLower, row);
    }
}

}  // namespace raster_detail
