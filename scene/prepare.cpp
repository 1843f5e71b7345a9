#include "scene/prepare.h"

#include <emmintrin.h>

#include <cstring>

#include "raster/reciprocal.h"
#include "scene/vector.h"

namespace {

// The Mesh's count of the faces of each vertex while its normals are summed; the model
// store has its own. Rewritten by every call that reads it, so it needs no reset.
uint32_t meshFaceUses[kMaxVertices];

float& axis(Float3& p, int k) {
    return k == 0 ? p.x : k == 1 ? p.y : p.z;
}

// The distinct corners of a face: a face that lists a vertex twice counts once for it.
template <typename Index>
int distinctCorners(Index a, Index b, Index c, Index out[3]) {
    int n = 0;
    out[n++] = a;
    if (b != a) out[n++] = b;
    if (c != a && c != b) out[n++] = c;
    return n;
}

template <typename Store>
void faceNormalsOf(Store& m) {
    for (uint32_t i = 0; i < m.faceCount; ++i) {
        const auto& f = m.faces[i];
        Float3 a = m.vertices[f.a], b = m.vertices[f.b], c = m.vertices[f.c];
        Float3 n = cross(subtract(b, a), subtract(c, b));
        normalise(n);
        m.faceNormals[i] = n;
    }
}

// Each face's normal is added to the sums of its vertices in ascending face order, so every
// vertex adds its faces' normals in the order a scan over all faces would, with the same
// float partial sums, at one pass over the faces.
template <typename Store>
void vertexNormalsOf(Store& m, uint32_t* faceUses) {
    const uint32_t vertexCount = m.vertexCount;
    if (vertexCount == 0) return;
    Float3* sums = m.vertexNormals;
    std::memset(sums, 0, sizeof(Float3) * vertexCount);
    std::memset(faceUses, 0, sizeof(uint32_t) * vertexCount);
    using Index = decltype(m.faces[0].a);
    Index corners[3];
    for (uint32_t i = 0; i < m.faceCount; ++i) {
        const auto& f = m.faces[i];
        const Float3 n = m.faceNormals[i];
        const int count = distinctCorners<Index>(f.a, f.b, f.c, corners);
        for (int k = 0; k < count; ++k) {
            const uint32_t v = corners[k];
            if (v >= vertexCount) continue;
            Float3& sum = sums[v];
            sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};  // each partial sum a float
            ++faceUses[v];
        }
    }
    for (uint32_t v = 0; v < vertexCount; ++v) {
        // A vertex no face uses keeps (0, 0, 0); nothing reads it.
        if (faceUses[v] == 0) continue;
        const double count = double(faceUses[v]);
        const Float3 sum = sums[v];
        Float3 mean = {float(sum.x / count), float(sum.y / count), float(sum.z / count)};
        normalise(mean);
        sums[v] = mean;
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
    faceNormalsOf(m);
}
void computeFaceNormals(ModelStore& m) {
    faceNormalsOf(m);
}

void computeVertexNormals(Mesh& m) {
    vertexNormalsOf(m, meshFaceUses);
}
void computeVertexNormals(ModelStore& m) {
    vertexNormalsOf(m, m.faceUses);
}

void prepareMesh(Mesh& m) {
    centreAndScale(m.vertices, m.vertexCount);
    computeFaceNormals(m);
    computeVertexNormals(m);
}
void prepareMesh(ModelStore& m) {
    centreAndScale(m.vertices, int(m.vertexCount));
    computeFaceNormals(m);
    computeVertexNormals(m);
}

void prepareMesh() {
    if (shownStore() == ShownStore::Model) {
        prepareMesh(modelStoreForWriting());
    } else {
        prepareMesh(meshForWriting());
    }
}
