#include "pipeline/setup.h"

#include <emmintrin.h>

#include <memory>
#include <new>
#include <type_traits>

#include "pipeline/frame_testing.h"
#include "shading/lightmaps.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

struct Channels {
    uint16_t r, g, b;
};

// Blue from bits 0..7, green 8..15, red 16..23; the top byte is dropped.
Channels splitColour(uint32_t texel) {
    return {uint16_t(texel >> 16 & 0xFF), uint16_t(texel >> 8 & 0xFF), uint16_t(texel & 0xFF)};
}

TexCoord normalCoord(int i, const CornerSources& src) {
    return mapCoordFromNormal(src.normals[i]);
}

// What each mode's vertices carry besides the projection: the normal's map coordinate,
// the texture coordinate, or both (the diffuse colours come from formColouredVertices).
[[gnu::always_inline]] inline TexturedVertex normalCoordVertex(const ProjectedVertex& v, int i,
                                                               const CornerSources& src) {
    const TexCoord n = normalCoord(i, src);
    return {v.p, v.z, n.u, n.v};
}

[[gnu::always_inline]] inline TexturedVertex texCoordVertex(const ProjectedVertex& v, int i,
                                                            const CornerSources& src) {
    const TexCoord t = src.texCoords[i];
    return {v.p, v.z, t.u, t.v};
}

[[gnu::always_inline]] inline BumpVertex bumpVertex(const ProjectedVertex& v, int i,
                                                    const CornerSources& src) {
    const TexCoord t = src.texCoords[i];
    const TexCoord n = normalCoord(i, src);
    return {v.p, v.z, t.u, t.v, n.u, n.v};
}

[[gnu::always_inline]] inline BumpTextureVertex bumpTextureVertex(const ProjectedVertex& v, int i,
                                                                  const CornerSources& src) {
    const TexCoord t = src.texCoords[i];
    const TexCoord n = normalCoord(i, src);
    return {v.p, v.z, t.u, t.v, n.u, n.v, t.u, t.v};
}

TexturedLineEnd texturedLineEnd(const TexturedVertex& c) {
    return {screenX(c.p), screenY(c.p), c.z, c.u, c.v};
}

// The x and y of a normal as two doubles.
__m128d normalXY(const Float3& n) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&n))));
}

// The map coordinates of the average normal: x and y side by side in the lanes of one
// vector, each summed, divided, scaled and offset in double and rounded once (cvtpd2dq
// rounds to nearest even in the default rounding mode). Clamping the unrounded value into
// the map gives what rounding and then clamping would, without a conversion that can
// overflow: masking keeps what passes `>= 0` (a NaN does not) and leaves 0.0 elsewhere,
// and minpd clamps to the map's last texel.
[[gnu::always_inline]] inline __m128i averageComponents(__m128d n0, __m128d n1, __m128d n2) {
    const __m128d sum = _mm_add_pd(_mm_add_pd(n0, n1), n2);
    const __m128d scaled = _mm_add_pd(
        _mm_mul_pd(_mm_set1_pd(255.0), _mm_div_pd(sum, _mm_set1_pd(3.0))), _mm_set1_pd(255.0));
    const __m128d inside = _mm_and_pd(scaled, _mm_cmpge_pd(scaled, _mm_setzero_pd()));
    return _mm_cvtpd_epi32(_mm_min_pd(inside, _mm_set1_pd(kMapSize - 1)));
}

// Where the flat modes read the diffuse map: transposed, the row from x and the column
// from y.
[[gnu::always_inline]] inline uint32_t flatTexelIndex(const Float3& n0, const Float3& n1,
                                                      const Float3& n2) {
    const __m128i c = averageComponents(normalXY(n0), normalXY(n1), normalXY(n2));
    return uint32_t(_mm_cvtsi128_si32(c)) * kMapSize +
           uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(c, 4)));
}

// The plain line has no depth: it draws into the frame's pixels alone.
LineTarget lineTargetOf(RenderTarget target) {
    return {target.pixels, kFrameWidth};
}

// The plain line is not clipped: it is drawn only between two pixels of the frame.
void drawSimpleLine(ScreenPoint a, ScreenPoint b, LineTarget lines) {
    if (!isFramePixel(a) || !isFramePixel(b)) return;
    drawPlainLine(screenX(a), screenY(a), screenX(b), screenY(b), lines);
}

}  // namespace

TexCoord averageMapCoord(Float3 n0, Float3 n1, Float3 n2) {
    // The sum, division, scaling and offset stay in double; only the result is rounded.
    const __m128i c = averageComponents(normalXY(n0), normalXY(n1), normalXY(n2));
    return {uint16_t(_mm_cvtsi128_si32(c)), uint16_t(_mm_cvtsi128_si32(_mm_srli_si128(c, 4)))};
}

uint32_t flatFaceColour(Float3 n0, Float3 n1, Float3 n2, const uint32_t* diffuse) {
    return diffuse[flatTexelIndex(n0, n1, n2)] | kOpaque;
}

namespace {

// The room for the corners as an array of one mode's vertices. The mode decides what the
// room holds from frame to frame; beginning the vertices' lifetime writes nothing.
template <typename Vertex>
Vertex* cornerStore(std::byte* room, int count) {
    // The room comes from operator new, or is a static array aligned at least as well.
    static_assert(std::is_trivially_copyable_v<Vertex> && sizeof(Vertex) <= kCornerBytes &&
                  alignof(Vertex) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    std::uninitialized_default_construct_n(reinterpret_cast<Vertex*>(room), count);
    return std::launder(reinterpret_cast<Vertex*>(room));
}

// Every vertex's corner values for the frame, formed once rather than for each face that
// uses the vertex: they depend on the vertex alone.
template <typename Vertex, typename Form>
const Vertex* formVertices(const ProjectedVertex* vertices, int count, const CornerSources& src,
                           const FaceStores& stores, Form form) {
    Vertex* out = cornerStore<Vertex>(stores.corners, count);
    for (int i = 0; i < count; ++i) out[i] = form(vertices[i], i, src);
    return out;
}

void prefetch(const void* p) {
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
}

// The Gouraud modes' vertices, formed as formVertices does but with each vertex's diffuse
// colour: every vertex's texel position first, every texel asked for at once, then the
// texels. The map is larger than the cache, and the reads then overlap instead of waiting
// in turn; the map coordinate is formed once per vertex. `form(vertex, index, colour)`.
template <typename Vertex, typename Form>
const Vertex* formColouredVertices(const ProjectedVertex* vertices, int count,
                                   const CornerSources& src, const FaceStores& stores, Form form) {
    uint32_t* texelAt = stores.texelAt;
    for (int i = 0; i < count; ++i) {
        const TexCoord c = normalCoord(i, src);
        texelAt[i] = c.v * kMapSize + c.u;
        prefetch(src.diffuse + texelAt[i]);
    }
    Vertex* out = cornerStore<Vertex>(stores.corners, count);
    for (int i = 0; i < count; ++i) {
        out[i] = form(vertices[i], i, splitColour(src.diffuse[texelAt[i]]));
    }
    return out;
}

// The model store's faces whose corners leave no pixel to draw (most faces of a model of
// a million in this frame) stop before their corners are gathered and set up. The Mesh's
// faces, a few thousand, go to their drawers as they always have: there the test would
// cost more than the set-ups it saves.
template <typename FaceType, typename Vertex>
[[gnu::always_inline]] inline bool passedBy(const FaceType& f, const Vertex* corners,
                                            ColumnSteps steps = ColumnSteps::Truncated) {
    if constexpr (std::is_same_v<FaceType, ModelFace>) {
        return coversNoPixel(corners[f.a].p, corners[f.b].p, corners[f.c].p, steps);
    } else {
        return false;
    }
}

template <typename FaceType, typename Vertex, typename Draw>
void eachTriangle(const FaceListOf<FaceType>& list, const Vertex* corners, Draw draw,
                  ColumnSteps steps = ColumnSteps::Truncated) {
    eachFace(list, [&](const FaceType& f, int) {
        if (passedBy(f, corners, steps)) return;
        const Vertex v[3] = {corners[f.a], corners[f.b], corners[f.c]};
        draw(v);
    });
}

[[gnu::always_inline]] inline FlatVertex flatVertex(const ProjectedVertex& v, int,
                                                    const CornerSources&) {
    return {v.p, v.z};
}
[[gnu::always_inline]] inline FlatFloatVertex flatFloatVertex(const ProjectedVertex& v, int,
                                                              const CornerSources&) {
    return {v.p, v.zf};
}
[[gnu::always_inline]] inline TexturedLineEnd normalCoordLineVertex(const ProjectedVertex& v, int i,
                                                                    const CornerSources& src) {
    return texturedLineEnd(normalCoordVertex(v, i, src));
}
[[gnu::always_inline]] inline TexturedLineEnd texCoordLineVertex(const ProjectedVertex& v, int i,
                                                                 const CornerSources& src) {
    return texturedLineEnd(texCoordVertex(v, i, src));
}

// Where faceColours leaves a face passed by: no texel index reaches it, and no colour
// (each has its top byte set) is 0.
constexpr uint32_t kPassedByTexel = 0xFFFFFFFFu;
constexpr uint32_t kPassedByColour = 0;

// The flat modes' colour of every face, formed before any face is drawn: the texel
// positions first, each texel asked for at once, then the texels. The reads then overlap,
// where one read per face between two triangles would wait for the memory each time.
// Faces that will be skipped get no colour; those passed by get kPassedByColour.
template <typename FaceType, typename Vertex>
const uint32_t* faceColours(const FaceListOf<FaceType>& list, const Vertex* corners,
                            const CornerSources& src, const FaceStores& stores) {
    uint32_t* colours = stores.faceColours;
    const auto n = IndexBound<FaceType>(list.vertexCount);
    auto valid = [n](const FaceType& face) { return face.a < n && face.b < n && face.c < n; };
    for (int f = 0; f < list.faceCount; ++f) {
        const FaceType& face = list.faces[f];
        if (!valid(face)) continue;
        if (passedBy(face, corners)) {
            colours[f] = kPassedByTexel;
            continue;
        }
        colours[f] = flatTexelIndex(src.normals[face.a], src.normals[face.b], src.normals[face.c]);
        prefetch(src.diffuse + colours[f]);
    }
    for (int f = 0; f < list.faceCount; ++f) {
        if (!valid(list.faces[f])) continue;
        const uint32_t texel = colours[f];
        if (std::is_same_v<FaceType, ModelFace> && texel == kPassedByTexel) {
            colours[f] = kPassedByColour;
        } else {
            colours[f] = src.diffuse[texel] | kOpaque;
        }
    }
    return colours;
}

// A flat face's colour, or kPassedByColour for a face the colour pass passed by.
template <typename FaceType>
bool colourPassedBy(uint32_t colour) {
    if constexpr (std::is_same_v<FaceType, ModelFace>) {
        return colour == kPassedByColour;
    } else {
        return false;
    }
}

template <typename FaceType>
void drawFaces(const FrameFaces<FaceType>& frame, RenderMode mode) {
    const ProjectedVertex* vertices = frame.vertices;
    const int vertexCount = frame.vertexCount;
    const CornerSources src = frame.sources.corners;
    const FaceStores& stores = frame.stores;
    const RenderTarget target = frame.sources.target;
    const FaceListOf<FaceType> list{frame.faces, frame.faceCount, vertexCount};
    const uint32_t* highlight = frame.sources.highlight;
    const uint8_t* heights = frame.sources.heights;
    const uint32_t* tex = frame.sources.texture;
    // The mode is the same for the whole frame, so it picks one face loop.
    switch (mode) {
        case RenderMode::Points:
            return;
        case RenderMode::FlatShading: {
            const FlatVertex* v =
                formVertices<FlatVertex>(vertices, vertexCount, src, stores, flatVertex);
            const uint32_t* colours = faceColours(list, v, src, stores);
            eachFace(list, [&](const FaceType& f, int index) {
                if (colourPassedBy<FaceType>(colours[index])) return;
                const FlatVertex c[3] = {v[f.a], v[f.b], v[f.c]};
                drawFlatTriangle(c, colours[index], target);
            });
            return;
        }
        case RenderMode::GouraudShading: {
            auto form = [](const ProjectedVertex& v, int, Channels c) {
                return GouraudVertex{v.p, v.z, c.r, c.g, c.b};
            };
            eachTriangle(
                list, formColouredVertices<GouraudVertex>(vertices, vertexCount, src, stores, form),
                [&](const GouraudVertex* c) { drawGouraudTriangle(c, target); });
            return;
        }
        case RenderMode::SphericalEnvironment:
            eachTriangle(
                list,
                formVertices<TexturedVertex>(vertices, vertexCount, src, stores, normalCoordVertex),
                [&](const TexturedVertex* c) { drawTexturedTriangle(c, highlight, target); });
            return;
        case RenderMode::BumpMapping:
            eachTriangle(
                list, formVertices<BumpVertex>(vertices, vertexCount, src, stores, bumpVertex),
                [&](const BumpVertex* c) { drawBumpTriangle(c, highlight, heights, target); });
            return;
        case RenderMode::TextureMapping:
            eachTriangle(
                list,
                formVertices<TexturedVertex>(vertices, vertexCount, src, stores, texCoordVertex),
                [&](const TexturedVertex* c) { drawTexturedTriangle(c, tex, target); });
            return;
        case RenderMode::GouraudTexture: {
            auto form = [&src](const ProjectedVertex& v, int i, Channels c) {
                const TexCoord t = src.texCoords[i];
                return GouraudTexturedVertex{v.p, v.z, c.r, c.g, c.b, t.u, t.v};
            };
            eachTriangle(list,
                         formColouredVertices<GouraudTexturedVertex>(vertices, vertexCount, src,
                                                                     stores, form),
                         [&](const GouraudTexturedVertex* c) {
                             drawGouraudTexturedTriangle(c, tex, target);
                         });
            return;
        }
        case RenderMode::DoubleTexture:
            eachTriangle(
                list, formVertices<BumpVertex>(vertices, vertexCount, src, stores, bumpVertex),
                [&](const BumpVertex* c) { drawDoubleTextureTriangle(c, highlight, tex, target); });
            return;
        case RenderMode::BumpTexture:
            eachTriangle(
                list,
                formVertices<BumpTextureVertex>(vertices, vertexCount, src, stores,
                                                bumpTextureVertex),
                [&](const BumpTextureVertex* c) {
                    drawBumpTextureTriangle(c, highlight, heights, tex, target);
                },
                ColumnSteps::Rounded255);
            return;
        case RenderMode::GouraudLine: {
            auto form = [](const ProjectedVertex& v, int, Channels c) {
                return GouraudLineEnd{screenX(v.p), screenY(v.p), v.z, c.r, c.g, c.b};
            };
            drawGouraudLines(
                list,
                formColouredVertices<GouraudLineEnd>(vertices, vertexCount, src, stores, form),
                target);
            return;
        }
        case RenderMode::FlatFloatDepth: {
            const FlatFloatVertex* v =
                formVertices<FlatFloatVertex>(vertices, vertexCount, src, stores, flatFloatVertex);
            const uint32_t* colours = faceColours(list, v, src, stores);
            eachFace(list, [&](const FaceType& f, int index) {
                if (colourPassedBy<FaceType>(colours[index])) return;
                const FlatFloatVertex c[3] = {v[f.a], v[f.b], v[f.c]};
                drawFlatTriangleFloatDepth(c, colours[index], target);
            });
            return;
        }
        case RenderMode::TexturedLineEnvironment:
            drawTexturedLines(list,
                              formVertices<TexturedLineEnd>(vertices, vertexCount, src, stores,
                                                            normalCoordLineVertex),
                              highlight, target);
            return;
        case RenderMode::TexturedLine:
            drawTexturedLines(list,
                              formVertices<TexturedLineEnd>(vertices, vertexCount, src, stores,
                                                            texCoordLineVertex),
                              tex, target);
            return;
        case RenderMode::SimpleLine: {
            const LineTarget lines = lineTargetOf(target);
            eachFace(list, [&](const FaceType& f, int) {
                drawSimpleLine(vertices[f.a].p, vertices[f.b].p, lines);
            });
            return;
        }
    }
    // Any other value draws nothing.
}

}  // namespace

void drawFrameFaces(const FrameFaces<Face>& frame, RenderMode mode) {
    drawFaces(frame, mode);
}
void drawFrameFaces(const FrameFaces<ModelFace>& frame, RenderMode mode) {
    drawFaces(frame, mode);
}
