// Buffers, maps and drawer adapters shared by the tests of the map-combining drawers.
#pragma once

#include <algorithm>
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
    // Starts at the clear value because drawn() compares against it. Colour could not serve for
    // that, since a face may legitimately write 0.
    std::vector<int32_t> depth = std::vector<int32_t>(kFramePixels, int32_t(kDepthClear16_16));

    // Built from the vectors' own storage, so the frame must outlive the target and its vectors
    // must not be resized meanwhile.
    RenderTarget target() { return {pixels.data(), depth.data()}; }
    uint32_t pixel(int x, int y) const { return pixels[size_t(y) * kFrameWidth + x]; }
    int32_t depthAt(int x, int y) const { return depth[size_t(y) * kFrameWidth + x]; }
    bool drawn(int x, int y) const { return depthAt(x, y) != int32_t(kDepthClear16_16); }
};

// The three maps, each exactly 512 x 512.
struct Maps {
    std::vector<uint32_t> texture = std::vector<uint32_t>(kMapTexels, 0);
    std::vector<uint32_t> highlight = std::vector<uint32_t>(kMapTexels, 0);
    std::vector<uint8_t> heights = std::vector<uint8_t>(kMapTexels, 0);

    // One generator fills the three maps in turn, so a seed always gives the same set, and
    // reordering the loops would change the contents of the maps. Heights keep the low 8 bits of
    // each draw.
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
    // The shift truncates: 255 * 255 = 65025 gives 254, not 255. No product exceeds 254 after it,
    // so nothing spills into the next byte.
    for (int s = 0; s < 32; s += 8) out |= ((((a >> s) & 255) * ((b >> s) & 255)) >> 8) << s;
    return out;
}

// Row-major index without wrapping: column 3 of row 2 is 2 * 512 + 3 = 1027. Callers wrap both
// arguments into the map first.
inline int texel(int column, int row) {
    return row * kMapSize + column;
}

// A corner in drawer-neutral terms: position, depth and two attribute seeds that each
// adapter spreads over its drawer's coordinates and colours.
struct Corner {
    int16_t x, y, z;
    uint16_t a, b;
};

// The seeds are masked to 0..255 for the colours, the third being their wrapped sum (200 and 100
// give 44), but go in whole as the coordinates.
inline GouraudTexturedVertex gouraudTexturedVertex(const Corner& c) {
    return {packScreenPoint(c.x, c.y),
            c.z,
            uint16_t(c.a & 255),
            uint16_t(c.b & 255),
            uint16_t((c.a + c.b) & 255),
            c.a,
            c.b};
}
// The second coordinate pair is the first one swapped, so the two differ unless a equals b.
inline BumpVertex bumpVertex(const Corner& c) {
    return {packScreenPoint(c.x, c.y), c.z, c.a, c.b, c.b, c.a};
}
// The first pair is (a, b); the second and third are both (b, a).
inline BumpTextureVertex bumpTextureVertex(const Corner& c) {
    return {packScreenPoint(c.x, c.y), c.z, c.a, c.b, c.b, c.a, c.b, c.a};
}

using DrawCorners = void (*)(const Corner c[3], const Maps& m, RenderTarget t);

struct Drawer {
    const char* name;
    DrawCorners draw;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes.
inline void PrintTo(const Drawer& d, std::ostream* os) {
    *os << d.name;
}

// The pixels and depths of the rows and columns around a face, to see what drawing it
// changed.
inline std::vector<int64_t> around(const Corner c[3], const Frame& f) {
    // Row by row, each entry holds the pixel in its high half and the depth in its low half. The
    // depth goes through uint32_t so that a negative one cannot sign-extend over the pixel. Calls
    // with the same corners cover the same window, so results from before and after a draw compare
    // directly.
    std::vector<int64_t> out;
    // Two pixels of margin, clamped to the frame: columns 5, 9 and 20 give 3..22. A face far
    // outside leaves a start beyond its end, and the result is empty.
    const int32_t x0 = std::max(0, std::min({c[0].x, c[1].x, c[2].x}) - 2);
    const int32_t x1 = std::min(kFrameWidth - 1, std::max({c[0].x, c[1].x, c[2].x}) + 2);
    const int32_t y0 = std::max(0, std::min({c[0].y, c[1].y, c[2].y}) - 2);
    const int32_t y1 = std::min(kFrameHeight - 1, std::max({c[0].y, c[1].y, c[2].y}) + 2);
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x)
            out.push_back(int64_t(f.pixel(x, y)) << 32 | uint32_t(f.depthAt(x, y)));
    }
    return out;
}

// The flat, Gouraud and texture drawers from the same corners: a and b as shades or as
// texture coordinates.
inline void drawFlat(const Corner c[3], const Maps&, RenderTarget t) {
    // The seeds and the maps are ignored here; the maps parameter only keeps the signature that
    // DrawCorners asks for.
    FlatVertex v[3];
    for (int k = 0; k < 3; ++k) v[k] = {packScreenPoint(c[k].x, c[k].y), c[k].z};
    drawFlatTriangle(v, 0x00ABCDEF, t);
}
inline void drawGouraud(const Corner c[3], const Maps&, RenderTarget t) {
    GouraudVertex v[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = {packScreenPoint(c[k].x, c[k].y), c[k].z, uint16_t(c[k].a & 255),
                uint16_t(c[k].b & 255), uint16_t((c[k].a ^ c[k].b) & 255)};
    }
    drawGouraudTriangle(v, t);
}
inline void drawTextured(const Corner c[3], const Maps& m, RenderTarget t) {
    TexturedVertex v[3];
    for (int k = 0; k < 3; ++k) v[k] = {packScreenPoint(c[k].x, c[k].y), c[k].z, c[k].a, c[k].b};
    drawTexturedTriangle(v, m.texture.data(), t);
}

inline void drawGouraudTextured(const Corner c[3], const Maps& m, RenderTarget t) {
    GouraudTexturedVertex v[3] = {gouraudTexturedVertex(c[0]), gouraudTexturedVertex(c[1]),
                                  gouraudTexturedVertex(c[2])};
    drawGouraudTexturedTriangle(v, m.texture.data(), t);
}
inline void drawDoubleTexture(const Corner c[3], const Maps& m, RenderTarget t) {
    BumpVertex v[3] = {bumpVertex(c[0]), bumpVertex(c[1]), bumpVertex(c[2])};
    // Both maps are arrays of uint32_t, so exchanging these arguments would still compile.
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

// Only the drawers that combine maps or colours with a map are listed; the three plainer adapters
// above share the signature but must be named directly.
inline const Drawer kDrawers[] = {
    {"GouraudTextured", drawGouraudTextured},
    {"DoubleTexture", drawDoubleTexture},
    {"Bump", drawBump},
    {"BumpTexture", drawBumpTexture},
};

}  // namespace mapped_test
