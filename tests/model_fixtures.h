// Small model files of every kind the folder commands and the watch step through, each
// told apart by its vertex count: `triangles` separate triangles, three vertices each.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/model_writer.h"

namespace fixtures {

// Triangle t's corners, all different, so that welding keeps every one.
inline Float3 corner(int t, int k) {
    const float x = -0.9f + 0.1f * float(t);
    return {x + (k == 1 ? 0.05f : 0.0f), k == 2 ? 0.5f : -0.5f, 0.1f * float(k)};
}

inline bool write3ds(const std::filesystem::path& path, int triangles) {
    model::MeshObject object{"fan", {}, {}, "", false};
    for (int t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k) object.vertices.push_back(corner(t, k));
        object.faces.push_back({uint16_t(3 * t), uint16_t(3 * t + 1), uint16_t(3 * t + 2)});
    }
    return model::saveFile(path.c_str(), model::writeModel({&object, 1}));
}

inline bool writeText(const std::filesystem::path& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

inline bool writeStl(const std::filesystem::path& path, int triangles) {
    std::string text = "solid fan\n";
    char line[160];
    for (int t = 0; t < triangles; ++t) {
        text += " facet normal 0 0 1\n  outer loop\n";
        for (int k = 0; k < 3; ++k) {
            const Float3 p = corner(t, k);
            std::snprintf(line, sizeof line, "   vertex %g %g %g\n", p.x, p.y, p.z);
            text += line;
        }
        text += "  endloop\n endfacet\n";
    }
    return writeText(path, text + "endsolid fan\n");
}

inline bool writePly(const std::filesystem::path& path, int triangles) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "ply\nformat ascii 1.0\nelement vertex %d\nproperty float x\nproperty float "
                  "y\nproperty float z\nelement face %d\nproperty list uchar int "
                  "vertex_indices\nend_header\n",
                  3 * triangles, triangles);
    std::string text = line;
    for (int t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            const Float3 p = corner(t, k);
            std::snprintf(line, sizeof line, "%g %g %g\n", p.x, p.y, p.z);
            text += line;
        }
    }
    for (int t = 0; t < triangles; ++t) {
        std::snprintf(line, sizeof line, "3 %d %d %d\n", 3 * t, 3 * t + 1, 3 * t + 2);
        text += line;
    }
    return writeText(path, text);
}

// Files that no reader opens: not 3DS, an OBJ with no vertex for its face, nothing at all.
inline bool writeBroken(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    if (extension == ".obj") return writeText(path, "v 1 2\nf 1 2 9\n");
    if (extension == ".stl") return writeText(path, "");
    return writeText(path, "garbage, not a model");
}

}  // namespace fixtures
