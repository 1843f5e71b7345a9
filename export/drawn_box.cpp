#include "export/drawn_box.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

namespace {

// drawnBox reads rows in groups of 16 words, four SSE2 registers.
constexpr int kSearchGroup = 16;

// Whether the 16 words at `group` all equal the clear word, which is in every lane of
// `clear`. A clear word of 0, the frame's colours, needs no exclusive or.
template <bool kZeroClear>
bool allClear(const uint32_t* group, __m128i clear) {
    const auto* p = reinterpret_cast<const __m128i*>(group);
    __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
    __m128i c = _mm_loadu_si128(p + 2), d = _mm_loadu_si128(p + 3);
    if constexpr (!kZeroClear) {
        a = _mm_xor_si128(a, clear);
        b = _mm_xor_si128(b, clear);
        c = _mm_xor_si128(c, clear);
        d = _mm_xor_si128(d, clear);
    }
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF;
}

// The first word of row[0, width) that is not clear, or width: whole groups, then word by
// word inside the first one that holds a drawn word, or after the last whole group.
template <bool kZeroClear>
int firstDrawn(const uint32_t* row, int width, uint32_t clear, __m128i clearLanes) {
    int x = 0;
    while (x + kSearchGroup <= width && allClear<kZeroClear>(row + x, clearLanes))
        x += kSearchGroup;
    while (x < width && row[x] == clear) ++x;
    return x;
}

// One past the last word of row[0, width) that is not clear, for a row that holds one: the
// words after the last whole group, then whole groups from the right, which stop at the
// latest at the group of the first drawn word, then word by word inside the group found.
template <bool kZeroClear>
int endOfDrawn(const uint32_t* row, int width, uint32_t clear, __m128i clearLanes) {
    const int groupsEnd = width - width % kSearchGroup;
    for (int end = width; end > groupsEnd; --end) {
        if (row[end - 1] != clear) return end;
    }
    int group = groupsEnd - kSearchGroup;
    while (allClear<kZeroClear>(row + group, clearLanes)) group -= kSearchGroup;
    int end = group + kSearchGroup;
    while (row[end - 1] == clear) --end;
    return end;
}

template <bool kZeroClear>
PixelBox searchDrawnBox(const uint32_t* words, int width, int height, int pitch, uint32_t clear) {
    const __m128i clearLanes = _mm_set1_epi32(int32_t(clear));
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = words + std::size_t(y) * pitch;
        const int first = firstDrawn<kZeroClear>(row, width, clear, clearLanes);
        if (first == width) continue;
        left = std::min(left, first);
        right = std::max(right, endOfDrawn<kZeroClear>(row, width, clear, clearLanes) - 1);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

PixelBox drawnBox(const uint32_t* words, int width, int height, int pitch, uint32_t clear) {
    return clear == 0 ? searchDrawnBox<true>(words, width, height, pitch, clear)
                      : searchDrawnBox<false>(words, width, height, pitch, clear);
}
