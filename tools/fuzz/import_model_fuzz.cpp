// Feeds arbitrary bytes, as a file of one of the imported formats, through the importer's
// child process, welding and fitting, and aborts when what comes back breaks the store's
// promises: counts within the capacity and every corner below the vertex count, a look of
// one entry per triangle with materials in its table. Inputs of one more kind than there
// are formats are images, and each image a look holds is decoded too: neither may crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "import/fit.h"
#include "import/image_decode.h"
#include "import/importer.h"
#include "raster/raster.h"

namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "import_model_fuzz: %s\n", what);
    std::abort();
}

uint32_t texels[kMapTexels];

void checkLook(const ImportedModel& model) {
    const ModelLook& look = model.look;
    if (look.empty()) return;
    require(look.faceMaterials.size() * 3 == model.triangles.size(), "a look not per face");
    require(look.cornerUVs.size() == model.triangles.size() * 2, "a look not per corner");
    for (uint32_t m : look.faceMaterials)
        require(m == kNoMaterial || m < look.materials.size(), "a material past the table");
    for (const LookMaterial& m : look.materials) {
        if (!m.imageBytes.empty()) decodeImage(nullptr, m.imageBytes, texels);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the format (or an image), the rest is the file.
    constexpr std::size_t kFormats = std::size(kImportedExtensions);
    if (data[0] % (kFormats + 1) == kFormats) {
        const ImageStatus status = decodeImage(nullptr, {data + 1, size - 1}, texels);
        require(status == ImageStatus::Ok || status == ImageStatus::Broken, "an image missing");
        return 0;
    }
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
    checkLook(model);
    weldPositions(model.positions, model.triangles);
    fitModel(model.positions, model.triangles);
    require(model.positions.size() <= kMaxVertices, "vertex count past the capacity");
    require(model.triangles.size() / 3 <= kMaxFaces, "face count past the capacity");
    for (uint32_t c : model.triangles) require(c < model.positions.size(), "corner past the fit");
    return 0;
}
