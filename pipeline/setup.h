// Per-face set-up: forms what the current mode's drawer needs for each corner (map
// coordinates from the rotated normals, colours from the diffuse map, texture
// coordinates, depths) and calls that drawer.
#pragma once

#include "app/settings.h"
#include "pipeline/frame.h"

// Calls exactly one drawer for `mode` (none for Points, whose corners renderFrame plots).
void setUpFace(const ProjectedFace& face, RenderMode mode);

// The flat modes' colour: the diffuse texel at the average normal's map coordinate read
// transposed (row from x, column from y), top byte 0xFF.
uint32_t flatFaceColour(Float3 n0, Float3 n1, Float3 n2);
