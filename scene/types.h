// Element types shared by the mesh store, its preparation, the frame pipeline and the
// drawers' face lists.
#pragma once

#include <cstdint>

// A position, normal or direction: three 32-bit floats.
struct Float3 {
    float x, y, z;
};

// A triangle as three vertex indices; a, b, c in this order fix its normal (right-hand rule).
struct Face {
    uint16_t a, b, c;
};

// A triangle of the model store (scene/mesh.h): the same corners with 32-bit indices, for
// models past 65,536 vertices.
struct ModelFace {
    uint32_t a, b, c;
};

// Texel coordinates in a 512 x 512 map; a normal's map position travels in the same shape.
struct TexCoord {
    uint16_t u, v;
};

// Written after the last vertex and the last face; nothing reads it.
constexpr uint32_t kEndWord = 0xFFFFFFFFu;
