#include "scene/vector.h"

Float3 subtract(Float3, Float3) { return {}; }
Float3 cross(Float3, Float3) { return {}; }
void normalise(Float3&) {}
double dot(Float3, Float3) { return 0.0; }
