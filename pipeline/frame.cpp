#include "pipeline/frame.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <type_traits>

#include "pipeline/frame_testing.h"
#include "pipeline/worker_pool.h"
#include "raster/face_list.h"
#include "scene/mesh.h"
#include "scene/rounding.h"
#include "shading/lightmaps.h"
#include "shading/texture.h"
#include "shading/trail.h"

namespace {

// The frame's stores for the Mesh, rewritten by every frame; all zero at process start.
struct FrameStores {
    Float3 rotatedVertices[kMaxVertices];
    Float3 rotatedNormals[kMaxVertices];
    ProjectedVertex projected[kMaxVertices];
    // Points: which vertices lie inside the frame, and which some face plots.
    uint8_t inside[kMaxVertices];
    uint8_t plotted[kMaxVertices];
    // The faces' set-up (pipeline/setup.h).
    alignas(16) std::byte corners[kMaxVertices * kCornerBytes];
    uint32_t texelAt[kMaxVertices];
    uint32_t faceColours[kMaxFaces];
    uint32_t faceBands[kMaxFaces];
    uint32_t bandLists[bandListRoom(kMaxFaces)];
};
FrameStores stores;

// The same stores for the model store, sized with it (makeRoomForModel), never by a frame.
struct ModelFrameStores {
    std::unique_ptr<Float3[]> rotatedVertices, rotatedNormals;
    std::unique_ptr<ProjectedVertex[]> projected;
    std::unique_ptr<uint8_t[]> inside, plotted;
    std::unique_ptr<std::byte[]> corners;
    std::unique_ptr<uint32_t[]> texelAt, faceColours, faceBands, bandLists;
    uint32_t vertexCapacity = 0, faceCapacity = 0;
};
ModelFrameStores modelStores;

// One store's frame stores, whichever store is drawn.
struct FrameArrays {
    Float3* rotatedVertices;
    Float3* rotatedNormals;
    ProjectedVertex* projected;
    uint8_t* inside;
    uint8_t* plotted;
    FaceStores faces;
    uint32_t vertexCapacity, faceCapacity;
};

FrameArrays meshArrays() {
    return {
        stores.rotatedVertices,
        stores.rotatedNormals,
        stores.projected,
        stores.inside,
        stores.plotted,
        {stores.corners, stores.texelAt, stores.faceColours, stores.faceBands, stores.bandLists},
        kMaxVertices,
        kMaxFaces};
}

FrameArrays arraysOf(const ModelFrameStores& m) {
    return {m.rotatedVertices.get(),
            m.rotatedNormals.get(),
            m.projected.get(),
            m.inside.get(),
            m.plotted.get(),
            {m.corners.get(), m.texelAt.get(), m.faceColours.get(), m.faceBands.get(),
             m.bandLists.get()},
            m.vertexCapacity,
            m.faceCapacity};
}

FrameArrays modelArrays() {
    return arraysOf(modelStores);
}

FrameArrays shownArrays() {
    return shownStore() == ShownStore::Model ? modelArrays() : meshArrays();
}

template <typename T>
std::unique_ptr<T[]> allocate(std::size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count == 0 ? 1 : count]);
}

// Stores for `vertices` and `faces`, each null where its memory cannot be had.
ModelFrameStores allocateStores(uint32_t vertices, uint32_t faces) {
    return {allocate<Float3>(vertices),
            allocate<Float3>(vertices),
            allocate<ProjectedVertex>(vertices),
            allocate<uint8_t>(vertices),
            allocate<uint8_t>(vertices),
            allocate<std::byte>(std::size_t(vertices) * kCornerBytes),
            allocate<uint32_t>(vertices),
            allocate<uint32_t>(faces),
            allocate<uint32_t>(faces),
            allocate<uint32_t>(bandListRoom(faces)),
            vertices,
            faces};
}

bool allAllocated(const ModelFrameStores& s) {
    return s.rotatedVertices && s.rotatedNormals && s.projected && s.inside && s.plotted &&
           s.corners && s.texelAt && s.faceColours && s.faceBands && s.bandLists;
}

constexpr uint32_t kPointColour = 0xFFFFFFFFu;

// Rotation step per frame, one unit in the last place below the float nearest pi/128.
constexpr uint32_t kAngleStepBits = 0x3CC90FDAu;

// The fixed 10-degree turn about x of the built-in shape and the lathe.
constexpr uint32_t kFixedCosBBits = 0x3F7C1C5Cu;
constexpr uint32_t kFixedSinBBits = 0x3E31D0D4u;

// The C library's block fills run at about twice the speed of a 16-byte store loop on
// buffers of this size; the wide-character fill writes 32-bit words, as wide characters
// are here.
static_assert(sizeof(wchar_t) == sizeof(uint32_t));

void fillWords(uint32_t* words, uint32_t value) {
    std::wmemset(reinterpret_cast<wchar_t*>(words), wchar_t(value), kFramePixels);
}

// Where the points land: columns 1..1199 and rows 1..674, column 0 and row 0 never.
bool strictlyInsideFrame(int16_t x, int16_t y) {
    return x > 0 && x < kFrameWidth && y > 0 && y < kFrameHeight;
}

// The points of every face, one store per plotted vertex. A face plots its corners in
// order up to the first one off screen (others sharing its later corners may still plot
// them); every plot stores the same white, so marking the vertices that some face plots
// and then storing each once gives the frame that plotting face by face gives, with a
// sixth of the stores into the frame.
template <typename FaceType>
void plotFaces(const ProjectedVertex* vertices, int vertexCount, const FaceType* faces,
               int faceCount, const FrameArrays& a, uint32_t* pixels) {
    uint8_t* inside = a.inside;
    uint8_t* plotted = a.plotted;
    for (int i = 0; i < vertexCount; ++i) {
        inside[i] = strictlyInsideFrame(screenX(vertices[i].p), screenY(vertices[i].p));
        plotted[i] = 0;
    }
    const auto n = IndexBound<FaceType>(vertexCount);
    for (int f = 0; f < faceCount; ++f) {
        // A copy: the marks are bytes, which may alias the faces for all the compiler knows.
        const FaceType face = faces[f];
        if (face.a >= n || face.b >= n || face.c >= n) continue;
        const uint8_t first = inside[face.a];
        const uint8_t second = first & inside[face.b];
        plotted[face.a] |= first;
        plotted[face.b] |= second;
        plotted[face.c] |= second & inside[face.c];
    }
    for (int i = 0; i < vertexCount; ++i) {
        if (plotted[i])
            pixels[screenY(vertices[i].p) * kFrameWidth + screenX(vertices[i].p)] = kPointColour;
    }
}

}  // namespace

void clearFrame(bool trail) {
    // With the trail on, the previous frame stays and fades instead.
    if (trail) {
        trailPass(frameBuffer(), 1);
        return;
    }
    fillWords(frameBuffer(), 0);
}

void clearDepth(RenderMode mode) {
    fillWords(reinterpret_cast<uint32_t*>(depthBuffer()), renderModeInfo(mode).depthClear);
}

Rotation frameRotation(uint32_t frameCounter, Tilt tilt) {
    // An 8-bit counter times a float is exact in double.
    const double a = double(frameCounter) * double(std::bit_cast<float>(kAngleStepBits));
    Rotation r{float(std::cos(a)), float(std::sin(a)), 0.0f, 0.0f};
    if (tilt == Tilt::Tumbling) {
        const double b = 2.0 * a;
        r.cosB = float(std::cos(b));
        r.sinB = float(std::sin(b));
    } else {
        r.cosB = std::bit_cast<float>(kFixedCosBBits);
        r.sinB = std::bit_cast<float>(kFixedSinBBits);
    }
    return r;
}

Float3 rotatePoint(Float3 p, const Rotation& r) {
    // Each coordinate is two exact products and a sum in double, rounded to float once;
    // z1 goes into the second turn already rounded.
    const float y1 = float(double(p.y) * r.cosB + double(p.z) * r.sinB);
    const float z1 = float(double(p.z) * r.cosB - double(p.y) * r.sinB);
    const float x2 = float(double(p.x) * r.cosA - double(z1) * r.sinA);
    const float z2 = float(double(p.x) * r.sinA + double(z1) * r.cosA);
    return {x2, y1, z2};
}

void rotatePoints(const Float3* in, Float3* out, int count, const Rotation& r) {
    // rotatePoint with both coordinates of a turn in the two lanes of one double vector:
    // the same exact products, the same sums (a - b is a + (-b) to the bit) and the same
    // rounding to float.
    const __m128d cosB = _mm_set1_pd(r.cosB);
    const __m128d sinBNegSinB = _mm_set_pd(-double(r.sinB), r.sinB);
    const __m128d cosASinA = _mm_set_pd(r.sinA, r.cosA);
    const __m128d negSinACosA = _mm_set_pd(r.cosA, -double(r.sinA));
    for (int i = 0; i < count; ++i) {
        const Float3 p = in[i];
        // About x: (y1, z1) = (y cos b + z sin b, z cos b - y sin b).
        const __m128d yz = _mm_set_pd(p.z, p.y);
        const __m128d zy = _mm_shuffle_pd(yz, yz, 1);
        const __m128 yz1 =
            _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(yz, cosB), _mm_mul_pd(zy, sinBNegSinB)));
        // About y, from the rounded z1: (x2, z2) = (x cos a - z1 sin a, x sin a + z1 cos a).
        const __m128d z1 = _mm_unpackhi_pd(_mm_cvtps_pd(yz1), _mm_cvtps_pd(yz1));
        const __m128d x = _mm_set1_pd(p.x);
        const __m128 xz2 =
            _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(x, cosASinA), _mm_mul_pd(z1, negSinACosA)));
        out[i] = {_mm_cvtss_f32(xz2), _mm_cvtss_f32(yz1),
                  _mm_cvtss_f32(_mm_shuffle_ps(xz2, xz2, 1))};
    }
}

TurnMatrix spinTurn(const Rotation& r, Spin spin) {
    const double ca = r.cosA, sa = r.sinA;
    if (spin != Spin::Tumble) return {{{ca, 0, -sa}, {0, 1, 0}, {sa, 0, ca}}};
    // rotatePoint's two turns as one: about y by a times about x by b.
    const double cb = r.cosB, sb = r.sinB;
    return {{{ca, sa * sb, -sa * cb}, {0, cb, sb}, {sa, -ca * sb, ca * cb}}};
}

FrameTurn frameTurn(const FrameParams& params) {
    FrameTurn turn{false, frameRotation(params.frameCounter, params.tilt), kIdentityTurn};
    if (isCounterTurnOnly(params.view)) return turn;
    turn.composed = true;
    turn.matrix =
        params.view.user * spinTurn(turn.rotation, params.view.spin) * upAxisTurn(params.view.up);
    return turn;
}

Float3 turnPoint(Float3 p, const TurnMatrix& t) {
    auto row = [&p](const double* m) {
        return float(m[0] * double(p.x) + m[1] * double(p.y) + m[2] * double(p.z));
    };
    return {row(t.m[0]), row(t.m[1]), row(t.m[2])};
}

void rotatePoints(const Float3* in, Float3* out, int count, const TurnMatrix& t) {
    // turnPoint with the x and y rows in the two lanes: the same products, summed in the
    // same order, rounded once.
    const __m128d column0 = _mm_set_pd(t.m[1][0], t.m[0][0]);
    const __m128d column1 = _mm_set_pd(t.m[1][1], t.m[0][1]);
    const __m128d column2 = _mm_set_pd(t.m[1][2], t.m[0][2]);
    const double* z = t.m[2];
    for (int i = 0; i < count; ++i) {
        const Float3 p = in[i];
        const double x = p.x, y = p.y, w = p.z;
        const __m128d xy = _mm_add_pd(
            _mm_add_pd(_mm_mul_pd(column0, _mm_set1_pd(x)), _mm_mul_pd(column1, _mm_set1_pd(y))),
            _mm_mul_pd(column2, _mm_set1_pd(w)));
        const __m128 xy1 = _mm_cvtpd_ps(xy);
        out[i] = {_mm_cvtss_f32(xy1), _mm_cvtss_f32(_mm_shuffle_ps(xy1, xy1, 1)),
                  float(z[0] * x + z[1] * y + z[2] * w)};
    }
}

void turnPoints(const Float3* in, Float3* out, int count, const FrameTurn& turn) {
    if (turn.composed) {
        rotatePoints(in, out, count, turn.matrix);
    } else {
        rotatePoints(in, out, count, turn.rotation);
    }
}

ProjectedVertex projectVertex(Float3 v, const FrameParams& params) {
    // A float times a float is exact in double; the offset sum is rounded once.
    const double scale = params.scale;
    const double z = double(v.z) * scale + params.depthOffset;
    return {packScreenPoint(roundToShort(double(v.x) * scale + params.centreX),
                            roundToShort(double(v.y) * scale + params.centreY)),
            roundToShort(z), float(z)};
}

namespace {

void projectVertices(const Float3* rotated, ProjectedVertex* out, int count,
                     const FrameParams& params) {
    for (int i = 0; i < count; ++i) out[i] = projectVertex(rotated[i], params);
}

}  // namespace

void clearFrameBuffers(const FrameParams& params) {
    clearFrame(params.trail);
    clearDepth(params.mode);
}

namespace {

template <typename Store>
DrawSources sourcesOf(const Store& m, const FrameArrays& a) {
    return {{a.rotatedNormals, m.texCoords, diffuseMap()},
            highlightMap(),
            texture(),
            heightMap(),
            frameTarget()};
}

// The frame from one store: the same steps, and the same code, for the Mesh's 16-bit faces
// and the model store's 32-bit ones.
// The store's vertices and normals turned and its vertices projected into `a`; gives the
// vertex count, which the capacities bound so that no mesh can make the frame leave the
// stores.
template <typename Store>
int turnAndProject(const Store& m, const FrameArrays& a, const FrameParams& params) {
    const int vertexCount = int(std::min<uint32_t>(m.vertexCount, a.vertexCapacity));
    // One turn for the frame, formed once: the counter's own, or one matrix with the view's.
    const FrameTurn turn = frameTurn(params);
    turnPoints(m.vertices, a.rotatedVertices, vertexCount, turn);
    turnPoints(m.vertexNormals, a.rotatedNormals, vertexCount, turn);
    // Each vertex is projected once per frame instead of once for every face that uses
    // it: a corner's projection depends on its vertex alone, so every face still gets the
    // values of its own projection, at a third of the work.
    projectVertices(a.rotatedVertices, a.projected, vertexCount, params);
    return vertexCount;
}

template <typename Store>
void drawStore(const Store& m, const FrameArrays& a, const FrameParams& params) {
    const int vertexCount = turnAndProject(m, a, params);
    const int faceCount = int(std::min<uint32_t>(m.faceCount, a.faceCapacity));
    if (params.mode == RenderMode::Points) {
        plotFaces(a.projected, vertexCount, m.faces, faceCount, a, frameBuffer());
    } else {
        drawFrameFaces({a.projected, vertexCount, m.faces, faceCount, sourcesOf(m, a), a.faces},
                       params.mode);
    }
}

// The parts that clear the rows above and below those where something is drawn.
constexpr int kOuterClearParts = 8;

// The most parts of a step: one per thread.
constexpr int kMaxParts = 257;

// The frame drawn by several threads: the threads, and the bands they draw. bandsWanted
// 0 gives one or two bands per thread (drawnBandCount).
struct FrameThreading {
    WorkerPool pool;
    int bandsWanted = 0;
    FrameBands bands;
    BandLists lists;
    // The order the bands and the clears outside them are handed out in, and where each
    // thread's own begin among them.
    int bandOrder[kMaxBands + kOuterClearParts];
    int homeFirst[kMaxParts + 1];
    // The time each band took, and the time each row took (noteRowTimes), in ns.
    uint32_t bandNs[kMaxBands];
    uint32_t rowNs[kFrameHeight];
    // When each band began, in ns from the start of the bands' step; and the frames left
    // that draw two bands per thread, after a thread came late to its bands (cameLate).
    uint32_t bandStartNs[kMaxBands];
    int twoBandFramesLeft = 0;
    // Whether the threads in use follow the frames' work, and that work, averaged.
    bool fitToWork = false;
    double workMs = 0;
};
FrameThreading threading;

// One part of the vertices and of the faces for each thread, the same every frame: thread
// t's own part is part t.
constexpr auto kPartOfThread = [] {
    std::array<int, kMaxParts + 1> first{};
    for (int part = 0; part <= kMaxParts; ++part) first[std::size_t(part)] = part;
    return first;
}();

// One band per thread, cut to take about as long as each other (noteRowTimes): each face
// that crosses into another band is set up there again, so the fewer bands the less work.
// But a thread that the system runs late holds its only band up until another takes it
// whole: with one band each, frames on eight processors, two of them busy with other work,
// took 15-50% longer than with two. So once a thread comes late to its bands, the frames
// that follow have two bands per thread, the second of which another thread can take
// over; after kTwoBandFrames frames with every thread on time, one again.
constexpr int kTwoBandFrames = 30;

int drawnBandCount() {
    if (threading.bandsWanted > 0) return threading.bandsWanted;
    const int threads = threading.pool.threadsInUse();
    if (threads == 1) return 1;
    return threading.twoBandFramesLeft > 0 ? 2 * threads : threads;
}

// Whether a thread came late to its bands: the first of some thread's bands began after a
// quarter of the step that draws them had passed, and 20 us at least (a thread on time
// begins within microseconds; one whose band another took over, after that other's own
// band; in a step as short as the points' a few microseconds late cost nothing worth more
// bands).
constexpr uint32_t kLeastLateNs = 20000;
bool cameLate(const int* homeFirst, const int* order, int threads, uint32_t stepNs) {
    const uint32_t late = std::max(stepNs / 4, kLeastLateNs);
    for (int t = 0; t < threads; ++t) {
        if (homeFirst[t] == homeFirst[t + 1]) continue;
        const int first = order[homeFirst[t]];
        if (first < threading.bands.count && threading.bandStartNs[first] > late) return true;
    }
    return false;
}

// The most time noted for a row, 1 ms: a thread that the system stopped in the middle of a
// band makes its rows look slow for a frame, not for good.
constexpr uint32_t kMostRowNs = 1000000;

// The time each row of this frame's bands took: the next frame's bands are cut by it, as
// the model turns little from one frame to the next (an average over frames before it
// follows the turn later, and has measured slower).
void noteRowTimes() {
    const FrameBands& bands = threading.bands;
    uint32_t* rowNs = threading.rowNs;
    for (int band = 0; band < bands.count; ++band) {
        const int first = std::max(bands.rows(band).first, bands.drawn.first);
        const int end = std::min(bands.rows(band).end, bands.drawn.end);
        const uint32_t perRow =
            std::min(threading.bandNs[band] / uint32_t(end - first), kMostRowNs);
        std::fill(rowNs + first, rowNs + end, perRow);
    }
}

uint32_t nanosecondsSince(std::chrono::steady_clock::time_point start) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    return uint32_t(std::clamp<int64_t>(ns, 0, INT32_MAX));
}

// The rows the trail's fade runs over (row 0 is cleared with the first of them, the last
// with the rest), and how many it does between two reports of its progress.
constexpr int kFirstFadedRow = 1;
constexpr int kClearedFadeRow = 672;
constexpr int kFadeRowsAtOnce = 8;

// The rows the vertices of each part of the first step reach, one entry per part.
RowBand partRows[kMaxParts];

// Part `part` of `parts` equal ranges of `count` items.
struct Range {
    int first, end;
};
Range partOf(int count, int part, int parts) {
    return {int(int64_t(count) * part / parts), int(int64_t(count) * (part + 1) / parts)};
}

void fillRows(uint32_t* words, uint32_t value, Range rows) {
    std::wmemset(reinterpret_cast<wchar_t*>(words + rows.first * kFrameWidth), wchar_t(value),
                 std::size_t(rows.end - rows.first) * kFrameWidth);
}

// The point marks of faces first .. end - 1, as plotFaces makes them. Faces of other parts
// mark the same vertices at the same time, so each mark is a store of 1 alone, atomic.
template <typename FaceType>
void markPlottedFaces(const FaceType* faces, int vertexCount, Range range, const FrameArrays& a) {
    const auto n = IndexBound<FaceType>(vertexCount);
    auto mark = [&](uint32_t vertex) {
        // The builtin, as not every standard library has std::atomic_ref.
        __atomic_store_n(&a.plotted[vertex], uint8_t(1), __ATOMIC_RELAXED);
    };
    for (int f = range.first; f < range.end; ++f) {
        const FaceType face = faces[f];
        if (face.a >= n || face.b >= n || face.c >= n) continue;
        if (!a.inside[face.a]) continue;
        mark(face.a);
        if (!a.inside[face.b]) continue;
        mark(face.b);
        if (a.inside[face.c]) mark(face.c);
    }
}

// The frame from one store drawn in bands by the pool's threads, in three steps that each
// wait for the one before: the fade and the vertices in ranges, the faces in ranges, then
// the bands, each cleared and drawn. Every pixel is drawn by one band's thread, from the same
// faces in the same order as drawStore draws them, and gets the same value.
template <typename Store>
void drawStoreInBands(const Store& m, const FrameArrays& a, const FrameParams& params) {
    const int vertexCount = int(std::min<uint32_t>(m.vertexCount, a.vertexCapacity));
    const int faceCount = int(std::min<uint32_t>(m.faceCount, a.faceCapacity));
    const FrameTurn turn = frameTurn(params);
    const FrameFaces<std::remove_cv_t<std::remove_reference_t<decltype(*m.faces)>>> faces{
        a.projected, vertexCount, m.faces, faceCount, sourcesOf(m, a), a.faces};
    const RenderMode mode = params.mode;
    const bool points = mode == RenderMode::Points;
    const int parts = threading.pool.threadsInUse();
    uint32_t* pixels = frameBuffer();

    // 1. The vertices.
    auto vertexPart = [&](int part) {
        const Range r = partOf(vertexCount, part, parts);
        const int count = r.end - r.first;
        turnPoints(m.vertices + r.first, a.rotatedVertices + r.first, count, turn);
        turnPoints(m.vertexNormals + r.first, a.rotatedNormals + r.first, count, turn);
        projectVertices(a.rotatedVertices + r.first, a.projected + r.first, count, params);
        RowBand reached{INT32_MAX, INT32_MIN};
        for (int i = r.first; i < r.end; ++i) {
            const int32_t y = screenY(a.projected[i].p);
            reached = {std::min(reached.first, y), std::max(reached.end, y + 1)};
        }
        partRows[part] = reached;
        if (points) {
            for (int i = r.first; i < r.end; ++i) {
                a.inside[i] =
                    strictlyInsideFrame(screenX(a.projected[i].p), screenY(a.projected[i].p));
                a.plotted[i] = 0;
            }
        } else {
            formFrameCorners(faces, mode, r.first, r.end);
        }
    };
    // Each thread the same range of vertices, and then of faces, every frame: the faces of
    // a range mostly use the vertices of the same range, which its thread then still holds.
    threading.pool.runHomed(kPartOfThread.data(), parts, vertexPart, true);
    // The bands share out the rows the vertices reach: no face draws outside them.
    RowBand reached{INT32_MAX, INT32_MIN};
    for (int part = 0; part < parts; ++part) {
        reached = {std::min(reached.first, partRows[part].first),
                   std::max(reached.end, partRows[part].end)};
    }
    // Each band about as long to draw as the next, by the time its rows took before.
    threading.bands.splitByWork(drawnBandCount(), reached.first < reached.end ? reached : RowBand{},
                                threading.rowNs);

    // 2. The faces: their colours in the flat modes and the bands they touch.
    threading.lists.parts = parts;
    threading.lists.bands = threading.bands.count;
    auto facePart = [&](int part) {
        if (points) {
            markPlottedFaces(m.faces, vertexCount, partOf(faceCount, part, parts), a);
        } else {
            formFaceBands(faces, mode, threading.bands, threading.lists, part);
        }
    };
    threading.pool.runHomed(kPartOfThread.data(), parts, facePart, true);

    // 3. The bands. Each band clears the rows it draws, which then stay in its thread's
    // cache; the rows where nothing is drawn, above and below, are cleared in parts of their
    // own after the bands, as the threads come free.
    //
    // With the trail, the fade of the frame goes first, as part 0: each of its groups
    // depends on the one before it, so it runs in order on one thread, telling how many
    // rows it has done. A band draws once the fade has done the row below its last, the
    // last that reads its rows.
    const RowBand drawn = threading.bands.drawn;
    const uint32_t depthClear = renderModeInfo(mode).depthClear;
    const int fadeParts = params.trail ? 1 : 0;
    std::atomic<int> fadedRows{params.trail ? 0 : kFrameHeight};
    auto fade = [&] {
        for (int row = kFirstFadedRow; row < kClearedFadeRow; row += kFadeRowsAtOnce) {
            const int end = std::min(row + kFadeRowsAtOnce, kClearedFadeRow);
            trailPassRows(pixels, row, end);
            fadedRows.store(end == kClearedFadeRow ? kFrameHeight : end, std::memory_order_release);
        }
    };
    auto waitForFade = [&](int rowsDone) {
        while (fadedRows.load(std::memory_order_acquire) < rowsDone) _mm_pause();
    };
    auto clearRows = [&](Range rows) {
        if (rows.end <= rows.first) return;
        if (!params.trail) fillRows(pixels, 0, rows);
        fillRows(reinterpret_cast<uint32_t*>(depthBuffer()), depthClear, rows);
    };
    const int bandCount = threading.bands.count;
    auto stepStart = std::chrono::steady_clock::now();
    auto bandPart = [&](int part) {
        if (part < fadeParts) return fade();
        if (part - fadeParts >= bandCount) {
            const int outer = part - fadeParts - bandCount;
            const Range above = partOf(drawn.first, outer, kOuterClearParts);
            const Range below = partOf(kFrameHeight - drawn.end, outer, kOuterClearParts);
            clearRows(above);
            clearRows({drawn.end + below.first, drawn.end + below.end});
            return;
        }
        const int band = part - fadeParts;
        const RowBand rows = threading.bands.rows(band);
        // Timed but for the wait for the fade: the next frame's bands are cut by it.
        auto start = std::chrono::steady_clock::now();
        threading.bandStartNs[band] = nanosecondsSince(stepStart);
        clearRows({std::max(rows.first, drawn.first), std::min(rows.end, drawn.end)});
        uint32_t ns = 0;
        if (params.trail) {
            ns = nanosecondsSince(start);
            waitForFade(std::min(rows.end + 1, kClearedFadeRow + 1));
            start = std::chrono::steady_clock::now();
        }
        if (points) {
            for (int i = 0; i < vertexCount; ++i) {
                const int16_t y = screenY(a.projected[i].p);
                if (a.plotted[i] && y >= rows.first && y < rows.end)
                    pixels[y * kFrameWidth + screenX(a.projected[i].p)] = kPointColour;
            }
        } else {
            auto bandFaces = faces;
            bandFaces.sources.target.rows = rows;
            drawBandFaces(bandFaces, mode, threading.lists, band);
        }
        threading.bandNs[band] = ns + nanosecondsSince(start);
    };
    const int allParts = fadeParts + bandCount + kOuterClearParts;
    if (params.trail) {
        // From the top down, as each band waits for the fade to pass its rows.
        threading.pool.run(allParts, bandPart, true);
    } else {
        // Each thread draws the same rows frame after frame, so that their pixels and
        // depths are in its own cache from the frame before: thread t the t-th run of bands
        // from the top (one band or two, cut to take as long as the others'), and its share
        // of the clears outside them.
        int* order = threading.bandOrder;
        int* homeFirst = threading.homeFirst;
        int next = 0;
        for (int t = 0; t < parts; ++t) {
            homeFirst[t] = next;
            for (int band = bandCount * t / parts; band < bandCount * (t + 1) / parts; ++band) {
                order[next++] = band;
            }
            for (int outer = kOuterClearParts * t / parts;
                 outer < kOuterClearParts * (t + 1) / parts; ++outer) {
                order[next++] = bandCount + outer;
            }
        }
        homeFirst[parts] = next;
        auto homedPart = [&](int part) { bandPart(order[part]); };
        stepStart = std::chrono::steady_clock::now();
        threading.pool.runHomed(homeFirst, parts, homedPart, true);
        if (cameLate(homeFirst, order, parts, nanosecondsSince(stepStart))) {
            threading.twoBandFramesLeft = kTwoBandFrames;
        } else if (threading.twoBandFramesLeft > 0) {
            --threading.twoBandFramesLeft;
        }
    }
    noteRowTimes();
}

}  // namespace

bool setFrameThreads(int threads) {
    const bool started = threading.pool.start(std::min(threads, kMaxParts - 1));
    threading.bands.split(drawnBandCount());
    return started;
}

int frameThreads() {
    return threading.pool.threads();
}

WorkerPool& frameThreadPool() {
    return threading.pool;
}

int frameThreadsInUse() {
    return threading.pool.threadsInUse();
}

void useFrameThreads(int threads) {
    threading.pool.useThreads(threads);
}

void fitFrameThreadsToWork(bool fit) {
    threading.fitToWork = fit;
    threading.workMs = 0;
    // Fitting starts from one thread: a light model never wakes the others.
    threading.pool.useThreads(fit ? 1 : threading.pool.threads());
}

void noteFrameWork(double processorMs) {
    if (!threading.fitToWork) return;
    // Averaged over a few frames, so that one long frame does not wake more threads.
    double& work = threading.workMs;
    work = work == 0 ? processorMs : work + (processorMs - work) / 4;
    const int inUse = threading.pool.threadsInUse();
    // As many threads as share the work out within the budget; fewer only once one fewer
    // would stay well within it, so that a count at the edge does not change every frame.
    const int wanted =
        std::clamp(int(std::ceil(work / kFrameDrawBudgetMs)), 1, threading.pool.threads());
    if (wanted > inUse || (wanted < inUse && work < (inUse - 1) * kFrameDrawBudgetMs * 0.75)) {
        threading.pool.useThreads(wanted);
        // The average is of frames drawn with the count before.
        work = 0;
    }
}

void restFrameThreads() {
    threading.pool.rest();
}

void keepFrameThreadsAwake(bool awake) {
    threading.pool.stayAwakeBetweenJobs(awake);
}

void setFrameBandCount(int bands) {
    threading.bandsWanted = bands;
    threading.bands.split(drawnBandCount());
}

DrawSources frameSources() {
    if (shownStore() == ShownStore::Model) return sourcesOf(modelStore(), modelArrays());
    return sourcesOf(mesh(), meshArrays());
}

void renderFrame(const FrameParams& params) {
    if (kBuildHasThreads && drawnBandCount() > 1) {
        if (shownStore() == ShownStore::Model) {
            drawStoreInBands(modelStore(), modelArrays(), params);
        } else {
            drawStoreInBands(mesh(), meshArrays(), params);
        }
        return;
    }
    renderFrameOnThisThread(params);
}

void renderFrameOnThisThread(const FrameParams& params) {
    clearFrameBuffers(params);
    if (shownStore() == ShownStore::Model) {
        drawStore(modelStore(), modelArrays(), params);
    } else {
        drawStore(mesh(), meshArrays(), params);
    }
}

namespace {

// A workspace's frame is drawn in bands of at most this many rows, which with the rows a
// sink keeps between two bands are all the frame rows it holds: a frame's rows and depths
// then stay in its thread's cache, however many frames are drawn side by side.
constexpr int kWorkspaceBandRows = 48;
constexpr int kWorkspaceRows = kWorkspaceBandRows + kMaxKeptRows;

// Where row y of the frame would start if `rows` held the frame from row `first` on. Only
// rows that `rows` holds are read or written through it.
template <typename T>
T* rowZero(T* rows, int first) {
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(rows) -
                                std::uintptr_t(first) * kFrameWidth * sizeof(T));
}

}  // namespace

struct FrameWorkspace {
    ModelFrameStores stores;
    struct alignas(64) Rows {
        uint32_t pixels[kWorkspaceRows * kFrameWidth];
        int32_t depth[kWorkspaceBandRows * kFrameWidth];
    };
    std::unique_ptr<Rows> rows;
    FrameBands bands;
    std::unique_ptr<BandLists> lists;
};

void FrameWorkspaceDeleter::operator()(FrameWorkspace* workspace) const {
    delete workspace;
}

FrameWorkspacePtr makeFrameWorkspace() {
    FrameWorkspacePtr w(new (std::nothrow) FrameWorkspace);
    if (!w) return nullptr;
    w->stores = allocateStores(kMaxVertices, kMaxFaces);
    w->rows.reset(new (std::nothrow) FrameWorkspace::Rows);
    w->lists.reset(new (std::nothrow) BandLists);
    if (!allAllocated(w->stores) || !w->rows || !w->lists) return nullptr;
    return w;
}

bool shownStoreFitsWorkspace() {
    if (shownStore() != ShownStore::Model) return true;
    return modelStore().vertexCount <= uint32_t(kMaxVertices) &&
           modelStore().faceCount <= uint32_t(kMaxFaces);
}

namespace {

// The rows `vertices` reach inside the frame: faces draw no pixel outside them.
RowBand rowsReached(const ProjectedVertex* vertices, int count) {
    int32_t first = INT32_MAX, end = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        const int32_t y = screenY(vertices[i].p);
        first = std::min(first, y);
        end = std::max(end, y + 1);
    }
    first = std::max(first, 0);
    end = std::min(end, kFrameHeight);
    return first < end ? RowBand{first, end} : RowBand{0, 0};
}

// drawStore's frame, one band of rows after another, each handed to the sink once drawn;
// the band's faces are those drawStoreInBands gives it, drawn the same way.
template <typename Store>
void drawStoreInWorkspace(const Store& m, FrameWorkspace& w, const FrameParams& params,
                          const FrameSink& sink) {
    const FrameArrays a = arraysOf(w.stores);
    const int vertexCount = turnAndProject(m, a, params);
    const int faceCount = int(std::min<uint32_t>(m.faceCount, a.faceCapacity));
    const RowBand drawn = sink.rowsToDraw(sink.context, rowsReached(a.projected, vertexCount));
    if (drawn.end <= drawn.first) return;

    const RenderMode mode = params.mode;
    const bool points = mode == RenderMode::Points;
    const FrameFaces<std::remove_cv_t<std::remove_reference_t<decltype(*m.faces)>>> faces{
        a.projected, vertexCount, m.faces, faceCount, sourcesOf(m, a), a.faces};
    const int bandCount = (drawn.end - drawn.first + kWorkspaceBandRows - 1) / kWorkspaceBandRows;
    w.bands.split(bandCount, drawn);
    BandLists& lists = *w.lists;
    lists.parts = 1;
    lists.bands = w.bands.count;
    if (points) {
        for (int i = 0; i < vertexCount; ++i) {
            a.inside[i] = strictlyInsideFrame(screenX(a.projected[i].p), screenY(a.projected[i].p));
            a.plotted[i] = 0;
        }
        markPlottedFaces(m.faces, vertexCount, {0, faceCount}, a);
    } else {
        formFrameCorners(faces, mode, 0, vertexCount);
        formFaceBands(faces, mode, w.bands, lists, 0);
    }

    const uint32_t depthClear = renderModeInfo(mode).depthClear;
    uint32_t* pixels = w.rows->pixels;
    int held = drawn.first;  // the frame row that pixels' first row holds
    for (int band = 0; band < w.bands.count; ++band) {
        const RowBand b = w.bands.rows(band);
        const RowBand rows{std::max(b.first, drawn.first), std::min(b.end, drawn.end)};
        uint32_t* pixelRows = rowZero(pixels, held);
        int32_t* depthRows = rowZero(w.rows->depth, rows.first);
        const Range cleared{rows.first, rows.end};
        fillRows(pixelRows, 0, cleared);
        fillRows(reinterpret_cast<uint32_t*>(depthRows), depthClear, cleared);
        if (points) {
            for (int i = 0; i < vertexCount; ++i) {
                const int16_t y = screenY(a.projected[i].p);
                if (a.plotted[i] && y >= rows.first && y < rows.end)
                    pixelRows[y * kFrameWidth + screenX(a.projected[i].p)] = kPointColour;
            }
        } else {
            auto bandFaces = faces;
            bandFaces.sources.target = {pixelRows, depthRows, rows};
            drawBandFaces(bandFaces, mode, lists, band);
        }
        // Held to what the rows can hold, whatever the sink asks.
        const int kept = std::clamp(sink.rowsDrawn(sink.context, pixelRows, rows.end),
                                    std::max(held, rows.end - kMaxKeptRows), rows.end);
        std::memmove(pixels, pixelRows + kept * kFrameWidth,
                     std::size_t(rows.end - kept) * kFrameWidth * sizeof *pixels);
        held = kept;
    }
}

}  // namespace

void renderFrameInWorkspace(const FrameParams& params, FrameWorkspace& workspace,
                            const FrameSink& sink) {
    if (shownStore() == ShownStore::Model) {
        drawStoreInWorkspace(modelStore(), workspace, params, sink);
    } else {
        drawStoreInWorkspace(mesh(), workspace, params, sink);
    }
}

bool makeRoomForModel(uint32_t vertices, uint32_t faces) {
    if (vertices == 0 && faces == 0) {
        sizeModelStore(0, 0);
        modelStores = {};
        return true;
    }
    // The frame's stores first and the model store last, each all or nothing, so that a
    // failure leaves both as they were.
    ModelFrameStores s = allocateStores(vertices, faces);
    if (!allAllocated(s) || !sizeModelStore(vertices, faces)) return false;
    modelStores = std::move(s);
    return true;
}

const Float3* rotatedVertices() {
    return shownArrays().rotatedVertices;
}
const Float3* rotatedNormals() {
    return shownArrays().rotatedNormals;
}
const ProjectedVertex* projectedVertices() {
    return shownArrays().projected;
}

void resetFrameStores() {
    threading.pool.stop();
    threading.pool.stayAwakeBetweenJobs(true);
    threading.fitToWork = false;
    threading.workMs = 0;
    threading.bandsWanted = 0;
    threading.twoBandFramesLeft = 0;
    threading.bands.split(1);
    std::fill_n(threading.rowNs, kFrameHeight, 0u);
    std::memset(&stores, 0, sizeof stores);
    modelStores = {};
    fillWords(frameBuffer(), 0);
    fillWords(reinterpret_cast<uint32_t*>(depthBuffer()), 0);
}

uint64_t frameChecksum() {
    constexpr uint64_t kFnvOffset = 0xCBF29CE484222325u;
    constexpr uint64_t kFnvPrime = 0x100000001B3u;
    uint64_t hash = kFnvOffset;
    auto mix = [&hash](const uint32_t* words) {
        for (int i = 0; i < kFramePixels; ++i) hash = (hash ^ words[i]) * kFnvPrime;
    };
    mix(frameBuffer());
    mix(reinterpret_cast<const uint32_t*>(depthBuffer()));
    return hash;
}
