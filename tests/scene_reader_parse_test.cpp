// The chunk walk on well-formed files: objects, offsets, axes, and the chunks it steps over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "tools/model_writer.h"

namespace {

Mesh parsed;  // static: the store is too large for the stack
// Both results are shared by the tests here and overwritten by each parse, so a test must read
// them before it parses again.
ParseReport report;

void parse(const std::vector<uint8_t>& bytes) {
    parseModel(bytes.data(), bytes.size(), parsed, report);
}

// A unit cube with distinct corners, 8 vertices and 12 faces.
model::MeshObject cube(const std::string& name) {
    model::MeshObject o{name, {}, {}, "", false};
    // Each bit of i picks one coordinate: bit 0 is x, bit 1 is y and bit 2 is z, so i = 5 gives
    // (1, 0, 1). No two vertices match, so a misplaced one shows up.
    for (int i = 0; i < 8; ++i)
        o.vertices.push_back({float(i & 1), float(i >> 1 & 1), float(i >> 2)});
    o.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
               {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return o;
}

// A quad of 4 vertices and 2 faces, away from the cube.
model::MeshObject quad(const std::string& name) {
    model::MeshObject o{
        name, {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}, "", false};
    return o;
}

// The end marker is a word written over the start of the slot after the last vertex or face.
// memcpy reads its bits whatever the type or alignment of that slot.
bool endWordAt(const void* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word == kEndWord;
}

void expectSameVertex(Float3 got, Float3 want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

void expectSameFace(Face got, Face want) {
    EXPECT_EQ(got.a, want.a);
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.c, want.c);
}

TEST(SceneReaderParse, LaterObjectsIndexPastTheVerticesBeforeThem) {
    const model::MeshObject objects[] = {cube("Box"), quad("Quad")};
    parse(model::writeModel(objects));

    ASSERT_EQ(parsed.vertexCount, 12);
    ASSERT_EQ(parsed.faceCount, 14);
    for (int i = 0; i < 8; ++i) expectSameVertex(parsed.vertices[i], objects[0].vertices[i]);
    for (int i = 0; i < 4; ++i) expectSameVertex(parsed.vertices[8 + i], objects[1].vertices[i]);
    for (int i = 0; i < 12; ++i) expectSameFace(parsed.faces[i], objects[0].faces[i]);
    // Face indices in the file start from 0 in each object. The box has 8 vertices, so the quad's
    // {0, 1, 2} and {0, 2, 3} come out with 8 added.
    expectSameFace(parsed.faces[12], {8, 9, 10});
    expectSameFace(parsed.faces[13], {8, 10, 11});
    EXPECT_TRUE(endWordAt(&parsed.vertices[12]));
    EXPECT_TRUE(endWordAt(&parsed.faces[14]));

    EXPECT_EQ(report.objectsRead, 2);
    ASSERT_EQ(report.objectCount, 2);
    EXPECT_STREQ(report.objects[1].name, "Quad");
    EXPECT_EQ(report.objects[1].verticesStored, 4);
    EXPECT_EQ(report.objects[1].facesStored, 2);
    EXPECT_FALSE(report.walkCutShort);
}

TEST(SceneReaderParse, SwapsTheFileAxesAndDropsTheFlagsWord) {
    model::Writer w;
    model::beginModel(w);
    model::beginChunk(w, model::kObjectChunk);
    model::writeName(w, "Raw");
    model::beginChunk(w, model::kTriangleMeshChunk);
    // writeVertexList takes coordinates in file order, and the reader turns (x, y, z) into (y, z,
    // x): (1, 2, 3) is stored as (2, 3, 1). Meshes written through writeModel come back unchanged,
    // so they cannot show this swap.
    const Float3 fileVertices[] = {{1, 2, 3}, {4, 5, 6}, {-7, 8.5f, -9}};
    model::writeVertexList(w, fileVertices);
    const Face faces[] = {{2, 0, 1}, {1, 2, 0}};
    // Each face in the file has a fourth word after its three indices. With all its bits set, a
    // reader that took faces three words at a time would start the second one with 0xFFFF.
    model::beginFaceList(w, faces, 0xFFFF);
    parse(model::finish(w));

    ASSERT_EQ(parsed.vertexCount, 3);
    expectSameVertex(parsed.vertices[0], {2, 3, 1});
    expectSameVertex(parsed.vertices[2], {8.5f, -9, -7});
    ASSERT_EQ(parsed.faceCount, 2);
    expectSameFace(parsed.faces[0], {2, 0, 1});
    expectSameFace(parsed.faces[1], {1, 2, 0});
}

// Materials before the objects, subchunks of the face list, chunks after the mesh inside
// the object, unknown chunks between objects, the keyframer after the editor chunk.
TEST(SceneReaderParse, StepsOverEveryOtherChunkAroundTheObjects) {
    model::Writer w;
    model::beginModel(w);
    model::writeMaterial(w, "Red");
    model::MeshObject first = cube("First");
    // The material is the one written above and smoothing is on, so this face list carries
    // subchunks that the reader must skip to reach the next object.
    first.material = "Red";
    first.smoothing = true;
    model::writeMeshObject(w, first);
    model::beginChunk(w, 0x1234);  // unknown, between objects
    model::writeU32(w, 0x4000);
    model::endChunk(w);
    model::beginChunk(w, model::kObjectChunk);
    model::writeName(w, "Second");
    model::beginChunk(w, 0x4010);  // unknown, before the mesh
    model::endChunk(w);
    model::beginChunk(w, model::kTriangleMeshChunk);
    model::beginChunk(w, 0x4140);  // mapping coordinates before the vertex list
    model::writeU16(w, 0);
    model::endChunk(w);
    const Float3 v[] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    model::writeVertexList(w, v);
    const Face f[] = {{0, 1, 2}};
    model::beginFaceList(w, f);
    // Closes the face list and then the mesh, leaving the object open so that the next chunk lands
    // beside the mesh and not in it.
    model::endChunk(w);
    model::endChunk(w);
    model::beginChunk(w, 0x4165);  // object colour after the mesh
    model::writeU8(w, 3);
    model::endChunk(w);
    model::endChunk(w);
    model::writeMeshObject(w, quad("Third"));
    parse(model::endModel(w));

    EXPECT_EQ(report.objectsRead, 3);
    EXPECT_EQ(parsed.vertexCount, 8 + 3 + 4);
    EXPECT_EQ(parsed.faceCount, 12 + 1 + 2);
    // Second starts at vertex 8 and Third at 8 + 3 = 11. A skipped chunk that added vertices or
    // faces would shift these indices or positions.
    expectSameFace(parsed.faces[12], {8, 9, 10});
    expectSameFace(parsed.faces[13], {11, 12, 13});
    EXPECT_FALSE(report.walkCutShort);
}

TEST(SceneReaderParse, ReadsAnObjectWithAnEmptyName) {
    const model::MeshObject objects[] = {quad(""), cube("Box")};
    parse(model::writeModel(objects));
    EXPECT_EQ(report.objectsRead, 2);
    EXPECT_STREQ(report.objects[0].name, "");
    EXPECT_EQ(parsed.vertexCount, 12);
}

TEST(SceneReaderParse, KeepsLongNamesTruncatedInTheReport) {
    const std::string name(100, 'n');
    const model::MeshObject objects[] = {quad(name)};
    parse(model::writeModel(objects));
    EXPECT_EQ(report.objectsRead, 1);
    // One place goes to the terminating zero, so at most kReportedNameLength - 1 characters
    // remain. Only the report entry is shortened; the object itself is still read.
    EXPECT_EQ(std::string(report.objects[0].name), name.substr(0, kReportedNameLength - 1));
}

TEST(SceneReaderParse, ReadsMeshesAfterALightAndACamera) {
    model::Writer w;
    model::beginModel(w);
    model::writeLightObject(w, "Omni01", {1, 2, 3});
    model::writeCameraObject(w, "Camera01", {0, 0, 10}, {0, 0, 0});
    model::writeMeshObject(w, cube("Box"));
    model::writeMeshObject(w, quad("Quad"));
    parse(model::endModel(w));

    EXPECT_EQ(report.objectsRead, 2);
    EXPECT_EQ(parsed.vertexCount, 12);
    expectSameFace(parsed.faces[12], {8, 9, 10});
    // The light and the camera each take a report entry and count as refused, but add no vertices:
    // the quad's faces still start at 8.
    EXPECT_EQ(report.objectsRefused[int(ObjectRefusal::NoTriangleMesh)], 2);
    ASSERT_EQ(report.objectCount, 4);
    EXPECT_EQ(report.objects[0].kind, ObjectKind::Light);
    EXPECT_EQ(report.objects[1].kind, ObjectKind::Camera);
    EXPECT_FALSE(report.objects[1].read);
    EXPECT_STREQ(report.objects[1].name, "Camera01");
    EXPECT_EQ(report.objects[2].kind, ObjectKind::Mesh);
}

TEST(SceneReaderParse, ReadsOnlyTheFirstVertexAndFaceListOfAMesh) {
    model::Writer w;
    model::beginModel(w);
    model::beginChunk(w, model::kObjectChunk);
    model::writeName(w, "Twice");
    model::beginChunk(w, model::kTriangleMeshChunk);
    const Float3 v[] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    model::writeVertexList(w, v);
    // The repeats have the same content as the first lists, so only the counts tell: appending
    // them would give 6 vertices and 2 faces.
    model::writeVertexList(w, v);
    const Face f[] = {{0, 1, 2}};
    model::beginFaceList(w, f);
    model::endChunk(w);
    model::beginFaceList(w, f);
    model::endChunk(w);
    parse(model::finish(w));
    EXPECT_EQ(parsed.vertexCount, 3);
    EXPECT_EQ(parsed.faceCount, 1);
}

// Every case gives an empty mesh: nothing that could be an object is inside an editor
// chunk inside a main chunk.
TEST(SceneReaderParse, GivesAnEmptyMeshWithoutObjectsInAnEditorChunk) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing", {}});
    cases.push_back({"signature only", {0x4D, 0x4D}});
    // One byte short of a chunk header, which is a two-byte id and a four-byte length.
    cases.push_back({"five bytes", {0x4D, 0x4D, 0x06, 0, 0}});
    {
        model::Writer w;
        model::beginChunk(w, model::kMainChunk);
        model::beginChunk(w, model::kVersionChunk);
        model::writeU32(w, 3);
        cases.push_back({"main chunk with one small other subchunk", model::finish(w)});
    }
    {
        model::Writer w;
        model::beginChunk(w, model::kMainChunk);
        model::writeMeshObject(w, cube("Loose"));
        cases.push_back({"object outside an editor chunk", model::finish(w)});
    }
    {
        model::Writer w;
        model::beginModel(w);
        cases.push_back({"editor chunk without objects", model::endModel(w)});
    }
    {
        const model::MeshObject objects[] = {cube("Box")};
        std::vector<uint8_t> bytes = model::writeModel(objects);
        // The first two bytes are the outermost chunk's id. Overwriting them leaves the lengths
        // and the object intact, so only the wrong root keeps the box out.
        bytes[0] = 0x3D;
        bytes[1] = 0x3D;
        cases.push_back({"editor chunk without a main chunk", bytes});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // parsed outlives each case, so wrong counts are put in first: a parse that returned early
        // without clearing them would leave 99.
        parsed.vertexCount = parsed.faceCount = 99;
        parseModel(c.bytes.data(), c.bytes.size(), parsed, report);
        EXPECT_EQ(parsed.vertexCount, 0);
        EXPECT_EQ(parsed.faceCount, 0);
        EXPECT_TRUE(endWordAt(&parsed.vertices[0]));
        EXPECT_TRUE(endWordAt(&parsed.faces[0]));
        EXPECT_EQ(report.objectCount, 0);
        EXPECT_FALSE(report.walkCutShort);
    }
}

TEST(SceneReaderParse, ParsingAgainStartsFromAnEmptyMesh) {
    const model::MeshObject two[] = {cube("Box"), quad("Quad")};
    parse(model::writeModel(two));
    const model::MeshObject one[] = {quad("Quad")};
    parse(model::writeModel(one));
    // Leftovers from the first parse would show here: had the vertex count stayed at 12, the
    // quad's faces would be stored behind the old ones and start at vertex 12.
    EXPECT_EQ(parsed.vertexCount, 4);
    EXPECT_EQ(parsed.faceCount, 2);
    expectSameFace(parsed.faces[0], {0, 1, 2});
    EXPECT_EQ(report.objectCount, 1);
}

}  // namespace
