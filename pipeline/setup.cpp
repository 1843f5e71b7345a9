#include "pipeline/setup.h"

#include <emmintrin.h>

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

#include "pipeline/frame_testing.h"
#include "raster/hidden_faces.h"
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
    return {target.pixels, kFrameWidth, target.rows};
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
// room holds from frame to frame; beginning the lifetime of vertices first .. end - 1
// writes nothing.
template <typename Vertex>
Vertex* cornerStore(std::byte* room, int first, int end) {
    // The room comes from operator new, or is a static array aligned at least as well.
    static_assert(std::is_trivially_copyable_v<Vertex> && sizeof(Vertex) <= kCornerBytes &&
                  alignof(Vertex) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    std::uninitialized_default_construct_n(reinterpret_cast<Vertex*>(room) + first, end - first);
    return std::launder(reinterpret_cast<Vertex*>(room));
}

// The corners an earlier step formed for this frame.
template <typename Vertex>
const Vertex* formedCorners(std::byte* room) {
    return std::launder(reinterpret_cast<const Vertex*>(room));
}

// Vertices first .. end - 1's corner values for the frame, formed once rather than for
// each face that uses the vertex: they depend on the vertex alone.
template <typename Vertex, typename Form>
const Vertex* formVertices(const ProjectedVertex* vertices, int first, int end,
                           const CornerSources& src, const FaceStores& stores, Form form) {
    Vertex* out = cornerStore<Vertex>(stores.corners, first, end);
    for (int i = first; i < end; ++i) out[i] = form(vertices[i], i, src);
    return out;
}

template <typename Vertex, typename Form>
const Vertex* formVertices(const ProjectedVertex* vertices, int count, const CornerSources& src,
                           const FaceStores& stores, Form form) {
    return formVertices<Vertex>(vertices, 0, count, src, stores, form);
}

void prefetch(const void* p) {
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
}

// The Gouraud modes' vertices, formed as formVertices does but with each vertex's diffuse
// colour: every vertex's texel position first, every texel asked for at once, then the
// texels. The map is larger than the cache, and the reads then overlap instead of waiting
// in turn; the map coordinate is formed once per vertex. `form(vertex, index, colour)`.
template <typename Vertex, typename Form>
const Vertex* formColouredVertices(const ProjectedVertex* vertices, int first, int end,
                                   const CornerSources& src, const FaceStores& stores, Form form) {
    uint32_t* texelAt = stores.texelAt;
    for (int i = first; i < end; ++i) {
        const TexCoord c = normalCoord(i, src);
        texelAt[i] = c.v * kMapSize + c.u;
        prefetch(src.diffuse + texelAt[i]);
    }
    Vertex* out = cornerStore<Vertex>(stores.corners, first, end);
    for (int i = first; i < end; ++i) {
        out[i] = form(vertices[i], i, splitColour(src.diffuse[texelAt[i]]));
    }
    return out;
}

template <typename Vertex, typename Form>
const Vertex* formColouredVertices(const ProjectedVertex* vertices, int count,
                                   const CornerSources& src, const FaceStores& stores, Form form) {
    return formColouredVertices<Vertex>(vertices, 0, count, src, stores, form);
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

// The model store's faces that what the frame has drawn so far hides wholly: a big model's
// parts lie over one another. The Mesh's faces go to their drawers, as above. Depths are
// 24.8 but for the flat triangle's 16.16.
template <typename FaceType, typename Vertex>
[[gnu::always_inline]] inline bool hiddenAlready(const FaceType& f, const Vertex* corners,
                                                 ColumnSteps steps, RenderTarget target,
                                                 int depthBits = kFrac24_8) {
    if constexpr (std::is_same_v<FaceType, ModelFace>) {
        const Vertex &a = corners[f.a], &b = corners[f.b], &c = corners[f.c];
        return hiddenByDrawnDepths(a.p, b.p, c.p, a.z, b.z, c.z, depthBits, steps, target);
    } else {
        return false;
    }
}

template <typename FaceType, typename Vertex, typename Draw>
void eachTriangle(const FaceListOf<FaceType>& list, const Vertex* corners, Draw draw,
                  ColumnSteps steps, RenderTarget target) {
    eachFace(list, [&](const FaceType& f, int) {
        if (passedBy(f, corners, steps) || hiddenAlready(f, corners, steps, target)) return;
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
// Faces that will be skipped get no colour, or in the model store kPassedByColour, so that
// the second loop need not read the faces again; those passed by get kPassedByColour.
template <typename FaceType, typename Vertex>
const uint32_t* faceColours(const FaceListOf<FaceType>& list, const Vertex* corners,
                            const CornerSources& src, const FaceStores& stores, int first,
                            int end) {
    uint32_t* colours = stores.faceColours;
    const auto n = IndexBound<FaceType>(list.vertexCount);
    auto valid = [n](const FaceType& face) { return face.a < n && face.b < n && face.c < n; };
    constexpr bool kModel = std::is_same_v<FaceType, ModelFace>;
    for (int f = first; f < end; ++f) {
        const FaceType& face = list.faces[f];
        if (!valid(face)) {
            if constexpr (kModel) colours[f] = kPassedByTexel;
            continue;
        }
        if (passedBy(face, corners)) {
            colours[f] = kPassedByTexel;
            continue;
        }
        colours[f] = flatTexelIndex(src.normals[face.a], src.normals[face.b], src.normals[face.c]);
        prefetch(src.diffuse + colours[f]);
    }
    for (int f = first; f < end; ++f) {
        if (!kModel && !valid(list.faces[f])) continue;
        const uint32_t texel = colours[f];
        if (kModel && texel == kPassedByTexel) {
            colours[f] = kPassedByColour;
        } else {
            colours[f] = src.diffuse[texel] | kOpaque;
        }
    }
    return colours;
}

template <typename FaceType, typename Vertex>
const uint32_t* faceColours(const FaceListOf<FaceType>& list, const Vertex* corners,
                            const CornerSources& src, const FaceStores& stores) {
    return faceColours(list, corners, src, stores, 0, list.faceCount);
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

// Which faces a frame's face loops draw: every one (forming the corners and colours on
// the way, as drawFrameFaces does), or those whose rows touch one band, from corners and
// colours formed earlier.
struct EveryFace {
    static constexpr bool kBanded = false;
};
// A face's first band in the high half, its bands less one in the low half.
constexpr bool touchesBand(uint32_t bands, uint32_t band) {
    return band - (bands >> 16) <= (bands & 0xFFFF);
}

struct BandFaces {
    static constexpr bool kBanded = true;
    const uint32_t* faceBands;
    const uint32_t* entries;
    const BandLists* lists;
    uint32_t band;

    // draw(face, index) for the band's faces in order: the part's list, or where the part
    // has none, its faces that touch the band.
    template <typename FaceType, typename Draw>
    [[gnu::always_inline]] inline void each(const FaceListOf<FaceType>& list, Draw draw) const {
        for (int part = 0; part < lists->parts; ++part) {
            if (lists->listed[part]) {
                const uint32_t* f = entries + lists->start[part][band];
                const uint32_t* end = f + lists->count[part][band];
                for (; f != end; ++f) draw(list.faces[*f], int(*f));
                continue;
            }
            const int first = lists->partFirst(list.faceCount, part);
            const int end = lists->partFirst(list.faceCount, part + 1);
            const auto n = IndexBound<FaceType>(list.vertexCount);
            for (int f = first; f < end; ++f) {
                const FaceType& face = list.faces[f];
                if (face.a >= n || face.b >= n || face.c >= n) continue;
                if (touchesBand(faceBands[f], band)) draw(face, f);
            }
        }
    }
};

// A face of no band: its first band lies past every band there can be.
constexpr uint32_t kNoBands = 0xFFFF0000u;

template <typename Filter, typename FaceType, typename Draw>
[[gnu::always_inline]] inline void eachFaceOf(const FaceListOf<FaceType>& list, Filter keep,
                                              Draw draw) {
    if constexpr (Filter::kBanded) {
        keep.each(list, draw);
    } else {
        eachFace(list, draw);
    }
}

template <typename Filter, typename FaceType, typename Vertex, typename Draw>
void eachTriangleOf(const FaceListOf<FaceType>& list, Filter keep, const Vertex* corners,
                    RenderTarget target, Draw draw, ColumnSteps steps = ColumnSteps::Truncated) {
    if constexpr (Filter::kBanded) {
        // The faces that cover no pixel are in no band (formBands).
        eachFaceOf(list, keep, [&](const FaceType& f, int) {
            if (hiddenAlready(f, corners, steps, target)) return;
            const Vertex v[3] = {corners[f.a], corners[f.b], corners[f.c]};
            draw(v);
        });
    } else {
        eachTriangle(list, corners, draw, steps, target);
    }
}

// The corners of the frame: formed here when every face is drawn, else read.
template <typename Vertex, typename Filter, typename Form>
const Vertex* cornersFor(Filter, const ProjectedVertex* vertices, int count,
                         const CornerSources& src, const FaceStores& stores, Form form) {
    if constexpr (Filter::kBanded) {
        return formedCorners<Vertex>(stores.corners);
    } else {
        return formVertices<Vertex>(vertices, count, src, stores, form);
    }
}
template <typename Vertex, typename Filter, typename Form>
const Vertex* colouredCornersFor(Filter, const ProjectedVertex* vertices, int count,
                                 const CornerSources& src, const FaceStores& stores, Form form) {
    if constexpr (Filter::kBanded) {
        return formedCorners<Vertex>(stores.corners);
    } else {
        return formColouredVertices<Vertex>(vertices, count, src, stores, form);
    }
}
template <typename Filter, typename FaceType, typename Vertex>
const uint32_t* faceColoursFor(Filter, const FaceListOf<FaceType>& list, const Vertex* corners,
                               const CornerSources& src, const FaceStores& stores) {
    if constexpr (Filter::kBanded) {
        return stores.faceColours;
    } else {
        return faceColours(list, corners, src, stores);
    }
}

constexpr auto kGouraudForm = [](const ProjectedVertex& v, int, Channels c) {
    return GouraudVertex{v.p, v.z, c.r, c.g, c.b};
};
constexpr auto kGouraudLineForm = [](const ProjectedVertex& v, int, Channels c) {
    return GouraudLineEnd{screenX(v.p), screenY(v.p), v.z, c.r, c.g, c.b};
};
auto gouraudTexturedForm(const CornerSources& src) {
    return [&src](const ProjectedVertex& v, int i, Channels c) {
        const TexCoord t = src.texCoords[i];
        return GouraudTexturedVertex{v.p, v.z, c.r, c.g, c.b, t.u, t.v};
    };
}

template <typename Filter, typename FaceType>
void drawFaces(const FrameFaces<FaceType>& frame, RenderMode mode, Filter keep) {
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
                cornersFor<FlatVertex>(keep, vertices, vertexCount, src, stores, flatVertex);
            const uint32_t* colours = faceColoursFor(keep, list, v, src, stores);
            eachFaceOf(list, keep, [&](const FaceType& f, int index) {
                if (colourPassedBy<FaceType>(colours[index])) return;
                if (hiddenAlready(f, v, ColumnSteps::Truncated, target, kFrac16_16)) return;
                const FlatVertex c[3] = {v[f.a], v[f.b], v[f.c]};
                drawFlatTriangle(c, colours[index], target);
            });
            return;
        }
        case RenderMode::GouraudShading:
            eachTriangleOf(list, keep,
                           colouredCornersFor<GouraudVertex>(keep, vertices, vertexCount, src,
                                                             stores, kGouraudForm),
                           target, [&](const GouraudVertex* c) { drawGouraudTriangle(c, target); });
            return;
        case RenderMode::SphericalEnvironment:
            eachTriangleOf(list, keep,
                           cornersFor<TexturedVertex>(keep, vertices, vertexCount, src, stores,
                                                      normalCoordVertex),
                           target, [&](const TexturedVertex* c) {
                               drawTexturedTriangle(c, highlight, target);
                           });
            return;
        case RenderMode::BumpMapping:
            eachTriangleOf(
                list, keep,
                cornersFor<BumpVertex>(keep, vertices, vertexCount, src, stores, bumpVertex),
                target,
                [&](const BumpVertex* c) { drawBumpTriangle(c, highlight, heights, target); });
            return;
        case RenderMode::TextureMapping:
            eachTriangleOf(list, keep,
                           cornersFor<TexturedVertex>(keep, vertices, vertexCount, src, stores,
                                                      texCoordVertex),
                           target,
                           [&](const TexturedVertex* c) { drawTexturedTriangle(c, tex, target); });
            return;
        case RenderMode::GouraudTexture:
            eachTriangleOf(list, keep,
                           colouredCornersFor<GouraudTexturedVertex>(
                               keep, vertices, vertexCount, src, stores, gouraudTexturedForm(src)),
                           target, [&](const GouraudTexturedVertex* c) {
                               drawGouraudTexturedTriangle(c, tex, target);
                           });
            return;
        case RenderMode::DoubleTexture:
            eachTriangleOf(
                list, keep,
                cornersFor<BumpVertex>(keep, vertices, vertexCount, src, stores, bumpVertex),
                target,
                [&](const BumpVertex* c) { drawDoubleTextureTriangle(c, highlight, tex, target); });
            return;
        case RenderMode::BumpTexture:
            eachTriangleOf(
                list, keep,
                cornersFor<BumpTextureVertex>(keep, vertices, vertexCount, src, stores,
                                              bumpTextureVertex),
                target,
                [&](const BumpTextureVertex* c) {
                    drawBumpTextureTriangle(c, highlight, heights, tex, target);
                },
                ColumnSteps::Rounded255);
            return;
        case RenderMode::GouraudLine: {
            const GouraudLineEnd* ends = colouredCornersFor<GouraudLineEnd>(
                keep, vertices, vertexCount, src, stores, kGouraudLineForm);
            if constexpr (Filter::kBanded) {
                eachFaceOf(list, keep, [&](const FaceType& f, int) {
                    drawGouraudLine(ends[f.a], ends[f.b], target);
                });
            } else {
                drawGouraudLines(list, ends, target);
            }
            return;
        }
        case RenderMode::FlatFloatDepth: {
            const FlatFloatVertex* v = cornersFor<FlatFloatVertex>(keep, vertices, vertexCount, src,
                                                                   stores, flatFloatVertex);
            const uint32_t* colours = faceColoursFor(keep, list, v, src, stores);
            eachFaceOf(list, keep, [&](const FaceType& f, int index) {
                if (colourPassedBy<FaceType>(colours[index])) return;
                const FlatFloatVertex c[3] = {v[f.a], v[f.b], v[f.c]};
                drawFlatTriangleFloatDepth(c, colours[index], target);
            });
            return;
        }
        case RenderMode::TexturedLineEnvironment:
        case RenderMode::TexturedLine: {
            const bool environment = mode == RenderMode::TexturedLineEnvironment;
            const TexturedLineEnd* ends =
                environment ? cornersFor<TexturedLineEnd>(keep, vertices, vertexCount, src, stores,
                                                          normalCoordLineVertex)
                            : cornersFor<TexturedLineEnd>(keep, vertices, vertexCount, src, stores,
                                                          texCoordLineVertex);
            const uint32_t* map = environment ? highlight : tex;
            if constexpr (Filter::kBanded) {
                eachFaceOf(list, keep, [&](const FaceType& f, int) {
                    drawTexturedLine(ends[f.a], ends[f.b], map, target);
                });
            } else {
                drawTexturedLines(list, ends, map, target);
            }
            return;
        }
        case RenderMode::SimpleLine: {
            const LineTarget lines = lineTargetOf(target);
            eachFaceOf(list, keep, [&](const FaceType& f, int) {
                drawSimpleLine(vertices[f.a].p, vertices[f.b].p, lines);
            });
            return;
        }
    }
    // Any other value draws nothing.
}

// The corner values of vertices first .. end - 1 in `mode`.
template <typename FaceType>
void formCorners(const FrameFaces<FaceType>& frame, RenderMode mode, int first, int end) {
    const ProjectedVertex* vertices = frame.vertices;
    const CornerSources& src = frame.sources.corners;
    const FaceStores& stores = frame.stores;
    switch (mode) {
        case RenderMode::Points:
        case RenderMode::SimpleLine:
            return;
        case RenderMode::FlatShading:
            formVertices<FlatVertex>(vertices, first, end, src, stores, flatVertex);
            return;
        case RenderMode::GouraudShading:
            formColouredVertices<GouraudVertex>(vertices, first, end, src, stores, kGouraudForm);
            return;
        case RenderMode::SphericalEnvironment:
            formVertices<TexturedVertex>(vertices, first, end, src, stores, normalCoordVertex);
            return;
        case RenderMode::BumpMapping:
        case RenderMode::DoubleTexture:
            formVertices<BumpVertex>(vertices, first, end, src, stores, bumpVertex);
            return;
        case RenderMode::TextureMapping:
            formVertices<TexturedVertex>(vertices, first, end, src, stores, texCoordVertex);
            return;
        case RenderMode::GouraudTexture:
            formColouredVertices<GouraudTexturedVertex>(vertices, first, end, src, stores,
                                                        gouraudTexturedForm(src));
            return;
        case RenderMode::BumpTexture:
            formVertices<BumpTextureVertex>(vertices, first, end, src, stores, bumpTextureVertex);
            return;
        case RenderMode::GouraudLine:
            formColouredVertices<GouraudLineEnd>(vertices, first, end, src, stores,
                                                 kGouraudLineForm);
            return;
        case RenderMode::FlatFloatDepth:
            formVertices<FlatFloatVertex>(vertices, first, end, src, stores, flatFloatVertex);
            return;
        case RenderMode::TexturedLineEnvironment:
            formVertices<TexturedLineEnd>(vertices, first, end, src, stores, normalCoordLineVertex);
            return;
        case RenderMode::TexturedLine:
            formVertices<TexturedLineEnd>(vertices, first, end, src, stores, texCoordLineVertex);
            return;
    }
}

bool isLineMode(RenderMode mode) {
    return mode == RenderMode::GouraudLine || mode == RenderMode::TexturedLineEnvironment ||
           mode == RenderMode::TexturedLine || mode == RenderMode::SimpleLine;
}

// The bands holding rows lo .. hi (in either order of the bands' count), kNoBands when
// none of them is a row of the frame.
uint32_t bandsOfRows(int32_t lo, int32_t hi, const FrameBands& bands) {
    if (hi < 0 || lo >= kFrameHeight || hi < lo) return kNoBands;
    const uint32_t first = bands.bandOfRow[lo < 0 ? 0 : lo];
    const uint32_t last = bands.bandOfRow[hi >= kFrameHeight ? kFrameHeight - 1 : hi];
    return first << 16 | (last - first);
}

// A triangle draws rows y1 .. y3 - 1 of its ordered corners, a line the rows of its two
// ends and those between.
template <typename FaceType>
void formBands(const FrameFaces<FaceType>& frame, RenderMode mode, const FrameBands& bands,
               int first, int end) {
    const ProjectedVertex* v = frame.vertices;
    const auto n = IndexBound<FaceType>(frame.vertexCount);
    uint32_t* faceBands = frame.stores.faceBands;
    const bool lines = isLineMode(mode);
    const bool flat = mode == RenderMode::FlatShading || mode == RenderMode::FlatFloatDepth;
    const ColumnSteps steps =
        mode == RenderMode::BumpTexture ? ColumnSteps::Rounded255 : ColumnSteps::Truncated;
    for (int f = first; f < end; ++f) {
        const FaceType& face = frame.faces[f];
        if (face.a >= n || face.b >= n || face.c >= n) {
            faceBands[f] = kNoBands;
            continue;
        }
        const int32_t ya = screenY(v[face.a].p), yb = screenY(v[face.b].p);
        if (lines) {
            faceBands[f] = bandsOfRows(std::min(ya, yb), std::max(ya, yb), bands);
            continue;
        }
        // The model store's faces that cover no pixel go to no band, so that no band lists
        // them or looks at their corners again; the flat modes' colours have told them.
        if constexpr (std::is_same_v<FaceType, ModelFace>) {
            const bool passed = flat ? frame.stores.faceColours[f] == kPassedByColour
                                     : coversNoPixel(v[face.a].p, v[face.b].p, v[face.c].p, steps);
            if (passed) {
                faceBands[f] = kNoBands;
                continue;
            }
        }
        const int32_t yc = screenY(v[face.c].p);
        faceBands[f] = bandsOfRows(std::min({ya, yb, yc}), std::max({ya, yb, yc}) - 1, bands);
    }
}

// The part's lists: the faces of each band counted, the part's room shared out by the
// counts, then filled in order.
void listBands(const uint32_t* faceBands, int first, int end, uint32_t room, uint32_t roomEnd,
               BandLists& lists, int part, uint32_t* entries) {
    uint32_t* count = lists.count[part];
    uint32_t* start = lists.start[part];
    std::fill_n(count, lists.bands, 0u);
    uint32_t total = 0;
    for (int f = first; f < end; ++f) {
        const uint32_t bands = faceBands[f];
        if (bands == kNoBands) continue;
        const uint32_t firstBand = bands >> 16, last = firstBand + (bands & 0xFFFF);
        for (uint32_t b = firstBand; b <= last; ++b) ++count[b];
        total += last - firstBand + 1;
    }
    lists.listed[part] = total <= roomEnd - room;
    if (!lists.listed[part]) return;
    for (int b = 0; b < lists.bands; ++b) {
        start[b] = room;
        room += count[b];
        count[b] = 0;
    }
    for (int f = first; f < end; ++f) {
        const uint32_t bands = faceBands[f];
        if (bands == kNoBands) continue;
        const uint32_t firstBand = bands >> 16, last = firstBand + (bands & 0xFFFF);
        for (uint32_t b = firstBand; b <= last; ++b) entries[start[b] + count[b]++] = uint32_t(f);
    }
}

template <typename FaceType>
void formFaceBandsOf(const FrameFaces<FaceType>& frame, RenderMode mode, const FrameBands& bands,
                     BandLists& lists, int part) {
    const int first = lists.partFirst(frame.faceCount, part);
    const int end = lists.partFirst(frame.faceCount, part + 1);
    const FaceListOf<FaceType> list{frame.faces, frame.faceCount, frame.vertexCount};
    const FaceStores& stores = frame.stores;
    const CornerSources& src = frame.sources.corners;
    if (mode == RenderMode::FlatShading) {
        faceColours(list, formedCorners<FlatVertex>(stores.corners), src, stores, first, end);
    } else if (mode == RenderMode::FlatFloatDepth) {
        faceColours(list, formedCorners<FlatFloatVertex>(stores.corners), src, stores, first, end);
    }
    formBands(frame, mode, bands, first, end);
    listBands(stores.faceBands, first, end,
              BandLists::roomFirst(frame.faceCount, part, lists.parts),
              BandLists::roomFirst(frame.faceCount, part + 1, lists.parts), lists, part,
              stores.bandLists);
}

}  // namespace

void drawFrameFaces(const FrameFaces<Face>& frame, RenderMode mode) {
    drawFaces(frame, mode, EveryFace{});
}
void drawFrameFaces(const FrameFaces<ModelFace>& frame, RenderMode mode) {
    drawFaces(frame, mode, EveryFace{});
}

void FrameBands::split(int bands, RowBand drawnRows) {
    drawn.first = std::clamp(drawnRows.first, 0, kFrameHeight - 1);
    drawn.end = std::clamp(drawnRows.end, drawn.first + 1, kFrameHeight);
    count = std::clamp(bands, 1, drawn.end - drawn.first);
    const int rowCount = drawn.end - drawn.first;
    for (int band = 0; band <= count; ++band) {
        firstRow[band] = uint16_t(drawn.first + band * rowCount / count);
    }
    for (int band = 0; band < count; ++band) {
        const RowBand r = rows(band);
        for (int y = r.first; y < r.end; ++y) bandOfRow[y] = uint16_t(band);
    }
}

void FrameBands::splitByWork(int bands, RowBand drawnRows, const uint32_t* rowWork) {
    split(bands, drawnRows);
    // 675 rows of at most 2^20 + 1 each sum well within 64 bits.
    uint64_t total = 0;
    for (int y = drawn.first; y < drawn.end; ++y) total += uint64_t(rowWork[y]) + 1;
    // Band k begins at the first row whose work before it reaches k / count of the whole,
    // with a row at least for it and for each band after it.
    uint64_t before = 0;
    int y = drawn.first;
    for (int band = 1; band < count; ++band) {
        const uint64_t target = total * uint64_t(band) / uint64_t(count);
        const int lowest = firstRow[band - 1] + 1, highest = drawn.end - (count - band);
        while (y < highest && (y < lowest || before < target)) {
            before += uint64_t(rowWork[y]) + 1;
            ++y;
        }
        firstRow[band] = uint16_t(y);
    }
    for (int band = 0; band < count; ++band) {
        const RowBand r = rows(band);
        for (int row = r.first; row < r.end; ++row) bandOfRow[row] = uint16_t(band);
    }
}

void formFrameCorners(const FrameFaces<Face>& frame, RenderMode mode, int first, int end) {
    formCorners(frame, mode, first, end);
}
void formFrameCorners(const FrameFaces<ModelFace>& frame, RenderMode mode, int first, int end) {
    formCorners(frame, mode, first, end);
}
void formFaceBands(const FrameFaces<Face>& frame, RenderMode mode, const FrameBands& bands,
                   BandLists& lists, int part) {
    formFaceBandsOf(frame, mode, bands, lists, part);
}
void formFaceBands(const FrameFaces<ModelFace>& frame, RenderMode mode, const FrameBands& bands,
                   BandLists& lists, int part) {
    formFaceBandsOf(frame, mode, bands, lists, part);
}
void drawBandFaces(const FrameFaces<Face>& frame, RenderMode mode, const BandLists& lists,
                   int band) {
    drawFaces(frame, mode,
              BandFaces{frame.stores.faceBands, frame.stores.bandLists, &lists, uint32_t(band)});
}
void drawBandFaces(const FrameFaces<ModelFace>& frame, RenderMode mode, const BandLists& lists,
                   int band) {
    drawFaces(frame, mode,
              BandFaces{frame.stores.faceBands, frame.stores.bandLists, &lists, uint32_t(band)});
}
