// Area-filter scaling of 32-bit images (red in bits 16..23, green 8..15, blue 0..7).
#pragma once

#include <cstdint>

// Scales src (srcWidth x srcHeight pixels, row pitch srcPitch pixels) into dst (dstWidth x
// dstHeight, row pitch dstPitch) with an exact box filter: each destination pixel is the
// mean of the source area it covers, a source pixel cut by its edges counting with the
// fraction of it that lies inside. Each channel of that mean is rounded to nearest with
// halves rounded up, floor(mean + 1/2), so an image of one colour keeps its colour. The
// top byte of source pixels is ignored; in dst it is 0. Works for any sizes, down or up;
// does nothing when a size is 0 or negative. Allocates nothing.
void areaScale(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, uint32_t* dst,
               int dstWidth, int dstHeight, int dstPitch);

// Rows firstRow .. endRow - 1 of dst alone, each as areaScale gives it, from the source
// rows that areaScaleSourceRows names: no other row of src is read.
void areaScaleRows(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, uint32_t* dst,
                   int dstWidth, int dstHeight, int dstPitch, int firstRow, int endRow);

// Rows first .. end - 1; empty (0, 0) for none.
struct ScaledRows {
    int first, end;
};
// The source rows that destination rows firstRow .. endRow - 1 are the means of, when
// srcHeight rows are scaled to dstHeight.
ScaledRows areaScaleSourceRows(int srcHeight, int dstHeight, int firstRow, int endRow);
// The destination rows that any of source rows firstRow .. endRow - 1 weigh in.
ScaledRows areaScaleRowsReading(int srcHeight, int dstHeight, int firstRow, int endRow);
