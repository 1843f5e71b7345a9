// Buffers, maps and drawer adapters shared by the tests of the map-combining drawers.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "raster/map_spans.h"
#include "raster/raster.h"
#include "raster/triangles.h"

namespace mapped_test {

// Heap buffers of exactly one frame, so the address sanitizer sees any stray access.
struct Frame {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kFramePixels, 0);
    std::vector<int32_t> depth = std::vector<int32_t>(kFramePixels, int32_t(kDepthClear16_16));

    // The target only borrows the vectors' storage, so the frame must outlive it and neither
    // vector may be resized meanwhile.
    RenderTarget target() { return {pixels.data(), depth.data()}; }
    // The index is not checked: x equal to kFrameWidth would read the first pixel of the next row.
    uint32_t pixel(int x, int y) const { return pixels[size_t(y) * kFrameWidth + x]; }
    int32_t depthAt(int x, int y) const { return depth[size_t(y) * kFrameWidth + x]; }
    // Only meaningful on a frame whose depths started at the clear value; after a random fill,
    // nearly every pixel would count as drawn.
    bool drawn(int x, int y) const { return depthAt(x, y) != int32_t(kDepthClear16_16); }
};

// The three maps, each exactly 512 x 512.
struct Maps {
    std::vector<uint32_t> texture = std::vector<uint32_t>(kMapTexels, 0);
    std::vector<uint32_t> highlight = std::vector<uint32_t>(kMapTexels, 0);
    std::vector<uint8_t> heights = std::vector<uint8_t>(kMapTexels, 0);

    // One generator fills the maps in turn, so a seed fixes all three, and changing the order of
    // the loops changes their contents.
    void randomise(uint32_t seed) {
        std::mt19937 rng(seed);
        for (auto& t : texture) t = rng();
        for (auto& t : highlight) t = rng();
        for (auto& h : heights) h = uint8_t(rng());
    }
};

// (a * b) >> 8 for each byte.
inline uint32_t byteProduct(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    // 255 * 255 = 65025 gives 254, so full intensity does not preserve the other factor. No
    // product exceeds 254, so the bytes never carry into each other.
    for (int s = 0; s < 32; s += 8) out |= ((((a >> s) & 255) * ((b >> s) & 255)) >> 8) << s;
    return out;
}

// Row by row: column 3 of row 2 is 2 * 512 + 3 = 1027. Nothing wraps here, so both arguments must
// already lie inside the map.
inline int texel(int column, int row) {
    return row * kMapSize + column;
}

// A corner in drawer-neutral terms: position, depth and two attribute seeds that each
// adapter spreads over its drawer's coordinates and colours.
struct Corner {
    int16_t x, y, z;
    uint16_t a, b;
};

// The channels are masked to 0..255, the third from the sum: 200 and 100 give 300 & 255 = 44. The
// coordinates keep all 16 bits of the seeds.
inline GouraudTexturedVertex gouraudTexturedVertex(const Corner& c) {
    return {packScreenPoint(c.x, c.y),
            c.z,
            uint16_t(c.a & 255),
            uint16_t(c.b & 255),
            uint16_t((c.a + c.b) & 255),
            c.a,
            c.b};
}
// The second coordinate pair swaps the seeds, so the two maps are normally read at different
// places.
inline BumpVertex bumpVertex(const Corner& c) {
    return {packScreenPoint(c.x, c.y), c.z, c.a, c.b, c.b, c.a};
}
inline BumpTextureVertex bumpTextureVertex(const Corner& c) {
    return {packScreenPoint(c.x, c.y), c.z, c.a, c.b, c.b, c.a, c.b, c.a};
}

using DrawCorners = void (*)(const Corner c[3], const Maps& m, RenderTarget t);

struct Drawer {
    const char* name;
    DrawCorners draw;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in Drawer's namespace;
// without it a failing parameter would print as raw bytes.
inline void PrintTo(const Drawer& d, std::ostream* os) {
    *os << d.name;
}

inline void drawGouraudTextured(const Corner c[3], const Maps& m, RenderTarget t) {
    GouraudTexturedVertex v[3] = {gouraudTexturedVertex(c[0]), gouraudTexturedVertex(c[1]),
                                  gouraudTexturedVertex(c[2])};
    drawGouraudTexturedTriangle(v, m.texture.data(), t);
}
inline void drawDoubleTexture(const Corner c[3], const Maps& m, RenderTarget t) {
    BumpVertex v[3] = {bumpVertex(c[0]), bumpVertex(c[1]), bumpVertex(c[2])};
    // Highlight goes before texture. Both are 32-bit maps, so the compiler would not notice them
    // exchanged.
    drawDoubleTextureTriangle(v, m.highlight.data(), m.texture.data(), t);
}
inline void drawBump(const Corner c[3], const Maps& m, RenderTarget t) {
    BumpVertex v[3] = {bumpVertex(c[0]), bumpVertex(c[1]), bumpVertex(c[2])};
    drawBumpTriangle(v, m.highlight.data(), m.heights.data(), t);
}
inline void drawBumpTexture(const Corner c[3], const Maps& m, RenderTarget t) {
    BumpTextureVertex v[3] = {bumpTextureVertex(c[0]), bumpTextureVertex(c[1]),
                              bumpTextureVertex(c[2])};
    drawBumpTextureTriangle(v, m.highlight.data(), m.heights.data(), m.texture.data(), t);
}

// Parameterised suites run once per entry, so a drawer added here is tested without further
// changes.
inline const Drawer kDrawers[] = {
    {"GouraudTextured", drawGouraudTextured},
    {"DoubleTexture", drawDoubleTexture},
    {"Bump", drawBump},
    {"BumpTexture", drawBumpTexture},
};

}  // namespace mapped_test
