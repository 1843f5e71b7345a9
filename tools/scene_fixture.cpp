#include "tools/scene_fixture.h"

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

}  // namespace fixture
