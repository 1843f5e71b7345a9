#include "scene/reader.h"

namespace {
ParseReport lastReport;
}

ReadStatus readModelFile(const char*) { return ReadStatus::CannotOpen; }
std::span<const uint8_t> modelBuffer() { return {}; }
void parseModel(const uint8_t*, std::size_t, Mesh& m, ParseReport& report) {
    report = ParseReport{};
    m.vertexCount = 0;
    m.faceCount = 0;
}
void parseModel() {
    std::span<const uint8_t> bytes = modelBuffer();
    parseModel(bytes.data(), bytes.size(), meshForWriting(), lastReport);
}
const ParseReport& lastParseReport() { return lastReport; }
void printParseWarnings(const ParseReport&, std::FILE*) {}
void printModelInfo(const ParseReport&, const Mesh&, std::FILE*) {}
