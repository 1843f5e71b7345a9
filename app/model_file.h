// The model file the program shows as its file source (F2's first source), loaded the way
// the demo loads it. Every mode that opens a model goes through loadModelFile: the demo,
// a dropped file, --snapshot, --info, --bench, and any later mode that needs a model.
#pragma once

#include <cstddef>
#include <cstdio>

#include "import/importer.h"
#include "scene/reader.h"

// --fit: fit .3ds files that do not fit the store too (other formats are always fitted).
struct ModelFileOptions {
    bool fit = false;
};

enum class ModelFileStatus : uint8_t {
    Ok,
    ReadFailed,    // the 3DS reader refused the file: ModelLoadFailure::read says why
    ImportFailed,  // the file could not be opened (read), or the importer failed (import)
};

// Why a load failed.
struct ModelLoadFailure {
    ReadResult read;  // the 3DS reader's, or the open check before the importer runs
    ImportStatus import = ImportStatus::Ok;  // Ok while the importer did not run
};

// Reads the model at `path` and, only on success, makes it the file source, replacing the
// one before; on failure the file source stays as it was, `failure` (may be null) says why
// and describeLoadFailure words it.
//   .obj .stl .ply .gltf .glb .dae .fbx .off (any case): the importer's child process,
//     welded on position and always fitted into the store; the lists are kept in memory.
//   anything else: the 3DS reader. Without options.fit the bytes are kept and parsed on
//     every fill (the store takes what fits, as always); with it a model larger than the
//     store is read whole, welded, fitted and kept as lists.
// Nothing is written into the mesh store: start-up (prepareScene) and F2's file step do
// that through fillStoreFromModelFile.
// The options are remembered for files dropped on the window later.
ModelFileStatus loadModelFile(const char* path, const ModelFileOptions& options,
                              ModelLoadFailure* failure = nullptr);
// loadModelFile with the options of the last call (none before): for a file dropped on the
// window, read as the command line's model was.
ModelFileStatus loadAnotherModelFile(const char* path, ModelLoadFailure* failure = nullptr);

// What a failed load says, worded here alone.
struct LoadFailureText {
    // The message box's text and the first line on stderr: kReadFailureMessage for the 3DS
    // reader's files, "Cannot open NAME: CAUSE." for the importer's.
    char headline[1024];
    // For the 3DS reader's files the second line, "NAME: CAUSE" (no such file, is a
    // folder, not a 3DS file (starts with ...), truncated at byte N, ...); else empty.
    char detail[1024];
};
void describeLoadFailure(const char* path, ModelFileStatus status, const ModelLoadFailure& why,
                         LoadFailureText& text);
// Both lines of `text` on `out`, each as "quintarra: LINE".
void printLoadFailure(const LoadFailureText& text, std::FILE* out);

// Writes the file source into the mesh store: a parse of the kept 3DS bytes, or a copy of
// the kept lists; a copy never reads the disk again. The caller prepares the mesh and its
// texture coordinates afterwards. Before any load it parses the 3DS reader's own buffer
// (empty, or what readModelFile read).
void fillStoreFromModelFile();

// The warnings of the last fill on `out`, each starting "warning: " (3DS parse warnings,
// triangles the importer's output could not keep).
void printModelFileWarnings(std::FILE* out);
// The --info text of the file source after a fill: the 3DS reader's lines (objects, bbox,
// one line per object; for imported files one object line per placed mesh, its counts as
// read), then for fitted and imported models
//   fit faces BEFORE AFTER vertices BEFORE AFTER error E method METHOD
// with E the simplifier's error relative to the model's extent and METHOD one of none
// (fitted as it was), compact, simplify, sloppy, cut (faces past the store left out).
void printModelFileInfo(std::FILE* out);

// The path the file source was loaded from, as it was given; "" before any load.
const char* modelFilePath();
// What the file source holds in the file, beyond what the store took: for a 3DS file read
// into the store, the stored counts of the last fill and what did not fit; for a fitted or
// imported model, the counts before fitting (after welding).
struct ModelFileCounts {
    uint32_t vertices = 0, faces = 0;
};
ModelFileCounts modelFileCounts();

// Milliseconds the last successful load spent: reading (3DS) or importing in the child,
// welding, fitting.
struct ModelLoadTimings {
    double readMs = 0.0, importMs = 0.0, weldMs = 0.0, fitMs = 0.0;
};
const ModelLoadTimings& modelLoadTimings();

// Back to no file loaded (for tests and repeated headless runs).
void resetModelFile();
