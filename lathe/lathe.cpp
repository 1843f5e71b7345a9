/*
 * Turns the sampled profile about an axis in the panel's plane into rings of vertices, and joins
 * the rings with triangles into a closed band. buildLathe drives it: the axis gives one matrix per
 * ring, each matrix places one copy of the profile in the Mesh, and the faces then refer to those
 * vertices by ring and sample number. Vertices, faces and counts are in place before the mesh is
 * prepared and gets its texture coordinates.
 */
#include "lathe/lathe.h"

#include <emmintrin.h>

#include <bit>
#include <cmath>

#include "scene/prepare.h"
#include "scene/texcoords.h"
#include "scene/vector.h"

namespace {

// 2 pi / 20 rounded to a float (0.314159274).
constexpr float kRingStep = std::bit_cast<float>(0x3EA0D97Cu);
constexpr int kRingSize = kProfileSampleCount;
static_assert(kLatheVertices == kLatheRings * kRingSize);
static_assert(kLatheFaces == 2 * (kLatheRings - 1) * (kRingSize - 1) + 2 * (kRingSize - 1));

__m128 row(Float3 r) {
    return _mm_setr_ps(r.x, r.y, r.z, 0.0f);
}

void writeRings(Float3 u, const Float3* profile, Float3* vertices) {
    for (int k = 0; k < kLatheRings; ++k) {
        transformPoints(ringRotation(u, k), profile, kRingSize, vertices + k * kRingSize);
    }
}

// Quads between neighbouring rings, then the seam from the last ring back to ring 0.
void writeFaces(Face* faces) {
    int n = 0;
    for (int r = 0; r < kLatheRings - 1; ++r) {
        for (int j = 0; j < kRingSize - 1; ++j) {
            uint16_t v = uint16_t(r * kRingSize + j);
            // The first quad gives {0, 20, 1} and {1, 20, 21}.
            faces[n++] = {v, uint16_t(v + kRingSize), uint16_t(v + 1)};
            faces[n++] = {uint16_t(v + 1), uint16_t(v + kRingSize), uint16_t(v + kRingSize + 1)};
        }
    }
    // The last ring starts at vertex 360, so the seam begins with {0, 1, 360} and {360, 1, 361}:
    // the same winding as above, but cut along the other diagonal. Its quads span 36 degrees, as
    // 19 rings 18 degrees apart cover only 324.
    constexpr int kLastRing = (kLatheRings - 1) * kRingSize;
    for (int j = 0; j < kRingSize - 1; ++j) {
        uint16_t a = uint16_t(j), w = uint16_t(kLastRing + j);
        faces[n++] = {a, uint16_t(a + 1), w};
        faces[n++] = {w, uint16_t(a + 1), uint16_t(w + 1)};
    }
}

}  // namespace

// The rows are the images of the x, y and z axes: u = (0, 0, 1) gives r0 = (c, s, 0). A zero u
// gives c times the identity.
Matrix3 axisRotation(Float3 u, float c, float s) {
    double x = u.x, y = u.y, z = u.z, cd = c, sd = s, k = 1.0 - cd;
    return {
        {float(x * x + (1.0 - x * x) * cd), float(x * y * k + z * sd), float(x * z * k - y * sd)},
        {float(x * y * k - z * sd), float(y * y + (1.0 - y * y) * cd), float(y * z * k + x * sd)},
        {float(x * z * k + y * sd), float(y * z * k - x * sd), float(z * z + (1.0 - z * z) * cd)}};
}

void transformPoints(const Matrix3& m, const Float3* points, int count, Float3* out) {
    const __m128 r0 = row(m.r0), r1 = row(m.r1), r2 = row(m.r2);
    for (int j = 0; j < count; ++j) {
        const Float3& p = points[j];
        __m128 xy = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.x), r0), _mm_mul_ps(_mm_set1_ps(p.y), r1));
        __m128 q = _mm_add_ps(xy, _mm_mul_ps(_mm_set1_ps(p.z), r2));
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, q);
        out[j] = {lanes[0], lanes[1], lanes[2]};
    }
}

// The start points (100, 100) and (30, 30) give (70, -70, 0), about (0.707, -0.707, 0) once
// normalised.
Float3 latheAxis(PanelPoint a, PanelPoint b) {
    Float3 u = {float(panelX(a) - panelX(b)), float(panelY(b) - panelY(a)), 0.0f};
    normalise(u);
    return u;
}

Matrix3 ringRotation(Float3 u, int ring) {
    // Multiplied out for each ring, so no rounding error builds up from ring to ring. Ring 5 has a
    // sine of about 1 and leaves the profile nearly where it was.
    double angle = ring * double(kRingStep);
    return axisRotation(u, float(std::sin(angle)), float(std::cos(angle)));
}

void buildLathe(const ProfileSamples& profile, bool sphericalUV) {
    Mesh& m = meshForWriting();
    showStore(ShownStore::Fixed);
    writeRings(latheAxis(axisPoints()[0], axisPoints()[1]), profile.data(), m.vertices);
    writeFaces(m.faces);
    m.vertexCount = kLatheVertices;
    m.faceCount = kLatheFaces;
    writeVertexEndWord(m);
    writeFaceEndWord(m);
    prepareMesh(m);
    computeTexCoords(m, sphericalUV);
}
