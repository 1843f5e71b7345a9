#include "shading/trail.h"

#include <emmintrin.h>

#include <cstring>

#include "raster/raster.h"

namespace {

constexpr int kWidth = kFrameWidth;                // pixels per row
constexpr int kGroupPixels = 4;                    // one 16-byte group
constexpr int kRowGroups = kWidth / kGroupPixels;  // 300
constexpr int kGroupBytes = 16;
constexpr int kRowBytes = kWidth * 4;
constexpr int kFirstRow = 1;      // rows 1..671 are blurred
constexpr int kClearedRow = 672;  // cleared after them; 673 and 674 are kept

void clearRow(uint32_t* frame, int row) {
    std::memset(frame + row * kWidth, 0, kRowBytes);
}

// Rounds halves up, as the byte average does.
uint8_t average(uint8_t a, uint8_t b) {
    return uint8_t((a + b + 1) >> 1);
}

}  // namespace

void trailPass(uint32_t* frame, uint32_t passes) {
    for (uint32_t pass = 0; pass < passes; ++pass) trailPassRows(frame, kFirstRow, kClearedRow);
}

void trailPassRows(uint32_t* frame, int firstRow, int endRow) {
    const __m128i fadeStep = _mm_set1_epi8(1);
    if (firstRow == kFirstRow) clearRow(frame, 0);
    // 1. The buffer is walked as one run of groups: the left and right neighbours of a
    //    row's end groups are the last group of the row above and the first of the row
    //    below. The left group is the one just stored, so it stays in a register; at the
    //    first row of a part it is read back from where the part before stored it.
    __m128i* group = reinterpret_cast<__m128i*>(frame + firstRow * kWidth);
    __m128i* end = reinterpret_cast<__m128i*>(frame + endRow * kWidth);
    __m128i left = _mm_loadu_si128(group - 1);
    // 2. Above is already faded this pass, below and right are not yet.
    for (; group < end; ++group) {
        __m128i above = _mm_loadu_si128(group - kRowGroups);
        __m128i below = _mm_loadu_si128(group + kRowGroups);
        __m128i right = _mm_loadu_si128(group + 1);
        __m128i r = _mm_avg_epu8(_mm_avg_epu8(below, above), _mm_avg_epu8(left, right));
        left = _mm_subs_epu8(r, fadeStep);
        _mm_storeu_si128(group, left);
    }
    if (endRow == kClearedRow) clearRow(frame, kClearedRow);
}

void trailPassScalar(uint32_t* frame, uint32_t passes) {
    for (uint32_t pass = 0; pass < passes; ++pass) {
        clearRow(frame, 0);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(frame);
        for (int i = kFirstRow * kRowBytes; i < kClearedRow * kRowBytes; ++i) {
            uint8_t r = average(average(bytes[i + kRowBytes], bytes[i - kRowBytes]),
                                average(bytes[i - kGroupBytes], bytes[i + kGroupBytes]));
            bytes[i] = r > 0 ? uint8_t(r - 1) : 0;
        }
        clearRow(frame, kClearedRow);
    }
}
