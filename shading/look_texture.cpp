/*
 * Resizes packed-colour images with separable filtering, and lays out square blocks in an atlas
 * with face corners mapped into them. The resampler builds one weight table per axis, filters
 * along the rows into a float buffer, then filters that buffer along the columns and packs the
 * result. The atlas side works on plain numbers: a block is computed from an index and a count,
 * and a face's texture coordinates are then turned into texel positions inside that block. Nothing
 * is kept between calls.
 */
#include "shading/look_texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The weights of a source axis of `from` texels for each of `to` output texels, `stride`
// to an output texel, its taps starting at firsts[i], counts[i] of them. A shrink takes
// every source texel under the output texel, weighted by the part it covers; a stretch
// blends the two source texels nearest the output texel's centre.
std::vector<float> axisWeights(int from, int to, std::vector<int>& firsts,
                               std::vector<int>& counts) {
    const double scale = double(from) / double(to);
    // A window of length scale that starts inside a texel can touch one texel more than
    // ceil(scale), hence the extra tap.
    const int most = int(std::ceil(scale)) + 1;
    std::vector<float> weights(std::size_t(to) * std::size_t(std::max(most, 2)), 0.0f);
    const int stride = std::max(most, 2);
    firsts.assign(std::size_t(to), 0);
    counts.assign(std::size_t(to), 0);
    for (int i = 0; i < to; ++i) {
        float* w = &weights[std::size_t(i) * std::size_t(stride)];
        if (scale > 1.0) {
            const double lo = i * scale, hi = (i + 1) * scale;
            const int first = int(std::floor(lo));
            // When hi is whole, the texel starting there has no cover and is left out; the bound
            // from - 1 guards against hi rounding past the end. From 5 to 2, output 0 covers
            // 0..2.5 and takes texels 0, 1, 2 with weights 0.4, 0.4, 0.2.
            const int last = std::min(from - 1, int(std::ceil(hi)) - 1);
            firsts[std::size_t(i)] = first;
            counts[std::size_t(i)] = last - first + 1;
            for (int s = first; s <= last; ++s) {
                const double covered = std::min(hi, double(s + 1)) - std::max(lo, double(s));
                w[s - first] = float(covered / scale);
            }
        } else {
            // Texel centres sit at half positions. From 2 to 4, output 1 has centre 0.25 and
            // weights 0.75 and 0.25; output 0 has centre -0.25, which clamps to texel 0 alone in
            // effect. At equal sizes t is 0, so texels are copied.
            const double centre = (i + 0.5) * scale - 0.5;
            const int first = std::clamp(int(std::floor(centre)), 0, from - 1);
            const int second = std::min(first + 1, from - 1);
            const float t = float(std::clamp(centre - first, 0.0, 1.0));
            firsts[std::size_t(i)] = first;
            counts[std::size_t(i)] = second == first ? 1 : 2;
            w[0] = counts[std::size_t(i)] == 1 ? 1.0f : 1.0f - t;
            w[1] = counts[std::size_t(i)] == 1 ? 0.0f : t;
        }
    }
    return weights;
}

uint32_t packColour(const float c[3]) {
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        // Clamping comes before rounding so that no channel can spill into its neighbour's bits;
        // the top byte stays 0.
        const long value = std::lround(std::clamp(c[k], 0.0f, 255.0f));
        out |= uint32_t(value) << (16 - 8 * k);
    }
    return out;
}

}  // namespace

void resampleImage(const uint32_t* image, int width, int height, uint32_t* out, int outWidth,
                   int outHeight, int outPitch) {
    // Empty sizes leave out untouched and keep the divisions by the output size defined.
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return;
    std::vector<int> xFirst, xCount, yFirst, yCount;
    const std::vector<float> xw = axisWeights(width, outWidth, xFirst, xCount);
    const std::vector<float> yw = axisWeights(height, outHeight, yFirst, yCount);
    const std::size_t xStride = xw.size() / std::size_t(outWidth);
    const std::size_t yStride = yw.size() / std::size_t(outHeight);
    // Rows first, into floats red, green, blue per texel; then the columns.
    std::vector<float> rows(std::size_t(height) * std::size_t(outWidth) * 3);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = image + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < outWidth; ++x) {
            float c[3] = {};
            const float* w = &xw[std::size_t(x) * xStride];
            for (int k = 0; k < xCount[std::size_t(x)]; ++k) {
                const uint32_t t = src[xFirst[std::size_t(x)] + k];
                c[0] += w[k] * float((t >> 16) & 0xFF);
                c[1] += w[k] * float((t >> 8) & 0xFF);
                c[2] += w[k] * float(t & 0xFF);
            }
            float* dst = &rows[(std::size_t(y) * std::size_t(outWidth) + std::size_t(x)) * 3];
            dst[0] = c[0], dst[1] = c[1], dst[2] = c[2];
        }
    }
    // The source has been read completely by now. Writing steps by outPitch texels, so texels
    // beyond outWidth in a row keep their contents.
    for (int y = 0; y < outHeight; ++y) {
        const float* w = &yw[std::size_t(y) * yStride];
        for (int x = 0; x < outWidth; ++x) {
            float c[3] = {};
            for (int k = 0; k < yCount[std::size_t(y)]; ++k) {
                const float* src =
                    &rows[(std::size_t(yFirst[std::size_t(y)] + k) * std::size_t(outWidth) +
                           std::size_t(x)) *
                          3];
                c[0] += w[k] * src[0];
                c[1] += w[k] * src[1];
                c[2] += w[k] * src[2];
            }
            out[std::size_t(y) * std::size_t(outPitch) + std::size_t(x)] = packColour(c);
        }
    }
}

AtlasBlock atlasBlock(int index, int count) {
    int k = 1;
    while (k * k < count) ++k;
    const int size = kAtlasSize / k;
    return {index % k * size, index / k * size, size};
}

void placeFaceInBlock(const float uv[6], const AtlasBlock& block, TexCoord out[3]) {
    for (int k = 0; k < 6; ++k) {
        // One NaN or infinite coordinate collapses the whole face onto a single texel, before
        // floor and lround can meet it.
        if (!std::isfinite(uv[k])) {
            out[0] = out[1] = out[2] = blockCentre(block);
            return;
        }
    }
    const float uMin = std::min({uv[0], uv[2], uv[4]});
    const float vMin = std::min({uv[1], uv[3], uv[5]});
    // Whole images only, so the texels a corner shows do not change.
    const double uShift = std::floor(double(uMin)), vShift = std::floor(double(vMin));
    const int last = block.size - 1;
    for (int k = 0; k < 3; ++k) {
        // A face wider than one image is cut at the edge, not wrapped: u of 1.25, 1.75, 2.5 shifts
        // by 1 to 0.25, 0.75, 1.5, and the last becomes 1.
        const double u = std::clamp(double(uv[2 * k]) - uShift, 0.0, 1.0);
        const double v = std::clamp(double(uv[2 * k + 1]) - vShift, 0.0, 1.0);
        out[k].u = uint16_t(block.x + std::lround(u * last));
        // v runs upwards while rows run downwards, so v = 0 gives the block's last row. Scaling by
        // size - 1 keeps a coordinate of 1 inside the block.
        out[k].v = uint16_t(block.y + std::lround((1.0 - v) * last));
    }
}

TexCoord blockCentre(const AtlasBlock& block) {
    return {uint16_t(block.x + block.size / 2), uint16_t(block.y + block.size / 2)};
}
