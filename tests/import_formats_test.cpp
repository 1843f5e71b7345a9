// Other formats through the importer's child process into the store: small files written
// here read into the exact store, and the shared corpus within capacity.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model_file.h"
#include "app/reset.h"
#include "app/startup.h"
#include "import/importer.h"
#include "scene/mesh.h"
#include "tests/model_info_text.h"

namespace {

namespace fs = std::filesystem;

struct Expected {
    std::vector<Float3> vertices;
    std::vector<Face> faces;
};

class ImportFiles : public ::testing::Test {
   protected:
    fs::path dir;
    void SetUp() override {
        reset();
        dir = fs::temp_directory_path() / ("quintarra_import_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        reset();
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

void expectStore(const Expected& e) {
    const Mesh& m = mesh();
    ASSERT_EQ(m.vertexCount, e.vertices.size());
    ASSERT_EQ(m.faceCount, e.faces.size());
    for (std::size_t i = 0; i < e.vertices.size(); ++i) {
        EXPECT_EQ(m.vertices[i].x, e.vertices[i].x) << "vertex " << i;
        EXPECT_EQ(m.vertices[i].y, e.vertices[i].y) << "vertex " << i;
        EXPECT_EQ(m.vertices[i].z, e.vertices[i].z) << "vertex " << i;
    }
    for (std::size_t i = 0; i < e.faces.size(); ++i) {
        EXPECT_EQ(m.faces[i].a, e.faces[i].a) << "face " << i;
        EXPECT_EQ(m.faces[i].b, e.faces[i].b) << "face " << i;
        EXPECT_EQ(m.faces[i].c, e.faces[i].c) << "face " << i;
    }
}

void loadIntoStore(const std::string& path) {
    ASSERT_EQ(loadModelFile(path.c_str(), {}), ModelFileStatus::Ok) << path;
    fillStoreFromModelFile();
}

std::string binaryStl() {
    std::string b(80, '\0');
    auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto f32 = [&](float v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    u32(2);
    const float tris[2][12] = {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0},
                               {1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}};
    for (const auto& t : tris) {
        for (float v : t) f32(v);
        b.append(2, '\0');
    }
    return b;
}

// Two triangles sharing the edge (1,0,0)-(0,1,0) with different normals: three corners
// each in the file, four positions once welded. Every polygon, a triangle too, starts
// at its last corner, as 3DS exporters write them. The file's z is up, as in a 3DS file,
// so (x, y, z) is stored as (y, z, x).
const Expected kTwoTriangles = {
    {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}},
    {{2, 0, 1}, {2, 1, 3}},
};

const char kGroupsObj[] =
    "g first\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nf 1 2 3 4\n"
    "g second\nf 1 2 5\n";

}  // namespace

// The 3DS reader's lines, one object line per mesh with its counts as read (the importer
// gives every face corner of an OBJ its own vertex), then what fitting did.
TEST_F(ImportFiles, InfoListsEveryMeshAndWhatFittingDid) {
    loadIntoStore(write("groups.obj", kGroupsObj));
    EXPECT_EQ(modelFileInfoText(),
              "objects 2 vertices 5 faces 3\n"
              "bbox 0 0 0 1 1 1\n"
              "object 0 read vertices 4 4 faces 2 2 name first\n"
              "object 1 read vertices 3 3 faces 1 1 name second\n"
              "fit faces 3 3 vertices 5 5 error 0 method none\n");
}

TEST_F(ImportFiles, SmallFilesOfEveryKindReadIntoTheExactStore) {
    struct Case {
        const char* name;
        std::string bytes;
        Expected store;
    };
    const Case cases[] = {
        // A quad and a triangle in two groups: the quad split as a fan from its last
        // corner, the groups one after the other, the shared corners welded.
        {"groups.obj",
         kGroupsObj,
         {{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 1, 0}},
          {{3, 0, 1}, {3, 1, 2}, {4, 0, 1}}}},
        {"two.stl",
         "solid two\n"
         "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"
         "endfacet\n"
         "facet normal 1 0 0\nouter loop\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\n"
         "endfacet\nendsolid two\n",
         kTwoTriangles},
        {"two_binary.stl", binaryStl(), kTwoTriangles},
        {"quad.ply",
         "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
         "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
         "end_header\n0 0 0\n2 0 0\n2 3 0\n0 3 0\n4 0 1 2 3\n",
         {{{0, 0, 0}, {0, 0, 2}, {3, 0, 2}, {3, 0, 0}}, {{3, 0, 1}, {3, 1, 2}}}},
        // One triangle under a node moved by (10, 20, 30): the transform is applied.
        {"moved.gltf",
         R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
         R"("nodes":[{"mesh":0,"translation":[10,20,30]}],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":4}]}],)"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
         R"("min":[0,0,0],"max":[1,1,0]}],)"
         R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],)"
         R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)"
         R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})",
         {{{20, 30, 10}, {20, 30, 11}, {21, 30, 10}}, {{2, 0, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadIntoStore(write(c.name, c.bytes));
        expectStore(c.store);
    }
}

TEST_F(ImportFiles, AFileTheImporterCannotReadLeavesTheFileSourceAsItWas) {
    loadIntoStore(write("one.stl", binaryStl()));
    ModelLoadFailure why;
    EXPECT_EQ(loadModelFile(write("bad.obj", "f 1 2 9\n").c_str(), {}, &why),
              ModelFileStatus::ImportFailed);
    EXPECT_EQ(why.import, ImportStatus::Unreadable);
    EXPECT_EQ(loadModelFile((dir / "missing.ply").c_str(), {}, &why),
              ModelFileStatus::ImportFailed);
    EXPECT_EQ(why.read.status, ReadStatus::NoSuchFile);
    fs::create_directory(dir / "folder.obj");
    EXPECT_EQ(loadModelFile((dir / "folder.obj").c_str(), {}, &why), ModelFileStatus::ImportFailed);
    EXPECT_EQ(why.read.status, ReadStatus::IsFolder);
    fillStoreFromModelFile();
    expectStore(kTwoTriangles);
}

TEST_F(ImportFiles, TheExtensionChoosesTheReaderInAnyCase) {
    EXPECT_TRUE(isImportedFormat("a/b.OBJ"));
    EXPECT_TRUE(isImportedFormat("x.Glb"));
    EXPECT_TRUE(isImportedFormat(".off"));
    EXPECT_FALSE(isImportedFormat("model.3ds"));
    EXPECT_FALSE(isImportedFormat("model.obj.3DS"));
    EXPECT_FALSE(isImportedFormat("obj"));
    // A .3ds name always goes to the 3DS reader, which refuses an OBJ's text.
    EXPECT_EQ(loadModelFile(write("text.3ds", "v 0 0 0\n").c_str(), {}),
              ModelFileStatus::ReadFailed);
}

namespace {

std::vector<std::string> corpusModels() {
    std::vector<std::string> files;
    const fs::path dir = QUINTARRA_MODELS_DIR;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().string();
        if (isImportedFormat(name.c_str())) files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(ImportCorpus, EveryModelReadsWithinCapacityTwiceTheSameAndBrokenFilesFail) {
    const std::vector<std::string> files = corpusModels();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << QUINTARRA_MODELS_DIR;
    static Mesh first;  // static: the store is too large for the stack
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        reset();
        const bool broken = fs::path(file).filename().string().starts_with("broken_");
        const ModelFileStatus status = loadModelFile(file.c_str(), {});
        if (broken) {
            EXPECT_EQ(status, ModelFileStatus::ImportFailed);
            continue;
        }
        ASSERT_EQ(status, ModelFileStatus::Ok);
        fillStoreFromModelFile();
        const Mesh& m = mesh();
        EXPECT_GT(m.faceCount, 0);
        EXPECT_LE(m.vertexCount, kMaxVertices);
        EXPECT_LE(m.faceCount, kMaxFaces);
        for (int i = 0; i < m.faceCount; ++i) {
            ASSERT_LT(std::max({m.faces[i].a, m.faces[i].b, m.faces[i].c}), m.vertexCount);
        }
        std::memcpy(&first, &m, sizeof(Mesh));
        ASSERT_EQ(loadModelFile(file.c_str(), {}), ModelFileStatus::Ok);
        fillStoreFromModelFile();
        EXPECT_EQ(std::memcmp(first.vertices, m.vertices, sizeof(Float3) * m.vertexCount), 0);
        EXPECT_EQ(std::memcmp(first.faces, m.faces, sizeof(Face) * m.faceCount), 0);
    }
    reset();
}
