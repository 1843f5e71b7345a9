// The model file the program shows as its file source (F2's first source), loaded the way
// the demo loads it. Every mode that opens a model goes through loadModelFile: the demo,
// a dropped file, --snapshot, --info, --bench, and any later mode that needs a model.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "import/importer.h"
#include "scene/look.h"
#include "scene/reader.h"

// --fit: fit the model into the Mesh (scene/mesh.h) when it does not fit as it is.
// --full: read a .3ds file whole, into the model store (other formats always are, unless
// fitted).
struct ModelFileOptions {
    bool fit = false;
    bool full = false;
};

enum class ModelFileStatus : uint8_t {
    Ok,
    ReadFailed,    // the 3DS reader refused the file: ModelLoadFailure::read says why
    ImportFailed,  // the file could not be opened (read), or the importer failed (import)
    OutOfMemory,   // the model, its lists or the stores sized for it do not fit in memory
};

// Why a load failed.
struct ModelLoadFailure {
    ReadResult read;  // the 3DS reader's, or the open check before the importer runs
    ImportStatus import = ImportStatus::Ok;  // Ok while the importer did not run
    // OutOfMemory: the vertices and faces of the model that did not fit, 0 when the lists
    // themselves did not.
    uint32_t vertices = 0, faces = 0;
};

// Reads the model at `path` and, only on success, makes it the file source, replacing the
// one before; on failure the file source stays as it was, `failure` (may be null) says why
// and describeLoadFailure words it.
//   .obj .stl .ply .gltf .glb .dae .fbx .off (any case): the importer's child process,
//     welded on position; whole into the model store, or with options.fit fitted into the
//     Mesh. The lists are kept in memory.
//   anything else: the 3DS reader. Without options the bytes are kept and parsed into the
//     Mesh on every fill (it takes what fits, as always); with options.full the file is
//     read whole, as it is, for the model store; with options.fit a model larger than the
//     Mesh is read whole, welded and fitted into it. Either keeps the lists.
// A whole model past the model store's limits is welded and fitted into them. The model
// store and the frame path's stores for it are sized here, once per model (a model in
// the Mesh frees them). Nothing is written into either store: start-up (prepareScene)
// and F2's file step do that through fillStoreFromModelFile.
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

// Writes the file source into its store and shows that store: a parse of the kept 3DS
// bytes or a copy of fitted lists into the Mesh, or a copy of whole lists into the model
// store; a copy never reads the disk again. The caller prepares the mesh and its texture
// coordinates afterwards. Before any load it parses the 3DS reader's own buffer (empty, or
// what readModelFile read).
void fillStoreFromModelFile();

// The file source as whole lists with its look, for the model's own look (app/own_look.h):
// a 3DS file's objects read whole and its look read beside them, or an imported file's
// lists and the look the importer sent. False, with `why` saying so in a few words, when
// there is no look to show: a fitted model (its faces are no longer the file's), a 3DS file
// whose look does not line up with its faces, no model loaded. `folder` is where the
// file's images are looked for.
struct ModelLookSource {
    std::vector<Float3> vertices;
    std::vector<uint32_t> triangles;
    ModelLook look;
    std::string folder;
};
bool modelFileLookSource(ModelLookSource& source, const char*& why);
// Sizes the model store and the frame's stores as loadModelFile sized them for the file
// source, after the own look sized them for its own mesh. False when the memory cannot be
// had.
bool sizeStoresForModelFile();

// The warnings of the last fill on `out`, each starting "warning: " (3DS parse warnings,
// triangles the importer's output could not keep).
void printModelFileWarnings(std::FILE* out);
// The --info text of the file source after a fill: the 3DS reader's lines (objects, bbox,
// one line per object; for imported files one object line per placed mesh, its counts as
// read), then for models read whole, fitted or imported
//   fit faces BEFORE AFTER vertices BEFORE AFTER error E method METHOD
// with E the simplifier's error relative to the model's extent and METHOD one of none
// (as it was), compact, simplify, sloppy, cut (faces past the store left out); then
//   file vertices V faces F             what the file holds (imported: as placed, before
//                                       welding)
//   store mesh|model vertices V faces F  what the store the model is shown from holds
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
