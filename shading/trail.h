// The fading trail: the previous frame blurred and darkened in place.
#pragma once

#include <cstdint>

// Runs `passes` passes over a 1200 x 675 frame: row 0 cleared, rows 1..671 replaced 16
// bytes at a time by avg(avg(below, above), avg(left, right)) - 1 (saturating; left and
// right are the groups four pixels away), row 672 cleared, rows 673 and 674 untouched.
void trailPass(uint32_t* frame, uint32_t passes);
// One pass over rows firstRow .. endRow - 1 of 1 .. 671 (endRow 672 for the last of them)
// alone, once the rows above are done in this pass: each group depends on the one before
// it in memory, so a pass runs in order, part after part. Once rows up to y are done, rows
// up to y - 1 are read no more. Row 0 is cleared with the first rows, row 672 with the
// last.
void trailPassRows(uint32_t* frame, int firstRow, int endRow);
// The same, one byte at a time: the reference the SSE2 pass is checked against.
void trailPassScalar(uint32_t* frame, uint32_t passes);
