// A model's own look as its file describes it: material colours, the images they name and
// each corner's texture coordinates. Read beside the geometry, never into it; the M view
// (app/own_look.h) turns it into a texture and a mesh split where coordinates differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Material colours are 0x00RRGGBB; a face without a material, or naming one the file does
// not hold, is drawn in this grey.
constexpr uint32_t kNoMaterialColour = 0x00B4B4B4u;
constexpr uint32_t kNoMaterial = 0xFFFFFFFFu;

struct LookMaterial {
    uint32_t colour = kNoMaterialColour;
    // The image of the material's colour: a file named relative to the model's folder, or
    // an encoded image (PNG, JPEG, ...) held inside the model file. Both empty: none.
    std::string imagePath;
    std::vector<uint8_t> imageBytes;
};

// Per face of the geometry it was read with, in the same order: faceMaterials[f] indexes
// materials (or is kNoMaterial), cornerUVs holds u, v of corners 0, 1, 2 (v up, one unit
// across the image), NaN where the file gives no coordinates. Empty lists: no look.
struct ModelLook {
    std::vector<LookMaterial> materials;
    std::vector<uint32_t> faceMaterials;
    std::vector<float> cornerUVs;  // six per face

    bool empty() const { return faceMaterials.empty(); }
};
