// Mesh preparation: centre and scale into -1..1, then face and vertex normals.
#pragma once

#include "scene/mesh.h"

// Centres the points on the origin axis by axis and scales them (in floats, one 4-wide
// multiply per point) by the reciprocal estimate of the largest centred coordinate m.
// With m = 0 (all points coincide) every coordinate is left at 0.
void centreAndScale(Float3* points, int count);

// faceNormals[i] = normalise(cross(B - A, C - B)); a degenerate face gets (0, 0, 0).
void computeFaceNormals(Mesh& m);
void computeFaceNormals(ModelStore& m);
// For every vertex, the float sum of the normals of the faces that use it, in ascending
// face order (a face listing the vertex twice counts once), divided by their number and
// normalised; (0, 0, 0) for a vertex no face uses. Linear in the mesh size.
void computeVertexNormals(Mesh& m);
void computeVertexNormals(ModelStore& m);

// centreAndScale, computeFaceNormals, computeVertexNormals on the given store.
void prepareMesh(Mesh& m);
void prepareMesh(ModelStore& m);
// The same on the shown store.
void prepareMesh();
