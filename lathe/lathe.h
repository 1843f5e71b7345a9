// The surface of revolution built from the sampled profile.
#pragma once

#include "lathe/bezier.h"
#include "lathe/panel.h"
#include "scene/mesh.h"
#include "scene/types.h"

struct Matrix3 {
    Float3 r0, r1, r2;
};

// Rotation about the unit axis u with cosine c and sine s (elements in double, rounded).
Matrix3 axisRotation(Float3 u, float c, float s);
// out[j] = (x r0 + y r1) + z r2, in floats.
void transformPoints(const Matrix3& m, const Float3* points, int count, Float3* out);

constexpr int kLatheRings = 19;
constexpr int kLatheVertices = 380;
constexpr int kLatheFaces = 722;

// The unit axis (xA - xB, yB - yA, 0): the panel's x is mirrored. Points that coincide
// give (0, 0, 0).
Float3 latheAxis(PanelPoint a, PanelPoint b);
// The matrix of ring k (0..18): axisRotation(u, sin(k delta), cos(k delta)) with the step
// delta = 2 pi / 20 as a float. Passing the sine as c turns ring k by 90 - 18 k degrees.
Matrix3 ringRotation(Float3 u, int ring);

// Replaces the Mesh with the lathe and shows it: 19 rings of the profile's 20 samples (380
// vertices, 722 faces) turned about latheAxis of the panel's two axis points, which it
// reads from the panel itself (axisPoints()); then prepares the mesh and computes its
// texture coordinates.
void buildLathe(const ProfileSamples& profile, bool sphericalUV);
