// The 3DS reader: the model file's bytes, kept for the whole run, and the chunk walk that
// turns every mesh object in them into the one mesh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "scene/mesh.h"

// The one text the program shows when the model cannot be had.
inline constexpr const char kReadFailureMessage[] = "Not an 3ds file or read error.";

enum class ReadStatus : uint8_t {
    Ok,
    CannotOpen,  // no such file, no permission, or not a regular file
    CannotRead,  // size or read failed
    NotA3ds,     // does not start with the main chunk id 0x4D4D
};

// Reads the file at path (opened read-only, as a path) into the model buffer and checks
// its signature. On failure the buffer is left empty.
ReadStatus readModelFile(const char* path);
// The bytes read by the last successful readModelFile (empty before).
std::span<const uint8_t> modelBuffer();

// Why an object chunk added nothing to the mesh.
enum class ObjectRefusal : uint8_t {
    UnterminatedName,  // no zero byte before the object's end
    NoTriangleMesh,    // a light, a camera, or anything without 0x4100
    NoVertexList,
    NoFaceList,
    BadSubchunk,       // a subchunk shorter than 6 or reaching past its parent
    CountTooLarge,     // a vertex or face count needs more bytes than its chunk holds
};
constexpr int kObjectRefusalKinds = 6;

constexpr int kMaxReportedObjects = 256;
constexpr int kReportedNameLength = 64;

struct ObjectReport {
    char name[kReportedNameLength];  // truncated, zero-terminated
    bool read;                       // false: refused, see refusal
    ObjectRefusal refusal;
    uint16_t verticesInFile, facesInFile;
    uint16_t verticesStored, facesStored;
};

// What one parse read and what it left out, for the start-up report and --info.
struct ParseReport {
    int objectsRead = 0;
    int objectsRefused[kObjectRefusalKinds] = {};
    uint32_t verticesOverCapacity = 0;  // good vertices that did not fit
    uint32_t facesOverCapacity = 0;     // good faces that did not fit
    uint32_t facesOutOfRange = 0;       // faces naming a vertex not stored for their object
    bool walkCutShort = false;          // a bad chunk length ended the walk early
    int objectCount = 0;                // entries used in objects[]
    int objectsNotListed = 0;           // objects past kMaxReportedObjects
    ObjectReport objects[kMaxReportedObjects];
};

// Rewrites vertices, faces and the counts of m from a 3DS image. Never stores past the
// capacity and never stores a face index at or past the vertex count.
void parseModel(const uint8_t* bytes, std::size_t size, Mesh& m, ParseReport& report);
// The same on the model buffer into the store; the report of the last parse is kept.
void parseModel();
const ParseReport& lastParseReport();

// One line per thing left out (objects refused and why, capacity, bad indices).
void printParseWarnings(const ParseReport& report, std::FILE* out);
// The --info text: "objects N vertices V faces F", "bbox ..." (unprepared mesh, left out
// when it is empty), one line per object.
void printModelInfo(const ParseReport& report, const Mesh& m, std::FILE* out);
