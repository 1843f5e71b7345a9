// What every drawer shares: the two 1200 x 675 buffers, the packed screen point, and the
// target a drawer writes into.
#pragma once

#include <cstdint>

constexpr int kFrameWidth = 1200;
constexpr int kFrameHeight = 675;
constexpr int kFramePixels = kFrameWidth * kFrameHeight;
// Every map (texture, height map, light maps) is kMapSize x kMapSize, row by row.
constexpr int kMapSizeBits = 9;
constexpr int kMapSize = 1 << kMapSizeBits;
constexpr int kMapTexels = kMapSize * kMapSize;
constexpr uint32_t kMapIndexMask = kMapTexels - 1;  // maps wrap as one linear array

// Fixed point: fraction bits of the 24.8 positions, attributes and depths, and of the
// 16.16 depths; floats for the float-depth flat mode.
constexpr int kFrac24_8 = 8;
constexpr int kFrac16_16 = 16;
constexpr uint32_t kDepthClear16_16 = 0x13880000u;  // 5000.0 in 16.16
constexpr uint32_t kDepthClearFloat = 0x45BB80CDu;  // 6000.1f

// A projected vertex: signed 16-bit x in the high half, signed 16-bit y in the low half.
// A type of its own, so that neither a bare word nor the side panel's point (x in the low
// half) can be passed for it; it compiles to the word itself.
enum class ScreenPoint : uint32_t {};
constexpr ScreenPoint packScreenPoint(int16_t x, int16_t y) {
    return ScreenPoint(uint32_t(uint16_t(x)) << 16 | uint16_t(y));
}
constexpr int16_t screenX(ScreenPoint p) {
    return int16_t(uint32_t(p) >> 16);
}
constexpr int16_t screenY(ScreenPoint p) {
    return int16_t(uint32_t(p) & 0xFFFF);
}

// A pixel of the frame: column 0..1199 and row 0..674. The coordinates are compared as
// unsigned 16-bit values, so that a negative one is outside too.
constexpr bool isFramePixel(int16_t x, int16_t y) {
    return uint16_t(x) < kFrameWidth && uint16_t(y) < kFrameHeight;
}
constexpr bool isFramePixel(ScreenPoint p) {
    return uint16_t(uint32_t(p) >> 16) < kFrameWidth && uint16_t(uint32_t(p)) < kFrameHeight;
}

// Rows first .. end - 1 of the frame: what one band of a frame drawn by several threads
// may write.
struct RowBand {
    int32_t first = 0;
    int32_t end = kFrameHeight;
};

// Where the depth-tested drawers write: 1200 x 675 pixels (blue in bits 0..7) and as
// many depth entries, both with a pitch of 1200. Depth is signed fixed point, or float
// bits in the float-depth mode; smaller is nearer. The drawers write only the rows of
// `rows`, and give those rows what drawing the whole frame gives them.
struct RenderTarget {
    uint32_t* pixels;
    int32_t* depth;
    RowBand rows{};
};

// The process-wide buffers, 16-byte aligned.
uint32_t* frameBuffer();
int32_t* depthBuffer();
// The two of them as a target.
RenderTarget frameTarget();
