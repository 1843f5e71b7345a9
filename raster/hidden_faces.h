// Faces that what is already drawn hides wholly, told before any set-up: the parts of a big
// model lie over one another, and a face behind them costs its drawer as much as one in
// front.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "raster/coverage.h"
#include "raster/raster.h"

// The tallest and widest faces looked at: the look costs a load per four columns of every
// row, and small faces are the ones whose set-up outweighs it.
constexpr int32_t kHiddenRowsLooked = 32;
constexpr int32_t kHiddenColumnsLooked = 64;

// True when no pixel of the triangle with these corners (screen points and 16-bit depths)
// can pass the 24.8 or 16.16 depth test (`depthBits` fraction bits) against what the
// target's rows hold now, so that its drawer would write nothing there.
//
// Along a face whose depths lie within 32767 of each other, truncated steps keep every
// stepped depth and column between the corners' values: no pixel is nearer than the
// nearest corner, and none lies outside the corners' columns. Steps rounded to nearest (the
// bump-and-texture triangle's) stray by under a unit per row and per pixel, so for them the
// nearest depth is taken that much nearer and the columns one wider. Every stored depth of
// the face's rows over its columns at or nearer than that depth then hides it. False
// leaves the face to its drawer.
[[gnu::always_inline]] inline bool hiddenByDrawnDepths(ScreenPoint a, ScreenPoint b, ScreenPoint c,
                                                       int32_t za, int32_t zb, int32_t zc,
                                                       int depthBits, ColumnSteps steps,
                                                       RenderTarget target) {
    const int32_t nearest = std::min({za, zb, zc});
    if (std::max({za, zb, zc}) - nearest > INT16_MAX) return false;
    const int32_t ya = screenY(a), xa = screenX(a);
    // Most faces that show do at or beside their first corner's pixel: one look there
    // first (a farther depth there only leaves the face to its drawer).
    if (ya >= target.rows.first && ya < target.rows.end && uint32_t(xa) < kFrameWidth &&
        target.depth[ya * kFrameWidth + xa] > nearest * (1 << depthBits)) {
        return false;
    }
    const int32_t yb = screenY(b), yc = screenY(c);
    const int32_t top = std::min({ya, yb, yc}), bottom = std::max({ya, yb, yc});
    if (bottom - top > kHiddenRowsLooked) return false;
    const int32_t xb = screenX(b), xc = screenX(c);
    const int32_t leftmost = std::min({xa, xb, xc}), rightmost = std::max({xa, xb, xc});
    if (rightmost - leftmost > kHiddenColumnsLooked) return false;

    // Rows top .. bottom - 1 are the face's; columns leftmost .. rightmost - 1 with
    // truncated steps.
    int32_t spread = 0, nearestValue = nearest * (1 << depthBits);
    if (steps == ColumnSteps::Rounded255) {
        spread = 1;
        nearestValue -= 2 * (bottom - top + rightmost - leftmost) + 16;
    }
    const int32_t first = std::max(top, target.rows.first);
    const int32_t end = std::min(bottom, target.rows.end);
    const int32_t left = std::max(leftmost - spread, 0);
    const int32_t right = std::min(rightmost - 1 + spread, kFrameWidth - 1);
    // Nothing of it in the target's rows and columns: its drawer writes nothing either.
    if (first >= end || left > right) return true;

    const __m128i nearestLanes = _mm_set1_epi32(nearestValue);
    const int32_t* row = target.depth + first * kFrameWidth;
    for (int32_t y = first; y < end; ++y, row += kFrameWidth) {
        // Groups of four from the left column, the last one moved left to end inside the
        // row: columns past the face's only make the answer false more often.
        for (int32_t x = left; x <= right; x += 4) {
            const int32_t at = std::min(x, kFrameWidth - 4);
            const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
            if (_mm_movemask_epi8(_mm_cmpgt_epi32(stored, nearestLanes)) != 0) return false;
        }
    }
    return true;
}
