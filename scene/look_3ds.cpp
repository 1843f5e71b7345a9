/*
 * Walks the nested chunks of a 3DS image and rebuilds, face by face, the material and texture
 * coordinates that belong to a triangle list parsed elsewhere. One iterator hands out
 * bounds-checked subchunks, and the chunk readers use it to gather materials and per-object faces
 * into a temporary record of the file. The final pass replays those faces in file order against
 * the caller's triangles, raising each object's indices by the vertices of the objects before it.
 * A single difference rejects the whole look, since a face's place in the list is all that ties it
 * to its material and coordinates.
 */
#include "scene/look_3ds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr uint16_t kMainChunk = 0x4D4D;
constexpr uint16_t kEditorChunk = 0x3D3D;
constexpr uint16_t kMaterialChunk = 0xAFFF;
constexpr uint16_t kMaterialName = 0xA000;
constexpr uint16_t kDiffuseColour = 0xA020;
constexpr uint16_t kColourFloats = 0x0010;
constexpr uint16_t kColourBytes = 0x0011;
constexpr uint16_t kColourBytesGamma = 0x0012;
constexpr uint16_t kTextureMap = 0xA200;
constexpr uint16_t kMapFileName = 0xA300;
constexpr uint16_t kObjectChunk = 0x4000;
constexpr uint16_t kTriangleMeshChunk = 0x4100;
constexpr uint16_t kVertexListChunk = 0x4110;
constexpr uint16_t kMappingChunk = 0x4140;
constexpr uint16_t kFaceListChunk = 0x4120;
constexpr uint16_t kFaceMaterialChunk = 0x4130;

constexpr std::size_t kHeaderSize = 6;
constexpr float kNoCoordinate = std::numeric_limits<float>::quiet_NaN();

uint16_t readU16(const uint8_t* p) {
    // Low byte first, whatever the host's order: bytes 10 41 give 0x4110.
    return uint16_t(p[0] | p[1] << 8);
}
float readFloat(const uint8_t* p) {
    // Each byte is widened before its shift, as a high byte moved up by 24 would not fit a signed
    // int. Bytes 00 00 80 3F give 0x3F800000, which is 1.0.
    const uint32_t bits =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return std::bit_cast<float>(bits);
}

// A chunk whose header and length lie inside its parent: [start + 6, end) is its content.
struct Chunk {
    uint16_t id;
    std::size_t start, end;
};

// The subchunks of [pos, end), one at a time; stops at the first length that is below the
// header or reaches past `end`.
struct Children {
    const uint8_t* bytes;
    std::size_t pos, end;
    bool next(Chunk& c) {
        // The subtraction is unsigned, so pos past end has to be ruled out first or it would wrap
        // to a huge size.
        if (pos > end || end - pos < kHeaderSize) return false;
        const uint32_t length = uint32_t(bytes[pos + 2]) | uint32_t(bytes[pos + 3]) << 8 |
                                uint32_t(bytes[pos + 4]) << 16 | uint32_t(bytes[pos + 5]) << 24;
        // The length counts the header too. A length of 0 would leave pos where it is and the walk
        // would not end; comparing with end - pos also avoids a sum that could overflow.
        if (length < kHeaderSize || length > end - pos) return false;
        c = {readU16(bytes + pos), pos, pos + length};
        pos += length;
        return true;
    }
};

// A zero-terminated name at [pos, end); false when no zero byte ends it there.
bool readName(const uint8_t* bytes, std::size_t pos, std::size_t end, std::string& name,
              std::size_t& after) {
    if (pos >= end) return false;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(bytes + pos, 0, end - pos));
    if (zero == nullptr) return false;
    name.assign(reinterpret_cast<const char*>(bytes + pos), std::size_t(zero - (bytes + pos)));
    after = std::size_t(zero - bytes) + 1;
    return true;
}

uint8_t channel(float c) {
    // clamp does not catch NaN, so any non-finite value becomes 0 first, infinity included. 0.5
    // gives 127.5, which rounds to 128.
    return uint8_t(std::lround(std::clamp(std::isfinite(c) ? c : 0.0f, 0.0f, 1.0f) * 255.0f));
}

// The first colour subchunk of a colour chunk, 0x00RRGGBB.
bool readColour(const uint8_t* bytes, const Chunk& colour, uint32_t& out) {
    Children kids{bytes, colour.start + kHeaderSize, colour.end};
    for (Chunk c; kids.next(c);) {
        // Cannot wrap: next() only hands out chunks of at least the header's size.
        const std::size_t data = c.start + kHeaderSize, length = c.end - data;
        if ((c.id == kColourBytes || c.id == kColourBytesGamma) && length >= 3) {
            out = uint32_t(bytes[data]) << 16 | uint32_t(bytes[data + 1]) << 8 | bytes[data + 2];
            return true;
        }
        if (c.id == kColourFloats && length >= 12) {
            out = uint32_t(channel(readFloat(bytes + data))) << 16 |
                  uint32_t(channel(readFloat(bytes + data + 4))) << 8 |
                  channel(readFloat(bytes + data + 8));
            return true;
        }
    }
    return false;
}

struct NamedMaterial {
    std::string name;
    LookMaterial material;
};

NamedMaterial readMaterial(const uint8_t* bytes, const Chunk& chunk) {
    NamedMaterial m;
    Children kids{bytes, chunk.start + kHeaderSize, chunk.end};
    for (Chunk c; kids.next(c);) {
        std::size_t after = 0;
        if (c.id == kMaterialName) {
            // Without a readable name the material stays nameless. It still takes up an index, but
            // no face can select it.
            readName(bytes, c.start + kHeaderSize, c.end, m.name, after);
        } else if (c.id == kDiffuseColour) {
            // When no colour subchunk can be read, the default grey stays.
            readColour(bytes, c, m.material.colour);
        } else if (c.id == kTextureMap) {
            Children map{bytes, c.start + kHeaderSize, c.end};
            for (Chunk f; map.next(f);) {
                if (f.id == kMapFileName)
                    readName(bytes, f.start + kHeaderSize, f.end, m.material.imagePath, after);
            }
        }
    }
    return m;
}

// One object's faces as the pass saw them, before they are matched to the reader's.
struct ObjectFaces {
    uint32_t vertices = 0;
    std::vector<uint16_t> corners;       // three per face, as in the file
    std::vector<std::string> materials;  // per face, "" for none
    std::vector<float> uvs;              // two per vertex, or empty
    bool hasFaces = false, hasVertices = false;
};

// A face list's material groups: a name, a count and the faces' numbers.
void readFaceMaterials(const uint8_t* bytes, const Chunk& faceList, std::size_t groupsAt,
                       ObjectFaces& object) {
    Children kids{bytes, groupsAt, faceList.end};
    for (Chunk c; kids.next(c);) {
        if (c.id != kFaceMaterialChunk) continue;
        std::string name;
        std::size_t pos = 0;
        if (!readName(bytes, c.start + kHeaderSize, c.end, name, pos)) continue;
        if (c.end - pos < 2) continue;
        // The stated count is cut to what the chunk holds: with 8 bytes left after the name, 2 are
        // the count and 6 hold at most 3 face numbers.
        const std::size_t count =
            std::min<std::size_t>(readU16(bytes + pos), (c.end - pos - 2) / 2);
        for (std::size_t k = 0; k < count; ++k) {
            const uint16_t face = readU16(bytes + pos + 2 + 2 * k);
            // A face listed in several groups keeps the last one; numbers past the face list are
            // ignored.
            if (face < object.materials.size()) object.materials[face] = name;
        }
    }
}

void readMeshChunk(const uint8_t* bytes, const Chunk& chunk, ObjectFaces& object) {
    Children kids{bytes, chunk.start + kHeaderSize, chunk.end};
    for (Chunk c; kids.next(c);) {
        const std::size_t data = c.start + kHeaderSize;
        if (c.end - data < 2) continue;
        const uint16_t count = readU16(bytes + data);
        if (c.id == kVertexListChunk && !object.hasVertices) {
            object.hasVertices = true;
            // Only the count is needed here, to check corners and to offset later objects; the
            // positions are not read.
            object.vertices = count;
        } else if (c.id == kMappingChunk && object.uvs.empty()) {
            // Each vertex takes two floats, 8 bytes. A list cut short is skipped whole and leaves
            // uvs empty, so a later mapping chunk can still be taken.
            if ((c.end - data - 2) / 8 < count) continue;
            object.uvs.resize(std::size_t(count) * 2);
            for (std::size_t k = 0; k < object.uvs.size(); ++k)
                object.uvs[k] = readFloat(bytes + data + 2 + 4 * k);
        } else if (c.id == kFaceListChunk && object.hasVertices && !object.hasFaces) {
            if ((c.end - data - 2) / 8 < count) continue;
            object.hasFaces = true;
            object.corners.resize(std::size_t(count) * 3);
            object.materials.assign(count, std::string());
            for (std::size_t f = 0; f < count; ++f) {
                // A face entry is 8 bytes, four 16-bit words; the first three are the corners and
                // the fourth is skipped.
                for (std::size_t k = 0; k < 3; ++k)
                    object.corners[3 * f + k] = readU16(bytes + data + 2 + 8 * f + 2 * k);
            }
            // The material groups are subchunks that start right after the last face entry, inside
            // the same face list chunk.
            readFaceMaterials(bytes, c, data + 2 + 8 * std::size_t(count), object);
        }
    }
}

struct FileLook {
    std::vector<NamedMaterial> materials;
    std::vector<ObjectFaces> objects;
};

void readEditor(const uint8_t* bytes, const Chunk& editor, FileLook& file) {
    Children kids{bytes, editor.start + kHeaderSize, editor.end};
    for (Chunk c; kids.next(c);) {
        if (c.id == kMaterialChunk) {
            file.materials.push_back(readMaterial(bytes, c));
            continue;
        }
        if (c.id != kObjectChunk) continue;
        std::string name;
        std::size_t after = 0;
        if (!readName(bytes, c.start + kHeaderSize, c.end, name, after)) continue;
        ObjectFaces object;
        Children parts{bytes, after, c.end};
        for (Chunk p; parts.next(p);) {
            if (p.id == kTriangleMeshChunk) {
                readMeshChunk(bytes, p, object);
                // Only the object's first mesh chunk is read.
                break;
            }
        }
        // An object without a face list is dropped whole, so its vertices do not raise the offset
        // of the objects after it.
        if (object.hasFaces) file.objects.push_back(std::move(object));
    }
}

// Compares names exactly; of materials sharing a name, the first wins. The index also holds for
// the finished look, which copies the materials in the same order.
uint32_t materialIndex(const std::vector<NamedMaterial>& materials, const std::string& name) {
    if (name.empty()) return kNoMaterial;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        if (materials[i].name == name) return uint32_t(i);
    }
    return kNoMaterial;
}

}  // namespace

Look3dsStatus read3dsLook(const uint8_t* bytes, std::size_t size,
                          const std::vector<uint32_t>& triangles, ModelLook& look) {
    Children top{bytes, 0, size};
    Chunk main;
    if (!top.next(main) || main.id != kMainChunk) return Look3dsStatus::NoLook;
    FileLook file;
    Children kids{bytes, main.start + kHeaderSize, main.end};
    for (Chunk c; kids.next(c);) {
        // Several editor chunks add to the same record, in file order.
        if (c.id == kEditorChunk) readEditor(bytes, c, file);
    }
    bool anyUvs = false;
    for (const ObjectFaces& o : file.objects) anyUvs = anyUvs || !o.uvs.empty();
    if (file.materials.empty() && !anyUvs) return Look3dsStatus::NoLook;

    // The reader keeps each object's faces whose corners are its own vertices, raised by
    // the vertices before; anything else it met differently means the faces do not line up.
    ModelLook out;
    for (const NamedMaterial& m : file.materials) out.materials.push_back(m.material);
    uint32_t offset = 0;
    std::size_t at = 0;
    for (const ObjectFaces& o : file.objects) {
        // All or nothing per object: 4 vertices need 8 floats, otherwise every corner gets NaN.
        // With the corner check below, this keeps the uvs lookups in range.
        const bool mapped = o.uvs.size() == std::size_t(o.vertices) * 2;
        for (std::size_t f = 0; f < o.materials.size(); ++f) {
            const uint16_t* c = &o.corners[3 * f];
            if (c[0] >= o.vertices || c[1] >= o.vertices || c[2] >= o.vertices) continue;
            if (at + 3 > triangles.size()) return Look3dsStatus::Mismatched;
            for (int k = 0; k < 3; ++k) {
                // File corners count from 0 in each object, the caller's run through all of them:
                // after an object of 8 vertices, corner 2 of the next must appear as 10.
                if (triangles[at + std::size_t(k)] != offset + c[k])
                    return Look3dsStatus::Mismatched;
                out.cornerUVs.push_back(mapped ? o.uvs[2 * std::size_t(c[k])] : kNoCoordinate);
                out.cornerUVs.push_back(mapped ? o.uvs[2 * std::size_t(c[k]) + 1] : kNoCoordinate);
            }
            // Moves on only for kept faces, so a skipped face uses up no triangle.
            at += 3;
            out.faceMaterials.push_back(materialIndex(file.materials, o.materials[f]));
        }
        // Raised by every vertex of the object, whether or not a face uses it.
        offset += o.vertices;
    }
    // Triangles left over mean the caller's list holds faces this pass did not meet.
    if (at != triangles.size()) return Look3dsStatus::Mismatched;
    look = std::move(out);
    return Look3dsStatus::Ok;
}
