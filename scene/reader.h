// The 3DS reader: the model file's bytes, kept for the whole run, and the chunk walk that
// turns every mesh object in them into the one mesh. What it keeps (the bytes and the
// report of their last parse) goes back to its start by resetReader().
//
// The walk reads the main chunk (0x4D4D), steps over its subchunks up to the first editor
// chunk (0x3D3D) and takes every object chunk (0x4000) in it. An object adds its first
// triangle mesh (0x4100): that mesh's first vertex list (0x4110) and the first face list
// (0x4120) after it. Every length and count is checked against the bytes of its parent
// before anything of the object is stored; what cannot be read or does not fit is left
// out, counted in the ParseReport, and the rest of the file is still read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "scene/mesh.h"

// The one text the program shows when the model cannot be had.
inline constexpr const char kReadFailureMessage[] = "Not an 3ds file or read error.";

// The most vertices, and the most faces, that any store of the program holds: the
// full-detail store's capacity, far beyond the mesh store's 8,333.
inline constexpr uint64_t kLargestModelElements = uint64_t(1) << 22;  // 4,194,304
// The bytes a 3DS file spends on that many vertices (a position of 12 bytes and texture
// coordinates of 8) and faces (8 for the corners and the flags word, 4 for the smoothing
// group, 2 in a material's face list).
inline constexpr uint64_t kLargestMeshBytes =
    kLargestModelElements * (12 + 8) + kLargestModelElements * (8 + 4 + 2);
// A file larger than twice that (the other half for materials, key frames, names and
// headers) holds more than any model the program can show: 285,212,672 bytes (272 MiB). It
// is refused once its first six bytes are read.
inline constexpr uint64_t kMaxModelFileBytes = 2 * kLargestMeshBytes;

// Why a model file could not be read; every value but Ok is a failure.
enum class ReadStatus : uint8_t {
    Ok,
    NoSuchFile,    // nothing at the path (or a folder on it is missing)
    NoPermission,  // not allowed to open it
    IsFolder,
    NotAFile,    // a FIFO, a device or a socket (ReadResult::fileMode says which)
    CannotOpen,  // open(2) failed for another reason (ReadResult::systemError)
    CannotRead,  // fstat(2) or read(2) failed (ReadResult::systemError)
    Truncated,   // the file ended before its size said (ReadResult::bytesRead)
    TooLarge,    // more than kMaxModelFileBytes (ReadResult::fileSize)
    NoMemory,    // no memory for the bytes kept
    NotA3ds,     // does not start with the main chunk id 0x4D4D (ReadResult::start)
};

// A read's status and what the message about it needs.
struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    int systemError = 0;     // errno of CannotOpen and CannotRead
    uint32_t fileMode = 0;   // st_mode, once the file was opened
    uint64_t fileSize = 0;   // st_size, once the file was opened
    uint64_t bytesRead = 0;  // Truncated: how many bytes there were
    uint8_t start[2] = {};   // the file's first bytes, as many as startLength
    uint8_t startLength = 0;
};

// Reads the file at path (opened read-only, as a path) into the model buffer and checks
// its signature. On failure the buffer is left empty. A later call replaces the buffer.
ReadStatus readModelFile(const char* path);
// The same read and check into a buffer of the caller's, leaving the model buffer as it
// is (a file dropped on the window must not cost the model shown). Reads the six bytes
// of the main chunk's header first: a file without the signature, or larger than
// kMaxModelFileBytes, is refused then. Otherwise reads the main chunk alone (what its
// length declares, or the file up to its end when that comes first; never fewer than the
// header's six bytes), since nothing after the main chunk is parsed. `out` is empty on
// failure.
ReadResult readModelBytes(const char* path, std::unique_ptr<uint8_t[]>& out, std::size_t& size);
// Opens the file at path and checks that it is a regular file, without reading it: the
// open and type checks of readModelBytes, for files another reader will read. Ok, or the
// reason (NoSuchFile, NoPermission, IsFolder, NotAFile, CannotOpen, CannotRead).
ReadResult checkModelFile(const char* path);
// Makes `bytes` the model buffer that parseModel() reads from now on.
void keepModelBuffer(std::unique_ptr<uint8_t[]> bytes, std::size_t size);
// The bytes read by the last successful readModelFile (empty before).
std::span<const uint8_t> modelBuffer();

// Why an object chunk added nothing to the mesh.
enum class ObjectRefusal : uint8_t {
    UnterminatedName,  // no zero byte before the object's end
    NoTriangleMesh,    // a light, a camera, or anything without 0x4100
    NoVertexList,
    NoFaceList,     // no 0x4120 after the vertex list
    BadSubchunk,    // a subchunk shorter than 6 or reaching past its parent
    CountTooLarge,  // a vertex or face count (or the count word itself) needs more
                    // bytes than its chunk holds
};
constexpr int kObjectRefusalKinds = 6;

// What an object chunk holds, as far as its subchunks tell.
enum class ObjectKind : uint8_t {
    Mesh,    // has a triangle mesh (0x4100)
    Light,   // has a light (0x4600) and no triangle mesh
    Camera,  // has a camera (0x4700) and no triangle mesh
    Other,   // anything else, or unreadable
};

constexpr int kMaxReportedObjects = 256;
constexpr int kReportedNameLength = 64;

struct ObjectReport {
    char name[kReportedNameLength];  // truncated, zero-terminated, raw bytes of the file
    bool read;                       // false: refused, see refusal
    ObjectRefusal refusal;
    ObjectKind kind;
    uint16_t verticesInFile, facesInFile;  // the counts the chunks give (0 when refused)
    uint16_t verticesStored, facesStored;
    uint16_t facesOutOfRange;  // faces with an index at or past verticesInFile
};

// What one parse read and what it left out, for the start-up report and --info.
struct ParseReport {
    int objectsRead = 0;  // mesh objects whose vertex and face lists were read
    int objectsRefused[kObjectRefusalKinds] = {};  // indexed by ObjectRefusal
    // Good vertices that did not fit the store.
    uint32_t verticesOverCapacity = 0;
    // Good faces that did not fit: the face store was full, or a corner is a vertex
    // left out by the vertex capacity.
    uint32_t facesOverCapacity = 0;
    // Faces with an index at or past their own object's vertex count (corrupt files).
    uint32_t facesOutOfRange = 0;
    bool walkCutShort = false;        // a bad chunk length ended the walk early
    bool mainChunkTruncated = false;  // the main chunk claims more bytes than the file has
    int objectCount = 0;              // entries used in objects[]
    int objectsNotListed = 0;         // objects past kMaxReportedObjects
    ObjectReport objects[kMaxReportedObjects];
};

// Rewrites vertices, faces and the counts of m from a 3DS image, with the file's
// (f0, f1, f2) stored as (x, y, z) = (f1, f2, f0) and each object's indices raised by the
// vertices stored before it; writes both end words. Never stores past the capacity and
// never stores a face index at or past the vertex count. Reads nothing outside
// bytes[0, size). An image without the 0x4D4D signature gives an empty mesh.
void parseModel(const uint8_t* bytes, std::size_t size, Mesh& m, ParseReport& report);
// Every vertex and triangle of a 3DS image, not bounded by the store (for fitting): the
// same walk, axis swap and refusals as parseModel, 32-bit indices raised by the vertices
// of the objects before. Faces with a corner outside their object are dropped.
struct WholeModel {
    std::vector<Float3> vertices;
    std::vector<uint32_t> triangles;  // three corners per face
};
void parseWholeModel(const uint8_t* bytes, std::size_t size, WholeModel& m, ParseReport& report);
// parseModel on the model buffer into m, for the file source that parses the kept bytes
// again on every fill. The report is kept until the next call (or resetReader) and
// returned; lastParseReport() gives it later.
const ParseReport& parseModelBuffer(Mesh& m);
// The report of the last parseModelBuffer (all zero before).
const ParseReport& lastParseReport();
// No bytes kept and an empty report, as at process start (for tests and repeated runs in
// one process).
void resetReader();

// One line per thing left out (objects refused and why, capacity, bad indices, a walk
// that ended early), each starting "warning: "; nothing when all was read.
void printParseWarnings(const ParseReport& report, std::FILE* out);
// The --info text, one record per line, fields separated by single spaces:
//   objects N vertices V faces F         mesh objects read, counts stored
//   bbox MINX MINY MINZ MAXX MAXY MAXZ    stored vertices before preparation (%.9g);
//                                         left out when no vertex is stored
//   object I read vertices S N faces S M name NAME
//   object I refused REASON kind KIND name NAME
// where I counts object chunks from 0, S is stored and N / M the file's counts, REASON is
// one of unterminated-name, no-triangle-mesh, no-vertex-list, no-face-list, bad-subchunk,
// count-too-large, KIND one of mesh, light, camera, other, and NAME (the rest of the
// line) has bytes outside printable ASCII shown as '?'. Then "objects-not-listed K" when
// the list was cut. The warnings are printParseWarnings's (the program sends them to
// stderr).
void printModelInfo(const ParseReport& report, const Mesh& m, std::FILE* out);
// Its first two lines alone (objects and bbox), for models from other readers.
void printModelSummary(int objects, const Mesh& m, std::FILE* out);
// A name as the object lines show it: bytes outside printable ASCII as '?'.
void printObjectName(const char* name, std::FILE* out);
