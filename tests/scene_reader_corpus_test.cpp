// Real model files from other tools against the counts a second reader found in them.
// The folder lives outside the project; without it the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scene/reader.h"

namespace {

using Row = std::map<std::string, std::string>;

// Empty fields between tabs are kept, but one after a last tab is lost: "a\t" gives one field.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

std::vector<Row> readTable(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> names = splitTabs(line);
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::vector<std::string> fields = splitTabs(line);
        Row row;
        // A line with fewer fields than the header leaves its last columns out of the row, and
        // at() then throws when one is asked for.
        for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i) {
            row[names[i]] = fields[i];
        }
        rows.push_back(row);
    }
    return rows;
}

// Text that is not a number reads as 0, so callers must deal with "NA" first.
int number(const Row& row, const char* column) {
    return std::atoi(row.at(column).c_str());
}
float coordinate(const Row& row, const char* column) {
    return std::strtof(row.at(column).c_str(), nullptr);
}

// checkFile refills both for each row, and the box check reads the vertices from here.
Mesh parsed;
ParseReport report;

// The table's box is in the file's axes (f0, f1, f2); the store keeps (f1, f2, f0).
void expectBoxOfStoredVertices(const Row& row) {
    // Needs at least one stored vertex, which checkFile makes sure of.
    Float3 lo = parsed.vertices[0], hi = parsed.vertices[0];
    for (int i = 1; i < parsed.vertexCount; ++i) {
        const Float3 p = parsed.vertices[i];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // A file point (1, 2, 3) is stored as (2, 3, 1), so stored x is compared with the y columns.
    // The match is exact because the store keeps the floats unscaled.
    EXPECT_EQ(lo.x, coordinate(row, "miny"));
    EXPECT_EQ(lo.y, coordinate(row, "minz"));
    EXPECT_EQ(lo.z, coordinate(row, "minx"));
    EXPECT_EQ(hi.x, coordinate(row, "maxy"));
    EXPECT_EQ(hi.y, coordinate(row, "maxz"));
    EXPECT_EQ(hi.z, coordinate(row, "maxx"));
}

void checkFile(const std::string& dir, const Row& row) {
    // The second reader gave no counts ("NA") for the files it could not load.
    const bool loadable = row.at("meshes") != "NA";
    // Checked both ways: a file the second reader loaded must read as Ok, and one it could not
    // load must be refused. A failed ASSERT leaves only this function, so the next row is still
    // checked.
    ASSERT_EQ(readModelFile((dir + "/" + row.at("file")).c_str()) == ReadStatus::Ok, loadable);
    if (!loadable) return;
    const std::span<const uint8_t> bytes = modelBuffer();
    parseModel(bytes.data(), bytes.size(), parsed, report);

    const int meshes = number(row, "meshes");
    const int vertices = number(row, "vertices");
    const int faces = number(row, "faces");
    EXPECT_EQ(report.objectsRead, meshes);
    EXPECT_EQ(report.objectCount, number(row, "named_objects"));
    // Named objects that are not meshes, such as lights and cameras, must all be refused for this
    // one reason.
    EXPECT_EQ(report.objectsRefused[int(ObjectRefusal::NoTriangleMesh)],
              number(row, "named_objects") - meshes);
    EXPECT_FALSE(report.walkCutShort);
    EXPECT_FALSE(report.mainChunkTruncated);

    // Vertices are stored in file order up to the capacity.
    EXPECT_EQ(parsed.vertexCount, std::min(vertices, kMaxVertices));
    EXPECT_EQ(report.verticesOverCapacity, unsigned(vertices - parsed.vertexCount));
    EXPECT_LE(parsed.faceCount, kMaxFaces);
    // Past either capacity faces are left out, so the full count can be compared only when both
    // fit.
    if (vertices <= kMaxVertices && faces <= kMaxFaces) {
        EXPECT_EQ(parsed.faceCount, faces);
    }
    if (row.at("max_face_index_ok") == "yes") {
        EXPECT_EQ(report.facesOutOfRange, 0u);
    }
    // Whatever the file holds, a stored face must name stored vertices.
    for (int i = 0; i < parsed.faceCount; ++i) {
        const Face f = parsed.faces[i];
        ASSERT_LT(std::max({f.a, f.b, f.c}), parsed.vertexCount) << "face " << i;
    }
    // The table's box covers the whole file, so it matches only when no vertex was left out.
    if (vertices <= kMaxVertices && vertices > 0) expectBoxOfStoredVertices(row);
}

TEST(SceneReaderCorpus, AgreesWithTheCountsOfASecondReader) {
    const std::string dir = QUINTARRA_CORPUS_DIR;
    const std::string table = dir + "/expected.tsv";
    if (!std::filesystem::exists(table)) GTEST_SKIP() << "no corpus at " << dir;
    const std::vector<Row> rows = readTable(table);
    // Without this an empty table would pass with nothing checked.
    ASSERT_FALSE(rows.empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at("file"));
        checkFile(dir, row);
    }
}

}  // namespace
