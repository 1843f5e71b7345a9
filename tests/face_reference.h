// The tests' reference for the frame path: every face projected on its own, its corners
// formed afresh from the rotated normals, the maps and the texture coordinates, and handed
// to its mode's drawer; in the points mode its corners plotted in turn. The frame path
// forms each vertex's values once per frame instead and must draw the same frames
// (pipeline_faces_test); pipeline_setup_test checks these corners value by value.
#pragma once

#include <array>
#include <cstdint>

#include "pipeline/frame_testing.h"
#include "pipeline/setup.h"
#include "raster/lines.h"
#include "raster/triangles.h"
#include "scene/mesh.h"
#include "shading/lightmaps.h"

namespace reference {

// One face after projection, corners in the face's own order.
struct ProjectedFace {
    ScreenPoint p[3];   // round(x scale + 600), round(y scale + 337)
    int16_t z[3];       // round(z scale + 1000)
    float zf[3];        // z scale + 1000, rounded to float (float-depth mode only)
    uint16_t index[3];  // vertex indices, for normals and texture coordinates
};

inline ProjectedFace projectFace(const Face& face, const Float3* rotated,
                                 const FrameParams& params) {
    const uint16_t index[3] = {face.a, face.b, face.c};
    ProjectedFace out;
    for (int k = 0; k < 3; ++k) {
        const ProjectedVertex v = projectVertex(rotated[index[k]], params);
        out.p[k] = v.p;
        out.z[k] = v.z;
        out.zf[k] = v.zf;
        out.index[k] = index[k];
    }
    return out;
}

// White at each corner strictly inside the frame (0 < x < 1200, 0 < y < 675), in corner
// order; the first corner outside ends the face.
inline void plotCorners(const ProjectedFace& face, uint32_t* pixels) {
    for (ScreenPoint p : face.p) {
        const int x = screenX(p), y = screenY(p);
        if (!(x > 0 && x < kFrameWidth && y > 0 && y < kFrameHeight)) return;
        pixels[y * kFrameWidth + x] = 0xFFFFFFFFu;
    }
}

// What corner k carries about its vertex.
inline TexCoord normalCoord(const ProjectedFace& face, int k, const CornerSources& src) {
    return mapCoordFromNormal(src.normals[face.index[k]]);
}
inline TexCoord texCoordOf(const ProjectedFace& face, int k, const CornerSources& src) {
    return src.texCoords[face.index[k]];
}

struct Channels {
    uint16_t r, g, b;
};

// The diffuse texel at column u, row v of the normal's map coordinate: blue from bits
// 0..7, green 8..15, red 16..23, the top byte dropped.
inline Channels cornerColour(const ProjectedFace& face, int k, const CornerSources& src) {
    const TexCoord c = normalCoord(face, k, src);
    const uint32_t texel = src.diffuse[c.v * kMapSize + c.u];
    return {uint16_t(texel >> 16 & 0xFF), uint16_t(texel >> 8 & 0xFF), uint16_t(texel & 0xFF)};
}

// Corner k as each kind of drawer takes it.
inline GouraudVertex gouraudCorner(const ProjectedFace& face, int k, const CornerSources& src) {
    const Channels c = cornerColour(face, k, src);
    return {face.p[k], face.z[k], c.r, c.g, c.b};
}
inline TexturedVertex normalCoordCorner(const ProjectedFace& face, int k,
                                        const CornerSources& src) {
    const TexCoord n = normalCoord(face, k, src);
    return {face.p[k], face.z[k], n.u, n.v};
}
inline TexturedVertex texCoordCorner(const ProjectedFace& face, int k, const CornerSources& src) {
    const TexCoord t = texCoordOf(face, k, src);
    return {face.p[k], face.z[k], t.u, t.v};
}
inline GouraudTexturedVertex gouraudTexturedCorner(const ProjectedFace& face, int k,
                                                   const CornerSources& src) {
    const Channels c = cornerColour(face, k, src);
    const TexCoord t = texCoordOf(face, k, src);
    return {face.p[k], face.z[k], c.r, c.g, c.b, t.u, t.v};
}
// tu, tv the texture coordinate, nu, nv the normal's map coordinate.
inline BumpVertex bumpCorner(const ProjectedFace& face, int k, const CornerSources& src) {
    const TexCoord t = texCoordOf(face, k, src);
    const TexCoord n = normalCoord(face, k, src);
    return {face.p[k], face.z[k], t.u, t.v, n.u, n.v};
}
// The bump corner with the texture coordinate a second time.
inline BumpTextureVertex bumpTextureCorner(const ProjectedFace& face, int k,
                                           const CornerSources& src) {
    const BumpVertex b = bumpCorner(face, k, src);
    return {b.p, b.z, b.tu, b.tv, b.nu, b.nv, b.tu, b.tv};
}

template <typename Vertex, typename Corner>
std::array<Vertex, 3> corners(const ProjectedFace& face, const CornerSources& src, Corner corner) {
    return {corner(face, 0, src), corner(face, 1, src), corner(face, 2, src)};
}

inline GouraudLineEnd gouraudLineEnd(const GouraudVertex& c) {
    return {screenX(c.p), screenY(c.p), c.z, c.r, c.g, c.b};
}
inline TexturedLineEnd texturedLineEnd(const TexturedVertex& c) {
    return {screenX(c.p), screenY(c.p), c.z, c.u, c.v};
}

inline uint32_t faceColour(const ProjectedFace& face, const CornerSources& src) {
    return flatFaceColour(src.normals[face.index[0]], src.normals[face.index[1]],
                          src.normals[face.index[2]], src.diffuse);
}

inline void drawFlat(const ProjectedFace& face, const CornerSources& src, RenderTarget target) {
    const FlatVertex v[3] = {
        {face.p[0], face.z[0]}, {face.p[1], face.z[1]}, {face.p[2], face.z[2]}};
    drawFlatTriangle(v, faceColour(face, src), target);
}

inline void drawFlatFloat(const ProjectedFace& face, const CornerSources& src,
                          RenderTarget target) {
    const FlatFloatVertex v[3] = {
        {face.p[0], face.zf[0]}, {face.p[1], face.zf[1]}, {face.p[2], face.zf[2]}};
    drawFlatTriangleFloatDepth(v, faceColour(face, src), target);
}

// The plain line is drawn only when no coordinate of its endpoints is negative and both
// lie within column 1199 and row 674.
inline bool plainLineDrawn(ScreenPoint a, ScreenPoint b) {
    for (ScreenPoint p : {a, b}) {
        if (screenX(p) < 0 || screenY(p) < 0) return false;
        if (screenX(p) > kFrameWidth - 1 || screenY(p) > kFrameHeight - 1) return false;
    }
    return true;
}

// Calls exactly one drawer for `mode` (none for Points). The line modes draw the edge from
// corner 0 to corner 1 only.
inline void setUpFace(const ProjectedFace& face, RenderMode mode, const DrawSources& sources) {
    const CornerSources& src = sources.corners;
    const RenderTarget target = sources.target;
    const uint32_t* highlight = sources.highlight;
    const uint8_t* heights = sources.heights;
    const uint32_t* tex = sources.texture;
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
                                 highlight, target);
            return;
        case RenderMode::BumpMapping:
            drawBumpTriangle(corners<BumpVertex>(face, src, bumpCorner).data(), highlight, heights,
                             target);
            return;
        case RenderMode::TextureMapping:
            drawTexturedTriangle(corners<TexturedVertex>(face, src, texCoordCorner).data(), tex,
                                 target);
            return;
        case RenderMode::GouraudTexture:
            drawGouraudTexturedTriangle(
                corners<GouraudTexturedVertex>(face, src, gouraudTexturedCorner).data(), tex,
                target);
            return;
        case RenderMode::DoubleTexture:
            drawDoubleTextureTriangle(corners<BumpVertex>(face, src, bumpCorner).data(), highlight,
                                      tex, target);
            return;
        case RenderMode::BumpTexture:
            drawBumpTextureTriangle(corners<BumpTextureVertex>(face, src, bumpTextureCorner).data(),
                                    highlight, heights, tex, target);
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
                             texturedLineEnd(normalCoordCorner(face, 1, src)), highlight, target);
            return;
        case RenderMode::TexturedLine:
            drawTexturedLine(texturedLineEnd(texCoordCorner(face, 0, src)),
                             texturedLineEnd(texCoordCorner(face, 1, src)), tex, target);
            return;
        case RenderMode::SimpleLine:
            if (plainLineDrawn(face.p[0], face.p[1])) {
                drawPlainLine(screenX(face.p[0]), screenY(face.p[0]), screenX(face.p[1]),
                              screenY(face.p[1]), {target.pixels, kFrameWidth});
            }
            return;
    }
}

// The frame renderFrame has just drawn, drawn again into the same buffers one face at a
// time from its rotated vertices and normals. Faces with an index past the vertices are
// skipped, as the frame path skips them.
inline void drawFaceByFace(const FrameParams& params) {
    clearFrameBuffers(params);
    const DrawSources sources = frameSources();
    const Mesh& m = mesh();
    for (int f = 0; f < m.faceCount; ++f) {
        const Face& face = m.faces[f];
        if (face.a >= m.vertexCount || face.b >= m.vertexCount || face.c >= m.vertexCount) continue;
        const ProjectedFace projected = projectFace(face, rotatedVertices(), params);
        if (params.mode == RenderMode::Points)
            plotCorners(projected, frameBuffer());
        else
            setUpFace(projected, params.mode, sources);
    }
}

}  // namespace reference
