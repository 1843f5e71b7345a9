/*
 * Keeps one static colour and depth buffer, which all three accessors share.
 */
#include "raster/raster.h"

namespace {

// Aligned SSE loads and stores need 16-byte addresses.
alignas(16) uint32_t framePixels[kFramePixels];
alignas(16) int32_t frameDepth[kFramePixels];

}  // namespace

uint32_t* frameBuffer() {
    return framePixels;
}
int32_t* depthBuffer() {
    return frameDepth;
}
RenderTarget frameTarget() {
    return {framePixels, frameDepth};
}
