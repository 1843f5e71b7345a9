#include "scene/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint16_t kMainChunk = 0x4D4D;
constexpr uint16_t kEditorChunk = 0x3D3D;
constexpr uint16_t kObjectChunk = 0x4000;
constexpr uint16_t kTriangleMeshChunk = 0x4100;
constexpr uint16_t kVertexListChunk = 0x4110;
constexpr uint16_t kFaceListChunk = 0x4120;
constexpr uint16_t kLightChunk = 0x4600;
constexpr uint16_t kCameraChunk = 0x4700;

// A chunk is a 16-bit id and a 32-bit length that counts these six bytes too.
constexpr std::size_t kHeaderSize = 6;
// Vertex and face lists start with a 16-bit count after the header.
constexpr std::size_t kListDataOffset = kHeaderSize + 2;
constexpr std::size_t kVertexSize = 12;  // three floats
constexpr std::size_t kFaceSize = 8;     // three indices and a flags word

// Reads larger than this are split; read(2) returns at most about 2 GiB at once anyway.
constexpr std::size_t kReadStep = std::size_t(1) << 30;

struct ModelBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    std::size_t size = 0;
};

// What the reader keeps between calls: the model file's bytes for the whole run (the file
// source parses them again on every fill) and the report of their last parse.
struct ReaderState {
    ModelBuffer kept;
    ParseReport report;
};
ReaderState reader;

// Closes the descriptor on every way out of readModelFile.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
};

// The file is little-endian whatever the host; these compile to plain loads on x86.
uint16_t readU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float readFloat(const uint8_t* p) {
    return std::bit_cast<float>(readU32(p));
}

struct Chunk {
    std::size_t start;
    uint16_t id;
    uint32_t length;
    std::size_t end() const { return start + length; }
};

// Reads the header at pos when its six bytes lie before end.
bool readHeader(const uint8_t* bytes, std::size_t pos, std::size_t end, Chunk& chunk) {
    if (pos > end || end - pos < kHeaderSize) return false;
    chunk = {pos, readU16(bytes + pos), readU32(bytes + pos + 2)};
    return true;
}

// A length below 6 would not move the walk forward, one past end would leave the parent.
bool fitsIn(const Chunk& chunk, std::size_t end) {
    return chunk.length >= kHeaderSize && chunk.length <= end - chunk.start;
}

enum class Search : uint8_t { Found, Missing, BadLength };

// Steps over the chunks from pos up to end until one has the id. Notes in kind whether a
// light or a camera was stepped over, for the report.
Search findChunk(const uint8_t* bytes, std::size_t pos, std::size_t end, uint16_t id, Chunk& found,
                 ObjectKind* kind = nullptr) {
    for (Chunk c; readHeader(bytes, pos, end, c); pos = c.end()) {
        if (!fitsIn(c, end)) return Search::BadLength;
        if (c.id == id) {
            found = c;
            return Search::Found;
        }
        if (kind && c.id == kLightChunk) *kind = ObjectKind::Light;
        if (kind && c.id == kCameraChunk) *kind = ObjectKind::Camera;
    }
    return Search::Missing;
}

// The count at the start of a vertex or face list, when the list holds that many items.
bool readListCount(const uint8_t* bytes, const Chunk& list, std::size_t itemSize, uint16_t& count) {
    if (list.length < kListDataOffset) return false;
    count = readU16(bytes + list.start + kHeaderSize);
    return count * itemSize <= list.length - kListDataOffset;
}

struct ObjectLists {
    Chunk vertices, faces;
};

void copyName(const uint8_t* name, std::size_t length, ObjectReport& r) {
    const std::size_t kept = std::min(length, std::size_t(kReportedNameLength - 1));
    std::memcpy(r.name, name, kept);
    r.name[kept] = '\0';
}

// Finds the object's name, vertex list and face list and checks their lengths and counts,
// so that nothing of a bad object is stored. Sets r.refusal when it returns false.
bool findObjectLists(const uint8_t* bytes, const Chunk& object, ObjectReport& r,
                     ObjectLists& lists) {
    const std::size_t nameStart = object.start + kHeaderSize;
    const std::size_t nameRoom = object.end() - nameStart;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(bytes + nameStart, 0, nameRoom));
    copyName(bytes + nameStart, zero ? std::size_t(zero - (bytes + nameStart)) : nameRoom, r);
    const auto refuse = [&r](ObjectRefusal why) {
        r.refusal = why;
        return false;
    };
    if (!zero) return refuse(ObjectRefusal::UnterminatedName);

    const std::size_t afterName = std::size_t(zero - bytes) + 1;
    Chunk mesh{};
    switch (findChunk(bytes, afterName, object.end(), kTriangleMeshChunk, mesh, &r.kind)) {
        case Search::Found:
            break;
        case Search::Missing:
            return refuse(ObjectRefusal::NoTriangleMesh);
        case Search::BadLength:
            return refuse(ObjectRefusal::BadSubchunk);
    }
    r.kind = ObjectKind::Mesh;

    switch (
        findChunk(bytes, mesh.start + kHeaderSize, mesh.end(), kVertexListChunk, lists.vertices)) {
        case Search::Found:
            break;
        case Search::Missing:
            return refuse(ObjectRefusal::NoVertexList);
        case Search::BadLength:
            return refuse(ObjectRefusal::BadSubchunk);
    }
    // The face list is looked for among the mesh's subchunks after the vertex list.
    switch (findChunk(bytes, lists.vertices.end(), mesh.end(), kFaceListChunk, lists.faces)) {
        case Search::Found:
            break;
        case Search::Missing:
            return refuse(ObjectRefusal::NoFaceList);
        case Search::BadLength:
            return refuse(ObjectRefusal::BadSubchunk);
    }
    if (!readListCount(bytes, lists.vertices, kVertexSize, r.verticesInFile) ||
        !readListCount(bytes, lists.faces, kFaceSize, r.facesInFile)) {
        r.verticesInFile = r.facesInFile = 0;
        return refuse(ObjectRefusal::CountTooLarge);
    }
    return true;
}

// Appends the object's vertices that still fit, swapping the file's axes, then its faces
// whose corners were all stored, raised by the vertices stored before the object.
void storeObject(const uint8_t* bytes, const ObjectLists& lists, Mesh& m, ObjectReport& r,
                 ParseReport& report) {
    const uint16_t offset = m.vertexCount;
    const uint16_t stored = uint16_t(std::min<int>(r.verticesInFile, kMaxVertices - offset));
    const uint8_t* v = bytes + lists.vertices.start + kListDataOffset;
    for (int i = 0; i < stored; ++i, v += kVertexSize) {
        m.vertices[m.vertexCount++] = {readFloat(v + 4), readFloat(v + 8), readFloat(v)};
    }
    r.verticesStored = stored;
    report.verticesOverCapacity += r.verticesInFile - stored;

    const uint8_t* f = bytes + lists.faces.start + kListDataOffset;
    for (int i = 0; i < r.facesInFile; ++i, f += kFaceSize) {
        const uint16_t a = readU16(f), b = readU16(f + 2), c = readU16(f + 4);
        if (std::max({a, b, c}) >= r.verticesInFile) {
            ++r.facesOutOfRange;
        } else if (std::max({a, b, c}) >= stored || m.faceCount >= kMaxFaces) {
            ++report.facesOverCapacity;
        } else {
            m.faces[m.faceCount++] = {uint16_t(a + offset), uint16_t(b + offset),
                                      uint16_t(c + offset)};
            ++r.facesStored;
        }
    }
    report.facesOutOfRange += r.facesOutOfRange;
}

// The whole model, for fitting: every vertex and every face whose corners lie inside its
// object, with 32-bit offsets so that objects past 65,535 vertices stay correct.
void storeObject(const uint8_t* bytes, const ObjectLists& lists, WholeModel& m, ObjectReport& r,
                 ParseReport& report) {
    const uint32_t offset = uint32_t(m.vertices.size());
    const uint8_t* v = bytes + lists.vertices.start + kListDataOffset;
    for (int i = 0; i < r.verticesInFile; ++i, v += kVertexSize) {
        m.vertices.push_back({readFloat(v + 4), readFloat(v + 8), readFloat(v)});
    }
    r.verticesStored = r.verticesInFile;
    const uint8_t* f = bytes + lists.faces.start + kListDataOffset;
    for (int i = 0; i < r.facesInFile; ++i, f += kFaceSize) {
        const uint16_t a = readU16(f), b = readU16(f + 2), c = readU16(f + 4);
        if (std::max({a, b, c}) >= r.verticesInFile) {
            ++r.facesOutOfRange;
            continue;
        }
        m.triangles.insert(m.triangles.end(), {a + offset, b + offset, c + offset});
        ++r.facesStored;
    }
    report.facesOutOfRange += r.facesOutOfRange;
}

template <typename Store>
void readObject(const uint8_t* bytes, const Chunk& object, Store& m, ParseReport& report) {
    ObjectReport r{};
    r.kind = ObjectKind::Other;
    ObjectLists lists{};
    r.read = findObjectLists(bytes, object, r, lists);
    if (r.read) {
        storeObject(bytes, lists, m, r, report);
        ++report.objectsRead;
    } else {
        ++report.objectsRefused[int(r.refusal)];
    }
    if (report.objectCount < kMaxReportedObjects) {
        report.objects[report.objectCount++] = r;
    } else {
        ++report.objectsNotListed;
    }
}

// Takes every object chunk among the editor chunk's subchunks in [pos, end).
template <typename Store>
void walkEditor(const uint8_t* bytes, std::size_t pos, std::size_t end, Store& m,
                ParseReport& report) {
    for (Chunk c; readHeader(bytes, pos, end, c); pos = c.end()) {
        if (!fitsIn(c, end)) {
            report.walkCutShort = true;
            return;
        }
        if (c.id == kObjectChunk) readObject(bytes, c, m, report);
    }
}

template <typename Store>
void walkModel(const uint8_t* bytes, std::size_t size, Store& m, ParseReport& report) {
    Chunk c{};
    if (!readHeader(bytes, 0, size, c) || c.id != kMainChunk) return;
    if (c.length < kHeaderSize) {
        report.walkCutShort = true;
        return;
    }
    report.mainChunkTruncated = c.length > size;
    const std::size_t bound = std::min<std::size_t>(c.length, size);

    // Up to the first editor chunk, the main chunk's subchunks are stepped over.
    std::size_t pos = kHeaderSize;
    for (;; pos = c.end()) {
        if (!readHeader(bytes, pos, bound, c)) return;
        if (c.id == kEditorChunk) break;
        if (!fitsIn(c, bound)) {
            report.walkCutShort = true;
            return;
        }
    }
    if (c.length < kHeaderSize) {
        report.walkCutShort = true;
        return;
    }
    // A truncated editor chunk is still read up to the bound: its complete objects count.
    walkEditor(bytes, pos + kHeaderSize, pos + std::min<std::size_t>(c.length, bound - pos), m,
               report);
}

const char* refusalName(ObjectRefusal why) {
    switch (why) {
        case ObjectRefusal::UnterminatedName:
            return "unterminated-name";
        case ObjectRefusal::NoTriangleMesh:
            return "no-triangle-mesh";
        case ObjectRefusal::NoVertexList:
            return "no-vertex-list";
        case ObjectRefusal::NoFaceList:
            return "no-face-list";
        case ObjectRefusal::BadSubchunk:
            return "bad-subchunk";
        case ObjectRefusal::CountTooLarge:
            return "count-too-large";
    }
    return "unknown";
}

const char* refusalText(ObjectRefusal why) {
    switch (why) {
        case ObjectRefusal::UnterminatedName:
            return "whose name has no zero byte";
        case ObjectRefusal::NoTriangleMesh:
            return "without a triangle mesh (lights, cameras)";
        case ObjectRefusal::NoVertexList:
            return "whose mesh has no vertex list";
        case ObjectRefusal::NoFaceList:
            return "whose mesh has no face list after its vertices";
        case ObjectRefusal::BadSubchunk:
            return "with a subchunk shorter than 6 bytes or longer than its parent";
        case ObjectRefusal::CountTooLarge:
            return "with a vertex or face count larger than its chunk holds";
    }
    return "for an unknown reason";
}

const char* kindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Mesh:
            return "mesh";
        case ObjectKind::Light:
            return "light";
        case ObjectKind::Camera:
            return "camera";
        case ObjectKind::Other:
            return "other";
    }
    return "other";
}

// Names are raw file bytes; anything but printable ASCII is shown as '?'.
void printName(const char* name, std::FILE* out) {
    for (const char* p = name; *p; ++p) {
        std::fputc(*p >= 0x20 && *p < 0x7F ? *p : '?', out);
    }
}

const char* plural(uint32_t count) {
    return count == 1 ? "" : "s";
}

// Names of the refused objects of one kind, a few at most, after the warning's text.
void printRefusedNames(const ParseReport& report, ObjectRefusal why, std::FILE* out) {
    constexpr int kNamesShown = 8;
    int shown = 0;
    for (int i = 0; i < report.objectCount; ++i) {
        const ObjectReport& r = report.objects[i];
        if (r.read || r.refusal != why) continue;
        if (shown == kNamesShown) {
            std::fputs(", ...", out);
            return;
        }
        std::fputs(shown == 0 ? ": \"" : ", \"", out);
        printName(r.name, out);
        std::fputc('"', out);
        ++shown;
    }
}

ReadResult failed(ReadResult r, ReadStatus status, int systemError = 0) {
    r.status = status;
    r.systemError = systemError;
    return r;
}

ReadStatus openFailure(int error) {
    if (error == ENOENT || error == ENOTDIR) return ReadStatus::NoSuchFile;
    if (error == EACCES || error == EPERM) return ReadStatus::NoPermission;
    return error == EISDIR ? ReadStatus::IsFolder : ReadStatus::CannotOpen;
}

// Opens path for reading into `file` and checks that it is a regular file.
ReadResult openRegularFile(const char* path, FileDescriptor& file) {
    ReadResult r;
    // Non-blocking so that a FIFO or a device cannot hang the open; fstat refuses those.
    file.fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) return failed(r, openFailure(errno), errno);
    struct stat info;
    if (fstat(file.fd, &info) != 0) return failed(r, ReadStatus::CannotRead, errno);
    r.fileMode = info.st_mode;
    r.fileSize = uint64_t(std::max<off_t>(info.st_size, 0));
    if (S_ISDIR(info.st_mode)) return failed(r, ReadStatus::IsFolder);
    if (!S_ISREG(info.st_mode)) return failed(r, ReadStatus::NotAFile);
    return r;
}

// Reads `size` bytes into `to`, or as many as there are; false with errno on an error.
bool readFully(int fd, uint8_t* to, std::size_t size, std::size_t& done) {
    done = 0;
    while (done < size) {
        const ssize_t got = read(fd, to + done, std::min(size - done, kReadStep));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;  // the file is shorter than it was
        done += std::size_t(got);
    }
    return true;
}

}  // namespace

ReadResult checkModelFile(const char* path) {
    FileDescriptor file{-1};
    return openRegularFile(path, file);
}

ReadResult readModelBytes(const char* path, std::unique_ptr<uint8_t[]>& out, std::size_t& outSize) {
    out.reset();
    outSize = 0;
    FileDescriptor file{-1};
    ReadResult r = openRegularFile(path, file);
    if (r.status != ReadStatus::Ok) return r;

    // The header alone decides whether the rest is worth reading.
    uint8_t header[kHeaderSize];
    const std::size_t wanted = std::size_t(std::min<uint64_t>(r.fileSize, kHeaderSize));
    std::size_t got = 0;
    if (!readFully(file.fd, header, wanted, got)) return failed(r, ReadStatus::CannotRead, errno);
    r.startLength = uint8_t(std::min<std::size_t>(got, 2));
    std::memcpy(r.start, header, r.startLength);
    if (got < wanted) {
        r.bytesRead = got;
        return failed(r, ReadStatus::Truncated);
    }
    if (got < 2 || readU16(header) != kMainChunk) return failed(r, ReadStatus::NotA3ds);
    if (r.fileSize > kMaxModelFileBytes) return failed(r, ReadStatus::TooLarge);

    // Nothing after the main chunk is parsed, so nothing after it is read.
    std::size_t size = got;
    if (got == kHeaderSize) {
        size = std::size_t(std::clamp<uint64_t>(readU32(header + 2), kHeaderSize, r.fileSize));
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
    if (!bytes) return failed(r, ReadStatus::NoMemory);
    std::memcpy(bytes.get(), header, got);
    std::size_t rest = 0;
    if (!readFully(file.fd, bytes.get() + got, size - got, rest)) {
        return failed(r, ReadStatus::CannotRead, errno);
    }
    if (got + rest < size) {
        r.bytesRead = got + rest;
        return failed(r, ReadStatus::Truncated);
    }
    out = std::move(bytes);
    outSize = size;
    return r;
}

ReadStatus readModelFile(const char* path) {
    reader.kept = {};
    const ReadStatus status = readModelBytes(path, reader.kept.bytes, reader.kept.size).status;
    if (status != ReadStatus::Ok) reader.kept = {};
    return status;
}

void keepModelBuffer(std::unique_ptr<uint8_t[]> bytes, std::size_t size) {
    const std::size_t kept = bytes ? size : 0;
    reader.kept = {std::move(bytes), kept};
}

std::span<const uint8_t> modelBuffer() {
    return {reader.kept.bytes.get(), reader.kept.size};
}

void resetReader() {
    reader.kept = {};
    reader.report = ParseReport{};
}

void parseModel(const uint8_t* bytes, std::size_t size, Mesh& m, ParseReport& report) {
    report = ParseReport{};
    m.vertexCount = 0;
    m.faceCount = 0;
    if (bytes) walkModel(bytes, size, m, report);
    writeVertexEndWord(m);
    writeFaceEndWord(m);
}

void parseWholeModel(const uint8_t* bytes, std::size_t size, WholeModel& m, ParseReport& report) {
    report = ParseReport{};
    m.vertices.clear();
    m.triangles.clear();
    if (bytes) walkModel(bytes, size, m, report);
}

const ParseReport& parseModelBuffer(Mesh& m) {
    const std::span<const uint8_t> bytes = modelBuffer();
    parseModel(bytes.data(), bytes.size(), m, reader.report);
    return reader.report;
}

const ParseReport& lastParseReport() {
    return reader.report;
}

void printParseWarnings(const ParseReport& report, std::FILE* out) {
    for (int k = 0; k < kObjectRefusalKinds; ++k) {
        const int count = report.objectsRefused[k];
        if (count == 0) continue;
        const auto why = ObjectRefusal(k);
        std::fprintf(out, "warning: skipped %d object%s %s", count, plural(count),
                     refusalText(why));
        printRefusedNames(report, why, out);
        std::fputc('\n', out);
    }
    if (report.verticesOverCapacity > 0) {
        std::fprintf(out,
                     "warning: left out %u vertices over the capacity of %d; --fit shows the "
                     "whole model\n",
                     unsigned(report.verticesOverCapacity), kMaxVertices);
    }
    if (report.facesOverCapacity > 0) {
        std::fprintf(out,
                     "warning: left out %u face%s over the capacity of %d or using vertices "
                     "left out; --fit shows the whole model\n",
                     unsigned(report.facesOverCapacity), plural(report.facesOverCapacity),
                     kMaxFaces);
    }
    if (report.facesOutOfRange > 0) {
        std::fprintf(out, "warning: dropped %u face%s with an index outside its object\n",
                     unsigned(report.facesOutOfRange), plural(report.facesOutOfRange));
    }
    if (report.mainChunkTruncated) {
        std::fputs("warning: the file ends before its main chunk does\n", out);
    }
    if (report.walkCutShort) {
        std::fputs(
            "warning: a chunk shorter than 6 bytes or longer than its parent ended the read; "
            "kept the objects before it\n",
            out);
    }
}

void printModelSummary(int objects, const Mesh& m, std::FILE* out) {
    std::fprintf(out, "objects %d vertices %d faces %d\n", objects, m.vertexCount, m.faceCount);
    if (m.vertexCount > 0) {
        Float3 lo = m.vertices[0], hi = m.vertices[0];
        for (int i = 1; i < m.vertexCount; ++i) {
            const Float3 p = m.vertices[i];
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        std::fprintf(out, "bbox %.9g %.9g %.9g %.9g %.9g %.9g\n", double(lo.x), double(lo.y),
                     double(lo.z), double(hi.x), double(hi.y), double(hi.z));
    }
}

void printObjectName(const char* name, std::FILE* out) {
    printName(name, out);
}

void printModelInfo(const ParseReport& report, const Mesh& m, std::FILE* out) {
    printModelSummary(report.objectsRead, m, out);
    for (int i = 0; i < report.objectCount; ++i) {
        const ObjectReport& r = report.objects[i];
        if (r.read) {
            std::fprintf(out, "object %d read vertices %d %d faces %d %d name ", i,
                         r.verticesStored, r.verticesInFile, r.facesStored, r.facesInFile);
        } else {
            std::fprintf(out, "object %d refused %s kind %s name ", i, refusalName(r.refusal),
                         kindName(r.kind));
        }
        printName(r.name, out);
        std::fputc('\n', out);
    }
    if (report.objectsNotListed > 0) {
        std::fprintf(out, "objects-not-listed %d\n", report.objectsNotListed);
    }
}
