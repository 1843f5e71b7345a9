// How the model is turned beyond the frame counter's own turn: the spin, the file axis
// that points up and the user's turn. At their defaults a frame is turned by the
// counter's two angles alone, exactly as without them; only once something is set is one
// turn matrix formed per frame.
#pragma once

#include <cstdint>

// tumble: the counter's two-axis turn; turntable: about the up axis only, one turn in 256
// frames; still: the turntable held where it is (the counter does not advance).
enum class Spin : uint8_t { Tumble, Turntable, Still };
constexpr int kSpinCount = 3;

// The model file's axis that points up the screen, in the file's own axes (the readers
// store a file's (f0, f1, f2) as (x, y, z) = (f1, f2, f0), and screen y grows downwards).
// In the order U cycles them.
enum class UpAxis : uint8_t { PlusY, PlusZ, MinusY, MinusZ, PlusX, MinusX };
constexpr int kUpAxisCount = 6;
// The view every frame has always had: the file's -Z up, +Y to the right, looking along +X.
constexpr UpAxis kDefaultUpAxis = UpAxis::MinusZ;

// "+Y", "-Z" and so on.
const char* upAxisName(UpAxis up);
const char* spinName(Spin spin);

// A rotation of the mesh's coordinates, row by row: out = m in, each row dotted with the
// point in double.
struct TurnMatrix {
    double m[3][3];
};
constexpr TurnMatrix kIdentityTurn{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

TurnMatrix operator*(const TurnMatrix& a, const TurnMatrix& b);
bool isIdentity(const TurnMatrix& t);

// Turns the mesh so that `up` points up the screen. +Y and +Z show the model's front as
// glTF and 3DS files mean it (looking along -Z with +X to the right, along +Y with +X to
// the right); -Z is the identity.
TurnMatrix upAxisTurn(UpAxis up);
// About the screen's vertical axis by `aboutVertical` (positive moves the near side to
// the right, as a rightward drag does), then about its horizontal axis by
// `aboutHorizontal` (positive moves the near side up). Radians.
TurnMatrix screenTurn(double aboutVertical, double aboutHorizontal);
// The nearest rotation to `t` (its rows made orthonormal again), so that many small
// turns composed one after the other do not drift into a shear or a scale.
TurnMatrix orthonormalised(const TurnMatrix& t);

// What turns the model besides the frame counter.
struct ViewTurn {
    Spin spin = Spin::Tumble;
    UpAxis up = kDefaultUpAxis;
    TurnMatrix user = kIdentityTurn;  // the user's turn, in the screen's axes
};

// True when the frame is turned by the counter alone, as it always was.
bool isCounterTurnOnly(const ViewTurn& view);
