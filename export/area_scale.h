// Area-average scaling of 0x00RRGGBB images.
#pragma once

#include <cstdint>

// Scales src (srcWidth x srcHeight, row pitch srcPitch pixels) onto dst (dstWidth x
// dstHeight, pitch dstPitch). Each destination pixel is the exact mean of the source area
// it covers, partly covered source pixels weighted by the share they contribute, rounded to
// nearest per channel. Works in both directions; bits 24..31 of dst are zero. Sizes of 0
// or less do nothing.
void areaScale(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, uint32_t* dst,
               int dstWidth, int dstHeight, int dstPitch);
