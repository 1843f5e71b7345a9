#include "scene/vector.h"

#include <cmath>

// Every component is formed in double and rounded to float once, when stored.

Float3 subtract(Float3 p, Float3 q) {
    return {float(double(p.x) - q.x), float(double(p.y) - q.y), float(double(p.z) - q.z)};
}

Float3 cross(Float3 p, Float3 q) {
    return {float(double(p.y) * q.z - double(p.z) * q.y),
            float(double(p.z) * q.x - double(p.x) * q.z),
            float(double(p.x) * q.y - double(p.y) * q.x)};
}

void normalise(Float3& v) {
    double x = v.x, y = v.y, z = v.z;
    double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0 || std::isnan(length)) {
        // Zero stays zero; a NaN component spreads to all three.
        v = {float(length), float(length), float(length)};
        return;
    }
    v = {float(x / length), float(y / length), float(z / length)};
}

double dot(Float3 p, Float3 q) {
    return double(p.x) * q.x + (double(p.y) * q.y + double(p.z) * q.z);
}
