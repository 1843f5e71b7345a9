#include "lathe/bezier.h"

#include <emmintrin.h>

namespace {

// (p0 b0 + p1 b1) + (p2 b2 + p3 b3), every product and sum a float.
__m128 weighted(float p0, float p1, float p2, float p3, const __m128 b[4]) {
    __m128 first = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p0), b[0]), _mm_mul_ps(_mm_set1_ps(p1), b[1]));
    __m128 second =
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p2), b[2]), _mm_mul_ps(_mm_set1_ps(p3), b[3]));
    return _mm_add_ps(first, second);
}

// The cubic Bernstein weights of the four lanes of t.
void bernstein(__m128 t, __m128 b[4]) {
    const __m128 three = _mm_set1_ps(3.0f);
    __m128 u = _mm_sub_ps(_mm_set1_ps(1.0f), t);
    __m128 uu = _mm_mul_ps(u, u);
    __m128 tt = _mm_mul_ps(t, t);
    b[0] = _mm_mul_ps(u, uu);
    b[1] = _mm_mul_ps(_mm_mul_ps(uu, three), t);
    b[2] = _mm_mul_ps(_mm_mul_ps(u, three), tt);
    b[3] = _mm_mul_ps(tt, t);
}

void storeSamples(__m128 x, __m128 y, __m128 z, Float3* out) {
    alignas(16) float xs[4], ys[4], zs[4];
    _mm_store_ps(xs, x);
    _mm_store_ps(ys, y);
    _mm_store_ps(zs, z);
    for (int lane = 0; lane < 4; ++lane) out[lane] = {xs[lane], ys[lane], zs[lane]};
}

}  // namespace

static_assert(kProfileSampleCount % 4 == 0, "the curve is sampled four points at a time");

ProfileSamples sampleProfile(const std::array<Float3, 4>& p) {
    const float dt = 1.0f / kProfileSampleCount;
    ProfileSamples samples;
    // t runs over k dt for k = 1..20; t = 0, the curve's start, is not sampled.
    __m128 t = _mm_mul_ps(_mm_set1_ps(dt), _mm_setr_ps(1.0f, 2.0f, 3.0f, 4.0f));
    const __m128 step = _mm_set1_ps(4.0f * dt);
    for (int group = 0; group < kProfileSampleCount / 4; ++group) {
        __m128 b[4];
        bernstein(t, b);
        __m128 x = weighted(p[0].x, p[1].x, p[2].x, p[3].x, b);
        __m128 y = weighted(p[0].y, p[1].y, p[2].y, p[3].y, b);
        __m128 z = weighted(p[0].z, p[1].z, p[2].z, p[3].z, b);
        storeSamples(x, y, z, samples.data() + 4 * group);
        t = _mm_add_ps(t, step);
    }
    return samples;
}
