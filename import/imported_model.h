// What the importer reads out of a model file: positions, triangles and the meshes they
// came from, in the store's axes and not yet welded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/look.h"
#include "scene/types.h"

// One mesh as the importer placed it: node order, one entry per placement.
struct ImportedMesh {
    std::string name;
    uint32_t vertices = 0;
    uint32_t triangles = 0;
};

// Positions in the store's axes (as the 3DS reader leaves them); three corners per
// triangle, each below positions.size(). Not welded. The look, when the file gives one,
// has an entry per triangle; an image path is as the file names it.
struct ImportedModel {
    std::vector<Float3> positions;
    std::vector<uint32_t> triangles;
    std::vector<ImportedMesh> meshes;
    ModelLook look;
};
