#include "shading/lightmaps.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "scene/rounding.h"

namespace {

// A highlight spot reaches 256 texels in x and y; intensity falls to 0 at that distance.
constexpr int kSpotRadius = 256;
constexpr int kSpotRadiusSquared = kSpotRadius * kSpotRadius;
// The fall-off slope, the single-precision 1.05 (0x3F866666).
constexpr double kSpotGain = double(1.05f);

// Nearest, ties to even (cvtsd2si under the default rounding mode, as lrint would do but
// without the library call); NaN and values beyond 32 bits give INT32_MIN.
int32_t roundToInt32(double x) {
    return _mm_cvtsd_si32(_mm_set_sd(x));
}

// Byte-wise maximum of two colours.
uint32_t channelMax(uint32_t a, uint32_t b) {
    __m128i m = _mm_max_epu8(_mm_cvtsi32_si128(int32_t(a)), _mm_cvtsi32_si128(int32_t(b)));
    return uint32_t(_mm_cvtsi128_si32(m));
}

// The hemisphere normal of map column u or row v: (u - 256) / 256, exact in a float.
float mapAxis(int i) {
    return float((i - 256) / 256.0);
}

// The three channel values before rounding, blue first.
void channelValues(const Light& light, double intensity, double values[3]) {
    double p = intensity * intensity;
    p *= p;
    p *= p;  // I^8
    if (light.shininess == 255) {
        p *= p;
        p *= p;
        p *= p;  // I^64
    }
    for (int c = 0; c < 3; ++c) {
        double a = light.ambient[c], d = light.diffuse[c], s = light.specular[c];
        // Between a s / (a + d + s) at I = 0 and s at I = 1, so it fits one byte.
        values[c] = (a + intensity * d + p * s) * s / (a + d + s);
    }
}

}  // namespace

uint32_t lightColour(const Light& light, double intensity) {
    double values[3];
    channelValues(light, intensity, values);
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) colour |= uint32_t(roundToInt32(values[c]) & 0xFF) << (8 * c);
    return colour;
}

namespace {

// dot(direction, N) split so that the products that do not change along a row or a
// column are formed once; the sum keeps dot()'s order, x + (y + z), so t is bit for bit
// the value dot() returns.
struct DiffuseTerms {
    double x[kMapSize];  // direction.x * N.x per column
    double y[kMapSize];  // direction.y * N.y per row
    double dz;
};

void diffuseTermsOf(const Light& light, DiffuseTerms& terms) {
    for (int i = 0; i < kMapSize; ++i) {
        terms.x[i] = double(light.direction.x) * mapAxis(i);
        terms.y[i] = double(light.direction.y) * mapAxis(i);
    }
    terms.dz = light.direction.z;
}

// The colour of a light as a step function of the intensity. Each channel value grows
// with I (all weights are at least 0), so over an interval of I it stays between its
// values at the two ends. Where both ends round to the same integer in every channel
// and lie more than kStepMargin from a half (far above the 1e-11 that the evaluation
// can be off), every I inside rounds to that colour too, and a table serves it.
constexpr int kIntensityBuckets = 16384;  // bucket b holds I in [b, b + 1) / 16384
constexpr double kStepMargin = 1e-9;
constexpr uint32_t kNotConstant = 0xFFFFFFFFu;  // the bucket straddles a step: evaluate

void intensityBucketsOf(const Light& light, uint32_t* buckets) {
    double lower[3], upper[3];
    channelValues(light, 0.0, lower);
    for (int b = 0; b < kIntensityBuckets; ++b) {
        channelValues(light, double(b + 1) / kIntensityBuckets, upper);
        uint32_t colour = 0;
        for (int c = 0; c < 3 && colour != kNotConstant; ++c) {
            int32_t lo = roundToInt32(lower[c]), hi = roundToInt32(upper[c]);
            bool clear = std::fabs(lower[c] - lo) < 0.5 - kStepMargin &&
                         std::fabs(upper[c] - hi) < 0.5 - kStepMargin;  // false for NaN
            colour = lo == hi && clear ? colour | uint32_t(lo & 0xFF) << (8 * c) : kNotConstant;
        }
        buckets[b] = colour;
        for (int c = 0; c < 3; ++c) lower[c] = upper[c];
    }
}

// The module's state: the two maps and the builders' working tables, all zero at process
// start. The tables carry nothing from one build to the next.
struct LightMapState {
    alignas(16) uint32_t diffuse[kMapTexels];
    alignas(16) uint32_t highlight[kMapTexels];
    DiffuseTerms diffuseTerms[kLightCount];
    uint32_t intensityBuckets[kLightCount][kIntensityBuckets];
    float hemisphereZ[kMapSize];
    int32_t spotX[kMapSize], spotY[kMapSize];
    // The colour depends on the texel only through sx^2 + sy^2: one evaluation per
    // squared distance inside the spot's circle, kNotConstant where not yet made.
    uint32_t colourOfDistance[kSpotRadiusSquared];
};
LightMapState maps;

}  // namespace

void buildDiffuseMap() {
    const Light* all = lights();
    for (int k = 0; k < kLightCount; ++k) {
        diffuseTermsOf(all[k], maps.diffuseTerms[k]);
        intensityBucketsOf(all[k], maps.intensityBuckets[k]);
    }
    for (int v = 0; v < kMapSize; ++v) {
        double y = mapAxis(v);
        // Outside the unit circle the absolute value keeps the root defined.
        for (int u = 0; u < kMapSize; ++u) {
            double x = mapAxis(u);
            maps.hemisphereZ[u] = float(-std::sqrt(std::fabs(1.0 - x * x - y * y)));
        }
        uint32_t* row = maps.diffuse + v * kMapSize;
        for (int u = 0; u < kMapSize; ++u) row[u] = 0;
        for (int k = 0; k < kLightCount; ++k) {
            const DiffuseTerms& terms = maps.diffuseTerms[k];
            const uint32_t* buckets = maps.intensityBuckets[k];
            double ty = terms.y[v];
            for (int u = 0; u < kMapSize; ++u) {
                double t = terms.x[u] + (ty + terms.dz * maps.hemisphereZ[u]);
                // Both bounds strict: the texel facing the light head-on gets nothing.
                if (!(t > 0.0 && t < 1.0)) continue;
                // t x 16384 is exact, so its integer part picks the bucket holding t.
                uint32_t colour = buckets[int32_t(t * kIntensityBuckets)];
                if (colour == kNotConstant) colour = lightColour(all[k], t);
                row[u] = channelMax(row[u], colour);
            }
        }
    }
}

void buildHighlightMap() {
    for (uint32_t& texel : maps.highlight) texel = 0xFF000000u;
    for (int k = 0; k < kLightCount; ++k) {
        const Light& light = lights()[k];
        // Offsets from the spot, rounded to 16 bits; z plays no part.
        for (int i = 0; i < kMapSize; ++i) {
            maps.spotX[i] = roundToShort((i - 256) - 256.0 * double(light.direction.x));
            maps.spotY[i] = roundToShort((i - 256) - 256.0 * double(light.direction.y));
        }
        // The offsets grow with the column, so the columns of the spot's square form
        // one run.
        int uLo = 0, uHi = kMapSize;
        while (uLo < kMapSize && maps.spotX[uLo] < -kSpotRadius) ++uLo;
        while (uHi > uLo && maps.spotX[uHi - 1] > kSpotRadius) --uHi;
        if (uLo == uHi) continue;

        std::memset(maps.colourOfDistance, 0xFF, sizeof maps.colourOfDistance);
        // From the radius on the intensity clamps to 0: the ambient part alone. Inside it
        // the intensity is above 0, so only the clamp at 1 is left.
        uint32_t outerColour = lightColour(light, 0.0);
        for (int v = 0; v < kMapSize; ++v) {
            int32_t sy = maps.spotY[v];
            if (sy < -kSpotRadius || sy > kSpotRadius) continue;
            uint32_t* row = maps.highlight + v * kMapSize;
            for (int u = uLo; u < uHi; ++u) {
                int32_t sx = maps.spotX[u];
                int32_t r2 = sx * sx + sy * sy;
                uint32_t colour = outerColour;
                if (r2 < kSpotRadiusSquared) {
                    colour = maps.colourOfDistance[r2];
                    if (colour == kNotConstant) {
                        double intensity = (256.0 - std::sqrt(double(r2))) * kSpotGain / 256.0;
                        if (intensity >= 1.0) intensity = 1.0;
                        colour = maps.colourOfDistance[r2] = lightColour(light, intensity);
                    }
                }
                row[u] = channelMax(row[u], colour);
            }
        }
    }
}

const uint32_t* diffuseMap() {
    return maps.diffuse;
}
const uint32_t* highlightMap() {
    return maps.highlight;
}

void resetLightMaps() {
    std::memset(&maps, 0, sizeof maps);
}

namespace {

// 255 c + 255 rounded, clamped into the map: the scale is 255, so a unit normal gives
// 0..510; anything else (a rotated normal is not renormalised, or NaN) stays in 0..511.
uint16_t mapCoord(float c) {
    double w = 255.0 * double(c) + 255.0;
    if (!(w >= 0.0)) return 0;
    if (w > kMapSize - 1) return kMapSize - 1;
    return uint16_t(roundToInt32(w));
}

}  // namespace

TexCoord mapCoordFromNormal(Float3 n) {
    return {mapCoord(n.x), mapCoord(n.y)};
}
