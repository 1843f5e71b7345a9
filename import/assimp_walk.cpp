#include "import/assimp_walk.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <limits>

#include "scene/file_name.h"

namespace {

constexpr float kNoCoordinate = std::numeric_limits<float>::quiet_NaN();

// The importer's coordinates take the 3DS reader's axis swap, (x, y, z) = (f1, f2, f0):
// a model exported to both formats in the same axes then gives the same mesh, and an
// STL file's z (up for printing) stands up as a 3DS file's does.
Float3 toStoreAxes(const aiVector3D& p) {
    return {p.y, p.z, p.x};
}

bool cornersInside(const aiFace& face, unsigned vertices) {
    for (unsigned k = 0; k < face.mNumIndices; ++k) {
        if (face.mIndices[k] >= vertices) return false;
    }
    return true;
}

// Polygons are split as a fan from their last corner, as 3DS exporters split quads, so a
// model saved both ways gets the same triangles. Points and lines add nothing.
void addTriangles(const aiFace& face, uint32_t base, std::vector<uint32_t>& out) {
    const unsigned n = face.mNumIndices;
    const unsigned last = face.mIndices[n - 1];
    for (unsigned k = 0; k + 2 < n; ++k) {
        out.insert(out.end(), {base + last, base + face.mIndices[k], base + face.mIndices[k + 1]});
    }
}

// The look of the triangles a mesh just added (`from` on): its material, and each
// corner's first texture coordinates, v up as the importer gives them.
void addLook(const aiMesh& mesh, uint32_t base, std::size_t from,
             const std::vector<uint32_t>& triangles, ModelLook& look) {
    const aiVector3D* uv = mesh.mTextureCoords[0];
    for (std::size_t c = from; c < triangles.size(); c += 3) {
        look.faceMaterials.push_back(mesh.mMaterialIndex);
        for (std::size_t k = 0; k < 3; ++k) {
            const uint32_t v = triangles[c + k] - base;
            look.cornerUVs.push_back(uv ? uv[v].x : kNoCoordinate);
            look.cornerUVs.push_back(uv ? uv[v].y : kNoCoordinate);
        }
    }
}

// A colour channel 0..1 as a byte; glTF gives linear values, which the texture holds as the
// screen shows them (sRGB), as any viewer of the file would.
uint8_t channel(float c, bool linear) {
    double v = std::fmin(std::fmax(std::isfinite(c) ? double(c) : 0.0, 0.0), 1.0);
    if (linear) v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return uint8_t(std::lround(v * 255.0));
}

uint32_t packColour(const aiColor4D& c, bool linear) {
    return uint32_t(channel(c.r, linear)) << 16 | uint32_t(channel(c.g, linear)) << 8 |
           channel(c.b, linear);
}

// The image of a material's colour: its base colour or diffuse map, else (a label, a
// screen) the map of the light it gives off.
bool colourTexture(const aiMaterial& material, aiString& path, bool& emissive) {
    emissive = false;
    for (aiTextureType type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
        if (material.GetTexture(type, 0, &path) == aiReturn_SUCCESS) return true;
    }
    emissive = material.GetTexture(aiTextureType_EMISSIVE, 0, &path) == aiReturn_SUCCESS;
    return emissive;
}

// A material's base colour (or diffuse colour) and the image of it: the bytes of an
// encoded image the file holds, or the name of a file.
LookMaterial lookMaterial(const aiScene& scene, const aiMaterial& material, bool linear) {
    LookMaterial out;
    aiColor4D colour;
    if (material.Get(AI_MATKEY_BASE_COLOR, colour) == aiReturn_SUCCESS ||
        material.Get(AI_MATKEY_COLOR_DIFFUSE, colour) == aiReturn_SUCCESS) {
        out.colour = packColour(colour, linear);
    }
    aiString path;
    bool emissive = false;
    if (!colourTexture(material, path, emissive)) return out;
    if (emissive && material.Get(AI_MATKEY_COLOR_EMISSIVE, colour) == aiReturn_SUCCESS)
        out.colour = packColour(colour, linear);
    const aiTexture* embedded = scene.GetEmbeddedTexture(path.C_Str());
    if (embedded == nullptr) {
        out.imagePath = path.C_Str();
    } else if (embedded->mHeight == 0 && embedded->pcData != nullptr) {
        // Compressed: mWidth bytes of the image file as it was embedded.
        const auto* bytes = reinterpret_cast<const uint8_t*>(embedded->pcData);
        out.imageBytes.assign(bytes, bytes + embedded->mWidth);
    }
    return out;
}

void collectMaterials(const aiScene& scene, bool linear, ModelLook& look) {
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
        look.materials.push_back(scene.mMaterials[i]
                                     ? lookMaterial(scene, *scene.mMaterials[i], linear)
                                     : LookMaterial{});
    }
    for (uint32_t& m : look.faceMaterials) {
        if (m >= look.materials.size()) m = kNoMaterial;
    }
}

void collectMesh(const aiMesh& mesh, const aiMatrix4x4& world, const char* nodeName,
                 ImportedModel& out) {
    if (mesh.mVertices == nullptr || mesh.mFaces == nullptr) return;
    const std::size_t before = out.triangles.size();
    const uint32_t base = uint32_t(out.positions.size());
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices >= 3 && cornersInside(face, mesh.mNumVertices))
            addTriangles(face, base, out.triangles);
    }
    addLook(mesh, base, before, out.triangles, out.look);
    const uint32_t kept = uint32_t((out.triangles.size() - before) / 3);
    if (kept == 0) return;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        out.positions.push_back(toStoreAxes(world * mesh.mVertices[v]));
    }
    const char* name = mesh.mName.length > 0 ? mesh.mName.C_Str() : nodeName;
    out.meshes.push_back({name, mesh.mNumVertices, kept});
}

void collectNode(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent,
                 ImportedModel& out) {
    const aiMatrix4x4 world = parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        if (node.mMeshes[i] < scene.mNumMeshes && scene.mMeshes[node.mMeshes[i]] != nullptr) {
            collectMesh(*scene.mMeshes[node.mMeshes[i]], world, node.mName.C_Str(), out);
        }
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
        if (node.mChildren[i] != nullptr) collectNode(scene, *node.mChildren[i], world, out);
    }
}

}  // namespace

WalkStatus readWithAssimp(const char* path, ImportedModel& model) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    if (scene == nullptr || scene->mRootNode == nullptr ||
        (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0) {
        return WalkStatus::Unreadable;
    }
    collectNode(*scene, *scene->mRootNode, aiMatrix4x4(), model);
    const bool linear = hasExtension(path, ".gltf") || hasExtension(path, ".glb");
    collectMaterials(*scene, linear, model.look);
    return model.triangles.empty() ? WalkStatus::NoTriangles : WalkStatus::Ok;
}
