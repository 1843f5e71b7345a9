// Models in formats other than 3DS, read by assimp in a child process.
//
// assimp parses untrusted files and is not hardened against them, so it runs in a forked
// child with limits on CPU time, address space and file output. The child sends back only
// positions and triangles through a pipe; the parent checks every count and index before
// it keeps anything. A crash, a hang or an allocation storm in the child ends as a status,
// never in the calling process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/types.h"

enum class ImportStatus : uint8_t {
    Ok,
    CannotOpen,   // no such file, no permission, or not a regular file
    Unreadable,   // the importer could not read the file (or it holds no triangles)
    Crashed,      // the child ended by a signal or with an unexpected exit code
    OutOfTime,    // the child passed its CPU time or its wall-clock time
    OutOfMemory,  // the child passed its memory limit
    BadOutput,    // what came back was cut short, too large, or broke a count or an index
    NoChild,      // the pipe or the child could not be made
};

// What the test hook makes the child do instead of importing.
enum class ChildFault : uint8_t { None, Crash, Spin, Sleep, Allocate, GarbageOutput };

struct ImportLimits {
    uint32_t cpuSeconds = 10;
    uint32_t wallMilliseconds = 20000;  // a child blocked without using CPU time
    uint64_t memoryBytes = uint64_t(4) << 30;
    uint64_t outputBytes = uint64_t(1) << 30;  // what the parent accepts through the pipe
    ChildFault fault = ChildFault::None;
};

// One mesh as the importer placed it: node order, one entry per placement.
struct ImportedMesh {
    std::string name;
    uint32_t vertices = 0;
    uint32_t triangles = 0;
};

// Positions in the store's axes (as the 3DS reader leaves them); three corners per
// triangle, each below positions.size(). Not welded.
struct ImportedModel {
    std::vector<Float3> positions;
    std::vector<uint32_t> triangles;
    std::vector<ImportedMesh> meshes;
};

// The extensions the importer is used for, lower case with the dot; a file whose
// extension (in any case) is not among them is not given to it.
inline constexpr const char* kImportedExtensions[] = {".obj", ".stl", ".ply", ".gltf",
                                                      ".glb", ".dae", ".fbx", ".off"};
// True when path ends in one of kImportedExtensions, in any case.
bool isImportedFormat(const char* path);

// Reads the file at path in a child process: triangulated, node transforms applied,
// every mesh in node order, points and lines left out. On any status but Ok `model` is
// empty. `detail` gets a short reason for the log (may be null).
ImportStatus importModel(const char* path, const ImportLimits& limits, ImportedModel& model,
                         std::string* detail = nullptr);

// The status as a few words, for the log.
const char* importStatusText(ImportStatus status);
