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
    bool word(uint32_t& w) {
        if (left() < 4) return false;
        std::memcpy(&w, bytes.data() + pos, 4);
        pos += 4;
        return true;
    }
    const uint8_t* take(std::size_t size) {
        const uint8_t* at = bytes.data() + pos;
        pos += size;
        return at;
    }
};

std::size_t paddedToWords(std::size_t length) {
    return (length + 3) / 4 * 4;
}

// The mesh table: a name (its length, then its bytes padded to whole words) and the
// mesh's two counts, which must add up to the header's.
WireStatus readMeshTable(Reader& r, uint32_t meshes, uint32_t vertices, uint32_t triangles,
                         std::vector<ImportedMesh>& table) {
    uint64_t vertexSum = 0, triangleSum = 0;
    for (uint32_t i = 0; i < meshes; ++i) {
        uint32_t length;
        if (!r.word(length)) return WireStatus::Short;
        if (length > kMaxWireNameLength) return WireStatus::TooLarge;
        if (r.left() < paddedToWords(length)) return WireStatus::Short;
        ImportedMesh mesh;
        mesh.name.assign(reinterpret_cast<const char*>(r.take(paddedToWords(length))), length);
        if (!r.word(mesh.vertices) || !r.word(mesh.triangles)) return WireStatus::Short;
        vertexSum += mesh.vertices;
        triangleSum += mesh.triangles;
        table.push_back(std::move(mesh));
    }
    if (vertexSum != vertices || triangleSum != triangles) return WireStatus::Inconsistent;
    return WireStatus::Ok;
}

// Every corner of a mesh's triangles must name one of that mesh's own vertices.
bool cornersInOwnMeshes(const std::vector<ImportedMesh>& table,
                        const std::vector<uint32_t>& corners) {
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

}  // namespace

std::vector<uint8_t> encodeModel(const ImportedModel& model) {
    Writer w;
    w.word(kMagic);
    w.word(uint32_t(model.meshes.size()));
    w.word(uint32_t(model.positions.size()));
    w.word(uint32_t(model.triangles.size() / 3));
    for (const ImportedMesh& mesh : model.meshes) {
        const std::size_t length = std::min<std::size_t>(mesh.name.size(), kMaxWireNameLength);
        w.word(uint32_t(length));
        w.put(mesh.name.data(), length);
        w.bytes.resize(w.bytes.size() + paddedToWords(length) - length, 0);
        w.word(mesh.vertices);
        w.word(mesh.triangles);
    }
    static_assert(sizeof(Float3) == kPositionBytes);
    w.put(model.positions.data(), model.positions.size() * kPositionBytes);
    w.put(model.triangles.data(), model.triangles.size() * 4);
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
    if (r.left() < tail) return WireStatus::Short;
    if (r.left() > tail) return WireStatus::Inconsistent;

    std::vector<Float3> positions(vertices);
    if (vertices > 0)
        std::memcpy(positions.data(), r.take(vertices * kPositionBytes), vertices * kPositionBytes);
    std::vector<uint32_t> corners(std::size_t(triangles) * 3);
    if (!corners.empty())
        std::memcpy(corners.data(), r.take(corners.size() * 4), corners.size() * 4);
    if (!cornersInOwnMeshes(table, corners)) return WireStatus::CornerOutside;

    model.positions = std::move(positions);
    model.triangles = std::move(corners);
    model.meshes = std::move(table);
    return WireStatus::Ok;
}
