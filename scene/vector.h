// Small Float3 operations. Each carries its arithmetic in double (products of two floats
// are exact there) and rounds every stored component to float once.
#pragma once

#include "scene/types.h"

// p - q per component.
Float3 subtract(Float3 p, Float3 q);
// (p.y q.z - p.z q.y, p.z q.x - p.x q.z, p.x q.y - p.y q.x).
Float3 cross(Float3 p, Float3 q);
// Scales v to unit length in place. A zero vector stays (0, 0, 0); a vector with a NaN
// component becomes all NaN (the length is stored into all three components).
void normalise(Float3& v);
// p.x q.x + (p.y q.y + p.z q.z), returned in double, not rounded to float: the light maps
// compare it against 0 and 1 at that precision.
double dot(Float3 p, Float3 q);
