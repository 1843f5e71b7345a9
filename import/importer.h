// Models in formats other than 3DS, read by assimp in a child process.
//
// assimp parses untrusted files and is not hardened against them, so it runs in a
// sandboxed child with limits on CPU time, address space and file output. The child sends
// back only positions and triangles through a pipe; the parent checks every count and
// index before it keeps anything. A crash, a hang or an allocation storm in the child ends
// as a status, never in the calling process.
#pragma once

#include <cstdint>
#include <string>

#include "import/imported_model.h"
#include "import/sandbox.h"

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

// The child's limits; the defaults suit any model a desktop opens.
using ImportLimits = SandboxLimits;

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
