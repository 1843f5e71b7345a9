// The fading trail: the previous frame blurred and darkened in place.
#pragma once

#include <cstdint>

// Runs `passes` passes over a 1200 x 675 frame: row 0 cleared, rows 1..671 replaced 16
// bytes at a time by avg(avg(below, above), avg(left, right)) - 1 (saturating; left and
// right are the groups four pixels away), row 672 cleared, rows 673 and 674 untouched.
void trailPass(uint32_t* frame, uint32_t passes);
// The same, one byte at a time: the reference the SSE2 pass is checked against.
void trailPassScalar(uint32_t* frame, uint32_t passes);
