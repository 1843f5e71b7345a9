#include "shading/lights.h"

#include "scene/vector.h"
#include "shading/random.h"

namespace {

// Directions as stored, before normalisation; all three lie on the diagonal x = y.
constexpr Light kDefaultLights[kLightCount] = {
    {{0.0f, 0.0f, -1.0f}, {1, 1, 1, 0}, {1, 1, 1, 0}, {255, 255, 5, 0}, 5},
    {{-0.5f, -0.5f, -1.0f}, {1, 255, 1, 0}, {1, 1, 1, 0}, {255, 255, 255, 0}, 5},
    {{0.5f, 0.5f, -1.0f}, {13, 1, 1, 0}, {70, 30, 70, 0}, {25, 255, 255, 0}, 5},
};

// The module's state: the three records, constant-initialised to the start values.
struct LightRecords {
    Light light[kLightCount];
};
LightRecords records = {{kDefaultLights[0], kDefaultLights[1], kDefaultLights[2]}};

// x and y in [-1, 0.9975] from 0..799, z in [-1.998, 0] from 0..999.
float drawDirectionXY() {
    return float((randomInRange(0, 800) - 400) / 400.0);
}
float drawDirectionZ() {
    return float(-randomInRange(0, 1000) / 500.0);
}

// Thirteen draws in a fixed order. Each channel keeps 1 <= ambient < diffuse < specular
// <= 254; shininess and the fourth diffuse and ambient entries are left as they were.
void drawLight(Light& light) {
    light.direction.x = drawDirectionXY();
    light.direction.y = drawDirectionXY();
    light.direction.z = drawDirectionZ();
    for (int c = 0; c < 4; ++c) light.specular[c] = uint8_t(randomInRange(220, 255));
    for (int c = 0; c < 3; ++c) {
        light.diffuse[c] = uint8_t(randomInRange(100, int16_t(light.specular[c])));
    }
    for (int c = 0; c < 3; ++c) {
        light.ambient[c] = uint8_t(randomInRange(1, int16_t(light.diffuse[c])));
    }
}

}  // namespace

const Light* lights() {
    return records.light;
}

void resetLights() {
    for (int i = 0; i < kLightCount; ++i) records.light[i] = kDefaultLights[i];
}

void setLight(int index, const Light& light) {
    if (index >= 0 && index < kLightCount) records.light[index] = light;
}

void drawRandomLights(uint16_t seed) {
    setRandomState(seed);
    for (Light& light : records.light) drawLight(light);
}

void normaliseLightDirections() {
    for (Light& light : records.light) normalise(light.direction);
}
