#include "scene/mesh.h"

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace {

// The model store's arrays, owned here; allocated with nothing written, so that only what
// a model fills becomes resident.
struct ModelArrays {
    std::unique_ptr<Float3[]> vertices, faceNormals, vertexNormals;
    std::unique_ptr<ModelFace[]> faces;
    std::unique_ptr<TexCoord[]> texCoords;
    std::unique_ptr<uint32_t[]> faceUses;
};

// The module's whole state: all zero at process start (no vertex, no face, no end word, no
// model store, the Mesh shown).
struct MeshStores {
    Mesh fixed;
    ModelArrays modelArrays;
    ModelStore model;
    ShownStore shown;
};
MeshStores stores;
Mesh& store = stores.fixed;

template <typename T>
std::unique_ptr<T[]> allocate(uint32_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count == 0 ? 1 : count]);
}

// The tetrahedron, already in the store's layout and within -1..1.
constexpr Float3 kTetrahedronVertices[4] = {
    {-1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, -1.0f}};
constexpr Face kTetrahedronFaces[4] = {{0, 2, 1}, {3, 2, 0}, {1, 2, 3}, {0, 1, 3}};
// Stored with the tetrahedron; computeTexCoords() replaces it before any frame shows it.
// Three corners to a face, two faces to a line.
// clang-format off
constexpr TexCoord kTetrahedronTexCoords[12] = {
    {1, 256}, {511, 511}, {511, 1}, {1, 256}, {511, 511}, {511, 1},
    {1, 256}, {511, 511}, {511, 1}, {1, 256}, {511, 511}, {511, 1}};
// clang-format on

// True where the next 32 bits of a stored table are the all-ones end word.
bool endWordAt(const void* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word == kEndWord;
}

}  // namespace

// The last entry of each table carries the end word in its first four bytes. The columns
// line up so that a vertex or face can be found by its number.
// clang-format off
const ShortVertex builtInShapeVertices[kBuiltInVertexCount + 1] = {
    {125, 175, 0},   {175, 175, 0},   {212, 212, 0},   {250, 175, 0},    // 0-3
    {300, 175, 0},   {325, 200, 0},   {325, 250, 0},   {300, 300, 0},    // 4-7
    {212, 350, 0},   {125, 300, 0},   {100, 250, 0},   {100, 200, 0},    // 8-11
    {175, 250, -20}, {250, 250, -20}, {175, 125, 0},   {200, 125, 0},    // 12-15
    {200, 100, 0},   {225, 100, 0},   {225, 125, 0},   {250, 125, 0},    // 16-19
    {250, 150, 0},   {225, 150, 0},   {225, 200, 0},   {200, 200, 0},    // 20-23
    {200, 150, 0},   {175, 150, 0},   {125, 175, 20},  {175, 175, 20},   // 24-27
    {212, 212, 20},  {250, 175, 20},  {300, 175, 20},  {325, 200, 20},   // 28-31
    {325, 250, 20},  {300, 300, 20},  {212, 350, 20},  {125, 300, 20},   // 32-35
    {100, 250, 20},  {100, 200, 20},  {175, 250, 40},  {250, 250, 40},   // 36-39
    {175, 125, 20},  {200, 125, 20},  {200, 100, 20},  {225, 100, 20},   // 40-43
    {225, 125, 20},  {250, 125, 20},  {250, 150, 20},  {225, 150, 20},   // 44-47
    {225, 200, 20},  {200, 200, 20},  {200, 150, 20},  {175, 150, 20},   // 48-51
    {50, 250, -25},  {50, 250, 25},   {100, 250, 75},  {175, 250, 100},  // 52-55
    {275, 250, 100}, {350, 250, 75},  {380, 250, 25},  {380, 250, -25},  // 56-59
    {350, 250, -75}, {275, 250, -100}, {175, 250, -100}, {100, 250, -75},  // 60-63
    {50, 265, -25},  {100, 265, 75},  {275, 265, 100}, {380, 265, 25},   // 64-67
    {350, 265, -75}, {175, 265, -100}, {50, 250, -50},  {75, 260, 103},   // 68-71
    {275, 240, 150}, {365, 250, 25},  {350, 260, -41}, {150, 240, -125},  // 72-75
    {-1, -1, 0}};

const Face builtInShapeFaces[kBuiltInFaceCount + 1] = {
    {0, 1, 12},   {1, 2, 12},   {8, 9, 12},   {9, 10, 12},  {10, 11, 12}, {11, 0, 12},
    {12, 13, 2},  {12, 13, 8},  {2, 3, 13},   {3, 4, 13},   {4, 5, 13},   {5, 6, 13},
    {6, 7, 13},   {7, 8, 13},   {21, 22, 23}, {23, 24, 21}, {24, 25, 14}, {24, 14, 18},
    {24, 18, 20}, {18, 19, 20}, {15, 16, 18}, {16, 17, 18}, {26, 27, 38}, {27, 28, 38},
    {34, 35, 38}, {35, 36, 38}, {36, 37, 38}, {37, 26, 38}, {38, 39, 34}, {28, 29, 39},
    {29, 30, 39}, {30, 31, 39}, {31, 32, 39}, {32, 33, 39}, {33, 34, 39}, {38, 39, 28},
    {47, 48, 49}, {49, 50, 47}, {50, 51, 40}, {50, 40, 44}, {50, 42, 44}, {42, 43, 44},
    {46, 50, 44}, {44, 45, 46}, {0, 1, 26},   {26, 27, 1},  {1, 2, 27},   {27, 28, 2},
    {2, 3, 28},   {28, 29, 3},  {3, 4, 29},   {29, 30, 4},  {4, 5, 30},   {30, 31, 5},
    {5, 6, 31},   {31, 32, 6},  {6, 7, 32},   {32, 33, 7},  {7, 8, 33},   {33, 34, 8},
    {8, 9, 34},   {34, 35, 9},  {9, 10, 35},  {35, 36, 10}, {10, 11, 36}, {36, 37, 11},
    {11, 0, 37},  {37, 26, 0},  {14, 15, 40}, {40, 41, 15}, {15, 16, 41}, {41, 42, 16},
    {16, 17, 42}, {42, 43, 17}, {17, 18, 43}, {43, 44, 18}, {18, 19, 44}, {44, 45, 19},
    {19, 20, 45}, {45, 46, 20}, {20, 21, 46}, {46, 47, 21}, {21, 22, 47}, {47, 48, 22},
    {23, 24, 49}, {49, 50, 24}, {24, 25, 50}, {50, 51, 25}, {25, 14, 51}, {14, 51, 40},
    {52, 53, 64}, {53, 54, 65}, {54, 55, 65}, {55, 56, 66}, {56, 57, 66}, {57, 58, 67},
    {58, 59, 67}, {59, 60, 68}, {60, 61, 68}, {61, 62, 69}, {62, 63, 69}, {63, 64, 52},
    {52, 64, 70}, {54, 65, 71}, {56, 66, 72}, {58, 67, 73}, {68, 60, 74}, {69, 62, 75},
    {0xFFFF, 0xFFFF, 0}};
// clang-format on

const Mesh& mesh() {
    return store;
}
Mesh& meshForWriting() {
    return store;
}

void resetMesh() {
    static_assert(std::is_trivially_copyable_v<Mesh>);
    std::memset(&store, 0, sizeof store);
    sizeModelStore(0, 0);
    stores.shown = ShownStore::Fixed;
}

const ModelStore& modelStore() {
    return stores.model;
}
ModelStore& modelStoreForWriting() {
    return stores.model;
}

bool sizeModelStore(uint32_t vertices, uint32_t faces) {
    if (vertices > kMaxModelVertices || faces > kMaxModelFaces) return false;
    if (vertices == 0 && faces == 0) {
        stores.modelArrays = {};
        stores.model = {};
        return true;
    }
    // The new arrays first: the store stays as it was when any of them cannot be had.
    ModelArrays a{allocate<Float3>(vertices),   allocate<Float3>(faces),
                  allocate<Float3>(vertices),   allocate<ModelFace>(faces),
                  allocate<TexCoord>(vertices), allocate<uint32_t>(vertices)};
    if (!a.vertices || !a.faceNormals || !a.vertexNormals || !a.faces || !a.texCoords ||
        !a.faceUses) {
        return false;
    }
    stores.modelArrays = std::move(a);
    const ModelArrays& m = stores.modelArrays;
    stores.model = {m.vertices.get(),
                    m.faces.get(),
                    m.faceNormals.get(),
                    m.vertexNormals.get(),
                    m.texCoords.get(),
                    m.faceUses.get(),
                    0,
                    0,
                    vertices,
                    faces};
    return true;
}

ShownStore shownStore() {
    return stores.shown;
}
void showStore(ShownStore shown) {
    stores.shown = shown;
}

MeshCounts shownCounts() {
    if (stores.shown == ShownStore::Model)
        return {stores.model.vertexCount, stores.model.faceCount};
    return {store.vertexCount, store.faceCount};
}

const Float3* shownVertices() {
    return stores.shown == ShownStore::Model ? stores.model.vertices : store.vertices;
}

void writeVertexEndWord(Mesh& m) {
    std::memcpy(&m.vertices[m.vertexCount], &kEndWord, sizeof kEndWord);
}

void writeFaceEndWord(Mesh& m) {
    std::memcpy(&m.faces[m.faceCount], &kEndWord, sizeof kEndWord);
}

void loadBuiltInShape() {
    Mesh& m = store;
    stores.shown = ShownStore::Fixed;
    std::memcpy(m.faces, builtInShapeFaces, sizeof(Face) * kBuiltInFaceCount);
    m.faceCount = kBuiltInFaceCount;
    writeFaceEndWord(m);

    // The vertex count is not stored: the walk ends at the table's end word.
    m.vertexCount = 0;
    for (const ShortVertex* v = builtInShapeVertices; !endWordAt(v); ++v) {
        m.vertices[m.vertexCount++] = {float(v->x), float(v->y), float(v->z)};
    }
    writeVertexEndWord(m);
}

void loadTetrahedron() {
    Mesh& m = store;
    stores.shown = ShownStore::Fixed;
    std::memcpy(m.vertices, kTetrahedronVertices, sizeof kTetrahedronVertices);
    std::memcpy(m.faces, kTetrahedronFaces, sizeof kTetrahedronFaces);
    std::memcpy(m.texCoords, kTetrahedronTexCoords, sizeof kTetrahedronTexCoords);
    m.vertexCount = 4;
    m.faceCount = 4;
    writeVertexEndWord(m);
    writeFaceEndWord(m);
}
