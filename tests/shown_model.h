// What the shown store holds, whichever store it is, as plain lists for comparisons.
#pragma once

#include <vector>

#include "scene/mesh.h"

struct ShownModel {
    ShownStore store;
    std::vector<Float3> vertices;
    std::vector<ModelFace> faces;
};

inline ShownModel shownModel() {
    ShownModel out{shownStore(), {}, {}};
    auto copy = [&out](const auto& m) {
        out.vertices.assign(m.vertices, m.vertices + m.vertexCount);
        for (uint32_t i = 0; i < m.faceCount; ++i)
            out.faces.push_back({m.faces[i].a, m.faces[i].b, m.faces[i].c});
    };
    if (out.store == ShownStore::Model) {
        copy(modelStore());
    } else {
        copy(mesh());
    }
    return out;
}
