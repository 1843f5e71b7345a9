#include "pipeline/setup.h"

#include <emmintrin.h>

#include <array>

#include "scene/mesh.h"
#include "shading/lightmaps.h"
#include "shading/texture.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

struct Channels {
    uint16_t r, g, b;
};

// Blue from bits 0..7, green 8..15, red 16..23; the top byte is dropped.
Channels splitColour(uint32_t texel) {
    return {uint16_t(texel >> 16 & 0xFF), uint16_t(texel >> 8 & 0xFF), uint16_t(texel & 0xFF)};
}

// One component of the average normal's map coordinate. Clamping the unrounded value
// into the map gives what rounding and then clamping would, without a conversion that
// can overflow.
uint16_t averageComponent(double sum) {
    const double scaled = 255.0 * (sum / 3.0) + 255.0;
    if (!(scaled >= 0.0)) return 0;  // NaN as well
    if (scaled > kMapSize - 1) return kMapSize - 1;
    // cvtsd2si rounds to nearest even in the default rounding mode.
    return uint16_t(_mm_cvtsd_si32(_mm_set_sd(scaled)));
}

TexCoord normalCoord(const ProjectedFace& face, int k, const CornerSources& src) {
    return mapCoordFromNormal(src.normals[face.index[k]]);
}

Channels cornerColour(const ProjectedFace& face, int k, const CornerSources& src) {
    const TexCoord c = normalCoord(face, k, src);
    return splitColour(src.diffuse[c.v * kMapSize + c.u]);
}

template <typename Vertex, typename Form>
std::array<Vertex, 3> corners(const ProjectedFace& face, const CornerSources& src, Form form) {
    return {form(face, 0, src), form(face, 1, src), form(face, 2, src)};
}

GouraudLineEnd gouraudLineEnd(const GouraudVertex& c) {
    return {screenX(c.p), screenY(c.p), c.z, c.r, c.g, c.b};
}

TexturedLineEnd texturedLineEnd(const TexturedVertex& c) {
    return {screenX(c.p), screenY(c.p), c.z, c.u, c.v};
}

uint32_t faceColour(const ProjectedFace& face, const CornerSources& src) {
    return flatFaceColour(src.normals[face.index[0]], src.normals[face.index[1]],
                          src.normals[face.index[2]], src.diffuse);
}

void drawFlat(const ProjectedFace& face, const CornerSources& src, RenderTarget target) {
    const FlatVertex v[3] = {
        {face.p[0], face.z[0]}, {face.p[1], face.z[1]}, {face.p[2], face.z[2]}};
    drawFlatTriangle(v, faceColour(face, src), target);
}

void drawFlatFloat(const ProjectedFace& face, const CornerSources& src, RenderTarget target) {
    const FlatFloatVertex v[3] = {
        {face.p[0], face.zf[0]}, {face.p[1], face.zf[1]}, {face.p[2], face.zf[2]}};
    drawFlatTriangleFloatDepth(v, faceColour(face, src), target);
}

void drawSimpleLine(const ProjectedFace& face) {
    if (!plainLineInside(face.p[0], face.p[1])) return;
    drawPlainLine(screenX(face.p[0]), screenY(face.p[0]), screenX(face.p[1]), screenY(face.p[1]));
}

}  // namespace

CornerSources frameSources() {
    return {rotatedNormals(), mesh().texCoords, diffuseMap()};
}

TexCoord averageMapCoord(Float3 n0, Float3 n1, Float3 n2) {
    // The sum, division, scaling and offset stay in double; only the result is rounded.
    return {averageComponent(double(n0.x) + n1.x + n2.x),
            averageComponent(double(n0.y) + n1.y + n2.y)};
}

uint32_t flatFaceColour(Float3 n0, Float3 n1, Float3 n2, const uint32_t* diffuse) {
    // Transposed: the row comes from x and the column from y.
    const TexCoord c = averageMapCoord(n0, n1, n2);
    return diffuse[c.u * kMapSize + c.v] | kOpaque;
}

uint32_t flatFaceColour(Float3 n0, Float3 n1, Float3 n2) {
    return flatFaceColour(n0, n1, n2, diffuseMap());
}

GouraudVertex gouraudCorner(const ProjectedFace& face, int k, const CornerSources& src) {
    const Channels c = cornerColour(face, k, src);
    return {face.p[k], face.z[k], c.r, c.g, c.b};
}

TexturedVertex normalCoordCorner(const ProjectedFace& face, int k, const CornerSources& src) {
    const TexCoord n = normalCoord(face, k, src);
    return {face.p[k], face.z[k], n.u, n.v};
}

TexturedVertex texCoordCorner(const ProjectedFace& face, int k, const CornerSources& src) {
    const TexCoord t = src.texCoords[face.index[k]];
    return {face.p[k], face.z[k], t.u, t.v};
}

GouraudTexturedVertex gouraudTexturedCorner(const ProjectedFace& face, int k,
                                            const CornerSources& src) {
    const Channels c = cornerColour(face, k, src);
    const TexCoord t = src.texCoords[face.index[k]];
    return {face.p[k], face.z[k], c.r, c.g, c.b, t.u, t.v};
}

BumpVertex bumpCorner(const ProjectedFace& face, int k, const CornerSources& src) {
    const TexCoord t = src.texCoords[face.index[k]];
    const TexCoord n = normalCoord(face, k, src);
    return {face.p[k], face.z[k], t.u, t.v, n.u, n.v};
}

BumpTextureVertex bumpTextureCorner(const ProjectedFace& face, int k, const CornerSources& src) {
    const TexCoord t = src.texCoords[face.index[k]];
    const TexCoord n = normalCoord(face, k, src);
    return {face.p[k], face.z[k], t.u, t.v, n.u, n.v, t.u, t.v};
}

bool plainLineInside(ScreenPoint a, ScreenPoint b) {
    auto inside = [](ScreenPoint p) {
        const int16_t x = screenX(p);
        const int16_t y = screenY(p);
        return x >= 0 && y >= 0 && x < kFrameWidth && y < kFrameHeight;
    };
    return inside(a) && inside(b);
}

void setUpFace(const ProjectedFace& face, RenderMode mode) {
    const CornerSources src = frameSources();
    const RenderTarget target = frameTarget();
    switch (mode) {
        case RenderMode::Points:
            return;
        case RenderMode::FlatShading:
            drawFlat(face, src, target);
            return;
        case RenderMode::GouraudShading:
            drawGouraudTriangle(corners<GouraudVertex>(face, src, gouraudCorner).data(), target);
            return;
        case RenderMode::SphericalEnvironment:
            drawTexturedTriangle(corners<TexturedVertex>(face, src, normalCoordCorner).data(),
                                 highlightMap(), target);
            return;
        case RenderMode::BumpMapping:
            drawBumpTriangle(corners<BumpVertex>(face, src, bumpCorner).data(), highlightMap(),
                             heightMap(), target);
            return;
        case RenderMode::TextureMapping:
            drawTexturedTriangle(corners<TexturedVertex>(face, src, texCoordCorner).data(),
                                 texture(), target);
            return;
        case RenderMode::GouraudTexture:
            drawGouraudTexturedTriangle(
                corners<GouraudTexturedVertex>(face, src, gouraudTexturedCorner).data(), texture(),
                target);
            return;
        case RenderMode::DoubleTexture:
            drawDoubleTextureTriangle(corners<BumpVertex>(face, src, bumpCorner).data(),
                                      highlightMap(), texture(), target);
            return;
        case RenderMode::BumpTexture:
            drawBumpTextureTriangle(corners<BumpTextureVertex>(face, src, bumpTextureCorner).data(),
                                    highlightMap(), heightMap(), texture(), target);
            return;
        case RenderMode::GouraudLine:
            drawGouraudLine(gouraudLineEnd(gouraudCorner(face, 0, src)),
                            gouraudLineEnd(gouraudCorner(face, 1, src)), target);
            return;
        case RenderMode::FlatFloatDepth:
            drawFlatFloat(face, src, target);
            return;
        case RenderMode::TexturedLineEnvironment:
            drawTexturedLine(texturedLineEnd(normalCoordCorner(face, 0, src)),
                             texturedLineEnd(normalCoordCorner(face, 1, src)), highlightMap(),
                             target);
            return;
        case RenderMode::TexturedLine:
            drawTexturedLine(texturedLineEnd(texCoordCorner(face, 0, src)),
                             texturedLineEnd(texCoordCorner(face, 1, src)), texture(), target);
            return;
        case RenderMode::SimpleLine:
            drawSimpleLine(face);
            return;
    }
    // Any other value draws nothing.
}
