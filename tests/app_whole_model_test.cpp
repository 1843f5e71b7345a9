// Whole models in the model store: a model within the Mesh's capacity draws the same frames
// from either store, and one that the memory cannot hold is refused with a message.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/model_file.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "import/importer.h"
#include "pipeline/frame_testing.h"
#include "program_run.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/texcoords.h"
#include "temp_folder.h"
#include "tools/model_writer.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> filesIn(const char* dir) {
    std::vector<std::string> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string path = e.path().string();
        if (e.path().extension() == ".3ds" || isImportedFormat(path.c_str())) files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every technique at one point of the turn, as checksums of both buffers; the maps are
// those start-up made.
std::vector<uint64_t> framesOf(const char* path, const ModelFileOptions& options,
                               ShownStore expected) {
    if (loadModelFile(path, options) != ModelFileStatus::Ok) return {};
    fillStoreFromModelFile();
    prepareMesh();
    computeTexCoords(false);
    EXPECT_EQ(shownStore(), expected);
    std::vector<uint64_t> sums;
    FrameParams params = viewSettings().frame;
    params.frameCounter = 77;
    for (int mode = 0; mode < kRenderModeCount; ++mode) {
        params.mode = RenderMode(mode);
        renderFrame(params);
        sums.push_back(frameChecksum());
    }
    return sums;
}

}  // namespace

// A .3ds file read as the Mesh reads it and read whole (--full), and a model of another
// format fitted (which leaves a model within the Mesh's capacity as it is) and whole: the
// same vertices and faces in either store, so the same frames to the bit.
TEST(WholeModels, AModelWithinTheMeshDrawsTheSameFramesFromEitherStore) {
    std::vector<std::string> files = filesIn(QUINTARRA_CORPUS_DIR);
    for (const char* dir : {QUINTARRA_MODELS_DIR, QUINTARRA_EXAMPLES_DIR}) {
        const std::vector<std::string> more = filesIn(dir);
        files.insert(files.end(), more.begin(), more.end());
    }
    if (files.empty()) GTEST_SKIP() << "no corpus at " << QUINTARRA_CORPUS_DIR;
    reset();
    prepareScene();  // the maps, and no model
    int compared = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const bool imported = isImportedFormat(file.c_str());
        const std::vector<uint64_t> whole =
            framesOf(file.c_str(), {.full = !imported}, ShownStore::Model);
        if (whole.empty()) continue;  // a broken file, refused either way
        const MeshCounts counts = shownCounts();
        if (counts.vertices > uint32_t(kMaxVertices) || counts.faces > uint32_t(kMaxFaces))
            continue;
        const std::vector<uint64_t> inMesh =
            framesOf(file.c_str(), {.fit = imported}, ShownStore::Fixed);
        ASSERT_EQ(shownCounts().faces, counts.faces);
        ASSERT_EQ(shownCounts().vertices, counts.vertices);
        EXPECT_EQ(inMesh, whole);
        ++compared;
    }
    EXPECT_GT(compared, 40);
    reset();
}

#if !defined(__SANITIZE_ADDRESS__)

namespace {

// --info of `model` with the address space limited to `bytes`.
ProgramRun infoWithin(uint64_t bytes, const std::string& model, bool full) {
    int errors[2];
    if (pipe(errors) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errors[1], 2);
        close(errors[0]);
        close(errors[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
        std::vector<std::string> args = {"--info"};
        if (full) args.push_back("--full");
        args.push_back(model);
        execProgram(args);
    }
    close(errors[1]);
    ProgramRun r;
    r.errors = readAll(errors[0]);
    close(errors[0]);
    r.code = waitFor(pid);
    return r;
}

// A 3DS file of `objects` grids of 180 x 180 vertices, 64,082 faces each.
void writeGrids(const fs::path& path, int objects) {
    std::vector<model::MeshObject> grids(static_cast<std::size_t>(objects));
    constexpr int kSide = 180;
    for (int k = 0; k < objects; ++k) {
        model::MeshObject& g = grids[std::size_t(k)];
        g.name = "grid" + std::to_string(k);
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) g.vertices.push_back({float(i), float(j), float(k)});
        for (int j = 0; j + 1 < kSide; ++j) {
            for (int i = 0; i + 1 < kSide; ++i) {
                const uint16_t a = uint16_t(j * kSide + i);
                g.faces.push_back({a, uint16_t(a + 1), uint16_t(a + kSide)});
                g.faces.push_back({uint16_t(a + 1), uint16_t(a + kSide + 1), uint16_t(a + kSide)});
            }
        }
    }
    ASSERT_TRUE(model::saveFile(path.c_str(), model::writeModel(grids)));
}

}  // namespace

// Whether the bytes, the lists or the stores sized for them run out, the load says so and
// the program ends with exit code 1; never a crash. The limits lie between what the program
// needs to start and what the whole model needs.
TEST(WholeModels, AModelTheMemoryCannotHoldIsRefusedWithAMessage) {
    TempFolder folder;
    const fs::path small = folder.path / "small.3ds", large = folder.path / "large.3ds";
    writeGrids(small, 1);
    writeGrids(large, 16);  // 518,400 vertices, 1,025,312 faces
    ASSERT_EQ(infoWithin(RLIM_INFINITY, large, true).code, 0);

    // The least address space (in steps of 4 MiB) in which the program reads a small model.
    constexpr uint64_t kStep = uint64_t(4) << 20;
    uint64_t low = kStep, high = uint64_t(1) << 30;
    ASSERT_EQ(infoWithin(high, small, false).code, 0);
    while (high - low > kStep) {
        const uint64_t middle = (low + high) / 2 / kStep * kStep;
        (infoWithin(middle, small, false).code == 0 ? high : low) = middle;
    }
    int refused = 0;
    for (uint64_t extra = 0; extra <= (uint64_t(96) << 20); extra += uint64_t(16) << 20) {
        SCOPED_TRACE(extra);
        const ProgramRun r = infoWithin(high + extra, large, true);
        if (r.code == 0) continue;
        EXPECT_EQ(r.code, 1) << r.errors;
        EXPECT_NE(r.errors.find("memory"), std::string::npos) << r.errors;
        ++refused;
    }
    EXPECT_GT(refused, 0);
}

#endif
