// Feeds arbitrary bytes, as a file of one of the imported formats, through the importer's
// child process, welding and fitting, and aborts when what comes back breaks the store's
// promises: counts within the capacity and every corner below the vertex count.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "import/fit.h"
#include "import/importer.h"

namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "import_model_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the format, the rest is the file.
    constexpr std::size_t kFormats = std::size(kImportedExtensions);
    const std::string path =
        "/tmp/quintarra_fuzz_" + std::to_string(getpid()) + kImportedExtensions[data[0] % kFormats];
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    ImportLimits limits;
    limits.cpuSeconds = 2;
    limits.wallMilliseconds = 3000;
    limits.memoryBytes = uint64_t(1) << 30;
    ImportedModel model;
    const ImportStatus status = importModel(path.c_str(), limits, model);
    std::remove(path.c_str());
    if (status != ImportStatus::Ok) {
        require(model.positions.empty() && model.triangles.empty(), "a failure kept data");
        return 0;
    }
    for (uint32_t c : model.triangles) require(c < model.positions.size(), "corner out of range");
    weldPositions(model.positions, model.triangles);
    fitModel(model.positions, model.triangles);
    require(model.positions.size() <= kMaxVertices, "vertex count past the capacity");
    require(model.triangles.size() / 3 <= kMaxFaces, "face count past the capacity");
    for (uint32_t c : model.triangles) require(c < model.positions.size(), "corner past the fit");
    return 0;
}
