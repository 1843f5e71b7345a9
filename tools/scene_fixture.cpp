#include "tools/scene_fixture.h"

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
    }
    prepareMesh();
    computeTexCoords(false);
    prepareStartShading();
    return true;
}

}  // namespace fixture
