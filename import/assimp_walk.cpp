#include "import/assimp_walk.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>

namespace {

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
    return model.triangles.empty() ? WalkStatus::NoTriangles : WalkStatus::Ok;
}
