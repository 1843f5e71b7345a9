#include "export/area_scale.h"

#include <algorithm>
#include <vector>

namespace {

// One source pixel's share of one destination pixel along an axis. Positions are counted in
// 1/(destination length) source pixels, so destination pixel d covers [d * srcLen, (d + 1) *
// srcLen) and source pixel s covers [s * dstLen, (s + 1) * dstLen): every share is a whole
// number and the shares of one destination pixel sum to srcLen.
struct Tap {
    int source;
    uint32_t weight;
};

// The taps of every destination pixel, destination by destination; first[d] .. first[d + 1]
// are those of pixel d.
void buildTaps(int srcLen, int dstLen, std::vector<Tap>& taps, std::vector<int>& first) {
    taps.clear();
    first.assign(std::size_t(dstLen) + 1, 0);
    for (int d = 0; d < dstLen; ++d) {
        first[d] = int(taps.size());
        const int64_t lo = int64_t(d) * srcLen, hi = lo + srcLen;
        for (int s = int(lo / dstLen); s < srcLen && int64_t(s) * dstLen < hi; ++s) {
            const int64_t from = std::max<int64_t>(lo, int64_t(s) * dstLen);
            const int64_t to = std::min<int64_t>(hi, int64_t(s + 1) * dstLen);
            if (to > from) taps.push_back({s, uint32_t(to - from)});
        }
    }
    first[dstLen] = int(taps.size());
}

}  // namespace

void areaScale(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, uint32_t* dst,
               int dstWidth, int dstHeight, int dstPitch) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    std::vector<Tap> xTaps, yTaps;
    std::vector<int> xFirst, yFirst;
    buildTaps(srcWidth, dstWidth, xTaps, xFirst);
    buildTaps(srcHeight, dstHeight, yTaps, yFirst);

    // Rows scaled across first: per channel, sums of value x share (at most 255 x srcWidth).
    std::vector<uint64_t> rows(std::size_t(srcHeight) * dstWidth * 3);
    for (int y = 0; y < srcHeight; ++y) {
        const uint32_t* in = src + std::size_t(y) * srcPitch;
        uint64_t* out = rows.data() + std::size_t(y) * dstWidth * 3;
        for (int d = 0; d < dstWidth; ++d) {
            uint64_t r = 0, g = 0, b = 0;
            for (int t = xFirst[d]; t < xFirst[d + 1]; ++t) {
                const uint32_t p = in[xTaps[t].source], w = xTaps[t].weight;
                r += uint64_t(p >> 16 & 0xFF) * w;
                g += uint64_t(p >> 8 & 0xFF) * w;
                b += uint64_t(p & 0xFF) * w;
            }
            out[3 * d] = r, out[3 * d + 1] = g, out[3 * d + 2] = b;
        }
    }

    // Then down the columns; a destination pixel's shares sum to srcWidth x srcHeight.
    const uint64_t total = uint64_t(srcWidth) * uint64_t(srcHeight);
    for (int d = 0; d < dstHeight; ++d) {
        uint32_t* out = dst + std::size_t(d) * dstPitch;
        for (int x = 0; x < dstWidth; ++x) {
            uint64_t sum[3] = {0, 0, 0};
            for (int t = yFirst[d]; t < yFirst[d + 1]; ++t) {
                const uint64_t* in =
                    rows.data() + (std::size_t(yTaps[t].source) * dstWidth + x) * 3;
                for (int c = 0; c < 3; ++c) sum[c] += in[c] * yTaps[t].weight;
            }
            uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c) pixel = pixel << 8 | uint32_t((sum[c] + total / 2) / total);
            out[x] = pixel;
        }
    }
}
