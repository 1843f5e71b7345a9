// The importer's child sends its model to the parent as one message: a header, the mesh
// table, the positions, the corners, then the look (the materials, and per triangle its
// material and its corners' texture coordinates, or none); all 32-bit words in the host's order
// (parent and child are one program). The parent trusts none of it until decodeModel has checked
// it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "import/imported_model.h"

// Far above any model a desktop opens; keeps a lying header from sizing the parent's
// arrays.
constexpr uint32_t kMaxWireCount = 64u << 20;
// Longer mesh names are cut to this many bytes when encoded.
constexpr uint32_t kMaxWireNameLength = 1024;
// A material table and an image held in the file: far above what a model uses.
constexpr uint32_t kMaxWireMaterials = 65536;
constexpr uint32_t kMaxWirePathLength = 4096;
constexpr uint32_t kMaxWireImageBytes = 256u << 20;

enum class WireStatus : uint8_t {
    Ok,
    Short,          // the bytes end before what the header or a mesh entry announces
    NotAModel,      // the first word is not the message's magic
    TooLarge,       // a count past kMaxWireCount or a name past kMaxWireNameLength
    Inconsistent,   // the mesh table does not add up to the header, or bytes are left over
    CornerOutside,  // a corner outside its own mesh's vertices
    BadLook,        // a material index past the table, or a look not one entry per triangle
};

// The message for `model`, whose meshes' counts add up to its lists.
std::vector<uint8_t> encodeModel(const ImportedModel& model);

// Checks and unpacks a message: every count against the bytes there are, every corner
// against its own mesh's vertices, every face's material against the table. `model` is written only
// when the result is Ok.
WireStatus decodeModel(std::span<const uint8_t> bytes, ImportedModel& model);
