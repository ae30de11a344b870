#include "image/display_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/internal/pixel_test_support.h"
#include "image/rgba_block.h"

namespace {

using nImage8::cDisplayAreaFLOAT;

// Pixels of exactly width x height with no spare rows after them, so that any read or write past the image is caught
// by the address checker.
struct cPixels {
    cPixels(int32_t w, int32_t h, std::vector<cRGBAPixel> p)
        : pixels(std::move(p)), image(cRGBABlock::ConstructWrapping(pixels.data(), w, h, 1)) {}
    cPixels(int32_t w, int32_t h, cRGBAPixel fill) : cPixels(w, h, std::vector<cRGBAPixel>(size_t(w) * h, fill)) {}

    cRGBAPixel& At(int32_t x, int32_t y) { return pixels[size_t(y) * image.mWidth + x]; }
    int32_t Width() const { return image.mWidth; }
    int32_t Height() const { return image.mHeight; }

    std::vector<cRGBAPixel> pixels;
    cRGBABlock image;
};

cPixels RandomPixels(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 random(seed);
    return cPixels(w, h, RandomPremultiplied(random, w * h));
}

constexpr cRGBAPixel kSentinel{1, 2, 3, 250};

// Destination (x, y) maps to source (a x + b y + c, d x + e y + f).
cTransform2D Affine(double a, double b, double c, double d, double e, double f) {
    cTransform2D t;
    t.current.Set(a, b, c, d, e, f, 0, 0, 1);
    return t;
}

void DrawAll(const cTransform2D& t, cPixels& source, cPixels& destination, uint8_t bilinear, int32_t opacity = 256) {
    cDisplayAreaFLOAT::Draw(t, &source.image, &destination.image, 0, 0, destination.Width(), destination.Height(),
                            bilinear, opacity);
}

// Where a destination pixel's colour comes from under nearest sampling: false when it stays untouched.
using tNearestMap = std::function<bool(int32_t x, int32_t y, int32_t& sx, int32_t& sy)>;

struct cNearestCase {
    const char* name;
    double a, b, c, d, e, f;
    int32_t width, height; // destination
    int32_t x0, y0, n, m;  // drawn rectangle
    tNearestMap map;
};

// Nearest sampling over a 6 x 4 source: copies, zooms, flips, a quarter turn, shifts that leave parts untouched, the
// unit-step block copy beside the general path, and rectangles that reach past the destination.
TEST(DisplayArea, NearestSamplingMapsEveryPixel) {
    const cNearestCase cases[] = {
        {"identity", 1, 0, 0, 0, 1, 0, 6, 4, 0, 0, 6, 4,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = x, sy = y, true; }},
        {"identity sub-rectangle", 1, 0, 0, 0, 1, 0, 6, 4, 1, 1, 3, 2,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
             return sx = x, sy = y, x >= 1 && x < 4 && y >= 1 && y < 3;
         }},
        {"rectangle past the destination", 1, 0, 0, 0, 1, 0, 6, 4, -2, -1, 10, 10,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = x, sy = y, true; }},
        {"zoom 2", 0.5, 0, 0, 0, 0.5, 0, 12, 8, 0, 0, 12, 8,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = x / 2, sy = y / 2, true; }},
        {"zoom 0.5", 2, 0, 0, 0, 2, 0, 3, 2, 0, 0, 3, 2,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = 2 * x + 1, sy = 2 * y + 1, true; }},
        {"zoom 0.5, beyond the source", 2, 0, 0, 0, 2, 0, 5, 4, 0, 0, 5, 4,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = 2 * x + 1, sy = 2 * y + 1, x < 3 && y < 2; }},
        {"horizontal flip", -1, 0, 6, 0, 1, 0, 6, 4, 0, 0, 6, 4,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = 5 - x, sy = y, true; }},
        {"vertical flip (unit step)", 1, 0, 0, 0, -1, 4, 6, 4, 0, 0, 6, 4,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = x, sy = 3 - y, true; }},
        {"both flips", -1, 0, 6, 0, -1, 4, 6, 4, 0, 0, 6, 4,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = 5 - x, sy = 3 - y, true; }},
        {"quarter turn", 0, 1, 0, -1, 0, 4, 4, 6, 0, 0, 4, 6,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = y, sy = 3 - x, true; }},
        {"shift, unit step", 1, 0, -2.5, 0, 1, 1, 6, 4, 0, 0, 6, 4,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = x - 2, sy = y + 1, x >= 2 && y < 3; }},
        {"shift, general path", 1, 1e-9, -2.5, 0, 1, 1, 6, 4, 0, 0, 6, 4,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = x - 2, sy = y + 1, x >= 2 && y < 3; }},
        // The block copy starts from the first pixel's centre nudged by less than the general path's: a shift just
        // over half a pixel puts that start one column to the left.
        {"unit step start nudge", 1, 0, -0.500005, 0, 1, 0, 6, 4, 2, 0, 4, 4,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = x - 1, sy = y, x >= 2; }},
        {"general path nudge", 1, 1e-9, -0.500005, 0, 1, 0, 6, 4, 2, 0, 4, 4,
         [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { return sx = x, sy = y, x >= 2; }},
        {"all left of the source", 1, 0, -7, 0, 1, 0, 6, 4, 0, 0, 6, 4,
         [](int32_t, int32_t, int32_t&, int32_t&) { return false; }},
        {"all below the source", -1, 0, 6, 0, 1, 9, 6, 4, 0, 0, 6, 4,
         [](int32_t, int32_t, int32_t&, int32_t&) { return false; }},
        {"turned away from the source", 0, -1, -1, 1, 0, 0, 6, 4, 0, 0, 6, 4,
         [](int32_t, int32_t, int32_t&, int32_t&) { return false; }},
    };
    for (const cNearestCase& test : cases) {
        for (bool vector : {false, true}) {
            SCOPED_TRACE(testing::Message() << test.name << (vector ? " vector" : " plain"));
            cSwitchGuard guard;
            nOS::SetUseSSE(vector);
            cPixels source = RandomPixels(6, 4, 11);
            cPixels destination(test.width, test.height, kSentinel);
            cDisplayAreaFLOAT::Draw(Affine(test.a, test.b, test.c, test.d, test.e, test.f), &source.image,
                                    &destination.image, test.x0, test.y0, test.n, test.m, 0, 256);
            for (int32_t y = 0; y < test.height; ++y) {
                for (int32_t x = 0; x < test.width; ++x) {
                    int32_t sx = -1, sy = -1;
                    const bool drawn = test.map(x, y, sx, sy);
                    ASSERT_EQ(destination.At(x, y), drawn ? source.At(sx, sy) : kSentinel) << x << "," << y;
                }
            }
        }
    }
}

// Rows wide enough for the block copy's long steps (32 and 8 pixels, then a tail): at zoom 1, shifted by whole
// pixels, nearest sampling (with the vector steps and without) and the vector twin's bilinear sampling copy the
// source, whole and in part, and at full opacity and below it (where the copy is scaled afterwards, as the general
// path's pixels are). The plain bilinear routine truncates, so it is not a copy; bilinear points past the last
// centre mix two pixels.
TEST(DisplayArea, ZoomOneRowsCopyTheSource) {
    cPixels source = RandomPixels(203, 5, 31);
    for (const int32_t shift : {0, 3}) {
        for (const uint8_t bilinear : {uint8_t(0), uint8_t(1)}) {
            for (const bool vector : {false, true}) {
                if (bilinear != 0 && !vector) {
                    continue;
                }
                SCOPED_TRACE(testing::Message() << "shift " << shift << (bilinear != 0 ? " bilinear" : " nearest")
                                                << (vector ? " vector" : " plain"));
                cSwitchGuard guard;
                nOS::SetUseSSE(vector);
                cPixels whole(203, 5, kSentinel);
                DrawAll(Affine(1, 0, shift, 0, 1, 0), source, whole, bilinear);
                for (int32_t y = 0; y < 5; ++y) {
                    for (int32_t x = 0; x < 203; ++x) {
                        const bool on = x + shift < 203;
                        // Bilinear points past the last row's or column's centre mix it with the one before.
                        if (bilinear != 0 && on && (y == 4 || x + shift == 202)) {
                            continue;
                        }
                        ASSERT_EQ(whole.At(x, y), on ? source.At(x + shift, y) : kSentinel) << x << "," << y;
                    }
                }
                cPixels part(203, 5, kSentinel);
                cDisplayAreaFLOAT::Draw(Affine(1, 0, shift, 0, 1, 0), &source.image, &part.image, 5, 1, 171, 3,
                                        bilinear, 256);
                for (int32_t y = 0; y < 5; ++y) {
                    for (int32_t x = 0; x < 203; ++x) {
                        const bool drawn = x >= 5 && x < 176 && y >= 1 && y < 4;
                        ASSERT_EQ(part.At(x, y), drawn ? whole.At(x, y) : kSentinel) << x << "," << y;
                    }
                }
                // Below full opacity the copy is scaled as every drawn pixel is.
                cPixels faint(203, 5, kSentinel);
                DrawAll(Affine(1, 0, shift, 0, 1, 0), source, faint, bilinear, 100);
                std::vector<cRGBAPixel> expected(whole.pixels);
                for (int32_t y = 0; y < 5; ++y) {
                    ScaleSpanByOpacity(expected.data() + y * 203, 203 - shift, 100);
                }
                ASSERT_EQ(faint.pixels, expected);
            }
        }
    }
}

// Bilinear rows at unit step are copies whose pulled-in edge pixels are drawn apart (after the next row's copy) at
// full opacity, and at once below it: drawn whole on the pool, every pixel, the edges among them, is the one the
// faint draw gives before its scaling, and the one a draw of that row alone gives. Shifted and mirrored rows, on one
// thread and on four.
TEST(DisplayArea, CopiedRowsDrawTheirEdgesAsSingleRowsDo) {
    constexpr int32_t kWidth = 203, kHeight = 300;
    cPixels source = RandomPixels(kWidth, kHeight, 57);
    struct cView {
        const char* name;
        double a, c;
        int32_t drawn; // columns drawn from the left
    };
    const cView views[] = {{"unit", 1, 0, kWidth}, {"shifted", 1, 3, kWidth - 3}, {"mirrored", -1, kWidth, kWidth}};
    cSwitchGuard guard;
    nOS::SetUseSSE(true);
    for (const cView& view : views) {
        for (const int32_t threads : {1, 4}) {
            SCOPED_TRACE(testing::Message() << view.name << ", " << threads << " threads");
            nOS::SetProcessorOverride(threads);
            const cTransform2D t = Affine(view.a, 0, view.c, 0, 1, 0);
            cPixels whole(kWidth, kHeight, kSentinel);
            DrawAll(t, source, whole, 1);
            cPixels faint(kWidth, kHeight, kSentinel);
            DrawAll(t, source, faint, 1, 200);
            cPixels rows(kWidth, kHeight, kSentinel);
            for (int32_t y = 0; y < kHeight; ++y) {
                cDisplayAreaFLOAT::Draw(t, &source.image, &rows.image, 0, y, kWidth, 1, 1, 256);
            }
            nOS::SetProcessorOverride(0);
            std::vector<cRGBAPixel> expected(whole.pixels);
            for (int32_t y = 0; y < kHeight; ++y) {
                ScaleSpanByOpacity(expected.data() + y * kWidth, view.drawn, 200);
            }
            ASSERT_EQ(faint.pixels, expected);
            ASSERT_EQ(rows.pixels, whole.pixels);
        }
    }
}

struct cBilinearCase {
    const char* name;
    int32_t width, height; // source
    bool alongY;           // the gradient runs down the columns instead of along the rows
    int32_t outWidth, outHeight;
    int32_t x0; // first drawn column
};

// A two-step gradient (0 then 253, opaque grey) at zoom 2: the first column takes the first source column, the point
// a quarter pixel in takes a quarter of the step, points past the last centre take the mix halfway between the last
// two columns. The plain routine truncates from the pixel centre, the vector twin rounds from a centre nudged by
// 0.00001. Sources one pixel high (or wide) only have their one row (column) to read. Rows of four pixels and rows
// of fewer take different steps in the vector twin.
TEST(DisplayArea, BilinearGradientAtZoom2) {
    const cBilinearCase cases[] = {
        {"along x", 2, 2, false, 4, 4, 0}, {"along x, short rows", 2, 2, false, 4, 4, 1},
        {"along y", 2, 2, true, 4, 4, 0},  {"along y, short rows", 2, 2, true, 4, 4, 2},
        {"one row", 2, 1, false, 4, 2, 0}, {"one column", 1, 2, true, 2, 4, 0},
    };
    const uint8_t plain[4] = {0, 63, 126, 126};
    const uint8_t rounded[4] = {0, 63, 127, 127};
    for (const cBilinearCase& test : cases) {
        for (bool vector : {false, true}) {
            SCOPED_TRACE(testing::Message() << test.name << (vector ? " vector" : " plain"));
            cSwitchGuard guard;
            nOS::SetUseSSE(vector);
            const bool alongY = test.alongY;
            cPixels source(test.width, test.height, cRGBAPixel{0, 0, 0, 255});
            for (int32_t y = 0; y < test.height; ++y)
                for (int32_t x = 0; x < test.width; ++x)
                    if ((alongY ? y : x) == 1)
                        source.At(x, y) = cRGBAPixel{253, 253, 253, 255};
            cPixels destination(test.outWidth, test.outHeight, kSentinel);
            cDisplayAreaFLOAT::Draw(Affine(0.5, 0, 0, 0, 0.5, 0), &source.image, &destination.image, test.x0, 0,
                                    test.outWidth - test.x0, test.outHeight, 1, 256);
            for (int32_t y = 0; y < test.outHeight; ++y) {
                for (int32_t x = 0; x < test.outWidth; ++x) {
                    const uint8_t v = (vector ? rounded : plain)[alongY ? y : x];
                    ASSERT_EQ(destination.At(x, y), (x < test.x0 ? kSentinel : cRGBAPixel{v, v, v, 255}))
                        << x << "," << y;
                }
            }
        }
    }
}

// Over many transforms (zooms, flips, turns, shifts half off the source) and source shapes down to one pixel: a
// pixel is drawn when its centre maps clearly inside the source and left alone when it maps clearly outside; a
// uniform source gives its colour everywhere it draws. Sources have no spare rows, so a read past them is caught.
TEST(DisplayArea, DrawsExactlyThePixelsOverTheSource) {
    struct cShape {
        int32_t width, height;
    };
    const cShape shapes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {9, 5}};
    const double kPi = 3.14159265358979323846;
    const cRGBAPixel colour{30, 60, 90, 200};
    for (const cShape& shape : shapes) {
        const double w = shape.width, h = shape.height;
        struct cView {
            double zoom, angle, flip;
        };
        const cView views[] = {{1, 0, 1},    {4, 0, 1},  {0.37, 0, 1},   {1, 0, -1},
                               {2.5, 30, 1}, {1, 90, 1}, {0.7, 200, -1}, {3, -45, 1}};
        for (const cView& view : views) {
            // Centre the source in a 24 x 20 destination, zoomed and turned about the destination's centre; then
            // push it half off to the left.
            for (double shift : {0.0, 10.0}) {
                const double cs = std::cos(view.angle * kPi / 180) / view.zoom;
                const double sn = std::sin(view.angle * kPi / 180) / view.zoom;
                const double a = cs * view.flip, b = -sn, d = sn * view.flip, e = cs;
                const double cx = 12 + shift, cy = 10;
                const double c = w / 2 - (a * cx + b * cy), f = h / 2 - (d * cx + e * cy);
                const cTransform2D t = Affine(a, b, c, d, e, f);
                for (uint8_t bilinear : {0, 1}) {
                    for (bool vector : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << shape.width << "x" << shape.height << " zoom " << view.zoom << " angle "
                                     << view.angle << " flip " << view.flip << " shift " << shift << " bilinear "
                                     << int(bilinear) << (vector ? " vector" : " plain"));
                        cSwitchGuard guard;
                        nOS::SetUseSSE(vector);
                        cPixels source(shape.width, shape.height, colour);
                        cPixels destination(24, 20, kSentinel);
                        DrawAll(t, source, destination, bilinear);
                        for (int32_t y = 0; y < 20; ++y) {
                            for (int32_t x = 0; x < 24; ++x) {
                                const double px = a * (x + 0.5) + b * (y + 0.5) + c;
                                const double py = d * (x + 0.5) + e * (y + 0.5) + f;
                                const double margin = 0.01;
                                const bool in = px > margin && px < w - margin && py > margin && py < h - margin;
                                const bool out = px < -margin || px > w + margin || py < -margin || py > h + margin;
                                if (in)
                                    ASSERT_EQ(destination.At(x, y), colour) << x << "," << y;
                                else if (out)
                                    ASSERT_EQ(destination.At(x, y), kSentinel) << x << "," << y;
                                else
                                    ASSERT_TRUE(destination.At(x, y) == colour || destination.At(x, y) == kSentinel);
                            }
                        }
                    }
                }
            }
        }
    }
}

// Opacity below 255 scales the drawn pixels by opacity / 256, rounding down; 255 and 256 draw unchanged, 0 draws
// zero. Untouched pixels stay untouched.
TEST(DisplayArea, OpacityScalesDrawnPixels) {
    for (int32_t opacity : {0, 1, 128, 254, 255, 256}) {
        for (bool flip : {false, true}) {
            SCOPED_TRACE(testing::Message() << "opacity " << opacity << (flip ? " flipped" : ""));
            cPixels source = RandomPixels(9, 3, 21);
            cPixels destination(9, 4, kSentinel);
            const cTransform2D t = flip ? Affine(-1, 0, 9, 0, 1, 0) : Affine(1, 0, 0, 0, 1, 0);
            DrawAll(t, source, destination, 0, opacity);
            for (int32_t x = 0; x < 9; ++x) {
                for (int32_t y = 0; y < 3; ++y) {
                    const cRGBAPixel p = source.At(flip ? 8 - x : x, y);
                    auto scale = [&](uint8_t v) { return opacity >= 255 ? v : uint8_t((v * opacity) >> 8); };
                    ASSERT_EQ(destination.At(x, y), (cRGBAPixel{scale(p.b), scale(p.g), scale(p.r), scale(p.a)}))
                        << x << "," << y;
                }
                ASSERT_EQ(destination.At(x, 3), kSentinel);
            }
        }
    }
}

// The row's source points: four at a time in the vector twin, one at a time in the plain routine, the same bytes.
TEST(DisplayArea, SourceCoordinatesTwinsGiveTheFormula) {
    cPixels source(4, 4, kSentinel);
    cPixels destination(4, 4, kSentinel);
    struct cCase {
        float coefficients[6];
        float x, y;
    };
    const cCase cases[] = {
        {{2, 3, 4, 5, 6, 7}, 0.5f, 1.5f},
        {{0.8660254f, -0.5f, 13.37f, 0.5f, 0.8660254f, -7.25f}, 100.50001f, 37.50001f},
        {{-2.7027027f, 0, 1919.3f, 0, 2.7027027f, 0.1f}, 0.50001f, 1079.50001f},
    };
    for (const cCase& test : cases) {
        for (int32_t count : {1, 4, 11}) {
            std::vector<cDisplayAreaFLOAT::cPoint> outputs[2];
            for (bool vector : {false, true}) {
                cSwitchGuard guard;
                nOS::SetUseSSE(vector);
                cDisplayAreaFLOAT job(&source.image, &destination.image, 0, 0, 4, 4, 0, 256, test.coefficients);
                outputs[vector].resize(size_t(count) + 1, cDisplayAreaFLOAT::cPoint{-1, -1});
                job.SourceCoordinates(test.x, test.y, count, outputs[vector].data());
            }
            const float* k = test.coefficients;
            for (int32_t i = 0; i < count; ++i) {
                const float column = float(i) + test.x;
                const float ex = column * k[0] + (test.y * k[1] + k[2]);
                const float ey = column * k[3] + (test.y * k[4] + k[5]);
                for (const auto& out : outputs) {
                    EXPECT_EQ(out[i].x, ex) << i;
                    EXPECT_EQ(out[i].y, ey) << i;
                }
            }
            for (const auto& out : outputs)
                EXPECT_EQ(out[count].x, -1) << "written past the count";
        }
    }
    // Known values of the first case: (2i + 9.5, 5i + 18.5).
    cDisplayAreaFLOAT job(&source.image, &destination.image, 0, 0, 4, 4, 0, 256, cases[0].coefficients);
    cDisplayAreaFLOAT::cPoint points[6];
    job.SourceCoordinates(0.5f, 1.5f, 6, points);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(points[i].x, 2.0f * i + 9.5f);
        EXPECT_EQ(points[i].y, 5.0f * i + 18.5f);
    }
}

// A large turned and zoomed repaint over the worker pool: the twins draw the same pixels, within one step of each
// other on every byte (they differ only in rounding), and nearest sampling only ever writes source pixels.
TEST(DisplayArea, TwinsAgreeOnLargeTurnedRepaint) {
    cPixels source = RandomPixels(300, 200, 5);
    const double kPi = 3.14159265358979323846;
    const double cs = std::cos(30 * kPi / 180) / 1.3, sn = std::sin(30 * kPi / 180) / 1.3;
    const cTransform2D t = Affine(cs, -sn, 40, sn, cs, -60);
    cPixels plain(320, 240, kSentinel), vector(320, 240, kSentinel);
    {
        cSwitchGuard guard;
        nOS::SetUseSSE(false);
        DrawAll(t, source, plain, 1);
        nOS::SetUseSSE(true);
        DrawAll(t, source, vector, 1);
    }
    int32_t drawn = 0;
    for (size_t i = 0; i < plain.pixels.size(); ++i) {
        const cRGBAPixel p = plain.pixels[i], v = vector.pixels[i];
        ASSERT_EQ(p == kSentinel, v == kSentinel) << i;
        drawn += p == kSentinel ? 0 : 1;
        ASSERT_LE(std::abs(p.b - v.b), 1) << i;
        ASSERT_LE(std::abs(p.g - v.g), 1) << i;
        ASSERT_LE(std::abs(p.r - v.r), 1) << i;
        ASSERT_LE(std::abs(p.a - v.a), 1) << i;
    }
    EXPECT_GT(drawn, 30000);

    cPixels nearest(320, 240, kSentinel);
    DrawAll(t, source, nearest, 0);
    for (int32_t y = 0; y < 240; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            if (nearest.At(x, y) == kSentinel)
                continue;
            const double px = cs * (x + 0.5) - sn * (y + 0.5) + 40, py = sn * (x + 0.5) + cs * (y + 0.5) - 60;
            const int32_t sx = int32_t(std::floor(px)), sy = int32_t(std::floor(py));
            if (std::abs(px - std::round(px)) > 0.01 && std::abs(py - std::round(py)) > 0.01) {
                ASSERT_EQ(nearest.At(x, y), source.At(sx, sy)) << x << "," << y;
            }
        }
    }
}

// The rows are cut into runs by the number of participants (with a floor of pixels per run); every cut gives the
// bytes of one thread: views at zoom 1 (row copies), zoomed in (rows that reuse the row above or its source rows'
// mixes), zoomed out, mirrored and turned, with both samplings, at full and half opacity, over tall, square and wide
// rectangles that also reach past the source.
TEST(DisplayArea, AnyParticipantCountGivesTheOneThreadBytes) {
    cPixels source = RandomPixels(257, 193, 17);
    const double kPi = 3.14159265358979323846;
    const double cs = std::cos(30 * kPi / 180) / 1.3, sn = std::sin(30 * kPi / 180) / 1.3;
    const cTransform2D views[] = {Affine(1, 0, -13, 0, 1, 7),        Affine(0.4, 0, 3.3, 0, 0.4, 1.7),
                                  Affine(2.7, 0, -40, 0, 2.7, -30), Affine(-1, 0, 250, 0, 1, 0),
                                  Affine(cs, -sn, 40, sn, cs, -60)};
    struct cRectangle {
        int32_t n, m;
    };
    const cRectangle rectangles[] = {{40, 900}, {300, 500}, {1000, 37}};
    for (const cRectangle& rectangle : rectangles) {
        for (size_t view = 0; view < std::size(views); ++view) {
            for (uint8_t bilinear : {0, 1}) {
                for (int32_t opacity : {256, 128}) {
                    std::vector<cRGBAPixel> oneThread;
                    ForParticipantCounts([&](int32_t participants) {
                        cPixels destination(rectangle.n, rectangle.m, kSentinel);
                        DrawAll(views[view], source, destination, bilinear, opacity);
                        if (participants == 1) {
                            oneThread = destination.pixels;
                            return;
                        }
                        const size_t i = size_t(
                            std::mismatch(oneThread.begin(), oneThread.end(), destination.pixels.begin()).first -
                            oneThread.begin());
                        ASSERT_EQ(i, oneThread.size())
                            << rectangle.n << "x" << rectangle.m << " view " << view << " bilinear " << int(bilinear)
                            << " opacity " << opacity << " participants " << participants << " pixel "
                            << i % size_t(rectangle.n) << ", " << i / size_t(rectangle.n);
                    });
                }
            }
        }
    }
}

// The bilinear result of a point, pixel by pixel the straightforward way: the vector twin rounds from a corner nudged
// by 0.00001, the plain routine truncates; points near the edges are pulled in to where all four neighbours exist.
cRGBAPixel BilinearReference(const cPixels& source, cDisplayAreaFLOAT::cPoint p, bool vector) {
    const int32_t w = source.Width(), h = source.Height();
    p.x = std::fmin(std::fmax(p.x, 0.5f), std::max(float(w - 1), 0.5f));
    p.y = std::fmin(std::fmax(p.y, 0.5f), std::max(float(h - 1), 0.5f));
    const float u = p.x - (vector ? 0.49999f : 0.5f), v = p.y - (vector ? 0.49999f : 0.5f);
    const int32_t iu = int32_t(u), iv = int32_t(v);
    const float fx = u - float(iu), fy = v - float(iv);
    auto at = [&](int32_t x, int32_t y) {
        return reinterpret_cast<const uint8_t*>(&source.pixels[size_t(std::min(y, h - 1)) * w + std::min(x, w - 1)]);
    };
    const uint8_t *p00 = at(iu, iv), *p10 = at(iu + 1, iv), *p01 = at(iu, iv + 1), *p11 = at(iu + 1, iv + 1);
    uint8_t out[4];
    for (int32_t c = 0; c < 4; ++c) {
        const int32_t a00 = p00[c], a10 = p10[c], a01 = p01[c], a11 = p11[c];
        float value;
        if (vector) {
            const float top = float(a10) * fx + float(a00) * (1.0f - fx);
            const float bottom = float(a11) * fx + float(a01) * (1.0f - fx);
            value = std::nearbyint(top * (1.0f - fy) + bottom * fy);
        } else {
            value =
                (float(a11 + a00 - a10 - a01) * fx - float(a00) + float(a01)) * fy + float(a00) + float(a10 - a00) * fx;
        }
        out[c] = uint8_t(std::fmin(std::fmax(value, 0.0f), 255.0f));
    }
    return cRGBAPixel{out[0], out[1], out[2], out[3]};
}

// Checks every pixel of a destination after a bilinear draw of rectangle x0, y0, n, m through t: the formula's
// bytes (scaled by the opacity) where the pixel's point lies on the source, the sentinel elsewhere. Returns the number
// of drawn pixels (-1 after the first failure).
int32_t CheckBilinearFormula(const cPixels& source, const cPixels& destination, const cTransform2D& t, int32_t x0,
                             int32_t y0, int32_t n, int32_t m, int32_t opacity, bool vector) {
    const int32_t width = destination.Width(), height = destination.Height();
    const double* c = t.current.m;
    const float k[6] = {float(c[0]), float(c[1]), float(c[2]), float(c[3]), float(c[4]), float(c[5])};
    cPixels scratch(1, 1, kSentinel);
    cDisplayAreaFLOAT job(&source.image, &scratch.image, 0, 0, 1, 1, 1, 256, k);
    std::vector<cDisplayAreaFLOAT::cPoint> points(static_cast<size_t>(n));
    int32_t drawn = 0;
    for (int32_t y = 0; y < height; ++y) {
        job.SourceCoordinates(float(x0) + 0.50001f, float(y) + 0.50001f, n, points.data());
        for (int32_t x = 0; x < width; ++x) {
            cRGBAPixel expected = kSentinel;
            if (x >= x0 && x < x0 + n && y >= y0 && y < y0 + m) {
                const cDisplayAreaFLOAT::cPoint p = points[size_t(x - x0)];
                if (p.x >= 0 && p.x < float(source.Width()) && p.y >= 0 && p.y < float(source.Height())) {
                    expected = BilinearReference(source, p, vector);
                    if (opacity < 255) {
                        auto scale = [&](uint8_t b) { return uint8_t((b * opacity) >> 8); };
                        expected = {scale(expected.b), scale(expected.g), scale(expected.r), scale(expected.a)};
                    }
                    ++drawn;
                }
            }
            const cRGBAPixel got = destination.pixels[size_t(y) * size_t(width) + size_t(x)];
            EXPECT_EQ(got, expected) << "at " << x << "," << y;
            if (got != expected)
                return -1;
        }
    }
    return drawn;
}

// Bilinear repaints checked pixel by pixel against the straightforward formula, with both twins, on random sources
// of odd sizes: shifts by whole pixels, flips, and shifts by a fraction just below and just above where the vector
// twin copies the source pixels, on either side of a centre (one byte off would show on these contrasts); shears,
// turns and zooms, sources one pixel high or wide, rectangles of every length modulo 8, a rectangle whose rows go out
// in several runs (eight neighbouring pixels spanning up to about fourteen source pixels, or more, or running up
// to the source's right edge), and opacity. A pixel is drawn exactly when its point lies on the source.
TEST(DisplayArea, BilinearMatchesTheFormulaPixelByPixel) {
    struct cCase {
        const char* name;
        double a, b, c, d, e, f;
        int32_t sourceWidth, sourceHeight;
        int32_t x0, y0, n, m;
        int32_t opacity;
    };
    const double kPi = 3.14159265358979323846;
    const double cs = std::cos(30 * kPi / 180), sn = std::sin(30 * kPi / 180);
    const cCase cases[] = {
        {"identity", 1, 0, 0, 0, 1, 0, 37, 23, 0, 0, 45, 30, 256},
        {"whole-pixel shift", 1, 0, 5, 0, 1, -3, 37, 23, 0, 0, 45, 30, 256},
        {"negative shift", 1, 0, -7, 0, 1, 4, 37, 23, 0, 0, 45, 30, 256},
        {"mirrored", -1, 0, 37, 0, 1, 0, 37, 23, 0, 0, 45, 30, 256},
        {"mirrored and upside down, shifted", -1, 0, 40, 0, -1, 21, 37, 23, 0, 0, 45, 30, 256},
        {"fraction 0.0002 across", 1, 0, 0.0002, 0, 1, 0, 37, 23, 0, 0, 45, 30, 256},
        {"fraction 0.0003 across", 1, 0, 0.0003, 0, 1, 0, 37, 23, 0, 0, 45, 30, 256},
        {"fraction 0.004 across", 1, 0, 0.004, 0, 1, 0, 37, 23, 0, 0, 45, 30, 256},
        {"fraction -0.0002 across", 1, 0, -0.0002, 0, 1, 0, 37, 23, 0, 0, 45, 30, 256},
        {"fraction -0.004 across and down", 1, 0, -0.004, 0, 1, -0.004, 37, 23, 0, 0, 45, 30, 256},
        {"fraction 0.0002 down", 1, 0, 0, 0, 1, 0.0002, 37, 23, 0, 0, 45, 30, 256},
        {"fraction 0.0003 down", 1, 0, 0, 0, 1, 0.0003, 37, 23, 0, 0, 45, 30, 256},
        {"fraction -0.0002 down", 1, 0, 0, 0, 1, -0.0002, 37, 23, 0, 0, 45, 30, 256},
        {"half-pixel shift", 1, 0, 0.5, 0, 1, 0.25, 37, 23, 0, 0, 45, 30, 256},
        {"mirrored with a fraction", -1, 0, 37.0002, 0, 1, 0, 37, 23, 0, 0, 45, 30, 256},
        {"shear", 1, 0.5, -3, 0, 1, 0, 37, 23, 0, 0, 45, 30, 256},
        {"sub-rectangles with opacity", 1, 0, 2, 0, 1, 1, 37, 23, 3, 2, 29, 15, 100},
        {"short rows", 1, 0, 0, 0, 1, 0, 37, 23, 5, 0, 7, 23, 256},
        {"far from the origin", 1, 0, 1000, 0, 1, 0, 1500, 3, 0, 0, 600, 3, 256},
        {"one pixel high", 1, 0, 0, 0, 1, 0, 19, 1, 0, 0, 21, 2, 256},
        {"one pixel wide", 1, 0, 0, 0, 1, 0, 1, 9, 0, 0, 3, 11, 256},
        {"turned 30 degrees", cs, -sn, 8, sn, cs, -6, 37, 23, 0, 0, 45, 30, 256},
        {"zoomed out", 2.7027027, 0, 0.3, 0, 2.7027027, 0.1, 37, 23, 0, 0, 45, 30, 256},
        {"zoomed out by about two", 2.07, 0, 0.3, 0, 2.07, 0.2, 101, 67, 0, 0, 45, 30, 256},
        {"zoomed out by about two and mirrored", -1.93, 0, 99, 0, 1.93, 0.2, 101, 67, 0, 0, 45, 30, 256},
        {"zoomed in and mirrored", -0.37, 0, 20, 0, 0.37, 1, 37, 23, 0, 0, 45, 30, 256},
        {"zoomed in, rows in several runs over the workers", 0.37, 0, 3, 0, 0.37, 2, 120, 60, 0, 0, 300, 100, 256},
    };
    uint32_t seed = 60;
    for (const cCase& test : cases) {
        cPixels source = RandomPixels(test.sourceWidth, test.sourceHeight, ++seed);
        const int32_t width = test.x0 + test.n + 2, height = test.y0 + test.m + 1;
        ForPlainAndVector([&](bool vector) {
            SCOPED_TRACE(testing::Message() << test.name << (vector ? " vector" : " plain"));
            cPixels destination(width, height, kSentinel);
            const cTransform2D t = Affine(test.a, test.b, test.c, test.d, test.e, test.f);
            cDisplayAreaFLOAT::Draw(t, &source.image, &destination.image, test.x0, test.y0, test.n, test.m, 1,
                                    test.opacity);
            const int32_t drawn = CheckBilinearFormula(source, destination, t, test.x0, test.y0, test.n, test.m,
                                                       test.opacity, vector);
            EXPECT_GT(drawn, 0);
        });
    }
}

// Views at unit step across, on every participant count, checked pixel by pixel against the formula: rows that are
// copies of source rows (their edge pixels pulled in), rows mixed from two source rows whose columns still hit pixel
// centres (drawn right after a view with other columns, whose tables the thread still holds), columns between
// centres; whole-pixel and odd offsets, mirrored; rectangles that cover the destination past the source, start at odd
// places inside it, or are a few pixels wide.
TEST(DisplayArea, ZoomOneViewsMatchTheFormulaOnEveryParticipantCount) {
    cPixels source = RandomPixels(211, 157, 77);
    struct cView {
        const char* name;
        double a, c, e, f;
    };
    const cView views[] = {
        {"whole pixels", 1, 5, 1, -3},      {"whole pixels back", 1, -7, 1, 4},
        {"fraction across", 1, 0.3, 1, 0},  {"fraction down", 1, 0, 1, 0.0003},
        {"copies", 1, 3, 1, 0.0002},        {"mirrored, fraction down", -1, 200, 1, 0.0003},
        {"mirrored copies", -1, 211, 1, 0}, {"upside down, fraction across", 1, 0.7, -1, 150},
    };
    struct cRectangle {
        int32_t x0, y0, n, m;
    };
    const cRectangle rectangles[] = {{0, 0, 240, 180}, {3, 2, 151, 97}, {17, 5, 7, 160}};
    cSwitchGuard guard;
    nOS::SetUseSSE(true);
    for (const cView& view : views) {
        for (const cRectangle& r : rectangles) {
            ForParticipantCounts([&](int32_t participants) {
                SCOPED_TRACE(testing::Message() << view.name << ", rectangle " << r.x0 << "," << r.y0 << " " << r.n
                                                << "x" << r.m << ", participants " << participants);
                cPixels destination(240, 180, kSentinel);
                const cTransform2D t = Affine(view.a, 0, view.c, 0, view.e, view.f);
                cDisplayAreaFLOAT::Draw(t, &source.image, &destination.image, r.x0, r.y0, r.n, r.m, 1, 256);
                ASSERT_GT(CheckBilinearFormula(source, destination, t, r.x0, r.y0, r.n, r.m, 256, true), 0);
            });
        }
    }
}

// Views without turn or shear whose rows reach above and below the source, zoomed out, in, and upside down, on every
// participant count, with both samplings and both twins, checked pixel by pixel against the formula: every row whose
// points lie on the source is drawn and every other row is left alone. Two views (one upside down) put a row's y
// exactly on 0 (drawn) and another row's exactly on the source's height (not drawn); rectangles start at the
// destination's top and further down.
TEST(DisplayArea, RowsOverTheSourceAreDrawnOnEveryParticipantCount) {
    const int32_t sourceWidth = 57, sourceHeight = 40;
    cPixels source = RandomPixels(sourceWidth, sourceHeight, 91);
    // Row r's y is 0 when f = -(r + 0.50001) e, exactly in single precision for e = +-2.
    const double centre7 = double(float(7) + 0.50001f);
    const double centre30 = double(float(30) + 0.50001f);
    struct cView {
        const char* name;
        double a, c, e, f;
    };
    const cView views[] = {
        {"zoomed out by 2, row 7 on 0", 2, 0.3, 2, -2 * centre7},
        {"upside down at 2, row 30 on 0", 2, 0.3, -2, 2 * centre30},
        {"zoomed out to 0.37", 2.7027027, -5.1, 2.7027027, -33.3},
        {"zoomed out, mirrored", -1.93, 70, 1.93, -17.9},
        {"zoomed in", 0.4, 2.2, 0.4, -3.7},
        {"upside down, zoomed in", 0.6, 1.1, -0.6, 55.2},
    };
    struct cRectangle {
        int32_t x0, y0, n, m;
    };
    const cRectangle rectangles[] = {{0, 0, 48, 160}, {5, 9, 37, 120}};
    for (const cView& view : views) {
        const cTransform2D t = Affine(view.a, 0, view.c, 0, view.e, view.f);
        const double* k = t.current.m;
        const float coefficients[6] = {float(k[0]), float(k[1]), float(k[2]), float(k[3]), float(k[4]), float(k[5])};
        for (const cRectangle& r : rectangles) {
            for (uint8_t bilinear : {0, 1}) {
                ForPlainAndVector([&](bool vector) {
                    ForParticipantCounts([&](int32_t participants) {
                        SCOPED_TRACE(testing::Message()
                                     << view.name << ", rectangle " << r.x0 << "," << r.y0 << " " << r.n << "x" << r.m
                                     << (bilinear ? ", bilinear" : ", nearest") << (vector ? " vector" : " plain")
                                     << ", participants " << participants);
                        cPixels destination(r.x0 + r.n + 3, r.y0 + r.m + 2, kSentinel);
                        cDisplayAreaFLOAT::Draw(t, &source.image, &destination.image, r.x0, r.y0, r.n, r.m, bilinear,
                                                256);
                        if (bilinear != 0) {
                            ASSERT_GT(CheckBilinearFormula(source, destination, t, r.x0, r.y0, r.n, r.m, 256, vector),
                                      0);
                            return;
                        }
                        // Nearest sampling: the pixel under the point nudged by 0.00001.
                        cPixels scratch(1, 1, kSentinel);
                        const cDisplayAreaFLOAT job(&source.image, &scratch.image, 0, 0, 1, 1, 0, 256, coefficients);
                        std::vector<cDisplayAreaFLOAT::cPoint> points(size_t(r.n));
                        for (int32_t y = 0; y < destination.Height(); ++y) {
                            job.SourceCoordinates(float(r.x0) + 0.50001f, float(y) + 0.50001f, r.n, points.data());
                            for (int32_t x = 0; x < destination.Width(); ++x) {
                                cRGBAPixel expected = kSentinel;
                                if (x >= r.x0 && x < r.x0 + r.n && y >= r.y0 && y < r.y0 + r.m) {
                                    const cDisplayAreaFLOAT::cPoint p = points[size_t(x - r.x0)];
                                    if (p.x >= 0 && p.x < float(sourceWidth) && p.y >= 0 && p.y < float(sourceHeight))
                                        expected = source.At(std::min(int32_t(p.x + 0.00001f), sourceWidth - 1),
                                                             std::min(int32_t(p.y + 0.00001f), sourceHeight - 1));
                                }
                                ASSERT_EQ(destination.At(x, y), expected) << "at " << x << "," << y;
                            }
                        }
                    });
                });
            }
        }
    }
}

} // namespace

// Pictures of every shape seen at zoom 1, moved by whole pixels and clipped, drawn whole on every participant count,
// at full opacity and below it, checked pixel by pixel against the formula: rows that are copies (their last column
// pulled in to the mix halfway between the last two), the last row that mixes the last two rows, pictures one row
// high or one column wide (no copies: their one row or column is its own neighbour), two pixels and a few, and clips
// that cut the picture's last column or row away or keep only them.
TEST(DisplayArea, ZoomOnePicturesOfEveryShapeMatchTheFormula) {
    struct cShape {
        int32_t width, height;
    };
    const cShape shapes[] = {{1, 1}, {1, 37}, {45, 1}, {2, 2}, {3, 70}, {70, 3}, {97, 41}};
    struct cOffset {
        double c, f;
    };
    const cOffset offsets[] = {{0, 0}, {2, -3}, {-5, 4}};
    struct cClip {
        int32_t x0, y0, n, m; // n, m <= 0: to the destination's edge
    };
    const cClip clips[] = {{0, 0, 0, 0}, {1, 2, 0, 0}, {0, 0, 40, 20}, {44, 0, 1, 0}, {0, 40, 0, 1}, {6, 0, 1, 0}};
    cSwitchGuard guard;
    nOS::SetUseSSE(true);
    for (const cShape& shape : shapes) {
        cPixels source = RandomPixels(shape.width, shape.height, uint32_t(shape.width * 131 + shape.height));
        const int32_t width = shape.width + 9, height = shape.height + 9;
        for (const cOffset& offset : offsets) {
            const cTransform2D t = Affine(1, 0, offset.c, 0, 1, offset.f);
            for (const cClip& clip : clips) {
                const int32_t x0 = std::min(clip.x0, width - 1), y0 = std::min(clip.y0, height - 1);
                const int32_t n = clip.n > 0 ? clip.n : width - x0, m = clip.m > 0 ? clip.m : height - y0;
                for (const int32_t opacity : {256, 200}) {
                    ForParticipantCounts([&](int32_t participants) {
                        SCOPED_TRACE(testing::Message()
                                     << shape.width << "x" << shape.height << " moved " << offset.c << "," << offset.f
                                     << ", clip " << x0 << "," << y0 << " " << n << "x" << m << ", opacity "
                                     << opacity << ", participants " << participants);
                        cPixels destination(width, height, kSentinel);
                        cDisplayAreaFLOAT::Draw(t, &source.image, &destination.image, x0, y0, n, m, 1, opacity);
                        ASSERT_GE(CheckBilinearFormula(source, destination, t, x0, y0, n, m, opacity, true), 0);
                    });
                }
            }
        }
    }
}
