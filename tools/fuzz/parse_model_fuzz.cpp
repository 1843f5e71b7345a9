// Feeds arbitrary bytes to the model reader and aborts when what it stores breaks the
// store's promises: counts within the capacity, every face index below the vertex count,
// end words in place, a report that adds up; and when the whole model read for the model
// store has a corner past its vertices or other objects than the Mesh's read; and when the
// look read beside it is not one entry per whole-model face.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene/look_3ds.h"
#include "scene/reader.h"

namespace {

Mesh parsed;  // static: the store is too large for the stack
ParseReport report;
WholeModel whole;
ParseReport wholeReport;
std::FILE* sink = std::fopen("/dev/null", "w");

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "parse_model_fuzz: %s\n", what);
    std::abort();
}

bool endWordAt(const void* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word == kEndWord;
}

void checkMesh() {
    require(parsed.vertexCount <= kMaxVertices, "vertex count past the capacity");
    require(parsed.faceCount <= kMaxFaces, "face count past the capacity");
    for (int i = 0; i < parsed.faceCount; ++i) {
        const Face f = parsed.faces[i];
        require(f.a < parsed.vertexCount && f.b < parsed.vertexCount && f.c < parsed.vertexCount,
                "face index at or past the vertex count");
    }
    require(endWordAt(&parsed.vertices[parsed.vertexCount]), "no end word after the vertices");
    require(endWordAt(&parsed.faces[parsed.faceCount]), "no end word after the faces");
}

void checkReport() {
    require(report.objectCount >= 0 && report.objectCount <= kMaxReportedObjects,
            "object list past its size");
    if (report.objectsNotListed > 0) return;
    int read = 0, vertices = 0, faces = 0;
    for (int i = 0; i < report.objectCount; ++i) {
        const ObjectReport& r = report.objects[i];
        require(std::memchr(r.name, 0, sizeof r.name) != nullptr, "name not terminated");
        require(r.verticesStored <= r.verticesInFile, "more vertices stored than read");
        require(r.facesStored + r.facesOutOfRange <= r.facesInFile, "more faces than read");
        read += r.read;
        vertices += r.verticesStored;
        faces += r.facesStored;
    }
    require(read == report.objectsRead, "objects read do not add up");
    require(vertices == parsed.vertexCount, "stored vertices do not add up");
    require(faces == parsed.faceCount, "stored faces do not add up");
}

void checkWhole() {
    require(whole.triangles.size() % 3 == 0, "a triangle cut short");
    for (uint32_t c : whole.triangles)
        require(c < whole.vertices.size(), "corner past the vertices");
    require(wholeReport.objectsRead == report.objectsRead, "other objects read whole");
    require(whole.vertices.size() >= parsed.vertexCount, "fewer vertices read whole");
}

void checkLook(const uint8_t* data, std::size_t size) {
    ModelLook look;
    if (read3dsLook(data, size, whole.triangles, look) != Look3dsStatus::Ok) return;
    require(look.faceMaterials.size() * 3 == whole.triangles.size(), "a look not per face");
    require(look.cornerUVs.size() == whole.triangles.size() * 2, "a look not per corner");
    for (uint32_t m : look.faceMaterials)
        require(m == kNoMaterial || m < look.materials.size(), "a material past the table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    parseModel(data, size, parsed, report);
    checkMesh();
    checkReport();
    printModelInfo(report, parsed, sink);
    parseWholeModel(data, size, whole, wholeReport);
    checkWhole();
    checkLook(data, size);
    return 0;
}
