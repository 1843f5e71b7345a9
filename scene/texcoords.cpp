#include "scene/texcoords.h"

#include <cmath>
#include <numbers>

#include "scene/rounding.h"

namespace {

// Coordinates are texels of a 512-wide map centred on 256: -1..1 maps onto 0..512.
constexpr double kHalfMap = 256.0;

// Nearest integer, ties to even; a value that does not fit a signed 16-bit integer (or is
// not a number) becomes -32768, whose bits the unsigned field keeps.
uint16_t roundToTexel(double value) {
    return uint16_t(roundToShort(value));
}

}  // namespace

TexCoord planarTexCoord(Float3 p) {
    return {roundToTexel(kHalfMap * double(p.x) + kHalfMap),
            roundToTexel(kHalfMap * double(p.y) + kHalfMap)};
}

TexCoord sphericalTexCoord(Float3 p) {
    const double x = p.x, y = p.y, z = p.z;
    // The distance includes y, so the elevation spans only -pi/4..pi/4; atan2(0, 0) is 0.
    const double r = std::sqrt(x * x + y * y + z * z);
    const double longitude = std::atan2(x, z);
    const double elevation = std::atan2(y, r);
    return {roundToTexel(kHalfMap * longitude / (2.0 * std::numbers::pi) + kHalfMap),
            roundToTexel(kHalfMap * elevation / std::numbers::pi + kHalfMap)};
}

namespace {

template <typename Store>
void texCoordsOf(Store& m, bool spherical) {
    for (uint32_t i = 0; i < m.vertexCount; ++i) {
        m.texCoords[i] =
            spherical ? sphericalTexCoord(m.vertices[i]) : planarTexCoord(m.vertices[i]);
    }
}

}  // namespace

void computeTexCoords(Mesh& m, bool spherical) {
    texCoordsOf(m, spherical);
}
void computeTexCoords(ModelStore& m, bool spherical) {
    texCoordsOf(m, spherical);
}

void computeTexCoords(bool spherical) {
    if (shownStore() == ShownStore::Model) {
        computeTexCoords(modelStoreForWriting(), spherical);
    } else {
        computeTexCoords(meshForWriting(), spherical);
    }
}
