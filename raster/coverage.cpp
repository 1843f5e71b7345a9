#include "raster/coverage.h"

#include <algorithm>
#include <utility>

#include "raster/triangle_setup.h"

namespace raster_detail {

bool rowsCoverNoPixel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    const ScreenPoint p1 = packScreenPoint(int16_t(x1), int16_t(y1));
    const ScreenPoint p2 = packScreenPoint(int16_t(x2), int16_t(y2));
    const ScreenPoint p3 = packScreenPoint(int16_t(x3), int16_t(y3));
    auto edge = [](ScreenPoint from, ScreenPoint to, int32_t rows) {
        return rows == 0 ? EdgeColumn::at(from)
                         : EdgeColumn::along(from, to, divisionReciprocal(rows));
    };
    // The long edge 1-3 against the upper edge 1-2, then against the lower edge 2-3
    // restarted at vertex 2, as walkVisibleRows steps them.
    EdgeColumn longEdge = edge(p1, p3, y3 - y1);
    EdgeColumn other = edge(p1, p2, y2 - y1);
    for (int32_t y = y1; y < y3; ++y) {
        if (y == y2) other = edge(p2, p3, y3 - y2);
        if (longEdge.column() != other.column()) return false;
        longEdge.advance();
        other.advance();
    }
    return true;
}

bool sliverCoversNoPixel(ScreenPoint a, ScreenPoint b, ScreenPoint c, ColumnSteps steps) {
    // Ordered as the drawers order them: a stable sort by y.
    ScreenPoint p1 = a, p2 = b, p3 = c;
    if (screenY(p1) > screenY(p2)) std::swap(p1, p2);
    if (screenY(p2) > screenY(p3)) std::swap(p2, p3);
    if (screenY(p1) > screenY(p2)) std::swap(p1, p2);
    const int32_t x1 = screenX(p1), x2 = screenX(p2), x3 = screenX(p3);
    const int32_t y1 = screenY(p1), y2 = screenY(p2), y3 = screenY(p3);
    // Two corners on the first row: it runs from x1 to x2, and when they meet, both edges
    // of every later row step alike from there to x3.
    if (y1 == y2) return x1 == x2;
    // Columns 32768 or more apart wrap in the 16-bit differences of some drawers.
    if (std::max({x1, x2, x3}) - std::min({x1, x2, x3}) > INT16_MAX) return false;
    if (steps == ColumnSteps::Rounded255)
        return bumpTextureRowsCoverNoPixel(x1, y1, x2, y2, x3, y3);
    // One row first, where a face wider than a sliver shows a pixel: the middle corner's,
    // where the other edge restarts at x2, or with two corners on the last row, the last.
    const EdgeColumn longEdge = EdgeColumn::along(p1, p3, divisionReciprocal(y3 - y1));
    if (y2 < y3) {
        if (floor24_8(advancedBy(longEdge.x24_8, longEdge.xStep24_8, y2 - y1)) != x2) return false;
    } else {
        const EdgeColumn upper = EdgeColumn::along(p1, p2, divisionReciprocal(y2 - y1));
        const int32_t last = y3 - 1 - y1;
        if (floor24_8(advancedBy(longEdge.x24_8, longEdge.xStep24_8, last)) !=
            floor24_8(advancedBy(upper.x24_8, upper.xStep24_8, last))) {
            return false;
        }
    }
    return rowsCoverNoPixel(x1, y1, x2, y2, x3, y3);
}

}  // namespace raster_detail
