/*
 * Builds 3DS files as a byte vector in memory and saves them to disk. A Writer carries the state
 * shared by the functions: the bytes so far and a stack of start offsets for chunks still open.
 * Opening a chunk writes a zero length that closing it overwrites, so nested chunks need no sizes
 * worked out beforehand. Materials and objects go between beginModel and endModel, because
 * beginModel leaves the main and editor chunks open around them. writeModel runs that whole
 * sequence for a list of mesh objects.
 */
#include "tools/model_writer.h"

#include <bit>
#include <cstdio>

namespace model {

namespace {

constexpr std::size_t kLengthOffset = 2;  // the 32-bit length follows the 16-bit id

// Overwrites four bytes that must already exist, low byte first like writeU32, and leaves the
// vector's size unchanged.
void patchU32(Writer& w, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) w.bytes[at + i] = uint8_t(value >> (8 * i));
}

void writeFloat3(Writer& w, Float3 p) {
    writeFloat(w, p.x);
    writeFloat(w, p.y);
    writeFloat(w, p.z);
}

}  // namespace

void beginChunk(Writer& w, uint16_t id) {
    // The offset is taken before the id goes in, so a chunk's length counts its own six header
    // bytes: an empty chunk gets 6, one holding a single 32-bit value gets 10.
    w.openChunks.push_back(w.bytes.size());
    writeU16(w, id);
    writeU32(w, 0);
}

void endChunk(Writer& w) {
    endChunkWithLength(w, uint32_t(w.bytes.size() - w.openChunks.back()));
}

// Needs an open chunk, as it reads the top of the stack. A wrong length here leaves the enclosing
// chunks' lengths true, since endChunk measures the bytes actually written.
void endChunkWithLength(Writer& w, uint32_t length) {
    patchU32(w, w.openChunks.back() + kLengthOffset, length);
    w.openChunks.pop_back();
}

std::vector<uint8_t> finish(Writer& w) {
    while (!w.openChunks.empty()) endChunk(w);
    // The bytes are moved out, so the Writer's content must not be relied on afterwards.
    return std::move(w.bytes);
}

void writeU8(Writer& w, uint8_t value) {
    w.bytes.push_back(value);
}

void writeU16(Writer& w, uint16_t value) {
    writeU8(w, uint8_t(value));
    writeU8(w, uint8_t(value >> 8));
}

void writeU32(Writer& w, uint32_t value) {
    writeU16(w, uint16_t(value));
    writeU16(w, uint16_t(value >> 16));
}

void writeFloat(Writer& w, float value) {
    writeU32(w, std::bit_cast<uint32_t>(value));
}

void writeName(Writer& w, const std::string& name) {
    w.bytes.insert(w.bytes.end(), name.begin(), name.end());
    writeU8(w, 0);
}

void writeVertexList(Writer& w, std::span<const Float3> fileVertices) {
    beginChunk(w, kVertexListChunk);
    // The count has 16 bits, so a list may hold at most 65,535 vertices; 65,536 would be written
    // as 0 with the data still following.
    writeU16(w, uint16_t(fileVertices.size()));
    for (Float3 p : fileVertices) writeFloat3(w, p);
    endChunk(w);
}

void beginFaceList(Writer& w, std::span<const Face> faces, uint16_t flags) {
    beginChunk(w, kFaceListChunk);
    writeU16(w, uint16_t(faces.size()));
    for (Face f : faces) {
        writeU16(w, f.a);
        writeU16(w, f.b);
        writeU16(w, f.c);
        writeU16(w, flags);
    }
}

void beginModel(Writer& w) {
    beginChunk(w, kMainChunk);
    beginChunk(w, kVersionChunk);
    writeU32(w, 3);
    endChunk(w);
    beginChunk(w, kEditorChunk);
    beginChunk(w, kMeshVersionChunk);
    writeU32(w, 3);
    endChunk(w);
    beginChunk(w, kMasterScaleChunk);
    writeFloat(w, 1.0f);
    endChunk(w);
}

std::vector<uint8_t> endModel(Writer& w) {
    // This closes the editor only if each chunk opened since beginModel has been closed, because
    // endChunk takes whichever is innermost.
    endChunk(w);  // editor
    beginChunk(w, kKeyframerChunk);
    endChunk(w);
    return finish(w);
}

void writeMeshObject(Writer& w, const MeshObject& object, const MeshLook& look) {
    beginChunk(w, kObjectChunk);
    writeName(w, object.name);
    beginChunk(w, kTriangleMeshChunk);

    std::vector<Float3> fileVertices;
    fileVertices.reserve(object.vertices.size());
    // A stored point (1, 2, 3) is written as (3, 1, 2).
    for (Float3 p : object.vertices) fileVertices.push_back(toFileAxes(p));
    writeVertexList(w, fileVertices);
    if (!look.uvs.empty()) {
        beginChunk(w, kMappingChunk);
        // The values are u, v pairs, so 8 floats give a count of 4.
        writeU16(w, uint16_t(look.uvs.size() / 2));
        for (float c : look.uvs) writeFloat(w, c);
        endChunk(w);
    }

    // The identity placement, in the file's order: three axes, then the origin.
    beginChunk(w, kLocalMatrixChunk);
    for (Float3 row : {Float3{1, 0, 0}, Float3{0, 1, 0}, Float3{0, 0, 1}, Float3{0, 0, 0}}) {
        writeFloat3(w, row);
    }
    endChunk(w);

    // The face list stays open so that the material and smoothing subchunks below nest inside it.
    beginFaceList(w, object.faces);
    if (!object.material.empty()) {
        beginChunk(w, kFaceMaterialChunk);
        writeName(w, object.material);
        writeU16(w, uint16_t(object.faces.size()));
        for (std::size_t i = 0; i < object.faces.size(); ++i) writeU16(w, uint16_t(i));
        endChunk(w);
    }
    for (const MeshLook::Group& g : look.groups) {
        beginChunk(w, kFaceMaterialChunk);
        writeName(w, g.material);
        writeU16(w, uint16_t(g.faces.size()));
        for (uint16_t f : g.faces) writeU16(w, f);
        endChunk(w);
    }
    if (object.smoothing) {
        beginChunk(w, kSmoothingChunk);
        // One 32-bit word per face with no count in front, so the number of words has to match the
        // face list.
        for (std::size_t i = 0; i < object.faces.size(); ++i) writeU32(w, 1);
        endChunk(w);
    }
    endChunk(w);  // face list
    endChunk(w);  // triangle mesh
    endChunk(w);  // object
}

void writeLightObject(Writer& w, const std::string& name, Float3 position) {
    beginChunk(w, kObjectChunk);
    writeName(w, name);
    beginChunk(w, kLightChunk);
    writeFloat3(w, position);
    endChunk(w);
    endChunk(w);
}

void writeCameraObject(Writer& w, const std::string& name, Float3 position, Float3 target) {
    beginChunk(w, kObjectChunk);
    writeName(w, name);
    beginChunk(w, kCameraChunk);
    writeFloat3(w, position);
    writeFloat3(w, target);
    writeFloat(w, 0.0f);   // bank, degrees
    writeFloat(w, 35.0f);  // lens, millimetres
    endChunk(w);
    endChunk(w);
}

void writeMaterial(Writer& w, const std::string& name) {
    beginChunk(w, kMaterialChunk);
    beginChunk(w, kMaterialNameChunk);
    writeName(w, name);
    endChunk(w);
    endChunk(w);
}

void writeMaterial(Writer& w, const std::string& name, uint32_t colour,
                   const std::string& mapFile) {
    beginChunk(w, kMaterialChunk);
    beginChunk(w, kMaterialNameChunk);
    writeName(w, name);
    endChunk(w);
    beginChunk(w, kDiffuseChunk);
    beginChunk(w, kColourBytesChunk);
    // Red goes first, the reverse of writeU32's byte order: 0x00336699 is written as 33 66 99, and
    // the top byte is dropped.
    for (int shift : {16, 8, 0}) writeU8(w, uint8_t(colour >> shift));
    endChunk(w);
    endChunk(w);
    if (!mapFile.empty()) {
        beginChunk(w, kTextureMapChunk);
        beginChunk(w, kMapFileChunk);
        writeName(w, mapFile);
        endChunk(w);
        endChunk(w);
    }
    endChunk(w);
}

std::vector<uint8_t> writeModel(std::span<const MeshObject> objects) {
    Writer w;
    beginModel(w);
    for (const MeshObject& object : objects) writeMeshObject(w, object);
    return endModel(w);
}

bool saveFile(const char* path, std::span<const uint8_t> bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write, and a
    // failure to flush buffered data also returns false.
    return std::fclose(f) == 0 && written;
}

}  // namespace model
