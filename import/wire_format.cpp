/*
 * Flattens an imported model into one byte message and rebuilds it from such a message, checking
 * counts and indices on the way. encodeModel and decodeModel walk the same fields in the same
 * order, through Writer and Reader, so a change to one side needs the same change to the other.
 * The decoding helpers share one Reader: each takes up where the last one stopped. The decoder
 * fills locals and hands them to the caller's model only at the end.
 */
#include "import/wire_format.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x504D4951;  // "QIMP"
// A position is three floats and a triangle three corners: twelve bytes either way.
constexpr uint64_t kPositionBytes = 12;
constexpr uint64_t kTriangleBytes = 12;

struct Writer {
    std::vector<uint8_t> bytes;
    void put(const void* data, std::size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    void word(uint32_t w) { put(&w, 4); }
};

// Reads words and blocks from the front of the bytes, refusing to pass their end.
struct Reader {
    std::span<const uint8_t> bytes;
    std::size_t pos = 0;
    std::size_t left() const { return bytes.size() - pos; }
    // Gives false and moves nothing when fewer than four bytes are left.
    bool word(uint32_t& w) {
        if (left() < 4) return false;
        std::memcpy(&w, bytes.data() + pos, 4);
        pos += 4;
        return true;
    }
    // Does no check of its own: the caller must have compared `size` with left() first. The
    // pointer leads into the message itself, so it lasts only as long as those bytes.
    const uint8_t* take(std::size_t size) {
        const uint8_t* at = bytes.data() + pos;
        pos += size;
        return at;
    }
};

// Rounds up to a multiple of four: 5 gives 8 / 4 * 4 = 8, while 8 gives 11 / 4 * 4 = 8 and 0 stays
// 0.
std::size_t paddedToWords(std::size_t length) {
    return (length + 3) / 4 * 4;
}

// The mesh table: a name (its length, then its bytes padded to whole words) and the
// mesh's two counts, which must add up to the header's.
WireStatus readMeshTable(Reader& r, uint32_t meshes, uint32_t vertices, uint32_t triangles,
                         std::vector<ImportedMesh>& table) {
    // Summed in 64 bits, as 32-bit sums could wrap round to the header's counts: two meshes of
    // 0x80000000 vertices would add up to 0.
    uint64_t vertexSum = 0, triangleSum = 0;
    for (uint32_t i = 0; i < meshes; ++i) {
        uint32_t length;
        if (!r.word(length)) return WireStatus::Short;
        if (length > kMaxWireNameLength) return WireStatus::TooLarge;
        if (r.left() < paddedToWords(length)) return WireStatus::Short;
        ImportedMesh mesh;
        // The reader steps over the padding too, but the name gets only its own `length` bytes.
        mesh.name.assign(reinterpret_cast<const char*>(r.take(paddedToWords(length))), length);
        if (!r.word(mesh.vertices) || !r.word(mesh.triangles)) return WireStatus::Short;
        vertexSum += mesh.vertices;
        triangleSum += mesh.triangles;
        // The table grows by one entry after that entry has been read, so a large mesh count with
        // few bytes behind it reserves nothing.
        table.push_back(std::move(mesh));
    }
    if (vertexSum != vertices || triangleSum != triangles) return WireStatus::Inconsistent;
    return WireStatus::Ok;
}

// Every corner of a mesh's triangles must name one of that mesh's own vertices.
bool cornersInOwnMeshes(const std::vector<ImportedMesh>& table,
                        const std::vector<uint32_t>& corners) {
    // Corners count vertices across the whole model, not from each mesh's start: after a mesh of 4
    // vertices, one of 3 may use only 4 to 6. `at` is not checked against the corners' size, and
    // `end` could wrap, but for readMeshTable having matched the table's sums to the header; so
    // this must run after it.
    std::size_t at = 0;
    uint32_t first = 0;
    for (const ImportedMesh& mesh : table) {
        const uint32_t end = first + mesh.vertices;
        for (std::size_t k = 0; k < std::size_t(mesh.triangles) * 3; ++k, ++at) {
            if (corners[at] < first || corners[at] >= end) return false;
        }
        first = end;
    }
    return true;
}

// Five bytes take twelve here: the length word, the five bytes and three zeros. The length word
// holds 5, not the padded 8.
void putBlock(Writer& w, const void* data, std::size_t length) {
    w.word(uint32_t(length));
    w.put(data, length);
    w.bytes.resize(w.bytes.size() + paddedToWords(length) - length, 0);
}

// The look: the material count, each material's colour, image path and image bytes; the
// number of faces with a look (0 or every triangle), their materials, their corners' u, v.
void encodeLook(Writer& w, const ModelLook& look) {
    w.word(uint32_t(look.materials.size()));
    for (const LookMaterial& m : look.materials) {
        w.word(m.colour);
        putBlock(w, m.imagePath.data(),
                 std::min<std::size_t>(m.imagePath.size(), kMaxWirePathLength));
        // An image past the limit goes out as an empty block, where a path is cut short. Either
        // way the block stays within what decodeLook accepts, so one large image does not cost the
        // whole model.
        const bool fits = m.imageBytes.size() <= kMaxWireImageBytes;
        putBlock(w, m.imageBytes.data(), fits ? m.imageBytes.size() : 0);
    }
    w.word(uint32_t(look.faceMaterials.size()));
    w.put(look.faceMaterials.data(), look.faceMaterials.size() * 4);
    // No count goes before the coordinates: decodeLook expects six for each face material, so the
    // two lists must agree in size.
    w.put(look.cornerUVs.data(), look.cornerUVs.size() * 4);
}

// A length-prefixed block of at most `most` bytes, padded to whole words.
WireStatus takeBlock(Reader& r, uint32_t most, const uint8_t*& data, uint32_t& length) {
    // The limit is tested before the bytes left, so a length past `most` gives TooLarge even when
    // the message is short as well.
    if (!r.word(length)) return WireStatus::Short;
    if (length > most) return WireStatus::TooLarge;
    if (r.left() < paddedToWords(length)) return WireStatus::Short;
    data = r.take(paddedToWords(length));
    return WireStatus::Ok;
}

WireStatus decodeLook(Reader& r, uint32_t triangles, ModelLook& look) {
    uint32_t materials;
    if (!r.word(materials)) return WireStatus::Short;
    if (materials > kMaxWireMaterials) return WireStatus::TooLarge;
    // Each material takes three words at least.
    if (uint64_t(materials) * 12 > r.left()) return WireStatus::Short;
    // Sized only now that the message is known to hold at least twelve bytes for each material.
    look.materials.resize(materials);
    for (LookMaterial& m : look.materials) {
        const uint8_t* data;
        uint32_t length;
        if (!r.word(m.colour)) return WireStatus::Short;
        // Whatever the sender put in the top byte is dropped.
        m.colour &= 0x00FFFFFFu;
        WireStatus status = takeBlock(r, kMaxWirePathLength, data, length);
        if (status != WireStatus::Ok) return status;
        m.imagePath.assign(reinterpret_cast<const char*>(data), length);
        status = takeBlock(r, kMaxWireImageBytes, data, length);
        if (status != WireStatus::Ok) return status;
        m.imageBytes.assign(data, data + length);
    }
    uint32_t faces;
    if (!r.word(faces)) return WireStatus::Short;
    if (faces != 0 && faces != triangles) return WireStatus::BadLook;
    // A material and six coordinates per face.
    if (uint64_t(faces) * 28 > r.left()) return WireStatus::Short;
    // The look is the message's last part, so bytes beyond it mean that the message does not match
    // its counts. Two faces need exactly 56: 8 of materials and 48 of coordinates.
    if (uint64_t(faces) * 28 < r.left()) return WireStatus::Inconsistent;
    look.faceMaterials.resize(faces);
    look.cornerUVs.resize(std::size_t(faces) * 6);
    // Without faces the vectors' data() may be null, which memcpy must not be given even for zero
    // bytes.
    if (faces > 0) {
        std::memcpy(look.faceMaterials.data(), r.take(std::size_t(faces) * 4),
                    std::size_t(faces) * 4);
        std::memcpy(look.cornerUVs.data(), r.take(std::size_t(faces) * 24),
                    std::size_t(faces) * 24);
    }
    // kNoMaterial marks a face without a material and passes; any other value must index the table
    // just read.
    for (uint32_t m : look.faceMaterials) {
        if (m != kNoMaterial && m >= materials) return WireStatus::BadLook;
    }
    return WireStatus::Ok;
}

}  // namespace

std::vector<uint8_t> encodeModel(const ImportedModel& model) {
    Writer w;
    w.word(kMagic);
    w.word(uint32_t(model.meshes.size()));
    w.word(uint32_t(model.positions.size()));
    w.word(uint32_t(model.triangles.size() / 3));
    for (const ImportedMesh& mesh : model.meshes) {
        // A longer name would make decodeModel refuse the message as TooLarge.
        const std::size_t length = std::min<std::size_t>(mesh.name.size(), kMaxWireNameLength);
        w.word(uint32_t(length));
        w.put(mesh.name.data(), length);
        w.bytes.resize(w.bytes.size() + paddedToWords(length) - length, 0);
        w.word(mesh.vertices);
        w.word(mesh.triangles);
    }
    // The positions are copied as raw memory, so Float3 may hold nothing but its three floats.
    static_assert(sizeof(Float3) == kPositionBytes);
    w.put(model.positions.data(), model.positions.size() * kPositionBytes);
    w.put(model.triangles.data(), model.triangles.size() * 4);
    encodeLook(w, model.look);
    // A member of a local is not moved by a plain return; without the move the whole message would
    // be copied.
    return std::move(w.bytes);
}

WireStatus decodeModel(std::span<const uint8_t> bytes, ImportedModel& model) {
    Reader r{bytes};
    uint32_t magic, meshes, vertices, triangles;
    if (!r.word(magic)) return WireStatus::Short;
    if (magic != kMagic) return WireStatus::NotAModel;
    if (!r.word(meshes) || !r.word(vertices) || !r.word(triangles)) return WireStatus::Short;
    if (meshes > kMaxWireCount || vertices > kMaxWireCount || triangles > kMaxWireCount)
        return WireStatus::TooLarge;
    // The positions and corners alone must fit what is left before the table is read.
    const uint64_t tail = vertices * kPositionBytes + triangles * kTriangleBytes;
    if (tail > r.left()) return WireStatus::Short;

    std::vector<ImportedMesh> table;
    const WireStatus tableStatus = readMeshTable(r, meshes, vertices, triangles, table);
    if (tableStatus != WireStatus::Ok) return tableStatus;
    // The table has used up bytes since the first check, so the tail is measured again before the
    // arrays are sized and the unchecked takes below run.
    if (r.left() < tail) return WireStatus::Short;

    std::vector<Float3> positions(vertices);
    if (vertices > 0)
        std::memcpy(positions.data(), r.take(vertices * kPositionBytes), vertices * kPositionBytes);
    std::vector<uint32_t> corners(std::size_t(triangles) * 3);
    if (!corners.empty())
        std::memcpy(corners.data(), r.take(corners.size() * 4), corners.size() * 4);
    if (!cornersInOwnMeshes(table, corners)) return WireStatus::CornerOutside;
    ModelLook look;
    const WireStatus lookStatus = decodeLook(r, triangles, look);
    if (lookStatus != WireStatus::Ok) return lookStatus;

    // Every check has passed by here; an earlier return leaves the caller's model as it was.
    model.positions = std::move(positions);
    model.triangles = std::move(corners);
    model.meshes = std::move(table);
    model.look = std::move(look);
    return WireStatus::Ok;
}
