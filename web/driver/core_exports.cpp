// The core's own entry points for the page's tests and measurements: a scene made the way
// start-up makes it, one frame of any technique at any counter, and the frame's checksum,
// so that the page's frames can be compared with the native program's.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>

#include "pipeline/frame.h"
#include "pipeline/frame_testing.h"
#include "raster/raster.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"
#include "tools/scene_fixture.h"

namespace {

std::unique_ptr<uint8_t[]> pending;
std::size_t pendingSize = 0;
uint64_t lastChecksum = 0;

}  // namespace

extern "C" {

// A buffer of `size` bytes for a model file's contents, to be filled by the page and taken
// by coreUseModelBytes.
EMSCRIPTEN_KEEPALIVE uint8_t* coreModelBytes(uint32_t size) {
    pending.reset(new (std::nothrow) uint8_t[size ? size : 1]);
    pendingSize = pending ? size : 0;
    return pending.get();
}

// The filled buffer as the model file: 1 when it starts with the 3DS main chunk, else 0
// and the model kept is the one before.
EMSCRIPTEN_KEEPALIVE int coreUseModelBytes() {
    if (!pending || pendingSize < 2 || pending[0] != 0x4D || pending[1] != 0x4D) return 0;
    keepModelBuffer(std::move(pending), pendingSize);
    return 1;
}

// The scene of start-up from the built-in shape (source 1) or the kept model file (0):
// parsed, prepared, planar texture coordinates and the start shading.
EMSCRIPTEN_KEEPALIVE void corePrepareScene(int source) {
    if (source == 1) {
        loadBuiltInShape();
    } else {
        parseModelBuffer(meshForWriting());
        showStore(ShownStore::Fixed);
    }
    prepareMesh();
    computeTexCoords(false);
    fixture::prepareStartShading();
}

// One frame of `mode` at `frameCounter`: fixedTilt gives the built-in shape's and the
// lathe's turn, scale 0 the start zoom, trail a fade of the frame before instead of a clear.
EMSCRIPTEN_KEEPALIVE void coreRenderFrame(int mode, int frameCounter, int fixedTilt, float scale,
                                          int trail) {
    FrameParams params;
    params.mode = RenderMode(mode);
    params.frameCounter = uint32_t(frameCounter) % 256;
    params.tilt = fixedTilt ? Tilt::Fixed : Tilt::Tumbling;
    params.scale = scale > 0.0f ? scale : kStartScale;
    params.trail = trail != 0;
    renderFrame(params);
}

// The checksum of the frame and depth buffers as they are, for coreChecksumHigh / Low.
EMSCRIPTEN_KEEPALIVE void coreTakeChecksum() {
    lastChecksum = frameChecksum();
}
EMSCRIPTEN_KEEPALIVE uint32_t coreChecksumHigh() {
    return uint32_t(lastChecksum >> 32);
}
EMSCRIPTEN_KEEPALIVE uint32_t coreChecksumLow() {
    return uint32_t(lastChecksum);
}

// The faces of the store shown: the mesh store's, or the model store's for a whole model.
EMSCRIPTEN_KEEPALIVE int coreFaceCount() {
    return int(shownCounts().faces);
}
EMSCRIPTEN_KEEPALIVE const uint32_t* coreFramePixels() {
    return frameBuffer();
}

}  // extern "C"
