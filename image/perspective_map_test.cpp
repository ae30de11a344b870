#include "image/perspective_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "image/blending_modes.h"
#include "image/box_sampling.h"
#include "image/internal/pixel_test_support.h"
#include "image/mask_block.h"
#include "image/pixel_source.h"
#include "image/point_sampling.h"

namespace nImage8 {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const cRGBAPixel kMarker{1, 2, 3, 4};

// Every pixel distinct and opaque: blue x, green y, red 7x + 13y.
std::unique_ptr<cRGBABlock> Picture(int32_t width, int32_t height) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->At(x, y) = {uint8_t(x), uint8_t(y), uint8_t(7 * x + 13 * y), 255};
    return image;
}

std::unique_ptr<cRGBABlock> Filled(int32_t width, int32_t height, cRGBAPixel value) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->At(x, y) = value;
    return image;
}

// The destination pixels whose centre lies clearly inside the convex quadrilateral (more than `margin` from every
// edge) and those clearly outside; pixels within the margin are left out of the comparison.
int32_t Inside(const cPoint2D (&q)[4], double x, double y, double margin) {
    int32_t sign = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const cPoint2D a = q[i], b = q[(i + 1) & 3];
        const double cross = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / a.Distance(b);
        if (std::fabs(cross) <= margin)
            return -1;
        const int32_t s = cross > 0 ? 1 : 2;
        if (sign != 0 && s != sign)
            return 0;
        sign = s;
    }
    return 1;
}

TEST(PerspectiveMapTest, WholeImageOntoItsOwnRectangleIsAffineAndExact) {
    auto source = Picture(9, 7);
    for (int32_t selection : {0, 1, 2}) {
        auto destination = Filled(9, 7, kMarker);
        cPerspectiveWrappingPixel mapper(source.get(), destination.get(), {0, 0}, {9, 0}, {9, 7}, {0, 7}, 0, selection,
                                         kBlendCopy, 256, false);
        EXPECT_TRUE(mapper.IsAffine());
        EXPECT_EQ(mapper.FootprintX(), 1.0);
        EXPECT_EQ(mapper.FootprintY(), 1.0);
        for (int32_t y = 0; y < 7; ++y) {
            const bool written = selection == 0 || (selection == 1) == (y % 2 == 1);
            for (int32_t x = 0; x < 9; ++x)
                ASSERT_EQ(destination->At(x, y), written ? source->At(x, y) : kMarker)
                    << x << "," << y << " selection " << selection;
        }
    }
}

// A copying map samples each row straight into the destination, except onto its own source: there each row is
// read whole before it is written. Mirrored left to right, each row reads only its own row (bilinear at the row's
// centre weighs the next row by 0), so the picture mapped onto itself must equal it mapped from a copy; written while
// read, the right half would repeat the left. Both the image mapper (point sampled) and the pixel source mapper.
TEST(PerspectiveMapTest, CopyOntoItsOwnSourceReadsEachRowBeforeWritingIt) {
    const cPoint2D quads[][4] = {{{32, 0}, {0, 0}, {0, 22}, {32, 22}}};
    for (const auto& q : quads) {
        for (int32_t kind = 0; kind < 2; ++kind) {
            auto own = Picture(32, 22);
            auto copy = Picture(32, 22);
            auto expected = Picture(32, 22);
            if (kind == 0) {
                cPerspectiveWrappingPixel(own.get(), own.get(), q[0], q[1], q[2], q[3], 0, 0, kBlendCopy, 256, false);
                cPerspectiveWrappingPixel(copy.get(), expected.get(), q[0], q[1], q[2], q[3], 0, 0, kBlendCopy, 256,
                                          false);
            } else {
                cPixelSourceRGBABilinear ownSource(own.get());
                cPixelSourceRGBABilinear copySource(copy.get());
                cPerspectiveWrappingPixelSource(&ownSource, own.get(), q[0], q[1], q[2], q[3], 0, 0, kBlendCopy, 256,
                                                false, false);
                cPerspectiveWrappingPixelSource(&copySource, expected.get(), q[0], q[1], q[2], q[3], 0, 0, kBlendCopy,
                                                256, false, false);
            }
            for (int32_t y = 0; y < 22; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    ASSERT_EQ(own->At(x, y), expected->At(x, y)) << "kind " << kind << " at " << x << "," << y;
        }
    }
}

// The rows are cut into bands by the number of participants; every cut gives the bytes of one thread: point and
// area samples, a pixel source, a tiled plane, copies straight into the destination and blends through a row,
// every row or every other one, with and without clearing outside, over tall, square and wide destinations with
// quadrilaterals inside them and reaching past them.
TEST(PerspectiveMapTest, AnyParticipantCountGivesTheOneThreadBytes) {
    const auto source = RandomImageOf(61, 47, 23);
    cPixelSourceRGBABilinear pixelSource(source.get());
    struct cSize {
        int32_t width, height;
    };
    const cSize sizes[] = {{61, 419}, {300, 220}, {900, 17}};
    // Corners as fractions of the destination's width and height.
    const cPoint2D quads[][4] = {{{0.27, 0.08}, {0.73, 0.08}, {0.98, 0.94}, {0.02, 0.94}},
                                 {{0.16, 0.06}, {0.89, 0.24}, {0.83, 0.93}, {0.1, 0.74}},
                                 {{-0.2, -0.3}, {0.9, 0.1}, {1.3, 1.2}, {0.2, 0.8}}};
    for (const cSize& size : sizes) {
        const auto background = RandomImageOf(size.width, size.height, 5);
        for (const auto& quad : quads) {
            cPoint2D p[4];
            for (int32_t i = 0; i < 4; ++i)
                p[i] = {quad[i].x * size.width, quad[i].y * size.height};
            for (int32_t kind = 0; kind < 6; ++kind) {
                for (int32_t selection : {0, 1}) {
                    std::vector<cRGBAPixel> oneThread;
                    ForParticipantCounts([&](int32_t participants) {
                        cRGBABlock destination = cRGBABlock::CopyConstruct(*background);
                        cRGBABlock* d = &destination;
                        switch (kind) {
                        case 0: // points, copied
                            cPerspectiveWrappingPixel(source.get(), d, p[0], p[1], p[2], p[3], 0, selection,
                                                      kBlendCopy, 256, false);
                            break;
                        case 1: // areas, blended, cleared outside
                            cPerspectiveWrappingPixel(source.get(), d, p[0], p[1], p[2], p[3], 1, selection,
                                                      kBlendMultiply, 200, true);
                            break;
                        case 2: // fine-line areas, copied
                            cPerspectiveWrappingPixel(source.get(), d, p[0], p[1], p[2], p[3], 2, selection,
                                                      kBlendCopy, 256, false);
                            break;
                        case 3: // a bilinear pixel source, copied
                            cPerspectiveWrappingPixelSource(&pixelSource, d, p[0], p[1], p[2], p[3], 0, selection,
                                                            kBlendCopy, 256, false, false);
                            break;
                        case 4: // a tiled pixel source, blended
                            cPerspectiveWrappingPixelSource(&pixelSource, d, p[0], p[1], p[2], p[3], 0, selection,
                                                            kBlendMultiply, 256, false, true);
                            break;
                        default: // a tiled plane of point samples
                            cPerspectiveWrappingPixelTile(source.get(), d, p[0], p[1], p[2], p[3], 0, selection,
                                                          kBlendCopy, 256, 3);
                            break;
                        }
                        const cRGBAPixel* pixels = d->Pixels();
                        if (participants == 1) {
                            oneThread.assign(pixels, pixels + size_t(size.width) * size_t(size.height));
                            return;
                        }
                        const size_t i = size_t(std::mismatch(oneThread.begin(), oneThread.end(), pixels).first -
                                                oneThread.begin());
                        ASSERT_EQ(i, oneThread.size())
                            << size.width << "x" << size.height << " corner " << p[0].x << "," << p[0].y << " kind "
                            << kind << " selection " << selection << " participants " << participants << " pixel "
                            << i % size_t(size.width) << ", " << i / size_t(size.width);
                    });
                }
            }
        }
    }
}

TEST(PerspectiveMapTest, ReversedCornersShowThePictureMirrored) {
    auto source = Picture(6, 4);
    auto destination = Filled(6, 4, kMarker);
    cPerspectiveWrappingPixel(source.get(), destination.get(), {6, 0}, {0, 0}, {0, 4}, {6, 4}, 0, 0, kBlendCopy, 256,
                              false);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            ASSERT_EQ(destination->At(x, y), source->At(5 - x, y)) << x << "," << y;
}

// A projective destination, point sampled: every pixel whose centre is inside takes the source pixel at the
// truncated mapped centre; every pixel outside is left alone.
TEST(PerspectiveMapTest, ProjectiveMappingMatchesABruteForceReference) {
    auto source = Picture(20, 16);
    const struct {
        const char* name;
        cPoint2D corners[4];
        cPoint2D area[4];
    } cases[] = {
        {"trapezoid", {{10.3, 2.2}, {25.6, 2.2}, {37.1, 27.4}, {1.2, 27.4}}, {{0, 0}, {20, 0}, {20, 16}, {0, 16}}},
        {"general", {{3.3, 5.1}, {33.7, 1.4}, {28.2, 30.6}, {7.9, 24.3}}, {{0, 0}, {20, 0}, {20, 16}, {0, 16}}},
        {"part of the source",
         {{2.1, 3.3}, {30.4, 6.2}, {36.2, 29.1}, {0.4, 26.2}},
         {{4, 2}, {15, 3}, {14, 12}, {5, 13}}},
        {"clipped by the image",
         {{-10.2, -5.3}, {50.4, 2.7}, {30.3, 45.2}, {-4.1, 20.9}},
         {{0, 0}, {20, 0}, {20, 16}, {0, 16}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto destination = Filled(40, 32, kMarker);
        const cPoint2D(&p)[4] = c.corners;
        const cPoint2D(&s)[4] = c.area;
        cPerspectiveWrappingPixel mapper(source.get(), destination.get(), s[0], s[1], s[2], s[3], p[0], p[1], p[2],
                                         p[3], 0, 0, kBlendCopy, 256, false);
        EXPECT_FALSE(mapper.IsAffine());
        cProjectiveMatrix m;
        QuadToQuad(m, p, s);
        int32_t compared = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const int32_t inside = Inside(p, x + 0.5, y + 0.5, 1e-4);
                if (inside < 0)
                    continue;
                ++compared;
                cRGBAPixel expected = kMarker;
                cPoint2D at;
                if (inside == 1) {
                    ASSERT_TRUE(m.MapPoint({x + 0.5, y + 0.5}, at));
                    expected = at.x >= 0 && at.x < 20 && at.y >= 0 && at.y < 16
                                   ? source->At(int32_t(at.x), int32_t(at.y))
                                   : cRGBAPixel{};
                }
                ASSERT_EQ(destination->At(x, y), expected) << x << "," << y;
            }
        EXPECT_GT(compared, 1200);
    }
}

// The x extent of the quadrilateral within the band y0 <= y <= y1, by clipping it to the band; false when they miss.
bool BandExtent(const cPoint2D (&q)[4], double y0, double y1, double& least, double& greatest) {
    std::vector<cPoint2D> polygon(q, q + 4);
    auto clip = [&](double limit, bool keepBelow) {
        std::vector<cPoint2D> out;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const cPoint2D a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            const bool inA = keepBelow ? a.y <= limit : a.y >= limit;
            const bool inB = keepBelow ? b.y <= limit : b.y >= limit;
            if (inA)
                out.push_back(a);
            if (inA != inB)
                out.push_back({a.x + (limit - a.y) * (b.x - a.x) / (b.y - a.y), limit});
        }
        polygon = out;
    };
    clip(y0, false);
    clip(y1, true);
    if (polygon.empty())
        return false;
    least = greatest = polygon[0].x;
    for (const cPoint2D& p : polygon) {
        least = std::min(least, p.x);
        greatest = std::max(greatest, p.x);
    }
    return true;
}

// Anti-aliased projective mapping: every pixel the quadrilateral touches takes the box average over the bounding box
// of its four mapped corners; every other pixel is left alone. The affine case steps one box along each row.
TEST(PerspectiveMapTest, AreaSamplesMatchABruteForceReference) {
    auto source = Picture(20, 16);
    const cPoint2D whole[4] = {{0, 0}, {20, 0}, {20, 16}, {0, 16}};
    const struct {
        const char* name;
        cPoint2D corners[4];
    } cases[] = {
        {"trapezoid", {{10.3, 2.2}, {25.6, 2.7}, {37.1, 27.4}, {1.2, 26.6}}},
        {"shrunk", {{3.3, 5.1}, {13.7, 4.4}, {12.2, 13.6}, {4.9, 12.3}}},
        {"clipped by the image", {{-10.2, -5.3}, {50.4, 2.7}, {30.3, 45.2}, {-4.1, 20.9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto destination = Filled(40, 32, kMarker);
        const cPoint2D(&p)[4] = c.corners;
        cPerspectiveWrappingPixel(source.get(), destination.get(), whole[0], whole[1], whole[2], whole[3], p[0], p[1],
                                  p[2], p[3], 1, 0, kBlendCopy, 256, false);
        cProjectiveMatrix m;
        QuadToQuad(m, p, whole);
        auto mapped = [&](double x, double y) {
            cPoint2D out(0, 0);
            m.MapPoint({x, y}, out);
            return out;
        };
        for (int32_t y = 0; y < 32; ++y) {
            double least = 0, greatest = -1;
            const bool touched = BandExtent(p, y, y + 1, least, greatest);
            for (int32_t x = 0; x < 40; ++x) {
                cRGBAPixel expected = kMarker;
                if (touched && x >= std::floor(least) && x <= std::floor(greatest)) {
                    const cPoint2D k[4] = {mapped(x, y), mapped(x, y + 1), mapped(x + 1, y), mapped(x + 1, y + 1)};
                    const double left = std::min({k[0].x, k[1].x, k[2].x, k[3].x});
                    const double right = std::max({k[0].x, k[1].x, k[2].x, k[3].x});
                    const double top = std::min({k[0].y, k[1].y, k[2].y, k[3].y});
                    const double bottom = std::max({k[0].y, k[1].y, k[2].y, k[3].y});
                    expected = SampleBoxAverage(source.get(), (left + right) * 0.5, (top + bottom) * 0.5, right - left,
                                                bottom - top);
                }
                ASSERT_EQ(destination->At(x, y), expected) << x << "," << y;
            }
        }
    }
    // Affine, half size: one box of 2 x 2 source pixels per destination pixel, stepped along the row.
    auto destination = Filled(12, 10, kMarker);
    cPerspectiveWrappingPixel mapper(source.get(), destination.get(), {1, 1}, {11, 1}, {11, 9}, {1, 9}, 1, 0,
                                     kBlendCopy, 256, false);
    ASSERT_TRUE(mapper.IsAffine());
    EXPECT_DOUBLE_EQ(mapper.FootprintX(), 2.0);
    EXPECT_DOUBLE_EQ(mapper.FootprintY(), 2.0);
    for (int32_t y = 1; y < 9; ++y)
        for (int32_t x = 1; x < 11; ++x) {
            const cRGBAPixel expected = SampleBoxAverage(source.get(), 2 * (x - 1) + 1.0, 2 * (y - 1) + 1.0, 2, 2);
            const cRGBAPixel got = destination->At(x, y);
            ASSERT_NEAR(got.b, expected.b, 1) << x << "," << y;
            ASSERT_NEAR(got.g, expected.g, 1) << x << "," << y;
            ASSERT_NEAR(got.r, expected.r, 1) << x << "," << y;
            ASSERT_EQ(got.a, 255) << x << "," << y;
        }
    EXPECT_EQ(destination->At(0, 5), kMarker);
    EXPECT_EQ(destination->At(5, 0), kMarker);
}

// Motion between two placements smears the picture along the way; with the corners tested first, a destination
// that would make the scales divide by nothing draws nothing (above).
TEST(PerspectiveMapTest, MotionBlurAveragesAlongTheMotion) {
    auto source = std::make_unique<cRGBABlock>(16, 8);
    for (int32_t y = 0; y < 8; ++y)
        source->At(8, y) = {200, 200, 200, 255};
    auto destination = Filled(16, 8, kMarker);
    // The picture moves 6 pixels to the left from start to end.
    cPerspectiveWrappingMotionBlur(source.get(), destination.get(), {0, 0}, {16, 0}, {16, 8}, {0, 8}, {6, 0}, {22, 0},
                                   {22, 8}, {6, 8}, {0, 0}, {16, 0}, {16, 8}, {0, 8}, 0);
    int32_t lit = 0;
    for (int32_t x = 0; x < 16; ++x) {
        const cRGBAPixel pixel = destination->At(x, 4);
        EXPECT_LT(pixel.a, 255) << "a one-pixel line smeared over six is faint everywhere: " << x;
        lit += pixel.a > 0;
    }
    EXPECT_GE(lit, 5) << "the line is spread along the motion";
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_NE(destination->At(x, y), kMarker) << "the box is replaced whole: " << x << "," << y;
}

// The corner test: collinear, crossed, coincident or non-numeric corners draw nothing, even with clear outside.
TEST(PerspectiveMapTest, DegenerateDestinationsDrawNothing) {
    auto source = Picture(8, 8);
    const struct {
        const char* name;
        cPoint2D corners[4];
    } cases[] = {
        {"three collinear", {{0, 0}, {4, 0}, {8, 0}, {2, 8}}},
        {"all on a line", {{0, 0}, {2, 2}, {4, 4}, {6, 6}}},
        {"one point", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}},
        {"two corners equal", {{0, 0}, {8, 0}, {8, 0}, {0, 8}}},
        {"bow tie", {{0, 0}, {8, 0}, {0, 8}, {8, 8}}},
        {"not convex", {{0, 0}, {8, 0}, {2, 2}, {0, 8}}},
        {"not a number", {{0, 0}, {8, kNaN}, {8, 8}, {0, 8}}},
        {"infinite", {{0, 0}, {kInf, 0}, {8, 8}, {0, 8}}},
        {"huge", {{-1e300, -1e300}, {1e300, -1e300}, {1e300, 1e300}, {-1e300, 1e300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cPoint2D(&p)[4] = c.corners;
        for (int32_t antiAliasing : {0, 1}) {
            auto destination = Filled(10, 10, kMarker);
            cPerspectiveWrappingPixel(source.get(), destination.get(), p[0], p[1], p[2], p[3], antiAliasing, 0,
                                      kBlendCopy, 256, true);
            cPerspectiveWrappingPixelTile(source.get(), destination.get(), p[0], p[1], p[2], p[3], antiAliasing, 0,
                                          kBlendCopy, 256, 3);
            cPixelSourceRGBABilinear pixels(source.get());
            cPerspectiveWrappingPixelSource(&pixels, destination.get(), p[0], p[1], p[2], p[3], antiAliasing, 0,
                                            kBlendCopy, 256, true, true);
            cPerspectiveWrappingMotionBlur(source.get(), destination.get(), {0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 0},
                                           {10, 0}, {10, 8}, {2, 8}, p[0], p[1], p[2], p[3], 0);
            for (int32_t y = 0; y < 10; ++y)
                for (int32_t x = 0; x < 10; ++x)
                    ASSERT_EQ(destination->At(x, y), kMarker) << x << "," << y;
        }
    }
}

TEST(PerspectiveMapTest, ClearOutsideMakesEverythingElseTransparent) {
    auto source = Filled(4, 4, {50, 60, 70, 255});
    auto destination = Filled(12, 10, kMarker);
    cPerspectiveWrappingPixel(source.get(), destination.get(), {2, 3}, {6, 3}, {6, 7}, {2, 7}, 0, 0, kBlendCopy, 256,
                              true);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
            ASSERT_EQ(destination->At(x, y), (inside ? cRGBAPixel{50, 60, 70, 255} : cRGBAPixel{})) << x << "," << y;
        }
}

// A trapezoid narrowing upwards, tiled: its side edges meet at height 20 - 40 / 3 = 6.67, so rows whose centre is
// above that lie beyond the horizon and stay untouched; every row below is written across the whole width.
TEST(PerspectiveMapTest, TiledPlaneStopsAtTheHorizon) {
    auto source = Picture(4, 4);
    for (int32_t antiAliasing : {0, 1}) {
        auto destination = Filled(16, 24, kMarker);
        cPerspectiveWrappingPixelTile(source.get(), destination.get(), {6, 10}, {10, 10}, {16, 20}, {0, 20},
                                      antiAliasing, 0, kBlendCopy, 256, 3);
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                if (y <= 6)
                    ASSERT_EQ(destination->At(x, y), kMarker) << x << "," << y << " aa " << antiAliasing;
                else
                    ASSERT_EQ(destination->At(x, y).a, 255) << x << "," << y << " aa " << antiAliasing;
            }
        // Inside the quadrilateral the tiles line up with its corners.
        if (antiAliasing == 0) {
            EXPECT_EQ(destination->At(0, 19), source->At(0, 3));
            EXPECT_EQ(destination->At(15, 19), source->At(3, 3));
        }
    }
}

TEST(PerspectiveMapTest, TileModesRepeatAlongTheirAxesOnly) {
    auto source = Picture(4, 4);
    // The source square drawn at 2x: destination pixel (x, y) reads source position ((x + 0.5 - 8) / 2, ...),
    // truncated toward zero, wrapped along the tiled axes and transparent beyond the source along the others.
    const struct {
        int32_t mode;
        bool across, down;
    } cases[] = {{1, true, false}, {2, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        auto destination = Filled(24, 24, kMarker);
        cPerspectiveWrappingPixelTile(source.get(), destination.get(), {8, 8}, {16, 8}, {16, 16}, {8, 16}, 0, 0,
                                      kBlendCopy, 256, c.mode);
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                const int32_t tx = int32_t(std::trunc((x + 0.5 - 8) / 2)), ty = int32_t(std::trunc((y + 0.5 - 8) / 2));
                const bool inX = tx >= 0 && tx < 4, inY = ty >= 0 && ty < 4;
                cRGBAPixel expected{};
                if ((inX || c.across) && (inY || c.down))
                    expected = source->At((tx % 4 + 4) % 4, (ty % 4 + 4) % 4);
                ASSERT_EQ(destination->At(x, y), expected) << x << "," << y << " mode " << c.mode;
            }
    }
}

TEST(PerspectiveMapTest, PixelSourceKindTakesTheSourcesSamples) {
    auto source = Picture(5, 5);
    // A tiling pixel source on a tiled plane covers the whole affine destination with repeats.
    cPixelSourceRGBANearestPointTile tile(source.get());
    auto destination = Filled(15, 10, kMarker);
    cPerspectiveWrappingPixelSource(&tile, destination.get(), {5, 5}, {10, 5}, {10, 10}, {5, 10}, 0, 0, kBlendCopy, 256,
                                    false, true);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 15; ++x)
            ASSERT_EQ(destination->At(x, y), source->At(x % 5, y % 5)) << x << "," << y;
    // Half opacity through the span kernel: the colour paint mode over transparent gives half the source.
    auto half = std::make_unique<cRGBABlock>(5, 5);
    cPixelSourceRGBANearestPoint nearest(source.get());
    cPerspectiveWrappingPixelSource(&nearest, half.get(), {0, 0}, {5, 0}, {5, 5}, {0, 5}, 0, 0, kBlendColor, 128, false,
                                    false);
    EXPECT_NEAR(half->At(4, 4).a, 128, 1);
    EXPECT_NEAR(half->At(4, 4).b, 2, 1);
}

// A bilinear source that reads one point at a time, through the per-point path of every batch read.
class cOnePointBilinear : public cPixelSourceRGBA {
public:
    explicit cOnePointBilinear(const cRGBABlock* image) : cPixelSourceRGBA(image) {}
    cRGBAPixel Sample(double x, double y) override { return SampleBilinear(mImage, x, y); }
    cRGBAPixel SampleFiltered(double x, double y, double, double) override { return Sample(x, y); }
};

// Projective rows read as one batch give the bytes of one point read per pixel, in both processor modes, for random
// quadrilaterals that run partly outside the destination and partly outside the source area.
TEST(PerspectiveMapTest, BatchedBilinearRowsMatchPointReads) {
    cSwitchGuard guard;
    auto source = RandomImageOf(23, 17, 11);
    cPixelSourceRGBABilinear batched(source.get());
    cOnePointBilinear single(source.get());
    std::mt19937 random(8);
    std::uniform_real_distribution<double> jitter(-9.0, 9.0);
    for (bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        int32_t projective = 0;
        for (int32_t round = 0; round < 60; ++round) {
            const cPoint2D p[4] = {{4 + jitter(random), 3 + jitter(random)},
                                   {40 + jitter(random), 2 + jitter(random)},
                                   {44 + jitter(random), 30 + jitter(random)},
                                   {1 + jitter(random), 34 + jitter(random)}};
            const cPoint2D s[4] = {{-3, -2}, {26, 1}, {24, 20}, {0, 18}};
            const bool clear = round % 2 == 0;
            auto expected = Filled(42, 36, kMarker);
            auto actual = Filled(42, 36, kMarker);
            cPerspectiveWrappingPixelSource reference(&single, expected.get(), s[0], s[1], s[2], s[3], p[0], p[1], p[2],
                                                      p[3], 0, 0, kBlendCopy, 256, clear, false);
            cPerspectiveWrappingPixelSource(&batched, actual.get(), s[0], s[1], s[2], s[3], p[0], p[1], p[2], p[3], 0,
                                            0, kBlendCopy, 256, clear, false);
            projective += reference.IsAffine() ? 0 : 1;
            for (int32_t y = 0; y < 36; ++y)
                for (int32_t x = 0; x < 42; ++x)
                    ASSERT_EQ(actual->At(x, y), expected->At(x, y))
                        << x << "," << y << " round " << round << (vector ? " vector" : " plain");
        }
        EXPECT_GT(projective, 50);
    }
}

// The row positions of the projective rows are MapPoint's to the bit, on random matrices and on rows that cross the
// horizon (centres that do not map repeat the last one that did), with odd and even counts.
TEST(PerspectiveMapTest, RowPositionsAreMapPointsOwn) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> entry(-2.0, 2.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int32_t round = 0; round < 200; ++round) {
        cProjectiveMatrix m;
        m.m00 = entry(random), m.m01 = entry(random), m.m10 = entry(random), m.m11 = entry(random);
        m.m20 = entry(random) * 100, m.m21 = entry(random) * 100;
        // Small projective terms put the horizon (W = 0) inside some rows.
        m.m02 = entry(random) * 0.01, m.m12 = entry(random) * 0.01, m.m22 = entry(random);
        if (round % 50 == 1)
            m.m20 = nan;
        // W, then X alone, then Y alone beyond the largest double.
        if (round % 50 == 2)
            m.m02 = 1e308, m.m00 = 1e308;
        if (round % 50 == 3)
            m.m00 = 1e308;
        if (round % 50 == 4)
            m.m01 = 1e308;
        const int32_t x0 = int32_t(random() % 200) - 100, j = int32_t(random() % 200) - 100;
        const int32_t count = 1 + int32_t(random() % 300);
        std::vector<double> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count));
        MapRowPositions(m, x0, j, xs.data(), ys.data(), count);
        cPoint2D position(0, 0);
        for (int32_t i = 0; i < count; ++i) {
            m.MapPoint({x0 + i + 0.5, j + 0.5}, position);
            ASSERT_EQ(std::memcmp(&xs[size_t(i)], &position.x, sizeof(double)), 0) << "round " << round << ", " << i;
            ASSERT_EQ(std::memcmp(&ys[size_t(i)], &position.y, sizeof(double)), 0) << "round " << round << ", " << i;
        }
    }
}

// The image mapper's batch of nearest points reads what SamplePoint reads, at positions inside, on and outside every
// edge and at positions that are no number.
TEST(PerspectiveMapTest, NearestPointBatchMatchesSamplePoint) {
    auto source = RandomImageOf(13, 9, 4);
    auto destination = Filled(4, 4, kMarker);
    const cPoint2D p[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    cPerspectiveWrappingPixel mapper(source.get(), destination.get(), p[0], p[1], p[2], p[3], 0, 0, kBlendCopy, 256,
                                     false);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(-2.0, 16.0);
    std::vector<double> xs, ys;
    for (int32_t i = 0; i < 500; ++i) {
        xs.push_back(coordinate(random));
        ys.push_back(coordinate(random));
    }
    const double special[] = {0.0,
                              -0.0,
                              13.0,
                              9.0,
                              12.999999,
                              -1e-300,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (double a : special)
        for (double b : special) {
            xs.push_back(a);
            ys.push_back(b);
        }
    std::vector<cRGBAPixel> batch(xs.size());
    mapper.SamplePoints(xs.data(), ys.data(), batch.data(), int32_t(xs.size()));
    for (size_t i = 0; i < xs.size(); ++i)
        ASSERT_EQ(batch[i], mapper.SamplePoint(xs[i], ys[i])) << xs[i] << "," << ys[i];
}

TEST(PerspectiveMapTest, MasksMapAndTile) {
    cMask8Block source(4, 4, 1);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source.Row(y)[x] = uint8_t(10 + 16 * y + x);
    const cPoint2D whole[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    cMask8Block destination(8, 8, 1);
    destination.Row(7)[7] = 99;
    // Moved by (2, 3), untiled: only the square is written.
    cPerspectiveWrappingByte(&source, &destination, whole[0], whole[1], whole[2], whole[3], {2, 3}, {6, 3}, {6, 7},
                             {2, 7}, 0, 0, false);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
            const uint8_t expected = inside ? source.Row(y - 3)[x - 2] : (x == 7 && y == 7 ? 99 : 0);
            ASSERT_EQ(destination.Row(y)[x], expected) << x << "," << y;
        }
    // Tiled both ways and sampled bilinearly: every destination pixel is written, and at the pixel centres of an
    // unscaled map the bilinear read is the pixel itself.
    cMask8Block tiled(8, 8, 1);
    cPerspectiveWrappingByteTile(&source, &tiled, {0, 0}, {4, 0}, {4, 4}, {0, 4}, 1, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(tiled.Row(y)[x], source.Row(y % 4)[x % 4]) << x << "," << y;
}

TEST(PerspectiveMapTest, RowRangeDrawWritesOnlyItsRows) {
    auto source = Picture(6, 6);
    auto destination = Filled(6, 6, kMarker);
    const double corners[8] = {0, 0, 6, 0, 6, 6, 0, 6};
    nImage8OBSOLETE::DrawPerspectiveRows(destination.get(), source.get(), corners, nullptr, nullptr, false, 2, 3, 0);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            ASSERT_EQ(destination->At(x, y), y == 2 || y == 3 ? source->At(x, y) : kMarker) << x << "," << y;
    // The caller's sampler and writer replace the defaults.
    static int32_t written;
    written = 0;
    auto sampler = [](const cRGBABlock*, double, double) { return cRGBAPixel{9, 9, 9, 255}; };
    auto writer = [](const cRGBAPixel* span, cRGBABlock* image, int32_t x, int32_t y, int32_t count) {
        written += count;
        for (int32_t i = 0; i < count; ++i)
            image->At(x + i, y) = span[i];
    };
    nImage8OBSOLETE::DrawPerspectiveRows(destination.get(), source.get(), corners, sampler, writer, false, -5, 0, 0);
    EXPECT_EQ(written, 6);
    EXPECT_EQ(destination->At(3, 0), (cRGBAPixel{9, 9, 9, 255}));
    // Degenerate corners draw nothing.
    const double line[8] = {0, 0, 2, 2, 4, 4, 6, 6};
    nImage8OBSOLETE::DrawPerspectiveRows(destination.get(), source.get(), line, sampler, writer, false, 0, 5, 0);
    EXPECT_EQ(written, 6);
}

TEST(PerspectiveMapTest, MotionBlurWithoutMotionDrawsSharpAfterClearingTheSelectedRows) {
    auto source = Picture(6, 6);
    auto destination = Filled(8, 8, kMarker);
    // Start and end differ by less than a pixel: the picture is drawn through their average, the whole source.
    cPerspectiveWrappingMotionBlur(source.get(), destination.get(), {-0.4, 0}, {5.6, 0}, {5.6, 6}, {-0.4, 6}, {0.4, 0},
                                   {6.4, 0}, {6.4, 6}, {0.4, 6}, {1, 1}, {7, 1}, {7, 7}, {1, 7}, 2);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            cRGBAPixel expected = kMarker;
            if (y % 2 == 0)
                expected = x >= 1 && x < 7 && y >= 1 && y < 7 ? source->At(x - 1, y - 1) : cRGBAPixel{};
            ASSERT_EQ(destination->At(x, y), expected) << x << "," << y;
        }
}

} // namespace
} // namespace nImage8
