// The look of a 3DS file: its materials (diffuse colour, texture map file name), each
// face's material and the objects' mapping coordinates. A pass of its own over the file's
// bytes, apart from the reader, so that nothing here can change the mesh the reader gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/look.h"

enum class Look3dsStatus : uint8_t {
    Ok,
    NoLook,      // no material and no mapping coordinates in the file
    Mismatched,  // the pass met other faces than `triangles` holds: no look is given
};

// Reads the look of a 3DS image for the faces `triangles` (three corners each) that the
// reader's whole parse gave from the same bytes. Each object's faces follow their
// material groups (a face in none has kNoMaterial) and take the coordinates of their
// corners' vertices when the object maps every vertex. `look` is written only on Ok.
// Reads nothing outside bytes[0, size).
Look3dsStatus read3dsLook(const uint8_t* bytes, std::size_t size,
                          const std::vector<uint32_t>& triangles, ModelLook& look);
