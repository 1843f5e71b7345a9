// Nearest-pixel scaled copies into the window image.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform {
namespace {

// The top byte of a source pixel carries data (the side panel's marker ids), never colour.
constexpr uint32_t kColourMask = 0x00FFFFFF;

// Source column for every visible destination column of the current copy.
int32_t columnMap[kWindowWidth];

// A source row copied one to one: unaligned 4-pixel steps, then the leftovers.
void copyRowMasked(uint32_t* out, const uint32_t* in, int32_t count) {
    const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(kColourMask));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(pixels, mask));
    }
    for (; i < count; ++i) out[i] = in[i] & kColourMask;
}

void gatherRowMasked(uint32_t* out, const uint32_t* in, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = in[columnMap[i]] & kColourMask;
}

// The destination span [start, start + length) cut to [0, limit); false when empty.
bool clipSpan(int32_t start, int32_t length, int32_t limit, int32_t& from, int32_t& to) {
    const int64_t end = int64_t{start} + length;
    from = std::max(start, 0);
    to = static_cast<int32_t>(std::min<int64_t>(end, limit));
    return from < to;
}

}  // namespace

ScaledCopy prepareScaledCopy(const uint32_t* pixels, int32_t pitch, Rect src, Rect dst) {
    ScaledCopy copy{pixels, pitch, src, dst};
    if (internal::mutableWindowImage() == nullptr || pixels == nullptr || src.w <= 0 ||
        src.h <= 0 || dst.w <= 0 || dst.h <= 0) {
        return copy;
    }
    int32_t x0, x1, y0, y1;
    if (!clipSpan(dst.x, dst.w, kWindowWidth, x0, x1) ||
        !clipSpan(dst.y, dst.h, kWindowHeight, y0, y1)) {
        return copy;
    }
    // Products in 64 bits: a destination offset times a source size can pass 2^31.
    for (int32_t i = 0; i < x1 - x0; ++i) {
        columnMap[i] = src.x + static_cast<int32_t>(int64_t{x0 + i - dst.x} * src.w / dst.w);
    }
    copy.firstColumn = x0;
    copy.endColumn = x1;
    copy.firstRow = y0;
    copy.endRow = y1;
    return copy;
}

void copyScaledPart(const ScaledCopy& copy, int part, int parts) {
    uint32_t* image = internal::mutableWindowImage();
    const int32_t rows = copy.endRow - copy.firstRow;
    if (image == nullptr || rows <= 0 || parts <= 0) return;
    const int32_t first = copy.firstRow + static_cast<int32_t>(int64_t{rows} * part / parts);
    const int32_t end = copy.firstRow + static_cast<int32_t>(int64_t{rows} * (part + 1) / parts);
    const Rect src = copy.src, dst = copy.dst;
    const int32_t x0 = copy.firstColumn, count = copy.endColumn - copy.firstColumn;
    const bool unscaledColumns = src.w == dst.w;
    // Each part starts from its own first source row: the row above may be another's.
    int64_t previousRow = -1;
    for (int32_t dy = first; dy < end; ++dy) {
        const int64_t sy = src.y + int64_t{dy - dst.y} * src.h / dst.h;
        uint32_t* out = image + std::ptrdiff_t{dy} * kWindowWidth + x0;
        if (sy == previousRow) {
            // A stretched row repeats the one above it.
            std::memcpy(out, out - kWindowWidth, std::size_t(count) * 4);
            continue;
        }
        const uint32_t* in = copy.pixels + sy * copy.pitch;
        if (unscaledColumns) {
            copyRowMasked(out, in + columnMap[0], count);
        } else {
            gatherRowMasked(out, in, count);
        }
        previousRow = sy;
    }
}

void blitScaled(const uint32_t* pixels, int32_t pitch, Rect src, Rect dst) {
    copyScaledPart(prepareScaledCopy(pixels, pitch, src, dst), 0, 1);
}

}  // namespace platform
