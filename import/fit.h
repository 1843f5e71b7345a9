// Welding on position and fitting a model into the mesh store.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/mesh.h"
#include "scene/types.h"

// Merges vertices at bit-equal positions (+0 and -0 alike), keeping the first of each in
// the order met, and renumbers the corners. Triangles with a corner that is not a finite
// position are dropped. Returns the number dropped.
uint32_t weldPositions(std::vector<Float3>& positions, std::vector<uint32_t>& triangles);

// What fitting did, for --info.
struct FitReport {
    bool fitted = false;  // false: the model fitted as it was and was not touched
    uint32_t facesBefore = 0, verticesBefore = 0;
    uint32_t facesAfter = 0, verticesAfter = 0;
    float relativeError = 0.0f;  // the simplifier's error, relative to the model's extent
    bool sloppy = false;         // the topology-free simplifier was needed
    bool cut = false;            // even that failed: faces past the capacity were left out
};

// Brings a welded model within maxVertices and maxFaces: a model already within both is
// left exactly as it is. Otherwise unused vertices go, then the simplifier reduces it
// toward maxFaces with its error bound relaxed as far as needed, the topology-free
// simplifier where that stops short, and the vertices the kept triangles use are
// compacted in their original order, so every corner is below the new vertex count.
FitReport fitModel(std::vector<Float3>& positions, std::vector<uint32_t>& triangles,
                   uint32_t maxVertices = kMaxVertices, uint32_t maxFaces = kMaxFaces);

// The store's element types from a fitted model (every corner below 65,536).
void toStoreLists(const std::vector<Float3>& positions, const std::vector<uint32_t>& triangles,
                  std::vector<Float3>& vertices, std::vector<Face>& faces);
