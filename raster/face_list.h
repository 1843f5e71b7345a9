// A frame's faces over its array of vertices (or line ends), and the one loop that
// visits the faces a frame draws.
#pragma once

#include "scene/types.h"

struct FaceList {
    const Face* faces;
    int faceCount;
    int vertexCount;  // entries of the array the indices point into
};

// Calls draw(face, index) in array order for every face whose three indices lie below the
// vertex count; the others are skipped, so that no index leads past the array.
template <typename Draw>
inline void eachFace(const FaceList& list, Draw draw) {
    const int n = list.vertexCount;
    for (int f = 0; f < list.faceCount; ++f) {
        const Face& face = list.faces[f];
        if (face.a >= n || face.b >= n || face.c >= n) continue;
        draw(face, f);
    }
}
