#include "app/model_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "app/commands.h"
#include "app/grid.h"
#include "app/settings.h"
#include "import/fit.h"
#include "import/importer.h"
#include "platform/platform.h"
#include "scene/mesh.h"
#include "scene/reader.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class SourceKind : uint8_t {
    ReaderBytes,  // parsed from the 3DS reader's kept buffer on every fill
    Lists,        // fitted or imported: store-ready lists kept in memory
};

struct ModelFile {
    SourceKind kind = SourceKind::ReaderBytes;
    bool imported = false;
    std::vector<Float3> vertices;
    std::vector<Face> faces;
    std::unique_ptr<ParseReport> report;  // a fitted 3DS file's objects
    std::vector<ImportedMesh> meshes;     // an imported file's placed meshes
    FitReport fit;
    uint32_t droppedTriangles = 0;  // corners that were not finite positions
};

ModelFile current;
ModelFileOptions options;
ModelLoadTimings timings;

double msSince(Clock::time_point& start) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

// Welds, fits and keeps the lists in the store's types.
void fitInto(ModelFile& file, std::vector<Float3>& positions, std::vector<uint32_t>& triangles,
             ModelLoadTimings& t, Clock::time_point& clock) {
    file.droppedTriangles = weldPositions(positions, triangles);
    t.weldMs = msSince(clock);
    file.fit = fitModel(positions, triangles);
    toStoreLists(positions, triangles, file.vertices, file.faces);
    t.fitMs = msSince(clock);
    file.kind = SourceKind::Lists;
}

ModelFileStatus load3ds(const char* path, bool fit, ModelFile& file, ModelLoadTimings& t,
                        std::string* detail) {
    Clock::time_point clock = Clock::now();
    std::unique_ptr<uint8_t[]> bytes;
    std::size_t size = 0;
    if (readModelBytes(path, bytes, size) != ReadStatus::Ok) {
        if (detail) *detail = "the 3DS reader cannot read the file";
        return ModelFileStatus::ReadFailed;
    }
    t.readMs = msSince(clock);
    if (fit) {
        auto report = std::make_unique<ParseReport>();
        WholeModel whole;
        parseWholeModel(bytes.get(), size, whole, *report);
        // A model the store holds as it is keeps the reader's own path, to the bit.
        if (whole.vertices.size() > std::size_t(kMaxVertices) ||
            whole.triangles.size() / 3 > std::size_t(kMaxFaces)) {
            t.readMs += msSince(clock);
            fitInto(file, whole.vertices, whole.triangles, t, clock);
            file.report = std::move(report);
            return ModelFileStatus::Ok;
        }
    }
    file.kind = SourceKind::ReaderBytes;
    keepModelBuffer(std::move(bytes), size);
    return ModelFileStatus::Ok;
}

ModelFileStatus loadImported(const char* path, ModelFile& file, ModelLoadTimings& t,
                             std::string* detail) {
    Clock::time_point clock = Clock::now();
    ImportedModel model;
    if (importModel(path, ImportLimits{}, model, detail) != ImportStatus::Ok) {
        return ModelFileStatus::ImportFailed;
    }
    t.importMs = msSince(clock);
    file.imported = true;
    file.meshes = std::move(model.meshes);
    fitInto(file, model.positions, model.triangles, t, clock);
    return ModelFileStatus::Ok;
}

const char* fitMethod(const FitReport& fit) {
    if (!fit.fitted) return "none";
    if (fit.cut) return "cut";
    if (fit.sloppy) return "sloppy";
    if (fit.facesAfter == fit.facesBefore) return "compact";
    return "simplify";
}

void printImportedObjects(const ModelFile& file, std::FILE* out) {
    for (std::size_t i = 0; i < file.meshes.size(); ++i) {
        const ImportedMesh& m = file.meshes[i];
        std::fprintf(out, "object %zu read vertices %u %u faces %u %u name ", i, m.vertices,
                     m.vertices, m.triangles, m.triangles);
        printObjectName(m.name.c_str(), out);
        std::fputc('\n', out);
    }
}

}  // namespace

ModelFileStatus loadModelFile(const char* path, const ModelFileOptions& chosen,
                              std::string* detail) {
    options = chosen;
    ModelFile file;
    ModelLoadTimings t;
    const ModelFileStatus status = isImportedFormat(path)
                                       ? loadImported(path, file, t, detail)
                                       : load3ds(path, chosen.fit, file, t, detail);
    if (status != ModelFileStatus::Ok) return status;
    current = std::move(file);
    timings = t;
    return status;
}

const ModelFileOptions& modelFileOptions() {
    return options;
}

void fillStoreFromModelFile() {
    if (current.kind == SourceKind::ReaderBytes) {
        parseModelBuffer(meshForWriting());
        return;
    }
    Mesh& m = meshForWriting();
    // fitModel leaves at most the store's capacity; the copy keeps to it regardless.
    const std::size_t vertices = std::min(current.vertices.size(), std::size_t(kMaxVertices));
    std::size_t faces = 0;
    for (const Face& f : current.faces) {
        if (faces == std::size_t(kMaxFaces)) break;
        if (std::max({f.a, f.b, f.c}) >= vertices) continue;
        m.faces[faces++] = f;
    }
    std::memcpy(m.vertices, current.vertices.data(), vertices * sizeof(Float3));
    m.vertexCount = uint16_t(vertices);
    m.faceCount = uint16_t(faces);
    writeVertexEndWord(m);
    writeFaceEndWord(m);
}

void printModelFileWarnings(std::FILE* out) {
    if (current.kind == SourceKind::ReaderBytes) {
        printParseWarnings(lastParseReport(), out);
        return;
    }
    if (current.report) printParseWarnings(*current.report, out);
    if (current.droppedTriangles > 0) {
        std::fprintf(out, "warning: dropped %u triangles with a corner that is not a number\n",
                     unsigned(current.droppedTriangles));
    }
    if (current.fit.cut) {
        std::fprintf(out,
                     "warning: the simplifier could not reach the capacity of %d; left out "
                     "the faces past it\n",
                     kMaxFaces);
    }
}

void printModelFileInfo(std::FILE* out) {
    if (current.kind == SourceKind::ReaderBytes) {
        printModelInfo(lastParseReport(), mesh(), out);
        return;
    }
    if (current.report) {
        printModelInfo(*current.report, mesh(), out);
    } else {
        printModelSummary(int(current.meshes.size()), mesh(), out);
        printImportedObjects(current, out);
    }
    const FitReport& f = current.fit;
    std::fprintf(out, "fit faces %u %u vertices %u %u error %.6g method %s\n", f.facesBefore,
                 f.facesAfter, f.verticesBefore, f.verticesAfter, double(f.relativeError),
                 fitMethod(f));
}

const ModelLoadTimings& modelLoadTimings() {
    return timings;
}

void openDroppedModel(const char* path) {
    std::string detail;
    if (path == nullptr || loadModelFile(path, options, &detail) != ModelFileStatus::Ok) {
        std::fprintf(stderr, "quintarra: %s: %s (%s)\n", path ? path : "(no path)",
                     kReadFailureMessage, detail.c_str());
        platform::showMessage(kReadFailureMessage);
        return;
    }
    setGridFileName(path);  // the grid's facts tile names the file shown
    viewSettings().objectSource = ObjectSource::FileModel;
    rebuildObjectSource();
    printModelFileWarnings(stderr);
}

void resetModelFile() {
    current = ModelFile{};
    options = {};
    timings = {};
}
