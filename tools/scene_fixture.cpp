/*
 * Builds a ready-to-render scene in the program's shared stores, from a model file or the built-in
 * shape. Both loaders fill a store, then run the same tail: mesh preparation, texture coordinates,
 * start shading. They return false only before that tail, so a failed load leaves the shading
 * untouched.
 */
#include "tools/scene_fixture.h"

#include <cstring>
#include <memory>

#include "pipeline/frame.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"

namespace fixture {

void prepareStartShading() {
    resetLights();
    normaliseLightDirections();
    buildHighlightMap();
    buildDiffuseMap();
    // Seeded right before the height map, so its noise is the same on each call, whatever drew
    // random numbers earlier.
    setRandomState(0);
    makeHeightMap(false);
    makeStripeTexture();
}

bool loadStartScene(const char* path) {
    if (path == nullptr) {
        loadBuiltInShape();
    } else {
        if (readModelFile(path) != ReadStatus::Ok) return false;
        parseModelBuffer(meshForWriting());
        showStore(ShownStore::Fixed);
    }
    prepareMesh();
    computeTexCoords(false);
    prepareStartShading();
    return true;
}

bool loadWholeScene(const char* path) {
    std::unique_ptr<uint8_t[]> bytes;
    std::size_t size = 0;
    if (readModelBytes(path, bytes, size).status != ReadStatus::Ok) return false;
    WholeModel whole;
    ParseReport report;
    parseWholeModel(bytes.get(), size, whole, report);
    const uint32_t vertices = uint32_t(whole.vertices.size());
    // Three indices make one face: 12 indices give 4.
    const uint32_t faces = uint32_t(whole.triangles.size() / 3);
    if (!makeRoomForModel(vertices, faces)) return false;
    ModelStore& m = modelStoreForWriting();
    std::memcpy(m.vertices, whole.vertices.data(), sizeof(Float3) * vertices);
    // A raw byte copy, so ModelFace must be laid out as three consecutive indices of the list.
    std::memcpy(m.faces, whole.triangles.data(), sizeof(ModelFace) * faces);
    m.vertexCount = vertices;
    m.faceCount = faces;
    showStore(ShownStore::Model);
    prepareMesh();
    computeTexCoords(false);
    prepareStartShading();
    return true;
}

}  // namespace fixture
