#include "import/fit.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

bool finite(const Float3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

constexpr uint32_t kUnused = 0xFFFFFFFFu;

// Drops the vertices no triangle uses, keeping the others in their order.
void compact(std::vector<Float3>& positions, std::vector<uint32_t>& triangles) {
    std::vector<uint32_t> remap(positions.size(), kUnused);
    for (uint32_t c : triangles) remap[c] = 0;
    uint32_t next = 0;
    for (std::size_t v = 0; v < positions.size(); ++v) {
        if (remap[v] == kUnused) continue;
        remap[v] = next;
        positions[next++] = positions[v];
    }
    positions.resize(next);
    for (uint32_t& c : triangles) c = remap[c];
}

uint32_t usedVertices(const std::vector<uint32_t>& triangles, std::size_t vertexCount) {
    std::vector<uint8_t> used(vertexCount, 0);
    uint32_t count = 0;
    for (uint32_t c : triangles) {
        count += used[c] == 0;
        used[c] = 1;
    }
    return count;
}

// The topology-keeping simplifier toward targetFaces under an error bound; returns the
// triangles kept and its error.
std::vector<uint32_t> simplify(const std::vector<Float3>& positions,
                               const std::vector<uint32_t>& source, std::size_t targetFaces,
                               float bound, float& error) {
    std::vector<uint32_t> out(source.size());
    error = 0.0f;
    out.resize(meshopt_simplify(out.data(), source.data(), source.size(), &positions[0].x,
                                positions.size(), sizeof(Float3), targetFaces * 3, bound, 0,
                                &error));
    return out;
}

// The topology-free simplifier on `source`; empty when it returns nothing.
std::vector<uint32_t> simplifySloppy(const std::vector<Float3>& positions,
                                     const std::vector<uint32_t>& source, std::size_t targetFaces,
                                     float& error) {
    std::vector<uint32_t> out(source.size());
    error = 0.0f;
    out.resize(meshopt_simplifySloppy(out.data(), source.data(), source.size(), &positions[0].x,
                                      positions.size(), sizeof(Float3), targetFaces * 3, FLT_MAX,
                                      &error));
    return out;
}

// Where the relaxed pass stops short, a second topology pass under this bound feeds the
// topology-free one: the relaxed pass's large collapses buy little once clustering
// follows anyway.
constexpr float kLockedBound = 0.005f;

// One reduction toward targetFaces: the simplifier that keeps the topology with its bound
// relaxed as far as needed, then, where topology stopped it short, the topology-free one
// (from whichever topology pass gives the smaller total error). The reported error adds
// the two passes' errors, a bound on their sum. Returns false when the result is empty.
bool reduce(const std::vector<Float3>& positions, const std::vector<uint32_t>& source,
            std::size_t targetFaces, std::vector<uint32_t>& out, FitReport& report) {
    targetFaces = std::min(targetFaces, source.size() / 3);
    float relaxedError = 0.0f;
    out = simplify(positions, source, targetFaces, FLT_MAX, relaxedError);
    report.relativeError = relaxedError;
    report.sloppy = false;
    if (out.size() / 3 <= targetFaces) return !out.empty();

    float looseError = 0.0f, boundedError = 0.0f, boundedLooseError = 0.0f;
    std::vector<uint32_t> loose = simplifySloppy(positions, out, targetFaces, looseError);
    const std::vector<uint32_t> bounded =
        simplify(positions, source, targetFaces, kLockedBound, boundedError);
    std::vector<uint32_t> boundedLoose =
        simplifySloppy(positions, bounded, targetFaces, boundedLooseError);
    if (!boundedLoose.empty() &&
        (loose.empty() || boundedError + boundedLooseError < relaxedError + looseError)) {
        loose.swap(boundedLoose);
        relaxedError = boundedError;
        looseError = boundedLooseError;
    }
    if (loose.empty()) return !out.empty();  // nothing came back: keep the first result
    out.swap(loose);
    report.sloppy = true;
    report.relativeError = relaxedError + looseError;
    return true;
}

}  // namespace

uint32_t weldPositions(std::vector<Float3>& positions, std::vector<uint32_t>& triangles) {
    // The finite positions move to the front in their order, -0 made +0 (adding +0 does
    // that), so that bit-equal ones are equal points; keyOf[v] is where position v went,
    // kUnused when it is not finite.
    std::vector<uint32_t> keyOf(positions.size(), kUnused);
    std::size_t keys = 0;
    for (std::size_t v = 0; v < positions.size(); ++v) {
        const Float3 p = positions[v];
        if (!finite(p)) continue;
        keyOf[v] = uint32_t(keys);
        positions[keys++] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
    }
    // Without an index list the remap numbers the distinct keys in the order first met.
    static_assert(sizeof(Float3) == 12, "keys are compared as their bytes: no padding");
    std::vector<uint32_t> remap(keys);
    const std::size_t distinct = meshopt_generateVertexRemap(
        remap.data(), nullptr, keys, positions.data(), keys, sizeof(Float3));
    std::vector<Float3> welded(distinct);
    meshopt_remapVertexBuffer(welded.data(), positions.data(), keys, sizeof(Float3), remap.data());
    for (uint32_t& k : keyOf) {
        if (k != kUnused) k = remap[k];
    }
    uint32_t dropped = 0;
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t a = keyOf[triangles[t]], b = keyOf[triangles[t + 1]],
                       c = keyOf[triangles[t + 2]];
        if (a == kUnused || b == kUnused || c == kUnused) {
            ++dropped;
            continue;
        }
        triangles[kept++] = a;
        triangles[kept++] = b;
        triangles[kept++] = c;
    }
    triangles.resize(kept);
    positions.swap(welded);
    return dropped;
}

FitReport fitModel(std::vector<Float3>& positions, std::vector<uint32_t>& triangles,
                   uint32_t maxVertices, uint32_t maxFaces) {
    FitReport report;
    report.facesBefore = uint32_t(triangles.size() / 3);
    report.verticesBefore = uint32_t(positions.size());
    report.facesAfter = report.facesBefore;
    report.verticesAfter = report.verticesBefore;
    if (report.facesBefore <= maxFaces && report.verticesBefore <= maxVertices) return report;

    report.fitted = true;
    compact(positions, triangles);
    if (triangles.size() / 3 > maxFaces || positions.size() > maxVertices) {
        // A soup of small parts can keep more vertices than faces; aim lower until both fit.
        std::size_t target = maxFaces;
        std::vector<uint32_t> out;
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!reduce(positions, triangles, target, out, report)) out.clear();
            if (out.size() / 3 > maxFaces) {
                report.cut = true;  // nothing reached the target: keep the first faces
                out.resize(std::size_t(maxFaces) * 3);
            }
            const uint32_t used = usedVertices(out, positions.size());
            if (used <= maxVertices) break;
            target =
                std::max<std::size_t>(1, std::size_t(double(target) * maxVertices / used * 0.95));
        }
        triangles.swap(out);
        compact(positions, triangles);
        if (positions.size() > maxVertices) {  // a last resort the loop above never reaches
            report.cut = true;
            std::size_t kept = 0;
            for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
                if (std::max({triangles[t], triangles[t + 1], triangles[t + 2]}) < maxVertices) {
                    for (int k = 0; k < 3; ++k) triangles[kept++] = triangles[t + k];
                }
            }
            triangles.resize(kept);
            compact(positions, triangles);
        }
    }
    report.facesAfter = uint32_t(triangles.size() / 3);
    report.verticesAfter = uint32_t(positions.size());
    return report;
}

void toStoreLists(const std::vector<Float3>& positions, const std::vector<uint32_t>& triangles,
                  std::vector<Float3>& vertices, std::vector<Face>& faces) {
    vertices = positions;
    faces.resize(triangles.size() / 3);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        faces[f] = {uint16_t(triangles[3 * f]), uint16_t(triangles[3 * f + 1]),
                    uint16_t(triangles[3 * f + 2])};
    }
}
