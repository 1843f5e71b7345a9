// Writes the bundled example models into a folder (default: examples/).
//
//   make_examples [DIR]
//
// torus_knot.3ds   a (2, 3) torus knot tube, 3,072 vertices and 6,144 faces
// still_life.3ds   a table, a vase, a bowl and two apples, with a light and a camera
// dense_torus.3ds  a torus of 4,116 vertices and 8,232 faces, near the store's capacity
//
// The output depends on nothing but this file, so the committed examples can be made
// again byte for byte.
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tools/model_writer.h"

namespace {

struct Vec {
    double x, y, z;
};

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(double s, Vec a) {
    return {s * a.x, s * a.y, s * a.z};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec unit(Vec a) {
    return (1.0 / std::sqrt(dot(a, a))) * a;
}
Float3 toFloat3(Vec a) {
    return {float(a.x), float(a.y), float(a.z)};
}

constexpr double kTau = 2.0 * std::numbers::pi;

// Index of grid point (i, j) on a grid closed in both directions.
uint16_t wrapped(int i, int j, int rows, int columns) {
    return uint16_t((i % rows) * columns + (j % columns));
}

// Two triangles per cell of a rows x columns grid closed in both directions, ordered so
// that a point's second index runs counter-clockwise about the outward normal.
void addClosedGridFaces(std::vector<Face>& faces, int rows, int columns) {
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const uint16_t a = wrapped(i, j, rows, columns);
            const uint16_t b = wrapped(i, j + 1, rows, columns);
            const uint16_t c = wrapped(i + 1, j + 1, rows, columns);
            const uint16_t d = wrapped(i + 1, j, rows, columns);
            faces.push_back({a, b, c});
            faces.push_back({a, c, d});
        }
    }
}

// A tube of the given radius about a closed curve. side(t) is a direction across the
// curve that is never along it; it fixes where each ring starts.
model::MeshObject tube(const std::string& name, const std::function<Vec(double)>& curve,
                       const std::function<Vec(double)>& side, int segments, int sides,
                       double radius) {
    model::MeshObject object{name, {}, {}, "Tube", true};
    constexpr double kStep = 1e-4;  // for the tangent by central difference
    for (int i = 0; i < segments; ++i) {
        const double t = kTau * i / segments;
        const Vec tangent = unit(curve(t + kStep) - curve(t - kStep));
        const Vec d = side(t);
        const Vec normal = unit(d - dot(d, tangent) * tangent);
        const Vec binormal = cross(tangent, normal);
        for (int j = 0; j < sides; ++j) {
            const double a = kTau * j / sides;
            const Vec across = std::cos(a) * normal + std::sin(a) * binormal;
            object.vertices.push_back(toFloat3(curve(t) + radius * across));
        }
    }
    addClosedGridFaces(object.faces, segments, sides);
    return object;
}

model::MeshObject torusKnot() {
    constexpr double p = 2, q = 3;
    const auto curve = [](double t) {
        const double r = 2.0 + std::cos(q * t);
        return Vec{r * std::cos(p * t), r * std::sin(p * t), -std::sin(q * t)};
    };
    // From the core circle out to the knot: always across the knot's direction.
    const auto side = [](double t) {
        return Vec{std::cos(q * t) * std::cos(p * t), std::cos(q * t) * std::sin(p * t),
                   -std::sin(q * t)};
    };
    return tube("Knot", curve, side, 256, 12, 0.45);
}

model::MeshObject torus(const std::string& name, int segments, int sides, double major,
                        double minor) {
    const auto curve = [major](double t) {
        return Vec{major * std::cos(t), 0.0, major * std::sin(t)};
    };
    const auto side = [](double t) { return Vec{std::cos(t), 0.0, std::sin(t)}; };
    return tube(name, curve, side, segments, sides, minor);
}

// A surface of revolution about the y axis through the profile points (radius, height),
// bottom first, closed by a centre point below and above.
model::MeshObject lathe(const std::string& name, const std::vector<Vec>& profile, int sides,
                        Vec at) {
    model::MeshObject object{name, {}, {}, "Glaze", true};
    const int rings = int(profile.size());
    object.vertices.push_back(toFloat3(at + Vec{0, profile.front().y, 0}));
    for (const Vec& point : profile) {
        for (int j = 0; j < sides; ++j) {
            const double a = kTau * j / sides;
            object.vertices.push_back(
                toFloat3(at + Vec{point.x * std::cos(a), point.y, -point.x * std::sin(a)}));
        }
    }
    object.vertices.push_back(toFloat3(at + Vec{0, profile.back().y, 0}));
    const auto ring = [sides](int i, int j) { return uint16_t(1 + i * sides + j % sides); };
    const auto top = uint16_t(object.vertices.size() - 1);
    for (int j = 0; j < sides; ++j) {
        object.faces.push_back({0, ring(0, j + 1), ring(0, j)});
        for (int i = 0; i + 1 < rings; ++i) {
            object.faces.push_back({ring(i, j), ring(i, j + 1), ring(i + 1, j + 1)});
            object.faces.push_back({ring(i, j), ring(i + 1, j + 1), ring(i + 1, j)});
        }
        object.faces.push_back({top, ring(rings - 1, j), ring(rings - 1, j + 1)});
    }
    return object;
}

model::MeshObject sphere(const std::string& name, double radius, Vec at, int sides) {
    std::vector<Vec> profile;
    const int rings = sides / 2;
    for (int i = 1; i < rings; ++i) {
        const double a = std::numbers::pi * i / rings;
        profile.push_back({radius * std::sin(a), -radius * std::cos(a), 0});
    }
    model::MeshObject object = lathe(name, profile, sides, at);
    object.vertices.front().y = float(at.y - radius);
    object.vertices.back().y = float(at.y + radius);
    object.material = "Peel";
    return object;
}

// A box from lo to hi; each face has its own four corners so that its normals stay flat.
model::MeshObject box(const std::string& name, Vec lo, Vec hi) {
    model::MeshObject object{name, {}, {}, "Wood", false};
    const Vec corner[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                           {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                           {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Corners of each side, counter-clockwise seen from outside.
    constexpr int kSides[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                  {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    for (const auto& side : kSides) {
        const auto first = uint16_t(object.vertices.size());
        for (int k : side) object.vertices.push_back(toFloat3(corner[k]));
        object.faces.push_back({first, uint16_t(first + 1), uint16_t(first + 2)});
        object.faces.push_back({first, uint16_t(first + 2), uint16_t(first + 3)});
    }
    return object;
}

std::vector<uint8_t> stillLife() {
    model::Writer w;
    model::beginModel(w);
    for (const char* name : {"Wood", "Glaze", "Peel", "Tube"}) model::writeMaterial(w, name);
    model::writeMeshObject(w, box("Table", {-3.0, -0.3, -2.0}, {3.0, 0.0, 2.0}));
    const std::vector<Vec> vase = {{0.5, 0.0, 0},  {0.8, 0.4, 0}, {1.0, 0.9, 0}, {0.9, 1.5, 0},
                                   {0.55, 2.1, 0}, {0.4, 2.6, 0}, {0.5, 3.0, 0}, {0.62, 3.2, 0}};
    model::writeMeshObject(w, lathe("Vase", vase, 32, {-1.4, 0.0, -0.4}));
    model::MeshObject bowl = torus("Bowl", 40, 10, 0.9, 0.25);
    for (Float3& p : bowl.vertices) {
        p = {p.x + 1.2f, p.y * 1.6f + 0.4f, p.z + 0.5f};
    }
    model::writeMeshObject(w, bowl);
    model::writeMeshObject(w, sphere("Apple01", 0.45, {1.1, 0.45, 0.4}, 24));
    model::writeMeshObject(w, sphere("Apple02", 0.4, {0.2, 0.4, 1.3}, 24));
    // Real scenes carry these; the reader skips objects without a triangle mesh.
    model::writeLightObject(w, "Omni01", {6.0f, 4.0f, 8.0f});
    model::writeCameraObject(w, "Camera01", {-10.0f, 12.0f, 6.0f}, {0.0f, 0.0f, 1.0f});
    return model::endModel(w);
}

bool save(const std::string& dir, const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir + "/" + name;
    if (model::saveFile(path.c_str(), bytes)) {
        std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
        return true;
    }
    std::fprintf(stderr, "make_examples: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "examples";
    const model::MeshObject knot[] = {torusKnot()};
    const model::MeshObject dense[] = {torus("Torus", 84, 49, 1.0, 0.4)};
    const bool ok = save(dir, "torus_knot.3ds", model::writeModel(knot)) &&
                    save(dir, "still_life.3ds", stillLife()) &&
                    save(dir, "dense_torus.3ds", model::writeModel(dense));
    return ok ? 0 : 1;
}
