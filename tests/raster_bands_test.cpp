// Every drawer with its target cut to a band of rows: the band's rows get what drawing
// into the whole frame gives them, and nothing outside the band is read or written (the
// rows outside are poisoned under AddressSanitizer and must keep their clear values).
// Random faces and lines of every size, across every border and past 16-bit screen
// space, drawn one over another so that the depth test decides.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "raster/lines.h"
#include "raster/triangles.h"
#include "tests/raster_test_support.h"

namespace {

using raster_test::TestMap;
using raster_test::TestTarget;

// Numbers from a fixed seed: a new object repeats the same sequence, so a failing shape comes back
// on the next run. The order of calls is part of the result, and adding or moving one changes
// every shape after it.
class Random {
   public:
    // Both ends are included, and lo must not exceed hi.
    int32_t in(int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
    }
    // Small faces near the frame, large ones, ones anywhere in 16 bits; lines need both
    // ends inside the frame to draw, so most points lie there.
    ScreenPoint point(int kind, int32_t x0, int32_t y0) {
        // With kind drawn from 0 to 19, twelve in twenty shapes are small, five large, two wholly
        // inside the frame and one anywhere in 16 bits.
        if (kind < 12) return raster_test::at(x0 + in(-40, 40), y0 + in(-40, 40));
        if (kind < 17) return raster_test::at(in(-200, 1400), in(-200, 875));
        if (kind < 19) return raster_test::at(in(0, kFrameWidth - 1), in(0, kFrameHeight - 1));
        return raster_test::at(in(-32768, 32767), in(-32768, 32767));
    }
    // The kind and the centre are picked once for the three corners, so a small face stays small:
    // its corners are at most 80 pixels apart each way. The centre may lie 40 pixels outside the
    // frame, which gives faces that cross the borders.
    void corners(ScreenPoint p[3]) {
        const int kind = in(0, 19);
        const int32_t x0 = in(-40, kFrameWidth + 40), y0 = in(-40, kFrameHeight + 40);
        for (int k = 0; k < 3; ++k) p[k] = point(kind, x0, y0);
    }
    // Nine depths in ten fall in a narrow range, so that overlapping shapes pass and fail the
    // depth test against each other. The tenth may be any 16-bit value.
    int16_t depth() { return int16_t(in(0, 9) ? in(900, 1100) : in(-32768, 32767)); }
    uint16_t channel() { return uint16_t(in(0, 255)); }
    uint16_t coordinate() { return uint16_t(in(0, 511)); }
    // Steps of 1/256 at this size are exact in a float.
    float floatDepth() { return float(in(800, 1200)) + float(in(0, 255)) / 256.0f; }

   private:
    std::mt19937 rng_{2727};
};

constexpr int kShapes = 700;

// A drawer's shapes, made once from the seed so that every band draws the same ones.
using DrawAll = std::function<void(RenderTarget)>;

// The drawers' closures keep a reference to this object, so it must outlive every DrawAll made
// from it.
struct Maps {
    TestMap texture, highlight;
    std::vector<uint8_t> heights = std::vector<uint8_t>(kMapTexels);
    Maps() {
        // The product is shifted first and then cut to its low 8 bits: texel 100 gives 3700 >> 3 =
        // 462, stored as 206.
        for (int i = 0; i < kMapTexels; ++i) heights[std::size_t(i)] = uint8_t(i * 37 >> 3);
    }
};

// depthClear goes with the drawer because float depth and 16.16 depth start from different values.
// make uses up random numbers, so it is called once and its result is replayed for the whole frame
// and for each band.
struct Drawer {
    const char* name;
    uint32_t depthClear;
    std::function<DrawAll(Random&, const Maps&)> make;
};

// Builds all the vertices up front, three per shape: the corners first, then fill for each corner
// in turn. The returned closure does no random work, so each call draws the same shapes in the
// same order.
template <typename Vertex, typename Fill, typename Draw>
DrawAll shapes(Random& r, Fill fill, Draw draw) {
    std::vector<Vertex> v(kShapes * 3);
    for (int i = 0; i < kShapes; ++i) {
        ScreenPoint p[3];
        r.corners(p);
        for (int k = 0; k < 3; ++k) v[std::size_t(i * 3 + k)] = fill(p[k], r);
    }
    // v is captured by value, so the closure owns its vertices after this function has returned.
    return [v, draw](RenderTarget t) {
        for (int i = 0; i < kShapes; ++i) draw(&v[std::size_t(i * 3)], t);
    };
}

const Drawer kDrawers[] = {
    {"flat", kDepthClear16_16,
     [](Random& r, const Maps&) {
         return shapes<FlatVertex>(
             r,
             [](ScreenPoint p, Random& r) {
                 return FlatVertex{p, r.depth()};
             },
             [](const FlatVertex* v, RenderTarget t) {
                 // The colour comes from the first corner's depth, so shapes at different depths
                 // differ in colour and a wrong winner of the depth test shows in the pixels too.
                 drawFlatTriangle(v, uint32_t(v[0].z) * 2654435761u, t);
             });
     }},
    {"flat float depth", kDepthClearFloat,
     [](Random& r, const Maps&) {
         return shapes<FlatFloatVertex>(
             r,
             [](ScreenPoint p, Random& r) {
                 return FlatFloatVertex{p, r.floatDepth()};
             },
             [](const FlatFloatVertex* v, RenderTarget t) {
                 // Depths are positive and at most about 1201, so the product fits in 32 bits, and
                 // neighbouring depths 1/256 apart get colours 16 apart.
                 drawFlatTriangleFloatDepth(v, uint32_t(v[0].z * 4096.0f), t);
             });
     }},
    {"gouraud", kDepthClear16_16,
     [](Random& r, const Maps&) {
         return shapes<GouraudVertex>(
             r,
             [](ScreenPoint p, Random& r) {
                 // Braces evaluate the calls from left to right, so the seed alone settles which
                 // number goes into which field.
                 return GouraudVertex{p, r.depth(), r.channel(), r.channel(), r.channel()};
             },
             [](const GouraudVertex* v, RenderTarget t) { drawGouraudTriangle(v, t); });
     }},
    {"textured", kDepthClear16_16,
     [](Random& r, const Maps& m) {
         return shapes<TexturedVertex>(
             r,
             [](ScreenPoint p, Random& r) {
                 return TexturedVertex{p, r.depth(), r.coordinate(), r.coordinate()};
             },
             [&m](const TexturedVertex* v, RenderTarget t) {
                 drawTexturedTriangle(v, m.texture.data(), t);
             });
     }},
    {"gouraud textured", kDepthClear16_16,
     [](Random& r, const Maps& m) {
         return shapes<GouraudTexturedVertex>(
             r,
             [](ScreenPoint p, Random& r) {
                 return GouraudTexturedVertex{
                     p,           r.depth(),      r.channel(),   r.channel(),
                     r.channel(), r.coordinate(), r.coordinate()};
             },
             [&m](const GouraudTexturedVertex* v, RenderTarget t) {
                 drawGouraudTexturedTriangle(v, m.texture.data(), t);
             });
     }},
    {"bump, double texture", kDepthClear16_16,
     [](Random& r, const Maps& m) {
         return shapes<BumpVertex>(
             r,
             [](ScreenPoint p, Random& r) {
                 return BumpVertex{
                     p, r.depth(), r.coordinate(), r.coordinate(), r.coordinate(), r.coordinate()};
             },
             [&m](const BumpVertex* v, RenderTarget t) {
                 // Both drawers take the same vertex type, so the lowest bit of the first corner's
                 // depth picks one. The choice is fixed per shape and therefore the same in every
                 // band, and the two kinds draw over each other.
                 if (v[0].z & 1) {
                     drawBumpTriangle(v, m.highlight.data(), m.heights.data(), t);
                 } else {
                     drawDoubleTextureTriangle(v, m.highlight.data(), m.texture.data(), t);
                 }
             });
     }},
    {"bump and texture", kDepthClear16_16,
     [](Random& r, const Maps& m) {
         return shapes<BumpTextureVertex>(
             r,
             [](ScreenPoint p, Random& r) {
                 return BumpTextureVertex{p,
                                          r.depth(),
                                          r.coordinate(),
                                          r.coordinate(),
                                          r.coordinate(),
                                          r.coordinate(),
                                          r.coordinate(),
                                          r.coordinate()};
             },
             [&m](const BumpTextureVertex* v, RenderTarget t) {
                 drawBumpTextureTriangle(v, m.highlight.data(), m.heights.data(), m.texture.data(),
                                         t);
             });
     }},
    // Lines: each shape's first two corners, by rows, by columns and diagonal alike.
    {"gouraud line", kDepthClear16_16,
     [](Random& r, const Maps&) {
         // The third vertex is filled like the others but not drawn.
         return shapes<GouraudLineEnd>(
             r,
             [](ScreenPoint p, Random& r) {
                 return GouraudLineEnd{screenX(p),  screenY(p),  r.depth(),
                                       r.channel(), r.channel(), r.channel()};
             },
             [](const GouraudLineEnd* v, RenderTarget t) { drawGouraudLine(v[0], v[1], t); });
     }},
    {"textured line", kDepthClear16_16,
     [](Random& r, const Maps& m) {
         return shapes<TexturedLineEnd>(
             r,
             [](ScreenPoint p, Random& r) {
                 return TexturedLineEnd{screenX(p), screenY(p), r.depth(), r.coordinate(),
                                        r.coordinate()};
             },
             [&m](const TexturedLineEnd* v, RenderTarget t) {
                 drawTexturedLine(v[0], v[1], m.texture.data(), t);
             });
     }},
    {"plain line", kDepthClear16_16,
     [](Random& r, const Maps&) {
         return shapes<ScreenPoint>(
             r, [](ScreenPoint p, Random&) { return p; },
             [](const ScreenPoint* v, RenderTarget t) {
                 // Lines with an end outside the frame are left out here, so drawPlainLine gets
                 // only ends inside it.
                 if (!isFramePixel(v[0]) || !isFramePixel(v[1])) return;
                 // The band is handed on with the pixels, but no depth buffer is, so depth plays
                 // no part in which plain line ends up on top.
                 drawPlainLine(screenX(v[0]), screenY(v[0]), screenX(v[1]), screenY(v[1]),
                               {t.pixels, kFrameWidth, t.rows});
             });
     }},
};

// Bands of a split into seven, one-row bands at the top, the middle and the bottom, and
// the four rows at the bottom, where a group of four may run past the frame's last row.
const RowBand kBands[] = {{0, 96},    {96, 192}, {192, 289}, {289, 385}, {385, 482}, {482, 578},
                          {578, 675}, {0, 1},    {1, 2},     {337, 338}, {674, 675}, {671, 675}};

// Poisons the rows of `t` outside `band` for as long as it lives.
class RowsOutsidePoisoned {
   public:
    // The target must already be cleared, since clearing writes the rows that are poisoned from
    // here on.
    RowsOutsidePoisoned(TestTarget& t, RowBand band) : t_(t), band_(band) { poison(true); }
    // Lifts the poison so that the test can read the outside rows and compare them.
    ~RowsOutsidePoisoned() { poison(false); }

   private:
    void poison(bool on) {
        auto rows = [&](int first, int end) {
            // A band that starts at row 0 or ends at the frame's last row has nothing on that
            // side, and no row address is asked for there.
            if (end <= first) return;
            // Pixels and depths both take 4 bytes, so one size serves both buffers.
            const std::size_t bytes = std::size_t(end - first) * kFrameWidth * 4;
            if (on) {
                RASTER_TEST_POISON(t_.pixelRow(first), bytes);
                RASTER_TEST_POISON(t_.depthRow(first), bytes);
            } else {
                RASTER_TEST_UNPOISON(t_.pixelRow(first), bytes);
                RASTER_TEST_UNPOISON(t_.depthRow(first), bytes);
            }
        };
        // For the band {96, 192} these two calls cover rows 0 to 95 and 192 to the last.
        rows(0, band_.first);
        rows(band_.end, kFrameHeight);
    }
    TestTarget& t_;
    RowBand band_;
};

TEST(RasterBands, EveryDrawerGivesABandItsRowsOfTheWholeFrameAndNothingElse) {
    const Maps maps;
    constexpr uint32_t kClearPixel = 0x00123456u;
    for (const Drawer& drawer : kDrawers) {
        SCOPED_TRACE(drawer.name);
        // Made anew for each drawer, so its shapes do not depend on which drawers stand before it
        // in the table.
        Random random;
        const DrawAll draw = drawer.make(random, maps);
        // The reference picture, drawn once with the target's rows as TestTarget gives them; each
        // band is compared with it.
        TestTarget whole(kClearPixel, drawer.depthClear);
        draw(whole.target());
        TestTarget banded;
        for (const RowBand band : kBands) {
            banded.clear(kClearPixel, drawer.depthClear);
            {
                // The inner block ends the guard's life before the comparison, which reads the
                // rows outside the band as well.
                const RowsOutsidePoisoned guard(banded, band);
                RenderTarget t = banded.target();
                // The only difference from the whole drawing is this range of rows; the shapes and
                // the buffers' layout stay the same.
                t.rows = band;
                draw(t);
            }
            // One wrong pixel ends the search: the break leaves the row and the outer condition
            // stops the rows, so a bad band gives one message instead of thousands.
            int wrong = 0;
            for (int y = 0; y < kFrameHeight && wrong == 0; ++y) {
                const bool inside = y >= band.first && y < band.end;
                for (int x = 0; x < kFrameWidth; ++x) {
                    // Inside the band the whole frame's result is expected, outside it the clear
                    // values, so a missing row and a stray write both fail.
                    const uint32_t pixel = inside ? whole.pixel(x, y) : kClearPixel;
                    const int32_t depth = inside ? whole.depth(x, y) : int32_t(drawer.depthClear);
                    if (banded.pixel(x, y) == pixel && banded.depth(x, y) == depth) continue;
                    // end is one past the band, so the message prints end - 1: {0, 96} reads as
                    // 0..95.
                    ADD_FAILURE() << "band " << band.first << ".." << band.end - 1 << ": pixel ("
                                  << x << ", " << y << ")";
                    ++wrong;
                    break;
                }
            }
        }
        // Checked once after all the bands, so a failure here names the drawer through the trace
        // but not the band.
        EXPECT_TRUE(banded.guardsIntact());
    }
}

}  // namespace
