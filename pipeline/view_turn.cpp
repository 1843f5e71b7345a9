#include "pipeline/view_turn.h"

#include <cmath>

namespace {

// One row of an up axis's turn: the mesh coordinate it takes and its sign. The file's X, Y
// and Z are the mesh's z, x and y.
struct AxisRow {
    int8_t coordinate;
    int8_t sign;
};
constexpr int kMeshOfFileX = 2, kMeshOfFileY = 0, kMeshOfFileZ = 1;

// Per up axis, the file axes that become the screen's right, down and away (into the
// screen), right x down = away so that every row set is a rotation.
struct UpAxisInfo {
    const char* name;
    AxisRow right, down, away;
};
constexpr UpAxisInfo kUpAxes[kUpAxisCount] = {
    {"+Y", {kMeshOfFileX, 1}, {kMeshOfFileY, -1}, {kMeshOfFileZ, -1}},
    {"+Z", {kMeshOfFileX, 1}, {kMeshOfFileZ, -1}, {kMeshOfFileY, 1}},
    {"-Y", {kMeshOfFileX, 1}, {kMeshOfFileY, 1}, {kMeshOfFileZ, 1}},
    {"-Z", {kMeshOfFileY, 1}, {kMeshOfFileZ, 1}, {kMeshOfFileX, 1}},
    {"+X", {kMeshOfFileY, 1}, {kMeshOfFileX, -1}, {kMeshOfFileZ, 1}},
    {"-X", {kMeshOfFileY, 1}, {kMeshOfFileX, 1}, {kMeshOfFileZ, -1}},
};

constexpr const char* kSpinNames[kSpinCount] = {"tumble", "turntable", "still"};

void setRow(double row[3], AxisRow axis) {
    row[0] = row[1] = row[2] = 0.0;
    row[axis.coordinate] = axis.sign;
}

double dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void scaleRow(double row[3], double factor) {
    for (int i = 0; i < 3; ++i) row[i] *= factor;
}

}  // namespace

const char* upAxisName(UpAxis up) {
    return kUpAxes[int(up)].name;
}

const char* spinName(Spin spin) {
    return kSpinNames[int(spin)];
}

TurnMatrix operator*(const TurnMatrix& a, const TurnMatrix& b) {
    TurnMatrix out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
        }
    }
    return out;
}

bool isIdentity(const TurnMatrix& t) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (t.m[r][c] != kIdentityTurn.m[r][c]) return false;
        }
    }
    return true;
}

TurnMatrix upAxisTurn(UpAxis up) {
    const UpAxisInfo& info = kUpAxes[int(up)];
    TurnMatrix t{};
    setRow(t.m[0], info.right);
    setRow(t.m[1], info.down);
    setRow(t.m[2], info.away);
    return t;
}

TurnMatrix screenTurn(double aboutVertical, double aboutHorizontal) {
    // The frame's own turn about y, x' = x cos - z sin, z' = x sin + z cos, moves the near
    // side (z < 0) to the right; the turn about x, y' = y cos + z sin, moves it up.
    const double cv = std::cos(aboutVertical), sv = std::sin(aboutVertical);
    const double ch = std::cos(aboutHorizontal), sh = std::sin(aboutHorizontal);
    const TurnMatrix vertical{{{cv, 0, -sv}, {0, 1, 0}, {sv, 0, cv}}};
    const TurnMatrix horizontal{{{1, 0, 0}, {0, ch, sh}, {0, -sh, ch}}};
    return horizontal * vertical;
}

TurnMatrix orthonormalised(const TurnMatrix& t) {
    TurnMatrix out = t;
    double* x = out.m[0];
    double* y = out.m[1];
    double* z = out.m[2];
    scaleRow(x, 1.0 / std::sqrt(dot(x, x)));
    const double along = dot(y, x);
    for (int i = 0; i < 3; ++i) y[i] -= along * x[i];
    scaleRow(y, 1.0 / std::sqrt(dot(y, y)));
    // The third row from the other two keeps the turn a rotation, never a mirror.
    z[0] = x[1] * y[2] - x[2] * y[1];
    z[1] = x[2] * y[0] - x[0] * y[2];
    z[2] = x[0] * y[1] - x[1] * y[0];
    return out;
}

bool isCounterTurnOnly(const ViewTurn& view) {
    return view.spin == Spin::Tumble && view.up == kDefaultUpAxis && isIdentity(view.user);
}
