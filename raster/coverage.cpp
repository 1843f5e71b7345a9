#include "raster/coverage.h"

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

}  // namespace raster_detail
