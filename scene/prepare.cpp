#include "scene/prepare.h"

#include <emmintrin.h>

#include <cstring>

#include "raster/reciprocal.h"
#include "scene/vector.h"

namespace {

// Per-vertex face lists, built by a counting sort over the faces: faceStart[v] ..
// faceStart[v + 1] - 1 index facesOfVertex, in ascending face order. The module's only
// state, rebuilt in full by every call that reads it, so it needs no reset.
struct FaceLists {
    uint32_t faceStart[kMaxVertices + 1];
    uint16_t facesOfVertex[3 * kMaxFaces];
    uint32_t fill[kMaxVertices];  // the next free entry of each vertex's list
};
FaceLists lists;

float& axis(Float3& p, int k) {
    return k == 0 ? p.x : k == 1 ? p.y : p.z;
}

// The distinct corners of a face: a face that lists a vertex twice counts once for it.
int distinctCorners(const Face& f, uint16_t out[3]) {
    int n = 0;
    out[n++] = f.a;
    if (f.b != f.a) out[n++] = f.b;
    if (f.c != f.a && f.c != f.b) out[n++] = f.c;
    return n;
}

void buildFaceLists(const Mesh& m) {
    std::memset(lists.faceStart, 0, sizeof(uint32_t) * (m.vertexCount + 1u));
    uint16_t corners[3];
    for (int i = 0; i < m.faceCount; ++i) {
        int n = distinctCorners(m.faces[i], corners);
        for (int k = 0; k < n; ++k) {
            if (corners[k] < m.vertexCount) ++lists.faceStart[corners[k] + 1];
        }
    }
    for (int v = 0; v < m.vertexCount; ++v) lists.faceStart[v + 1] += lists.faceStart[v];

    // Filling in ascending face order keeps every list ascending.
    std::memcpy(lists.fill, lists.faceStart, sizeof(uint32_t) * m.vertexCount);
    for (int i = 0; i < m.faceCount; ++i) {
        int n = distinctCorners(m.faces[i], corners);
        for (int k = 0; k < n; ++k) {
            if (corners[k] < m.vertexCount)
                lists.facesOfVertex[lists.fill[corners[k]]++] = uint16_t(i);
        }
    }
}

}  // namespace

void centreAndScale(Float3* points, int count) {
    if (count <= 0) return;
    float m = 0.0f;
    for (int k = 0; k < 3; ++k) {
        float lo = axis(points[0], k), hi = lo;
        for (int i = 1; i < count; ++i) {
            float value = axis(points[i], k);
            if (value < lo) lo = value;
            if (value > hi) hi = value;
        }
        float mid = (hi + lo) / 2.0f;
        for (int i = 0; i < count; ++i) {
            float& value = axis(points[i], k);
            value -= mid;
            if (value > m) m = value;
        }
    }
    if (m == 0.0f) {
        // All points coincide: the estimate of 1/0 is infinite, so keep them at the origin.
        std::memset(points, 0, sizeof(Float3) * count);
        return;
    }
    // About 12 correct bits, as the processor's fast estimate gives them.
    __m128 r = _mm_set1_ps(reciprocalEstimate(m));
    for (int i = 0; i < count; ++i) {
        __m128 p = _mm_mul_ps(_mm_setr_ps(points[i].x, points[i].y, points[i].z, 0.0f), r);
        alignas(16) float scaled[4];
        _mm_store_ps(scaled, p);
        points[i] = {scaled[0], scaled[1], scaled[2]};
    }
}

void computeFaceNormals(Mesh& m) {
    for (int i = 0; i < m.faceCount; ++i) {
        const Face& f = m.faces[i];
        Float3 a = m.vertices[f.a], b = m.vertices[f.b], c = m.vertices[f.c];
        Float3 n = cross(subtract(b, a), subtract(c, b));
        normalise(n);
        m.faceNormals[i] = n;
    }
}

void computeVertexNormals(Mesh& m) {
    if (m.vertexCount == 0) return;
    buildFaceLists(m);
    for (int v = 0; v < m.vertexCount; ++v) {
        uint32_t first = lists.faceStart[v], end = lists.faceStart[v + 1];
        if (first == end) {
            m.vertexNormals[v] = {0.0f, 0.0f, 0.0f};  // no face uses it; nothing reads it
            continue;
        }
        Float3 sum = {0.0f, 0.0f, 0.0f};
        for (uint32_t k = first; k < end; ++k) {
            const Float3& n = m.faceNormals[lists.facesOfVertex[k]];
            sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};  // each partial sum a float
        }
        double count = double(end - first);
        Float3 mean = {float(sum.x / count), float(sum.y / count), float(sum.z / count)};
        normalise(mean);
        m.vertexNormals[v] = mean;
    }
}

void prepareMesh(Mesh& m) {
    centreAndScale(m.vertices, m.vertexCount);
    computeFaceNormals(m);
    computeVertexNormals(m);
}

void prepareMesh() {
    prepareMesh(meshForWriting());
}
