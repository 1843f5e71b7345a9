// A model file read by assimp and walked into positions, triangles and mesh names: every
// mesh in node order with its node's transform, polygons split into triangles, points and
// lines left out. assimp is not hardened against hostile files; call this only where a
// crash or a hang cannot reach the program (the importer's child).
#pragma once

#include "import/imported_model.h"

enum class WalkStatus : uint8_t {
    Ok,
    Unreadable,   // assimp cannot read the file, or reads it only in part
    NoTriangles,  // read, but not one triangle in it
};

// Reads the file at `path` into `model` (which should come in empty).
WalkStatus readWithAssimp(const char* path, ImportedModel& model);
