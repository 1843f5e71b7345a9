#include "app/model_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/stopwatch.h"
#include "import/fit.h"
#include "import/importer.h"
#include "pipeline/frame.h"
#include "scene/look_3ds.h"
#include "scene/mesh.h"
#include "scene/reader.h"

namespace {

enum class SourceKind : uint8_t {
    ReaderBytes,  // parsed from the 3DS reader's kept buffer into the Mesh on every fill
    MeshLists,    // fitted: lists within the Mesh's capacity, copied into it on every fill
    WholeLists,   // whole: lists copied into the model store, sized for them, on every fill
};

struct ModelFile {
    std::string path;  // as it was loaded
    SourceKind kind = SourceKind::ReaderBytes;
    bool imported = false;
    std::vector<Float3> vertices;
    std::vector<Face> faces;              // MeshLists
    std::vector<uint32_t> triangles;      // WholeLists: three corners per face
    std::unique_ptr<ParseReport> report;  // a fitted or whole 3DS file's objects
    std::vector<ImportedMesh> meshes;     // an imported file's placed meshes
    FitReport fit;
    uint32_t droppedTriangles = 0;             // corners that were not finite positions
    uint32_t fileVertices = 0, fileFaces = 0;  // what the file holds, for --info
    // WholeLists: the look of its triangles (imported, or a 3DS file read whole), empty
    // when the file gives none; lookWhy says why a 3DS file's was not kept.
    ModelLook look;
    const char* lookWhy = nullptr;
};

struct ModelFileState {
    ModelFile current;         // the file source
    ModelFileOptions options;  // of the last load, for the files dropped later
    ModelLoadTimings timings;  // of the last successful load
};

ModelFileState state;

static_assert(sizeof(ModelFace) == 3 * sizeof(uint32_t), "a face is its three corners");

// Welds, fits into the Mesh's capacity and keeps the lists in the Mesh's types.
void fitIntoMesh(ModelFile& file, std::vector<Float3>& positions, std::vector<uint32_t>& triangles,
                 ModelLoadTimings& t, Stopwatch& clock) {
    file.droppedTriangles = weldPositions(positions, triangles);
    t.weldMs = clock.lapMs();
    file.fit = fitModel(positions, triangles);
    toStoreLists(positions, triangles, file.vertices, file.faces);
    t.fitMs = clock.lapMs();
    file.kind = SourceKind::MeshLists;
}

// Keeps the lists whole for the model store; a model past its limits is fitted into them
// as the Mesh's fit would, so only `weld` decides whether the positions are merged first.
void keepWhole(ModelFile& file, std::vector<Float3>& positions, std::vector<uint32_t>& triangles,
               bool weld, ModelLoadTimings& t, Stopwatch& clock) {
    const bool tooLarge =
        positions.size() > kMaxModelVertices || triangles.size() / 3 > kMaxModelFaces;
    if (weld || tooLarge) file.droppedTriangles = weldPositions(positions, triangles);
    t.weldMs = clock.lapMs();
    file.fit = fitModel(positions, triangles, kMaxModelVertices, kMaxModelFaces);
    t.fitMs = clock.lapMs();
    file.vertices.swap(positions);
    file.triangles.swap(triangles);
    file.kind = SourceKind::WholeLists;
}

// The look of a 3DS image for the faces its whole parse gave; null, or why there is none.
const char* lookOf3ds(const uint8_t* bytes, std::size_t size,
                      const std::vector<uint32_t>& triangles, ModelLook& look) {
    switch (read3dsLook(bytes, size, triangles, look)) {
        case Look3dsStatus::Ok:
            return nullptr;
        case Look3dsStatus::NoLook:
            return "the file has no materials and no mapping coordinates";
        case Look3dsStatus::Mismatched:
            return "its materials do not line up with its faces";
    }
    return "no look";
}

// The look of the triangles weldPositions keeps: those whose corners are all finite.
void keepLookOfFiniteTriangles(const std::vector<Float3>& positions,
                               const std::vector<uint32_t>& triangles, ModelLook& look) {
    if (look.faceMaterials.size() * 3 != triangles.size() ||
        look.cornerUVs.size() != triangles.size() * 2) {
        look = ModelLook{};
        return;
    }
    const auto finite = [&](uint32_t c) {
        const Float3& p = positions[c];
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    std::size_t kept = 0;
    for (std::size_t f = 0; f < look.faceMaterials.size(); ++f) {
        const uint32_t* c = &triangles[3 * f];
        if (!finite(c[0]) || !finite(c[1]) || !finite(c[2])) continue;
        look.faceMaterials[kept] = look.faceMaterials[f];
        std::copy_n(&look.cornerUVs[6 * f], 6, &look.cornerUVs[6 * kept]);
        ++kept;
    }
    look.faceMaterials.resize(kept);
    look.cornerUVs.resize(6 * kept);
}

ModelFileStatus load3ds(const char* path, const ModelFileOptions& options, ModelFile& file,
                        ModelLoadTimings& t, ModelLoadFailure& failure) {
    Stopwatch clock;
    std::unique_ptr<uint8_t[]> bytes;
    std::size_t size = 0;
    failure.read = readModelBytes(path, bytes, size);
    if (failure.read.status != ReadStatus::Ok) return ModelFileStatus::ReadFailed;
    t.readMs = clock.lapMs();
    if (options.fit || options.full) {
        auto report = std::make_unique<ParseReport>();
        WholeModel whole;
        parseWholeModel(bytes.get(), size, whole, *report);
        t.readMs += clock.lapMs();
        file.fileVertices = report->verticesInFile;
        file.fileFaces = report->facesInFile;
        if (options.full) {
            file.lookWhy = lookOf3ds(bytes.get(), size, whole.triangles, file.look);
            // Read as the Mesh reads it, every object's vertices kept apart, so that a
            // model within the Mesh's capacity draws the same frames either way.
            keepWhole(file, whole.vertices, whole.triangles, false, t, clock);
            file.report = std::move(report);
            return ModelFileStatus::Ok;
        }
        // A model the Mesh holds as it is keeps the reader's own path, to the bit.
        if (whole.vertices.size() > std::size_t(kMaxVertices) ||
            whole.triangles.size() / 3 > std::size_t(kMaxFaces)) {
            fitIntoMesh(file, whole.vertices, whole.triangles, t, clock);
            file.report = std::move(report);
            return ModelFileStatus::Ok;
        }
    }
    file.kind = SourceKind::ReaderBytes;
    keepModelBuffer(std::move(bytes), size);
    return ModelFileStatus::Ok;
}

ModelFileStatus loadImported(const char* path, const ModelFileOptions& options, ModelFile& file,
                             ModelLoadTimings& t, ModelLoadFailure& failure) {
    Stopwatch clock;
    // The importer's child only says that it cannot open the file; the check here says why.
    failure.read = checkModelFile(path);
    if (failure.read.status != ReadStatus::Ok) return ModelFileStatus::ImportFailed;
    ImportedModel model;
    failure.import = importModel(path, ImportLimits{}, model);
    if (failure.import != ImportStatus::Ok) return ModelFileStatus::ImportFailed;
    t.importMs = clock.lapMs();
    file.imported = true;
    file.meshes = std::move(model.meshes);
    file.fileVertices = uint32_t(model.positions.size());
    file.fileFaces = uint32_t(model.triangles.size() / 3);
    if (options.fit) {
        fitIntoMesh(file, model.positions, model.triangles, t, clock);
    } else {
        keepLookOfFiniteTriangles(model.positions, model.triangles, model.look);
        file.look = std::move(model.look);
        keepWhole(file, model.positions, model.triangles, true, t, clock);
        // A model fitted into the store's limits has other faces than the file's.
        if (file.fit.fitted) {
            file.look = ModelLook{};
            file.lookWhy =
                "the model was fitted into the store's limits, so its faces are not the file's";
        }
    }
    return ModelFileStatus::Ok;
}

ModelFileStatus load(const char* path, const ModelFileOptions& options, ModelFile& file,
                     ModelLoadTimings& t, ModelLoadFailure& failure) {
    // Every list of a load is made here, before anything the program shows changes; a
    // model too large for the memory ends as a status (where the build has exceptions: the
    // web page's has none, and its memory is the browser's).
    auto loadAs = [&] {
        return isImportedFormat(path) ? loadImported(path, options, file, t, failure)
                                      : load3ds(path, options, file, t, failure);
    };
#if defined(__cpp_exceptions)
    try {
        return loadAs();
    } catch (const std::bad_alloc&) {
        file = ModelFile{};
        return ModelFileStatus::OutOfMemory;
    }
#else
    return loadAs();
#endif
}

// The first test that holds names the method, so a cut model is reported as "cut" even if `sloppy`
// is set as well. A fit from 90000 faces to 60000 with neither flag is "simplify"; one that leaves
// the face count unchanged is "compact".
const char* fitMethod(const FitReport& fit) {
    if (!fit.fitted) return "none";
    if (fit.cut) return "cut";
    if (fit.sloppy) return "sloppy";
    if (fit.facesAfter == fit.facesBefore) return "compact";
    return "simplify";
}

// An imported mesh has one count of each kind, printed in both columns: 8 vertices and 12
// triangles give "vertices 8 8 faces 12 12".
void printImportedObjects(const ModelFile& file, std::FILE* out) {
    for (std::size_t i = 0; i < file.meshes.size(); ++i) {
        const ImportedMesh& m = file.meshes[i];
        std::fprintf(out, "object %zu read vertices %u %u faces %u %u name ", i, m.vertices,
                     m.vertices, m.triangles, m.triangles);
        printObjectName(m.name.c_str(), out);
        std::fputc('\n', out);
    }
}

template <typename Store>
void printStoreInfo(const ModelFile& file, const Store& store, std::FILE* out) {
    if (file.report) {
        printModelInfo(*file.report, store, out);
    } else {
        printModelSummary(int(file.meshes.size()), store, out);
        printImportedObjects(file, out);
    }
}

void fillMeshFromLists(const ModelFile& file) {
    Mesh& m = meshForWriting();
    // fitModel leaves at most the store's capacity; the copy keeps to it regardless.
    const std::size_t vertices = std::min(file.vertices.size(), std::size_t(kMaxVertices));
    std::size_t faces = 0;
    for (const Face& f : file.faces) {
        if (faces == std::size_t(kMaxFaces)) break;
        if (std::max({f.a, f.b, f.c}) >= vertices) continue;
        m.faces[faces++] = f;
    }
    std::memcpy(m.vertices, file.vertices.data(), vertices * sizeof(Float3));
    m.vertexCount = uint16_t(vertices);
    m.faceCount = uint16_t(faces);
    writeVertexEndWord(m);
    writeFaceEndWord(m);
}

void fillModelStore(const ModelFile& file) {
    ModelStore& m = modelStoreForWriting();
    // The load sized the store for these lists; the copy keeps to it regardless.
    const uint32_t vertices =
        uint32_t(std::min<std::size_t>(file.vertices.size(), m.vertexCapacity));
    const std::size_t listed = file.triangles.size() / 3;
    uint32_t faces = 0;
    for (std::size_t f = 0; f < listed && faces < m.faceCapacity; ++f) {
        const uint32_t* c = &file.triangles[3 * f];
        if (std::max({c[0], c[1], c[2]}) >= vertices) continue;
        m.faces[faces++] = {c[0], c[1], c[2]};
    }
    std::memcpy(m.vertices, file.vertices.data(), std::size_t(vertices) * sizeof(Float3));
    m.vertexCount = vertices;
    m.faceCount = faces;
}

const char* fileKind(uint32_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "no regular file";
}

// A file's first bytes as the message shows them, when they are not the signature.
void describeStart(const ReadResult& r, char* out, std::size_t size) {
    if (r.startLength < 2) {
        std::snprintf(out, size, "not a 3DS file (%s)",
                      r.startLength == 0 ? "it is empty" : "one byte long");
        return;
    }
    std::snprintf(out, size, "not a 3DS file (starts with 0x%02X 0x%02X, not 0x4D 0x4D)",
                  r.start[0], r.start[1]);
}

// The cause of a failed read in a few words.
void describeReadFailure(const ReadResult& r, char* out, std::size_t size) {
    const auto bytes = [](uint64_t count) { return (unsigned long long)count; };
    const char* text = "read";
    switch (r.status) {
        case ReadStatus::Ok:
            break;
        case ReadStatus::NoSuchFile:
            text = "no such file";
            break;
        case ReadStatus::NoPermission:
            text = "permission denied";
            break;
        case ReadStatus::IsFolder:
            text = "is a folder";
            break;
        case ReadStatus::NotAFile:
            std::snprintf(out, size, "is %s, not a file", fileKind(r.fileMode));
            return;
        case ReadStatus::CannotOpen:
        case ReadStatus::CannotRead:
            std::snprintf(out, size, "cannot %s it: %s",
                          r.status == ReadStatus::CannotOpen ? "open" : "read",
                          std::strerror(r.systemError));
            return;
        case ReadStatus::Truncated:
            std::snprintf(out, size, "truncated at byte %llu of %llu", bytes(r.bytesRead),
                          bytes(r.fileSize));
            return;
        case ReadStatus::TooLarge:
            std::snprintf(out, size,
                          "larger than any model the program can hold (%llu bytes, at most %llu)",
                          bytes(r.fileSize), bytes(kMaxModelFileBytes));
            return;
        case ReadStatus::NoMemory:
            std::snprintf(out, size, "no memory for its %llu bytes", bytes(r.fileSize));
            return;
        case ReadStatus::NotA3ds:
            describeStart(r, out, size);
            return;
    }
    std::snprintf(out, size, "%s", text);
}

// A whole model that memory cannot hold, in a few words.
void describeNoMemory(const ModelLoadFailure& why, char* out, std::size_t size) {
    if (why.faces == 0) {
        std::snprintf(out, size, "not enough memory to read the whole model");
        return;
    }
    std::snprintf(out, size, "not enough memory to show the whole model (%u vertices, %u faces)",
                  unsigned(why.vertices), unsigned(why.faces));
}

}  // namespace

ModelFileStatus loadModelFile(const char* path, const ModelFileOptions& chosen,
                              ModelLoadFailure* failure) {
    state.options = chosen;
    ModelFile file;
    ModelLoadTimings t;
    ModelLoadFailure why;
    ModelFileStatus status = load(path, chosen, file, t, why);
    if (status == ModelFileStatus::Ok) {
        // The model store and the frame's stores for it are sized here, once per model; a
        // model shown in the Mesh frees them.
        const bool whole = file.kind == SourceKind::WholeLists;
        const uint32_t vertices = whole ? uint32_t(file.vertices.size()) : 0;
        const uint32_t faces = whole ? uint32_t(file.triangles.size() / 3) : 0;
        if (!makeRoomForModel(vertices, faces)) {
            why.vertices = vertices;
            why.faces = faces;
            status = ModelFileStatus::OutOfMemory;
        }
    }
    if (failure) *failure = why;
    if (status != ModelFileStatus::Ok) return status;
    file.path = path;
    state.current = std::move(file);
    state.timings = t;
    return status;
}

const char* modelFilePath() {
    return state.current.path.c_str();
}

ModelFileCounts modelFileCounts() {
    const ModelFile& file = state.current;
    if (file.kind == SourceKind::ReaderBytes) {
        const ParseReport& r = lastParseReport();
        return {mesh().vertexCount + r.verticesOverCapacity,
                mesh().faceCount + r.facesOverCapacity};
    }
    return {file.fit.verticesBefore, file.fit.facesBefore};
}

ModelFileStatus loadAnotherModelFile(const char* path, ModelLoadFailure* failure) {
    return loadModelFile(path, state.options, failure);
}

void fillStoreFromModelFile() {
    const ModelFile& file = state.current;
    switch (file.kind) {
        case SourceKind::ReaderBytes:
            parseModelBuffer(meshForWriting());
            showStore(ShownStore::Fixed);
            return;
        case SourceKind::MeshLists:
            fillMeshFromLists(file);
            showStore(ShownStore::Fixed);
            return;
        case SourceKind::WholeLists:
            fillModelStore(file);
            showStore(ShownStore::Model);
            return;
    }
}

bool modelFileLookSource(ModelLookSource& source, const char*& why) {
    const ModelFile& file = state.current;
    source = ModelLookSource{};
    why = nullptr;
    switch (file.kind) {
        case SourceKind::ReaderBytes: {
            const std::span<const uint8_t> bytes = modelBuffer();
            ParseReport report;
            WholeModel whole;
            parseWholeModel(bytes.data(), bytes.size(), whole, report);
            why = lookOf3ds(bytes.data(), bytes.size(), whole.triangles, source.look);
            source.vertices = std::move(whole.vertices);
            source.triangles = std::move(whole.triangles);
            break;
        }
        case SourceKind::MeshLists:
            why = "the model was fitted into the store, so its faces are not the file's";
            break;
        case SourceKind::WholeLists:
            why = file.lookWhy;
            if (why == nullptr && file.look.empty()) why = "the file gives no look";
            if (why == nullptr) {
                source.vertices = file.vertices;
                source.triangles = file.triangles;
                source.look = file.look;
            }
            break;
    }
    if (why == nullptr && source.triangles.empty()) why = "the model has no faces";
    if (why != nullptr) return false;
    source.folder = std::filesystem::path(file.path).parent_path().string();
    return true;
}

bool sizeStoresForModelFile() {
    const ModelFile& file = state.current;
    if (file.kind != SourceKind::WholeLists) return makeRoomForModel(0, 0);
    return makeRoomForModel(uint32_t(file.vertices.size()), uint32_t(file.triangles.size() / 3));
}

void printModelFileWarnings(std::FILE* out) {
    const ModelFile& file = state.current;
    if (file.kind == SourceKind::ReaderBytes) {
        printParseWarnings(lastParseReport(), out);
        return;
    }
    if (file.report) printParseWarnings(*file.report, out);
    if (file.droppedTriangles > 0) {
        std::fprintf(out, "warning: dropped %u triangles with a corner that is not a number\n",
                     unsigned(file.droppedTriangles));
    }
    if (file.fit.cut) {
        std::fprintf(
            out,
            "warning: the simplifier could not reach the capacity of %u; left out "
            "the faces past it\n",
            file.kind == SourceKind::WholeLists ? unsigned(kMaxModelFaces) : unsigned(kMaxFaces));
    }
}

void printModelFileInfo(std::FILE* out) {
    const ModelFile& file = state.current;
    if (file.kind == SourceKind::ReaderBytes) {
        const ParseReport& report = lastParseReport();
        printModelInfo(report, mesh(), out);
        std::fprintf(out, "file vertices %u faces %u\n", unsigned(report.verticesInFile),
                     unsigned(report.facesInFile));
        std::fprintf(out, "store mesh vertices %d faces %d\n", mesh().vertexCount,
                     mesh().faceCount);
        return;
    }
    const bool whole = file.kind == SourceKind::WholeLists;
    if (whole) {
        printStoreInfo(file, modelStore(), out);
    } else {
        printStoreInfo(file, mesh(), out);
    }
    const FitReport& f = file.fit;
    std::fprintf(out, "fit faces %u %u vertices %u %u error %.6g method %s\n", f.facesBefore,
                 f.facesAfter, f.verticesBefore, f.verticesAfter, double(f.relativeError),
                 fitMethod(f));
    const MeshCounts stored = whole ? MeshCounts{modelStore().vertexCount, modelStore().faceCount}
                                    : MeshCounts{mesh().vertexCount, mesh().faceCount};
    std::fprintf(out, "file vertices %u faces %u\n", unsigned(file.fileVertices),
                 unsigned(file.fileFaces));
    std::fprintf(out, "store %s vertices %u faces %u\n", whole ? "model" : "mesh",
                 unsigned(stored.vertices), unsigned(stored.faces));
}

void describeLoadFailure(const char* path, ModelFileStatus status, const ModelLoadFailure& why,
                         LoadFailureText& text) {
    char cause[768];
    if (status == ModelFileStatus::OutOfMemory) {
        describeNoMemory(why, cause, sizeof cause);
    } else if (why.read.status != ReadStatus::Ok) {
        describeReadFailure(why.read, cause, sizeof cause);
    } else {
        std::snprintf(cause, sizeof cause, "%s", importStatusText(why.import));
    }
    text.detail[0] = '\0';
    if (!isImportedFormat(path)) {
        std::snprintf(text.headline, sizeof text.headline, "%s", kReadFailureMessage);
        std::snprintf(text.detail, sizeof text.detail, "%s: %s", path, cause);
    } else {
        std::snprintf(text.headline, sizeof text.headline, "Cannot open %s: %s.", path, cause);
    }
}

void printLoadFailure(const LoadFailureText& text, std::FILE* out) {
    std::fprintf(out, "quintarra: %s\n", text.headline);
    if (text.detail[0] != '\0') std::fprintf(out, "quintarra: %s\n", text.detail);
}

const ModelLoadTimings& modelLoadTimings() {
    return state.timings;
}

void resetModelFile() {
    state = ModelFileState{};
}
