// The chunk walk on broken and oversized files: refused objects, lengths that end the
// walk, truncation, the store's capacity and face indices outside their object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "tools/model_writer.h"

namespace {

Mesh parsed;  // static: the store is too large for the stack
ParseReport report;

// Each call reuses the same store and report, so the counts the tests expect hold only if
// parseModel starts both afresh.
void parse(const std::vector<uint8_t>& bytes) {
    parseModel(bytes.data(), bytes.size(), parsed, report);
}

model::MeshObject triangle(const std::string& name) {
    return {name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "", false};
}

// A grid strip of n vertices (n even) and n - 2 faces, every vertex used.
model::MeshObject strip(const std::string& name, int n) {
    model::MeshObject o{name, {}, {}, "", false};
    // Vertices alternate between two rows: vertex 4 is (2, 0, 0) and vertex 5 is (2, 1, 0).
    for (int i = 0; i < n; ++i) o.vertices.push_back({float(i / 2), float(i % 2), 0});
    // Each face takes three vertices in sequence, so 6 vertices give 4 faces. The indices are
    // 16-bit, which limits n to 65536.
    for (int i = 0; i + 2 < n; ++i) {
        o.faces.push_back({uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
    }
    return o;
}

// A smallest valid vertex list and face list, so that a broken object below has just the one fault
// its case names.
const Float3 kThree[] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const Face kOne[] = {{0, 1, 2}};

// Writes an object chunk named "Bad" whose content the function writes.
void writeObject(model::Writer& w, const std::function<void(model::Writer&)>& content) {
    model::beginChunk(w, model::kObjectChunk);
    model::writeName(w, "Bad");
    content(w);
    model::endChunk(w);
}

// The same inside a triangle mesh chunk.
void writeMeshObject(model::Writer& w, const std::function<void(model::Writer&)>& content) {
    // The outer call writes the object's header and name, and the mesh chunk is closed before its
    // object so that both lengths nest.
    writeObject(w, [&](model::Writer& o) {
        model::beginChunk(o, model::kTriangleMeshChunk);
        content(o);
        model::endChunk(o);
    });
}

// One broken object with the refusal and kind the report must give. The kind is Mesh only where
// the walk got into a valid triangle mesh chunk; a mesh chunk with a bad length leaves it Other.
struct RefusalCase {
    const char* what;
    std::function<void(model::Writer&)> writeBadObject;
    ObjectRefusal refusal;
    ObjectKind kind;
};

// A refused object adds nothing and the walk goes on to the next object.
TEST(SceneReaderLimits, RefusedObjectsAddNothingAndTheWalkGoesOn) {
    const RefusalCase cases[] = {
        {"name without a zero byte",
         [](model::Writer& w) {
             // The object holds five letters and no zero byte. The search for the name's end must
             // stop at the end of the chunk and not run on into the next object.
             model::beginChunk(w, model::kObjectChunk);
             for (char ch : std::string("NoEnd")) model::writeU8(w, uint8_t(ch));
             model::endChunk(w);
         },
         ObjectRefusal::UnterminatedName, ObjectKind::Other},
        {"a light",
         [](model::Writer& w) {
             model::writeLightObject(w, "Omni", {1, 2, 3});
         },
         ObjectRefusal::NoTriangleMesh, ObjectKind::Light},
        {"a camera",
         [](model::Writer& w) {
             model::writeCameraObject(w, "Cam", {1, 2, 3}, {0, 0, 0});
         },
         ObjectRefusal::NoTriangleMesh, ObjectKind::Camera},
        {"nothing after the name", [](model::Writer& w) { writeObject(w, [](auto&) {}); },
         ObjectRefusal::NoTriangleMesh, ObjectKind::Other},
        {"mesh without a vertex list",
         [](model::Writer& w) {
             writeMeshObject(w, [](model::Writer& m) {
                 // beginFaceList leaves its chunk open for subchunks, so it needs an endChunk;
                 // writeVertexList closes its own.
                 model::beginFaceList(m, kOne);
                 model::endChunk(m);
             });
         },
         ObjectRefusal::NoVertexList, ObjectKind::Mesh},
        {"mesh without a face list",
         [](model::Writer& w) {
             writeMeshObject(w, [](model::Writer& m) { model::writeVertexList(m, kThree); });
         },
         ObjectRefusal::NoFaceList, ObjectKind::Mesh},
        {"face list before the vertex list",
         [](model::Writer& w) {
             writeMeshObject(w, [](model::Writer& m) {
                 // Both lists are present and valid, yet the expected refusal is NoFaceList: a
                 // face list counts only when it follows the vertex list.
                 model::beginFaceList(m, kOne);
                 model::endChunk(m);
                 model::writeVertexList(m, kThree);
             });
         },
         ObjectRefusal::NoFaceList, ObjectKind::Mesh},
        {"object subchunk of length 0 before the mesh",
         [](model::Writer& w) {
             writeObject(w, [](model::Writer& o) {
                 model::beginChunk(o, 0x4010);
                 // Stepping by a length of 0 would stay on the same chunk for ever, so the object
                 // has to be refused.
                 model::endChunkWithLength(o, 0);
                 model::writeU32(o, 0);
             });
         },
         ObjectRefusal::BadSubchunk, ObjectKind::Other},
        {"mesh chunk longer than its object",
         [](model::Writer& w) {
             writeObject(w, [](model::Writer& o) {
                 model::beginChunk(o, model::kTriangleMeshChunk);
                 model::writeVertexList(o, kThree);
                 // The chunk claims 4000 bytes, more than its object holds, so the walk must not
                 // enter it and the kind stays Other.
                 model::endChunkWithLength(o, 4000);
             });
         },
         ObjectRefusal::BadSubchunk, ObjectKind::Other},
        {"mesh subchunk of length 5 before the vertex list",
         [](model::Writer& w) {
             writeMeshObject(w, [](model::Writer& m) {
                 model::beginChunk(m, 0x4140);
                 // A chunk's length includes its 6-byte header, so 5 is impossible. The valid
                 // lists after it must not rescue the object.
                 model::endChunkWithLength(m, 5);
                 model::writeVertexList(m, kThree);
                 model::beginFaceList(m, kOne);
                 model::endChunk(m);
             });
         },
         ObjectRefusal::BadSubchunk, ObjectKind::Mesh},
        {"face list longer than its mesh",
         [](model::Writer& w) {
             writeMeshObject(w, [](model::Writer& m) {
                 model::writeVertexList(m, kThree);
                 model::beginFaceList(m, kOne);
                 // The vertex list before this chunk is valid, but the object must still add no
                 // vertices: both lists have to be accepted before anything is stored.
                 model::endChunkWithLength(m, 1000);
             });
         },
         ObjectRefusal::BadSubchunk, ObjectKind::Mesh},
        {"vertex count past its chunk",
         [](model::Writer& w) {
             writeMeshObject(w, [](model::Writer& m) {
                 model::beginChunk(m, model::kVertexListChunk);
                 // Four vertices of three floats need 48 bytes, and the nine floats below give 36.
                 model::writeU16(m, 4);  // three follow
                 for (int i = 0; i < 9; ++i) model::writeFloat(m, 1.0f);
                 model::endChunk(m);
                 model::beginFaceList(m, kOne);
                 model::endChunk(m);
             });
         },
         ObjectRefusal::CountTooLarge, ObjectKind::Mesh},
        {"face count past its chunk",
         [](model::Writer& w) {
             writeMeshObject(w, [](model::Writer& m) {
                 model::writeVertexList(m, kThree);
                 model::beginChunk(m, model::kFaceListChunk);
                 // A face entry is four 16-bit values, so two faces need 16 bytes and the chunk
                 // has 8.
                 model::writeU16(m, 2);  // one follows
                 for (int i = 0; i < 4; ++i) model::writeU16(m, 0);
                 model::endChunk(m);
             });
         },
         ObjectRefusal::CountTooLarge, ObjectKind::Mesh},
        {"vertex list without its count",
         [](model::Writer& w) {
             writeMeshObject(w, [](model::Writer& m) {
                 // The chunk is a header alone. Its two-byte count must not be read from the chunk
                 // that follows.
                 model::beginChunk(m, model::kVertexListChunk);
                 model::endChunk(m);
                 model::beginFaceList(m, {});
                 model::endChunk(m);
             });
         },
         ObjectRefusal::CountTooLarge, ObjectKind::Mesh},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        model::Writer w;
        model::beginModel(w);
        // The broken object comes first, so the good one shows both that the walk went on and that
        // nothing was left in the store.
        c.writeBadObject(w);
        model::writeMeshObject(w, triangle("Good"));
        parse(model::endModel(w));

        EXPECT_EQ(report.objectsRead, 1);
        EXPECT_EQ(parsed.vertexCount, 3);
        EXPECT_EQ(parsed.faceCount, 1);
        // An index still at 2 shows that no vertices of the refused object shifted the good one's.
        EXPECT_EQ(parsed.faces[0].c, 2);
        EXPECT_EQ(report.objectsRefused[int(c.refusal)], 1);
        // Stops the test here if the list is short, as the checks below index its first two
        // entries.
        ASSERT_EQ(report.objectCount, 2);
        EXPECT_FALSE(report.objects[0].read);
        EXPECT_EQ(report.objects[0].refusal, c.refusal);
        EXPECT_EQ(report.objects[0].kind, c.kind);
        EXPECT_EQ(report.objects[0].verticesStored, 0);
        EXPECT_TRUE(report.objects[1].read);
        // A fault inside an object does not end the walk, because the object's own length still
        // tells where the next one starts.
        EXPECT_FALSE(report.walkCutShort);
    }
}

// A file with one bad length between objects, and how many objects stand before it. The objects
// written after it must not be read.
struct CutCase {
    const char* what;
    std::function<std::vector<uint8_t>()> build;
    int objectsRead;
};

// At the main chunk's and the editor chunk's level a bad length ends the walk; what was
// read before stays.
TEST(SceneReaderLimits, ABadLengthBetweenObjectsEndsTheWalk) {
    const CutCase cases[] = {
        {"main chunk of length 5",
         [] {
             const model::MeshObject objects[] = {triangle("A")};
             std::vector<uint8_t> bytes = model::writeModel(objects);
             // The length is the four bytes after the two-byte id, lowest byte first, so this sets
             // it to 5, less than the header itself.
             bytes[2] = 5;
             bytes[3] = bytes[4] = bytes[5] = 0;
             return bytes;
         },
         0},
        {"chunk of length 0 before the editor chunk",
         [] {
             model::Writer w;
             model::beginChunk(w, model::kMainChunk);
             model::beginChunk(w, model::kVersionChunk);
             // The editor chunk behind this one is valid, but a length of 0 gives no way to step
             // to it.
             model::endChunkWithLength(w, 0);
             model::beginChunk(w, model::kEditorChunk);
             model::writeMeshObject(w, triangle("A"));
             return model::finish(w);
         },
         0},
        {"chunk before the editor chunk longer than the main chunk",
         [] {
             model::Writer w;
             model::beginChunk(w, model::kMainChunk);
             model::beginChunk(w, model::kVersionChunk);
             // Here a step by the length would leave the main chunk, and with it the data.
             model::endChunkWithLength(w, 100000);
             model::beginChunk(w, model::kEditorChunk);
             model::writeMeshObject(w, triangle("A"));
             return model::finish(w);
         },
         0},
        {"editor chunk of length 4",
         [] {
             model::Writer w;
             model::beginChunk(w, model::kMainChunk);
             model::beginChunk(w, model::kEditorChunk);
             // The object bytes follow the editor header directly, but a length of 4 leaves no
             // room for content, so they are not reached.
             model::endChunkWithLength(w, 4);
             model::writeMeshObject(w, triangle("A"));
             return model::finish(w);
         },
         0},
        {"object of length 5 after one object",
         [] {
             model::Writer w;
             model::beginModel(w);
             model::writeMeshObject(w, triangle("A"));
             model::beginChunk(w, model::kObjectChunk);
             // Unlike a fault inside an object, this is the object's own length, so the start of B
             // cannot be found and only A stays.
             model::endChunkWithLength(w, 5);
             model::writeMeshObject(w, triangle("B"));
             return model::endModel(w);
         },
         1},
        {"other chunk longer than the editor chunk after one object",
         [] {
             model::Writer w;
             model::beginModel(w);
             model::writeMeshObject(w, triangle("A"));
             // This chunk is not an object and would be skipped, but skipping also relies on its
             // length, so it ends the walk too.
             model::beginChunk(w, 0x1100);
             model::endChunkWithLength(w, 50000);
             model::writeMeshObject(w, triangle("B"));
             return model::endModel(w);
         },
         1},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        parse(c.build());
        EXPECT_TRUE(report.walkCutShort);
        EXPECT_EQ(report.objectsRead, c.objectsRead);
        // Each object is a single triangle, giving three vertices and one face for each one read.
        EXPECT_EQ(parsed.vertexCount, 3 * c.objectsRead);
        EXPECT_EQ(parsed.faceCount, c.objectsRead);
    }
}

// Cut after every byte, a file gives exactly its objects that end before the cut.
TEST(SceneReaderLimits, ATruncatedFileGivesItsCompleteObjects) {
    model::Writer w;
    model::beginModel(w);
    std::vector<std::size_t> objectEnds;
    for (const char* name : {"A", "B", "C"}) {
        model::writeMeshObject(w, strip(name, 6));
        // The offset just past each object, taken before endModel adds what follows the objects.
        objectEnds.push_back(w.bytes.size());
    }
    const std::vector<uint8_t> whole = model::endModel(w);

    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + cut);
        parse(bytes);
        int complete = 0;
        // An object that ends exactly at the cut is complete, so the comparison includes equality;
        // each true result adds 1.
        for (std::size_t end : objectEnds) complete += end <= cut;
        ASSERT_EQ(report.objectsRead, complete);
        ASSERT_EQ(parsed.vertexCount, 6 * complete);
        ASSERT_EQ(parsed.faceCount, 4 * complete);
        // With fewer than six bytes there is no whole main header and so no length to fall short
        // of: a cut at 5 is not reported, a cut at 6 is.
        EXPECT_EQ(report.mainChunkTruncated, cut >= 6);
    }

    // Inside the second object's vertex list.
    parse(std::vector<uint8_t>(whole.begin(), whole.begin() + objectEnds[0] + 30));
    EXPECT_EQ(report.objectsRead, 1);
    EXPECT_TRUE(report.walkCutShort);
}

TEST(SceneReaderLimits, StoresTheVerticesThatFitAndTheFacesOnThem) {
    model::MeshObject second = strip("Second", 1000);
    // After 8000 vertices 333 places remain, so local indices 0 to 332 are stored. Faces 0 and 3
    // fit; the other two name 333 and 999, which exist in the object but not in the store.
    second.faces = {{0, 1, 2}, {332, 333, 0}, {999, 0, 1}, {330, 331, 332}};
    const model::MeshObject objects[] = {strip("First", 8000), second, triangle("Third")};
    parse(model::writeModel(objects));

    EXPECT_EQ(report.objectsRead, 3);
    ASSERT_EQ(parsed.vertexCount, kMaxVertices);
    // The second object loses 667 vertices and the third all 3, which makes 670.
    EXPECT_EQ(report.verticesOverCapacity, 1000u - 333u + 3u);
    EXPECT_EQ(report.objects[1].verticesStored, 333);
    EXPECT_EQ(report.objects[1].facesStored, 2);
    EXPECT_EQ(report.objects[2].verticesStored, 0);
    // Two faces of the second object and the only face of the third count as over capacity, not as
    // out of range, because their indices are valid within their objects.
    EXPECT_EQ(report.facesOverCapacity, 2u + 1u);
    EXPECT_EQ(report.facesOutOfRange, 0u);
    // The strip of 8000 vertices has 7998 faces, so the second object's faces start at index 7998.
    ASSERT_EQ(parsed.faceCount, 7998 + 2);
    EXPECT_EQ(parsed.faces[7998].a, 8000);
    // Local index 332 plus the 8000 vertices before it is 8332, the last place in the store.
    EXPECT_EQ(parsed.faces[7999].c, 8332);
    // The writer and the reader together keep the axes of a Float3, so the x given to strip's
    // vertex 332 comes back as 166.
    EXPECT_EQ(parsed.vertices[8332].x, float(332 / 2));
}

TEST(SceneReaderLimits, StoresNoFacePastTheFaceCapacity) {
    model::MeshObject many = triangle("Many");
    many.faces.assign(9000, Face{0, 1, 2});
    const model::MeshObject objects[] = {many, triangle("After")};
    parse(model::writeModel(objects));

    EXPECT_EQ(parsed.faceCount, kMaxFaces);
    EXPECT_EQ(parsed.vertexCount, 6);  // the vertices of later objects still fit
    // The excess of the first object plus the one face of the second, which finds the face store
    // already full.
    EXPECT_EQ(report.facesOverCapacity, 9000u - kMaxFaces + 1u);
    EXPECT_EQ(report.objects[0].facesStored, kMaxFaces);
    EXPECT_EQ(report.objects[1].facesStored, 0);
}

TEST(SceneReaderLimits, DropsFacesThatNameAVertexOutsideTheirObject) {
    model::MeshObject first = triangle("First");
    // 3 is past the object's last vertex though the next object's first vertex has index 3.
    first.faces = {{0, 1, 3}, {0, 1, 2}, {65535, 0, 1}, {2, 3, 0}};
    const model::MeshObject objects[] = {first, triangle("Second")};
    parse(model::writeModel(objects));

    EXPECT_EQ(report.objectsRead, 2);
    EXPECT_EQ(report.facesOutOfRange, 3u);
    EXPECT_EQ(report.objects[0].facesOutOfRange, 3);
    EXPECT_EQ(report.objects[0].facesStored, 1);
    ASSERT_EQ(parsed.faceCount, 2);
    EXPECT_EQ(parsed.faces[0].c, 2);
    // The dropped faces do not change the vertex count, so the second object's indices are still
    // shifted by 3: 0 becomes 3 and 2 becomes 5.
    EXPECT_EQ(parsed.faces[1].a, 3);
    EXPECT_EQ(parsed.faces[1].c, 5);
}

TEST(SceneReaderLimits, CountsObjectsPastTheReportsList) {
    // With the strip added below there are four objects more than the list can hold.
    std::vector<model::MeshObject> objects(kMaxReportedObjects + 3, triangle("T"));
    objects.push_back(strip("Last", 4));
    parse(model::writeModel(objects));
    EXPECT_EQ(report.objectsRead, kMaxReportedObjects + 4);
    EXPECT_EQ(report.objectCount, kMaxReportedObjects);
    EXPECT_EQ(report.objectsNotListed, 4);
    // Objects left off the list are still read into the store: three vertices for each triangle
    // and four for the strip.
    EXPECT_EQ(parsed.vertexCount, 3 * (kMaxReportedObjects + 3) + 4);
}

}  // namespace
