// One loop over a row's groups of four with the row's end as part of every group's mask
// (internal to raster/): on rows of a few pixels, which most rows of a dense mesh are, a
// separate last group costs its own set-up and tests on top of the group loop's.
#pragma once

#include "raster/span_lanes.h"

namespace raster_detail {

// The row drawn in groups of four from its first pixel, each masked to the pixels left in
// the row as well as by depth, so that the last group needs nothing of its own. Lanes are
// those of drawGroups. Rows whose last group would leave the buffers go through drawLanes.
template <typename Lanes>
[[gnu::always_inline]] inline void drawRowGroups(const RowRun& run, Lanes lanes) {
    if (!run.tailInBuffer()) return drawLanes(run, lanes);
    int32_t* depth = run.depth;
    uint32_t* pixels = run.pixels;
    const __m128i laneIndex = _mm_setr_epi32(0, 1, 2, 3);
    for (int32_t left = run.count;;) {
        __m128i inRow = _mm_cmpgt_epi32(_mm_set1_epi32(left), laneIndex);
        __m128i stored = load4(depth);
        __m128i mask = _mm_and_si128(lanes.nearer(stored), inRow);
        int passing = _mm_movemask_epi8(mask);
        if (passing == 0xFFFF) {
            store4(depth, lanes.depth());
            store4(pixels, lanes.pixels());
        } else if (passing != 0) {
            storeSelected(depth, mask, lanes.depth(), stored);
            storeSelected(pixels, mask, lanes.pixels(), load4(pixels));
        }
        left -= 4;
        if (left <= 0) return;
        depth += 4;
        pixels += 4;
        lanes.advance();
    }
}

}  // namespace raster_detail
