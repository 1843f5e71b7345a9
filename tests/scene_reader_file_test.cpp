// Reading the model file into the kept buffer, and the reports printed from a parse.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "tools/model_writer.h"

namespace {

// Gives each test its own temporary folder. Files must be named through path() or write(), because
// TearDown removes just the recorded paths and rmdir fails on a folder that still holds something.
class SceneReaderFile : public ::testing::Test {
   protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quintarra_XXXXXX";
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // buffer, and dir is copied only afterwards. A failed assertion here keeps the test body
        // from running.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // Some recorded paths were never created or are listed twice; removing those fails without
        // effect.
        for (const std::string& p : made) std::remove(p.c_str());
        rmdir(dir.c_str());
    }
    // Records the name for removal but creates nothing, so it also serves for files that must be
    // missing.
    std::string path(const char* name) {
        made.push_back(dir + "/" + name);
        return made.back();
    }
    std::string write(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string p = path(name);
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(model::saveFile(p.c_str(), bytes));
        return p;
    }

    std::string dir;
    std::vector<std::string> made;
};

model::MeshObject triangle(const std::string& name) {
    return {name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "", false};
}

TEST_F(SceneReaderFile, RefusesFilesWithoutTheSignature) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The signature is the two bytes 4D 4D. The cases are no bytes at all, the first byte alone, a
    // right first byte with a wrong second, and plain text.
    const Case cases[] = {
        {"empty.3ds", {}},
        {"one_byte.3ds", {0x4D}},
        {"half_signature.3ds", {0x4D, 0x3D, 0x10, 0, 0, 0}},
        {"text.3ds", {'i', 'n', 'v', 'a', 'l', 'i', 'd', '\n'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readModelFile(write(c.name, c.bytes).c_str()), ReadStatus::NotA3ds);
        EXPECT_TRUE(modelBuffer().empty());
    }
    // The message shows how the file starts.
    std::unique_ptr<uint8_t[]> bytes;
    std::size_t size = 0;
    // Names the file the loop above has written; path() only builds the same name again.
    const ReadResult text = readModelBytes(path("text.3ds").c_str(), bytes, size);
    EXPECT_EQ(text.status, ReadStatus::NotA3ds);
    ASSERT_EQ(text.startLength, 2);
    EXPECT_EQ(text.start[0], 'i');
    EXPECT_EQ(text.start[1], 'n');
    // A file of one byte reports one start byte, not the two that a longer file shows.
    EXPECT_EQ(readModelBytes(path("one_byte.3ds").c_str(), bytes, size).startLength, 1);
}

TEST_F(SceneReaderFile, SaysWhyAPathIsNoFileToRead) {
    EXPECT_EQ(readModelFile(path("missing.3ds").c_str()), ReadStatus::NoSuchFile);
    // A missing parent folder gives the same status as a missing file.
    EXPECT_EQ(readModelFile((path("missing") + "/model.3ds").c_str()), ReadStatus::NoSuchFile);
    EXPECT_EQ(readModelFile(dir.c_str()), ReadStatus::IsFolder);
    // A FIFO with no writer would block a plain open for ever.
    const std::string fifo = path("fifo.3ds");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readModelFile(fifo.c_str()), ReadStatus::NotAFile);
    EXPECT_EQ(checkModelFile(fifo.c_str()).status, ReadStatus::NotAFile);
    EXPECT_TRUE(S_ISFIFO(checkModelFile(fifo.c_str()).fileMode));
    EXPECT_EQ(readModelFile("/dev/null"), ReadStatus::NotAFile);
    // Holds a valid signature, so nothing but the permission can make the read fail. TearDown can
    // still delete it, as deletion depends on the folder's permissions.
    const std::string locked = write("locked.3ds", {0x4D, 0x4D});
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    // Root opens it anyway.
    if (geteuid() != 0) {
        EXPECT_EQ(readModelFile(locked.c_str()), ReadStatus::NoPermission);
    }
}

// Only the main chunk is read, and a file larger than any model is refused at its header.
TEST_F(SceneReaderFile, ReadsTheMainChunkAloneAndRefusesFilesLargerThanAnyModel) {
    const model::MeshObject objects[] = {triangle("A")};
    const std::vector<uint8_t> bytes = model::writeModel(objects);
    const std::string padded = write("padded.3ds", bytes);
    // Sparse: the zeros after the chunk take no room on the disk.
    ASSERT_EQ(truncate(padded.c_str(), off_t(kMaxModelFileBytes)), 0);
    ASSERT_EQ(readModelFile(padded.c_str()), ReadStatus::Ok);
    const std::span<const uint8_t> kept = modelBuffer();
    EXPECT_EQ(std::vector<uint8_t>(kept.begin(), kept.end()), bytes);

    ASSERT_EQ(truncate(padded.c_str(), off_t(kMaxModelFileBytes + 1)), 0);
    EXPECT_EQ(readModelFile(padded.c_str()), ReadStatus::TooLarge);
    EXPECT_TRUE(modelBuffer().empty());

    // A main chunk longer than the file is read up to the file's end, as the walk is.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 4);
    ASSERT_EQ(readModelFile(write("cut.3ds", cut).c_str()), ReadStatus::Ok);
    EXPECT_EQ(modelBuffer().size(), cut.size());
    // A main chunk shorter than its header still keeps the header, which the walk reports.
    ASSERT_EQ(readModelFile(write("short.3ds", {0x4D, 0x4D, 2, 0, 0, 0, 1, 2}).c_str()),
              ReadStatus::Ok);
    EXPECT_EQ(modelBuffer().size(), 6u);
    // Reading only fills the buffer; the walk, and with it the report, happens in the parse.
    parseModelBuffer(meshForWriting());
    EXPECT_TRUE(lastParseReport().walkCutShort);
}

TEST_F(SceneReaderFile, KeepsTheWholeFileAndParsesItIntoTheStore) {
    const model::MeshObject objects[] = {triangle("A"), triangle("B")};
    const std::vector<uint8_t> bytes = model::writeModel(objects);
    ASSERT_EQ(readModelFile(write("two.3ds", bytes).c_str()), ReadStatus::Ok);
    const std::span<const uint8_t> kept = modelBuffer();
    EXPECT_EQ(std::vector<uint8_t>(kept.begin(), kept.end()), bytes);

    parseModelBuffer(meshForWriting());
    EXPECT_EQ(mesh().vertexCount, 6);
    // Indices in the file count from 0 within each object. The 3 vertices of A come first, so
    // corner 0 of B's face becomes 3.
    EXPECT_EQ(mesh().faces[1].a, 3);
    EXPECT_EQ(lastParseReport().objectsRead, 2);
    // The reset forgets the bytes and the report alike.
    resetReader();
    EXPECT_TRUE(modelBuffer().empty());
    EXPECT_EQ(lastParseReport().objectsRead, 0);

    // The signature alone is a model file, of an empty mesh.
    ASSERT_EQ(readModelFile(write("bare.3ds", {0x4D, 0x4D}).c_str()), ReadStatus::Ok);
    parseModelBuffer(meshForWriting());
    EXPECT_EQ(mesh().vertexCount, 0);

    // A failed read drops the buffer kept before.
    EXPECT_EQ(readModelFile(write("bad.3ds", {1, 2, 3}).c_str()), ReadStatus::NotA3ds);
    EXPECT_TRUE(modelBuffer().empty());
}

// Captures what a report function prints by sending it to a temporary file. The position after
// printing is the length of the text, and the rewind is required between writing and reading on
// one stream.
std::string printed(void (*print)(const ParseReport&, const Mesh&, std::FILE*),
                    const ParseReport& report, const Mesh& m) {
    std::FILE* f = std::tmpfile();
    print(report, m, f);
    std::string text(std::size_t(std::ftell(f)), '\0');
    std::rewind(f);
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(got);
    return text;
}

// Adapts printParseWarnings, which takes no mesh, to the signature that printed() expects.
void printWarnings(const ParseReport& report, const Mesh&, std::FILE* out) {
    printParseWarnings(report, out);
}

// Shared by the tests below and never cleared between them, so each parse must replace the results
// of the one before.
Mesh parsed;
ParseReport report;

TEST(SceneReaderReport, InfoListsTheMeshTheObjectsAndWhatWasLeftOut) {
    model::Writer w;
    model::beginModel(w);
    model::writeCameraObject(w, "Camera01", {0, 0, 10}, {0, 0, 0});
    model::MeshObject box = triangle("Box 1");
    // The extremes are spread over the three vertices, giving the box -1 -4 -2.25 to 3 2 0.5. The
    // vertices of the next object lie inside it and leave it unchanged.
    box.vertices = {{-1, 2, 0.5f}, {3, -4, 0}, {0, 0, -2.25f}};
    // Index 7 is outside the 3 vertices of this object, so the face is dropped and the report says
    // 1 of 2.
    box.faces.push_back({0, 1, 7});
    model::writeMeshObject(w, box);
    // The control character at the end of the name is printed as a question mark.
    model::MeshObject big = triangle("Big\x01");
    // 8335 vertices, of which 8330 fit because Box 1 already holds 3 of the 8333 places; the other
    // 5 are reported as left out.
    big.vertices.resize(kMaxVertices + 2, {0, 0, 0});
    model::writeMeshObject(w, big);
    model::beginChunk(w, 0x1100);
    // The declared 50000 bytes reach past the parent chunk, which ends the walk with the objects
    // before it kept.
    model::endChunkWithLength(w, 50000);
    std::vector<uint8_t> bytes = model::endModel(w);
    bytes.resize(bytes.size() - 3);  // into the keyframer chunk
    parseModel(bytes.data(), bytes.size(), parsed, report);

    // "objects 2" counts those that were read; the refused camera still takes number 0 in the
    // list.
    EXPECT_EQ(printed(printModelInfo, report, parsed),
              "objects 2 vertices 8333 faces 2\n"
              "bbox -1 -4 -2.25 3 2 0.5\n"
              "object 0 refused no-triangle-mesh kind camera name Camera01\n"
              "object 1 read vertices 3 3 faces 1 2 name Box 1\n"
              "object 2 read vertices 8330 8335 faces 1 1 name Big?\n");
    EXPECT_EQ(
        printed(printWarnings, report, parsed),
        "warning: skipped 1 object without a triangle mesh (lights, cameras): "
        "\"Camera01\"\n"
        "warning: left out 5 vertices over the capacity of 8333; --fit shows the whole model\n"
        "warning: dropped 1 face with an index outside its object\n"
        "warning: the file ends before its main chunk does\n"
        "warning: a chunk shorter than 6 bytes or longer than its parent ended the "
        "read; kept the objects before it\n");
}

TEST(SceneReaderReport, ACleanFileHasNoWarningsAndAnEmptyOneNoBox) {
    const model::MeshObject objects[] = {triangle("A")};
    const std::vector<uint8_t> bytes = model::writeModel(objects);
    parseModel(bytes.data(), bytes.size(), parsed, report);
    EXPECT_EQ(printed(printWarnings, report, parsed), "");

    // A main chunk whose length of 6 covers just its own header, so there are no vertices to draw
    // a box around.
    const uint8_t bare[] = {0x4D, 0x4D, 6, 0, 0, 0};
    parseModel(bare, sizeof bare, parsed, report);
    EXPECT_EQ(printed(printModelInfo, report, parsed), "objects 0 vertices 0 faces 0\n");
}

// The bundled models load whole, within the store, with nothing left out but the still
// life's light and camera.
TEST(SceneReaderExamples, LoadWholeAndWithinTheStore) {
    struct Example {
        const char* name;
        int objects, vertices, faces, refused;
    };
    constexpr Example kExamples[] = {{"torus_knot.3ds", 1, 3072, 6144, 0},
                                     {"still_life.3ds", 5, 1214, 2380, 2},
                                     {"dense_torus.3ds", 1, 4116, 8232, 0}};
    for (const Example& e : kExamples) {
        SCOPED_TRACE(e.name);
        const std::string path = std::string(QUINTARRA_EXAMPLES_DIR) + "/" + e.name;
        ASSERT_EQ(readModelFile(path.c_str()), ReadStatus::Ok);
        const std::span<const uint8_t> bytes = modelBuffer();
        // Parses the kept bytes into this file's own mesh and report, leaving the shared mesh
        // alone.
        parseModel(bytes.data(), bytes.size(), parsed, report);
        EXPECT_EQ(report.objectsRead, e.objects);
        EXPECT_EQ(parsed.vertexCount, e.vertices);
        EXPECT_EQ(parsed.faceCount, e.faces);
        EXPECT_EQ(report.objectsRefused[int(ObjectRefusal::NoTriangleMesh)], e.refused);
        EXPECT_EQ(report.verticesOverCapacity + report.facesOverCapacity, 0u);
        EXPECT_FALSE(report.walkCutShort || report.mainChunkTruncated);
    }
}

}  // namespace
