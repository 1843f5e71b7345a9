// A frame's faces over its array of vertices (or line ends), and the one loop that
// visits the faces a frame draws. The faces are the Mesh's (16-bit indices) or the model
// store's (32-bit): the same loop serves both.
#pragma once

#include <cstdint>

#include "scene/types.h"

template <typename FaceType>
struct FaceListOf {
    const FaceType* faces;
    int faceCount;
    int vertexCount;  // entries of the array the indices point into
};
using FaceList = FaceListOf<Face>;
using ModelFaceList = FaceListOf<ModelFace>;

// A vertex count in the type a face's indices compare with as they are: 16-bit indices
// widen to int, 32-bit ones stay unsigned.
template <typename FaceType>
using IndexBound = decltype(+FaceType{}.a);

// Calls draw(face, index) in array order for every face whose three indices lie below the
// vertex count; the others are skipped, so that no index leads past the array.
template <typename FaceType, typename Draw>
inline void eachFace(const FaceListOf<FaceType>& list, Draw draw) {
    const auto n = IndexBound<FaceType>(list.vertexCount);
    for (int f = 0; f < list.faceCount; ++f) {
        const FaceType& face = list.faces[f];
        if (face.a >= n || face.b >= n || face.c >= n) continue;
        draw(face, f);
    }
}
