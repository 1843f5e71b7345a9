#include "lathe/lathe.h"

Matrix3 axisRotation(Float3, float, float) { return {}; }
void transformPoints(const Matrix3&, const Float3*, int, Float3*) {}
void buildLathe(bool) {}
