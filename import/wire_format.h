// The importer's child sends its model to the parent as one message: a header, the mesh
// table, the positions, the corners; all 32-bit words in the host's order (parent and
// child are one program). The parent trusts none of it until decodeModel has checked it.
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

enum class WireStatus : uint8_t {
    Ok,
    Short,          // the bytes end before what the header or a mesh entry announces
    NotAModel,      // the first word is not the message's magic
    TooLarge,       // a count past kMaxWireCount or a name past kMaxWireNameLength
    Inconsistent,   // the mesh table does not add up to the header, or bytes are left over
    CornerOutside,  // a corner outside its own mesh's vertices
};

// The message for `model`, whose meshes' counts add up to its lists.
std::vector<uint8_t> encodeModel(const ImportedModel& model);

// Checks and unpacks a message: every count against the bytes there are, every corner
// against its own mesh's vertices. `model` is written only when the result is Ok.
WireStatus decodeModel(std::span<const uint8_t> bytes, ImportedModel& model);
