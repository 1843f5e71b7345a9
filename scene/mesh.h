// The mesh stores and the two built-in shapes.
//
// Every object source (the model file, the built-in shape, the tetrahedron, the lathe)
// writes its vertices and faces into a store; preparation fills the normals and texture
// coordinates in place; the frame pipeline reads the shown store every frame. The Mesh
// holds up to 8,333 vertices and faces, statically; the model store holds a whole model
// of up to 4,194,304, sized once for it.
#pragma once

#include <cstdint>

#include "scene/types.h"

constexpr int kMaxVertices = 8333;
constexpr int kMaxFaces = 8333;

// Entries below the counts are valid; nothing past them is read. Every face index is
// below vertexCount. After a loader runs, the derived arrays are stale until
// prepareMesh() and computeTexCoords() have run.
struct Mesh {
    Float3 vertices[kMaxVertices + 1];  // + room for the end word
    Face faces[kMaxFaces + 1];          // + room for the end word
    Float3 faceNormals[kMaxFaces];
    Float3 vertexNormals[kMaxVertices];
    TexCoord texCoords[kMaxVertices];
    uint16_t vertexCount;
    uint16_t faceCount;
};

// The Mesh, for reading.
const Mesh& mesh();
// The Mesh, for the loaders and the preparation steps that rewrite it.
Mesh& meshForWriting();
// Every entry and both counts back to zero, the model store freed and the Mesh shown, as
// at process start (for tests and repeated runs in one process).
void resetMesh();

// Writes the all-ones end word directly after the last vertex / the last face.
void writeVertexEndWord(Mesh& m);
void writeFaceEndWord(Mesh& m);

// A whole model: the Mesh's arrays at the size of one model, with 32-bit face indices.
// The Mesh's invariants hold (entries below the counts valid, every index below
// vertexCount, the derived arrays stale after a fill until prepared); there are no end
// words. Sized by sizeModelStore, never by a fill.
constexpr uint32_t kMaxModelVertices = 4194304;
constexpr uint32_t kMaxModelFaces = 4194304;
struct ModelStore {
    Float3* vertices;
    ModelFace* faces;
    Float3* faceNormals;
    Float3* vertexNormals;
    TexCoord* texCoords;
    uint32_t* faceUses;  // preparation's count of the faces of each vertex
    uint32_t vertexCount, faceCount;
    uint32_t vertexCapacity, faceCapacity;
};

// The model store, for reading; every array is null and every count 0 until it is sized.
const ModelStore& modelStore();
// The model store, for its fill and the preparation steps.
ModelStore& modelStoreForWriting();
// Makes the model store hold up to `vertices` and `faces` (at most the limits above), with
// both counts 0. All or nothing: false, with the store as it was, when the memory cannot
// be had or a count is past its limit. Sizes of 0 free it.
bool sizeModelStore(uint32_t vertices, uint32_t faces);

// Which store the frame draws and the preparation of the shown mesh works on. The loaders
// of the Mesh (the built-in shapes here, the lathe, the file source when it is read into
// the Mesh) choose it, and so does the file source's fill of the model store.
enum class ShownStore : uint8_t { Fixed, Model };  // the Mesh, the model store
ShownStore shownStore();
void showStore(ShownStore store);

// The shown store's counts, and its vertices (shownCounts().vertices of them).
struct MeshCounts {
    uint32_t vertices, faces;
};
MeshCounts shownCounts();
const Float3* shownVertices();

// The built-in shape: 76 vertices (integer units, 50..380 in x, 100..350 in y,
// -125..150 in z) and 108 faces, each table followed by an all-ones 32-bit word.
struct ShortVertex {
    int16_t x, y, z;
};
constexpr int kBuiltInVertexCount = 76;
constexpr int kBuiltInFaceCount = 108;
extern const ShortVertex builtInShapeVertices[kBuiltInVertexCount + 1];
extern const Face builtInShapeFaces[kBuiltInFaceCount + 1];

// Fills the Mesh with the built-in shape: 76 vertices, 108 faces, unprepared; the Mesh is
// shown.
void loadBuiltInShape();
// Fills the Mesh with the tetrahedron: 4 vertices and 4 faces, already within -1..1; the
// Mesh is shown.
void loadTetrahedron();
