// The importer and the fit of the page. Other formats than 3DS are read by the page's
// import worker, which welds and fits them with meshoptimizer's own WebAssembly build and
// writes the result where the program opens files: a list of positions and triangles.
// Reading that list is all that is left to do here.
//
// The list: "QTRI", then the vertex count and the triangle count (32 bits, little-endian),
// the positions (three floats each) and the corners (three 32-bit indices each).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "import/fit.h"
#include "import/image_decode.h"
#include "import/importer.h"
#include "scene/file_name.h"
#include "scene/mesh.h"

namespace {

constexpr char kListMagic[4] = {'Q', 'T', 'R', 'I'};
constexpr std::size_t kHeaderBytes = 12;

uint32_t readU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The whole file, or false when it cannot be read.
bool readAll(const char* path, std::unique_ptr<uint8_t[]>& bytes, std::size_t& size) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = ok && length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        size = std::size_t(length);
        bytes.reset(new (std::nothrow) uint8_t[size ? size : 1]);
        ok = bytes && std::fread(bytes.get(), 1, size, file) == size;
    }
    std::fclose(file);
    return ok;
}

}  // namespace

bool isImportedFormat(const char* path) {
    if (path == nullptr) return false;
    for (const char* extension : kImportedExtensions) {
        if (hasExtension(path, extension)) return true;
    }
    return false;
}

ImportStatus importModel(const char* path, const ImportLimits&, ImportedModel& model,
                         std::string* detail) {
    std::unique_ptr<uint8_t[]> bytes;
    std::size_t size = 0;
    if (!readAll(path, bytes, size)) {
        if (detail) *detail = "the import worker wrote no list";
        return ImportStatus::CannotOpen;
    }
    const uint8_t* p = bytes.get();
    if (size < kHeaderBytes || std::memcmp(p, kListMagic, 4) != 0) {
        if (detail) *detail = "not a list of the import worker";
        return ImportStatus::BadOutput;
    }
    const uint64_t vertices = readU32(p + 4), triangles = readU32(p + 8);
    if (triangles == 0 || size != kHeaderBytes + vertices * 12 + triangles * 12) {
        if (detail) *detail = triangles == 0 ? "no triangles" : "the list's counts disagree";
        return triangles == 0 ? ImportStatus::Unreadable : ImportStatus::BadOutput;
    }
    model.positions.resize(vertices);
    model.triangles.resize(triangles * 3);
    std::memcpy(model.positions.data(), p + kHeaderBytes, vertices * 12);
    std::memcpy(model.triangles.data(), p + kHeaderBytes + vertices * 12, triangles * 12);
    for (uint32_t corner : model.triangles) {
        if (corner >= vertices) {
            if (detail) *detail = "a corner past the positions";
            return ImportStatus::BadOutput;
        }
    }
    model.meshes.assign(1, ImportedMesh{"", uint32_t(vertices), uint32_t(triangles)});
    return ImportStatus::Ok;
}

const char* importStatusText(ImportStatus status) {
    switch (status) {
        case ImportStatus::Ok:
            return "ok";
        case ImportStatus::CannotOpen:
            return "cannot open";
        case ImportStatus::Unreadable:
            return "unreadable";
        case ImportStatus::BadOutput:
            return "bad list";
        default:
            return "failed";
    }
}

// The worker has welded already; what is left is the rule that a corner at a position
// that is not finite drops its triangle.
uint32_t weldPositions(std::vector<Float3>& positions, std::vector<uint32_t>& triangles) {
    const auto finite = [&](uint32_t v) {
        const Float3& p = positions[v];
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    uint32_t dropped = 0;
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (!finite(triangles[t]) || !finite(triangles[t + 1]) || !finite(triangles[t + 2])) {
            ++dropped;
            continue;
        }
        for (int k = 0; k < 3; ++k) triangles[kept++] = triangles[t + k];
    }
    triangles.resize(kept);
    return dropped;
}

// The worker has fitted already; a list that still exceeds the store keeps its first
// faces, and the copy into the store leaves out corners past the vertex capacity.
FitReport fitModel(std::vector<Float3>& positions, std::vector<uint32_t>& triangles,
                   uint32_t maxVertices, uint32_t maxFaces) {
    FitReport report;
    report.facesBefore = report.facesAfter = uint32_t(triangles.size() / 3);
    report.verticesBefore = report.verticesAfter = uint32_t(positions.size());
    if (report.facesBefore <= maxFaces && report.verticesBefore <= maxVertices) return report;
    report.fitted = report.cut = true;
    triangles.resize(std::min<std::size_t>(triangles.size(), std::size_t(maxFaces) * 3));
    report.facesAfter = uint32_t(triangles.size() / 3);
    return report;
}

void toStoreLists(const std::vector<Float3>& positions, const std::vector<uint32_t>& triangles,
                  std::vector<Float3>& vertices, std::vector<Face>& faces) {
    vertices = positions;
    faces.clear();
    faces.reserve(triangles.size() / 3);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (triangles[t] > 0xFFFF || triangles[t + 1] > 0xFFFF || triangles[t + 2] > 0xFFFF) {
            continue;
        }
        faces.push_back(
            {uint16_t(triangles[t]), uint16_t(triangles[t + 1]), uint16_t(triangles[t + 2])});
    }
}

// The page has no child process to decode an untrusted image in, so a look's images are
// not decoded there: materials show their colours.
ImageStatus decodeImage(const char*, std::span<const uint8_t>, uint32_t*) {
    return ImageStatus::Broken;
}

const char* imageStatusText(ImageStatus status) {
    return status == ImageStatus::Ok ? "read" : "images are not decoded in the page";
}
