#include "shading/texture.h"

#include <cmath>
#include <cstring>

#include "raster/lines.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "shading/lightmaps.h"
#include "shading/random.h"

namespace {

// The module's state, all zero at process start.
struct TextureState {
    alignas(16) uint32_t texels[kMapTexels];
    alignas(16) uint8_t heights[kMapTexels];
    // The built-in shape centred and scaled, remade from its integer table at every call.
    Float3 shapePoints[kBuiltInVertexCount];
};
TextureState textures;

constexpr uint32_t kStripeWhite = 0xFFFFFFFFu;
constexpr uint32_t kStripeRed = 0x00FF0000u;
constexpr int kStripeWidth = 16;
constexpr uint32_t kWireBackground = 0x00FFFFFFu;
// The shape's front view, 100 texels per unit, centred on texel (256, 256).
constexpr double kWireScale = 100.0;
constexpr int kWireCentre = 256;
constexpr int kSmoothPasses = 4;

// Nearest, ties to even, reduced to its low nine bits so that lines wrap around the map.
int32_t wireCoord(float c) {
    return int32_t(std::lrint(kWireScale * double(c) + kWireCentre)) & (kMapSize - 1);
}

}  // namespace

void makeStripeTexture() {
    for (int i = 0; i < kMapTexels; i += kStripeWidth) {
        uint32_t colour = (i / kStripeWidth) % 2 == 0 ? kStripeWhite : kStripeRed;
        for (int k = 0; k < kStripeWidth; ++k) textures.texels[i + k] = colour;
    }
}

void makeWireframeTexture() {
    for (int i = 0; i < kBuiltInVertexCount; ++i) {
        const ShortVertex& v = builtInShapeVertices[i];
        textures.shapePoints[i] = {float(v.x), float(v.y), float(v.z)};
    }
    centreAndScale(textures.shapePoints, kBuiltInVertexCount);

    for (uint32_t& texel : textures.texels) texel = kWireBackground;
    const LineTarget map{textures.texels, kMapSize};
    for (int i = 0; i < kBuiltInFaceCount; ++i) {
        const Face& f = builtInShapeFaces[i];
        Float3 p0 = textures.shapePoints[f.a], p1 = textures.shapePoints[f.b],
               p2 = textures.shapePoints[f.c];
        int32_t x0 = wireCoord(p0.x), y0 = wireCoord(p0.y);
        int32_t x1 = wireCoord(p1.x), y1 = wireCoord(p1.y);
        int32_t x2 = wireCoord(p2.x), y2 = wireCoord(p2.y);
        drawPlainLine(x0, y0, x1, y1, map);
        drawPlainLine(x0, y0, x2, y2, map);
        drawPlainLine(x1, y1, x2, y2, map);
    }
}

void fillHeightMap(bool fromTexture) {
    if (!fromTexture) {
        for (uint8_t& h : textures.heights) h = uint8_t(randomInRange(0, 255));
        return;
    }
    for (int i = 0; i < kMapTexels; ++i) {
        uint32_t t = textures.texels[i];
        textures.heights[i] = uint8_t(((t & 0xFF) + (t >> 8 & 0xFF) + (t >> 16 & 0xFF)) / 3);
    }
}

void smoothHeights(uint8_t* h, int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        // In place: left and upper neighbours already hold this pass's values, right and
        // lower ones the previous pass's, except where the last row wraps into the first.
        uint32_t left = h[kMapIndexMask];
        for (uint32_t i = 0; i < uint32_t(kMapTexels); ++i) {
            uint32_t sum = left + h[(i + 1) & kMapIndexMask] + h[(i - kMapSize) & kMapIndexMask] +
                           h[(i + kMapSize) & kMapIndexMask];
            left = sum >> 2;
            h[i] = uint8_t(left);
        }
    }
}

void makeHeightMap(bool fromTexture) {
    fillHeightMap(fromTexture);
    smoothHeights(textures.heights, kSmoothPasses);
}

void setTexture(const uint32_t* texels) {
    std::memcpy(textures.texels, texels, sizeof textures.texels);
}

const uint32_t* texture() {
    return textures.texels;
}
const uint8_t* heightMap() {
    return textures.heights;
}

void resetTextures() {
    std::memset(&textures, 0, sizeof textures);
}
