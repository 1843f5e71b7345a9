// A small 3DS writer for test fixtures and the bundled examples.
//
// Chunks are opened and closed like brackets; closing one writes its length. Anything
// the reader must survive can be built from the pieces: wrong lengths (endChunkWithLength),
// counts that disagree with the data (write the count and the items by hand), truncation
// (shorten bytes), unknown chunks anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scene/types.h"

namespace model {

constexpr uint16_t kMainChunk = 0x4D4D;
constexpr uint16_t kVersionChunk = 0x0002;
constexpr uint16_t kEditorChunk = 0x3D3D;
constexpr uint16_t kMeshVersionChunk = 0x3D3E;
constexpr uint16_t kMasterScaleChunk = 0x0100;
constexpr uint16_t kMaterialChunk = 0xAFFF;
constexpr uint16_t kMaterialNameChunk = 0xA000;
constexpr uint16_t kDiffuseChunk = 0xA020;
constexpr uint16_t kColourBytesChunk = 0x0011;
constexpr uint16_t kTextureMapChunk = 0xA200;
constexpr uint16_t kMapFileChunk = 0xA300;
constexpr uint16_t kMappingChunk = 0x4140;
constexpr uint16_t kObjectChunk = 0x4000;
constexpr uint16_t kTriangleMeshChunk = 0x4100;
constexpr uint16_t kVertexListChunk = 0x4110;
constexpr uint16_t kFaceListChunk = 0x4120;
constexpr uint16_t kFaceMaterialChunk = 0x4130;
constexpr uint16_t kSmoothingChunk = 0x4150;
constexpr uint16_t kLocalMatrixChunk = 0x4160;
constexpr uint16_t kLightChunk = 0x4600;
constexpr uint16_t kCameraChunk = 0x4700;
constexpr uint16_t kKeyframerChunk = 0xB000;

struct Writer {
    std::vector<uint8_t> bytes;
    std::vector<std::size_t> openChunks;  // start offsets, innermost last
};

// Opens a chunk: its id and a length that endChunk fills in.
void beginChunk(Writer& w, uint16_t id);
// Closes the innermost open chunk with its true length.
void endChunk(Writer& w);
// Closes it with the given length instead, for broken files.
void endChunkWithLength(Writer& w, uint32_t length);
// Closes every chunk still open; returns the image.
std::vector<uint8_t> finish(Writer& w);

void writeU8(Writer& w, uint8_t value);
void writeU16(Writer& w, uint16_t value);
void writeU32(Writer& w, uint32_t value);
void writeFloat(Writer& w, float value);
// The text and its zero byte.
void writeName(Writer& w, const std::string& name);

// The file's axes are (f0, f1, f2) = (z, x, y) of the mesh store.
constexpr Float3 toFileAxes(Float3 p) {
    return {p.z, p.x, p.y};
}

// A whole 0x4110 chunk; the vertices are given in the file's axes.
void writeVertexList(Writer& w, std::span<const Float3> fileVertices);
// A 0x4120 chunk, left open for subchunks of its own; every face gets the flags word.
void beginFaceList(Writer& w, std::span<const Face> faces, uint16_t flags = 7);

// A mesh object as the examples and most fixtures want it.
struct MeshObject {
    std::string name;
    std::vector<Float3> vertices;  // in the mesh store's axes, written swapped
    std::vector<Face> faces;
    std::string material;    // non-empty: a face-material subchunk naming all faces
    bool smoothing = false;  // a smoothing-group subchunk after the faces
};

// What a mesh object may add for its look.
struct MeshLook {
    std::vector<float> uvs;  // non-empty: a mapping chunk, u and v per vertex
    // Face-material subchunks naming some faces each, after the object's own.
    struct Group {
        std::string material;
        std::vector<uint16_t> faces;
    };
    std::vector<Group> groups;
};

// Opens 0x4D4D with a version chunk and 0x3D3D with a mesh version and a master scale.
void beginModel(Writer& w);
// Closes the editor chunk, adds a small keyframer chunk beside it, closes the main chunk.
std::vector<uint8_t> endModel(Writer& w);

// 0x4000 { name, 0x4100 { 0x4110, 0x4140?, 0x4160, 0x4120 { 0x4130*, 0x4150? } } }
void writeMeshObject(Writer& w, const MeshObject& object, const MeshLook& look = {});
// 0x4000 { name, 0x4600 { position } }
void writeLightObject(Writer& w, const std::string& name, Float3 position);
// 0x4000 { name, 0x4700 { position, target, bank, lens } }
void writeCameraObject(Writer& w, const std::string& name, Float3 position, Float3 target);
// 0xAFFF { 0xA000 name }
void writeMaterial(Writer& w, const std::string& name);
// 0xAFFF { 0xA000 name, 0xA020 { 0x0011 red green blue }, 0xA200 { 0xA300 mapFile }? },
// the colour 0x00RRGGBB, the map left out when mapFile is empty.
void writeMaterial(Writer& w, const std::string& name, uint32_t colour, const std::string& mapFile);

// A whole file of mesh objects.
std::vector<uint8_t> writeModel(std::span<const MeshObject> objects);

// Writes bytes to path; false on any failure.
bool saveFile(const char* path, std::span<const uint8_t> bytes);

}  // namespace model
