// The program's reset against what every core store held when the process started: a test
// that leaves a store behind changes what the next one sees.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/reset.h"
#include "lathe/panel.h"
#include "pipeline/frame_testing.h"
#include "raster/raster.h"
#include "scene/mesh.h"
#include "scene/reader.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"
#include "tools/scene_fixture.h"

namespace {

uint64_t hashOf(const void* data, std::size_t size) {
    uint64_t hash = 0xCBF29CE484222325u;
    for (const auto* p = static_cast<const uint8_t*>(data); size > 0; ++p, --size) {
        hash = (hash ^ *p) * 0x100000001B3u;
    }
    return hash;
}

template <typename T>
uint64_t hashOf(const T* items, std::size_t count) {
    return hashOf(static_cast<const void*>(items), count * sizeof(T));
}

// Field by field: the padding inside a record is nobody's state.
uint64_t lightsHash() {
    uint64_t hash = 0;
    for (int i = 0; i < kLightCount; ++i) {
        const Light& l = lights()[i];
        hash = hash * 31 + hashOf(&l.direction, 1);
        hash = hash * 31 + hashOf(l.diffuse, 4) + hashOf(l.ambient, 4) * 7 +
               hashOf(l.specular, 4) * 13 + l.shininess;
    }
    return hash;
}

uint64_t reportHash() {
    const ParseReport& r = lastParseReport();
    const uint64_t counts[] = {uint64_t(r.objectsRead), r.verticesOverCapacity,
                               r.facesOverCapacity,     r.facesOutOfRange,
                               r.walkCutShort,          r.mainChunkTruncated,
                               uint64_t(r.objectCount), uint64_t(r.objectsNotListed)};
    return hashOf(counts, std::size(counts)) ^ hashOf(r.objectsRefused, kObjectRefusalKinds);
}

struct Store {
    const char* name;
    uint64_t (*hash)();
};

const Store kStores[] = {
    {"mesh", [] { return hashOf(&mesh(), 1); }},
    {"model bytes", [] { return uint64_t(modelBuffer().size()) + !modelBuffer().empty(); }},
    {"parse report", reportHash},
    {"random state", [] { return uint64_t(randomState()); }},
    {"lights", lightsHash},
    {"diffuse map", [] { return hashOf(diffuseMap(), kMapTexels); }},
    {"highlight map", [] { return hashOf(highlightMap(), kMapTexels); }},
    {"texture", [] { return hashOf(texture(), kMapTexels); }},
    {"height map", [] { return hashOf(heightMap(), kMapTexels); }},
    {"panel points", [] { return hashOf(controlPoints(), 4) * 31 + hashOf(axisPoints(), 2); }},
    {"panel image", [] { return hashOf(sidePanel(), kPanelPixels); }},
    {"rotated vertices", [] { return hashOf(rotatedVertices(), kMaxVertices); }},
    {"rotated normals", [] { return hashOf(rotatedNormals(), kMaxVertices); }},
    {"projected vertices", [] { return hashOf(projectedVertices(), kMaxVertices); }},
    {"frame buffer", [] { return hashOf(frameBuffer(), kFramePixels); }},
    {"depth buffer", [] { return hashOf(depthBuffer(), kFramePixels); }},
};

std::vector<uint64_t> storeHashes() {
    std::vector<uint64_t> hashes;
    for (const Store& s : kStores) hashes.push_back(s.hash());
    return hashes;
}

// Taken during dynamic initialisation, before any test has run.
const std::vector<uint64_t> hashesAtStart = storeHashes();

}  // namespace

TEST(CoreState, ResetsBringEveryStoreBackToItsProcessStart) {
    // Touch every store the way the program does: a model read and parsed, the scene
    // prepared, new lights, the panel dragged and drawn, a frame in every mode.
    ASSERT_TRUE(fixture::loadStartScene(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds"));
    drawRandomLights(77);
    buildHighlightMap();
    makeWireframeTexture();
    setPanelPoint(kAxisMarkerA, packPanelPoint(7, 9));
    drawSidePanel();
    FrameParams params;
    params.frameCounter = 37;
    for (int mode = 0; mode < kRenderModeCount; ++mode) {
        params.mode = RenderMode(mode);
        renderFrame(params);
    }
    const std::vector<uint64_t> touched = storeHashes();
    for (std::size_t i = 0; i < touched.size(); ++i) {
        EXPECT_NE(touched[i], hashesAtStart[i]) << kStores[i].name << " was not touched";
    }

    reset();  // the program's one reset, which calls every module's
    const std::vector<uint64_t> after = storeHashes();
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i], hashesAtStart[i]) << kStores[i].name;
    }
}
