#include "image/patch_mapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "image/internal/pixel_test_support.h"
#include "image/pixel_source.h"
#include "image/raster_draw.h"

namespace {

cVector3 V(double x, double y, double z = 0) {
    return cVector3{x, y, z};
}

cVector3 Mid(const cVector3& a, const cVector3& b) {
    return V((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}

void ExpectNear(const cVector3& got, const cVector3& want, const char* what, int32_t k) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what << " of sub-patch " << k;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what << " of sub-patch " << k;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what << " of sub-patch " << k;
}

cCurvedPatch RandomPatch(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-20, 20);
    cCurvedPatch patch;
    for (cVector3& p : patch.mPoints)
        p = V(value(random), value(random), value(random));
    return patch;
}

// The square with straight edges: each handle a third of its edge.
cCurvedPatch SquarePatch(double x0, double y0, double size) {
    cCurvedPatch patch;
    const cVector3 c[4] = {V(x0, y0), V(x0 + size, y0), V(x0 + size, y0 + size), V(x0, y0 + size)};
    for (int32_t i = 0; i < 4; ++i)
        patch.Corner(i) = c[i];
    for (int32_t e = 0; e < 4; ++e) {
        const cVector3& from = c[e];
        const cVector3& to = c[(e + 1) & 3];
        const cVector3 third = V((to.x - from.x) / 3, (to.y - from.y) / 3);
        patch.Handle(2 * e) = third;
        patch.Handle(2 * e + 1) = V(-third.x, -third.y);
    }
    return patch;
}

TEST(SubdividePatchTest, FlatPatchSplitsAtMidpointsAndCentre) {
    cCurvedPatch patch;
    const cVector3 c[4] = {V(0, 0, 1), V(8, 2, 3), V(10, 12, 5), V(-2, 6, 7)};
    for (int32_t i = 0; i < 4; ++i)
        patch.Corner(i) = c[i];
    cCurvedPatch out[4];
    SubdividePatch(patch, &out[0], &out[1], &out[2], &out[3]);
    const cVector3 centre = V(4, 5, 4);
    for (int32_t k = 0; k < 4; ++k) {
        ExpectNear(out[k].Corner(k), c[k], "own corner", k);
        ExpectNear(out[k].Corner((k + 1) & 3), Mid(c[k], c[(k + 1) & 3]), "next midpoint", k);
        ExpectNear(out[k].Corner((k + 2) & 3), centre, "centre", k);
        ExpectNear(out[k].Corner((k + 3) & 3), Mid(c[k], c[(k + 3) & 3]), "previous midpoint", k);
    }
}

TEST(SubdividePatchTest, SubPatchZeroAndTheTurnedLabels) {
    const cCurvedPatch p = RandomPatch(3);
    cCurvedPatch out[4];
    SubdividePatch(p, &out[0], &out[1], &out[2], &out[3]);
    auto C = [&](int32_t i) { return p.Corner(i); };
    auto H = [&](int32_t j) { return p.Handle(j); };
    // Sub-patch 0 written out component by component.
    for (int32_t axis = 0; axis < 3; ++axis) {
        auto g = [axis](const cVector3& v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
        const double a0 = g(C(0)) + g(H(0)), a1 = g(C(1)) + g(H(1)), a6 = g(C(3)) + g(H(6)), a7 = g(C(0)) + g(H(7));
        double z = 0;
        for (const cVector3& v : p.mPoints)
            z += g(v);
        const double want[12] = {
            g(C(0)),
            (a0 + a1) / 2,
            z / 4,
            (a6 + a7) / 2,
            g(H(0)) / 2,
            (a0 - a1) / 4,
            (g(H(2)) + g(H(7))) / 4,
            (g(C(0)) + g(C(1)) - g(C(2)) - g(C(3)) + g(H(0)) + g(H(1)) + g(H(2)) - g(H(3)) - g(H(4)) - g(H(5)) -
             g(H(6)) + g(H(7))) /
                8,
            (g(C(0)) - g(C(1)) - g(C(2)) + g(C(3)) + g(H(0)) - g(H(1)) - g(H(2)) - g(H(3)) - g(H(4)) + g(H(5)) +
             g(H(6)) + g(H(7))) /
                8,
            (g(H(0)) + g(H(5))) / 4,
            (a7 - a6) / 4,
            g(H(7)) / 2,
        };
        for (int32_t n = 0; n < 12; ++n)
            EXPECT_NEAR(g(out[0].mPoints[n]), want[n], 1e-9) << "point " << n << " axis " << axis;
    }
    // Sub-patch 1 keeps C1, and its handles at C1 are the halves of H1 and H2.
    ExpectNear(out[1].Corner(1), C(1), "C1", 1);
    ExpectNear(out[1].Handle(1), V(H(1).x / 2, H(1).y / 2, H(1).z / 2), "H1", 1);
    ExpectNear(out[1].Handle(2), V(H(2).x / 2, H(2).y / 2, H(2).z / 2), "H2", 1);
    ExpectNear(out[1].Corner(0), out[0].Corner(1), "shared split point", 1);

    // Turning the input labels by k corners turns the outputs: sub-patch k of p, relabelled, is sub-patch 0 of the
    // relabelled p.
    for (int32_t k = 1; k < 4; ++k) {
        cCurvedPatch turned;
        for (int32_t i = 0; i < 4; ++i)
            turned.Corner(i) = p.Corner((i + k) & 3);
        for (int32_t j = 0; j < 8; ++j)
            turned.Handle(j) = p.Handle((j + 2 * k) & 7);
        cCurvedPatch t[4];
        SubdividePatch(turned, &t[0], &t[1], &t[2], &t[3]);
        for (int32_t i = 0; i < 4; ++i)
            ExpectNear(t[0].Corner(i), out[k].Corner((i + k) & 3), "turned corner", k);
        for (int32_t j = 0; j < 8; ++j)
            ExpectNear(t[0].Handle(j), out[k].Handle((j + 2 * k) & 7), "turned handle", k);
    }
    // The outputs may be the input itself.
    cCurvedPatch inPlace = p;
    cCurvedPatch o1, o2, o3;
    SubdividePatch(inPlace, &inPlace, &o1, &o2, &o3);
    for (int32_t n = 0; n < 12; ++n)
        ExpectNear(o1.mPoints[n], out[1].mPoints[n], "in place", 1);
}

TEST(PatchTouchesRowsTest, Cases) {
    struct cCase {
        double cornerY;    // every corner at this y
        double handleY;    // every handle's y offset
        double oneHandleY; // the y offset of handle H3 alone
        bool expected;
    };
    // Rows 10..20: control points below 9 or above 21 are off the band.
    const cCase cases[] = {
        {15, 0, 0, true}, {8.9, 0, 0, false}, {9, 0, 0, true},  {21.1, 0, 0, false}, {21, 0, 0, true},
        {5, 0, 7, true},  {30, 0, -12, true}, {5, 1, 0, false}, {25, -3, 0, false},
    };
    for (const cCase& c : cases) {
        cCurvedPatch patch;
        for (int32_t i = 0; i < 4; ++i)
            patch.Corner(i) = V(i * 3.0, c.cornerY);
        for (int32_t j = 0; j < 8; ++j)
            patch.Handle(j) = V(100, c.handleY); // x values play no part
        patch.Handle(3).y += c.oneHandleY;
        EXPECT_EQ(PatchTouchesRows(patch, 10, 20), c.expected) << c.cornerY << " " << c.handleY << " " << c.oneHandleY;
    }
    // Control points spread over both sides of the band touch it.
    cCurvedPatch across;
    across.Corner(0) = V(0, 0);
    across.Corner(2) = V(0, 40);
    EXPECT_TRUE(PatchTouchesRows(across, 10, 20));
}

// Draws every sub-patch of the given depth at depth 0, the subdivision done here.
void DrawSubdivided(const cCurvedPatch& position, const cCurvedPatch& texture, int32_t depth,
                    nImage8::cPixelSource<cRGBAPixel>* source, cRGBABlock* target) {
    if (depth == 0) {
        DrawPatch(position, texture, source, target, 0, target->Height() - 1, 0, 0);
        return;
    }
    cCurvedPatch p[4];
    cCurvedPatch t[4];
    SubdividePatch(position, &p[0], &p[1], &p[2], &p[3]);
    SubdividePatch(texture, &t[0], &t[1], &t[2], &t[3]);
    for (int32_t k = 0; k < 4; ++k)
        DrawSubdivided(p[k], t[k], depth - 1, source, target);
}

bool PatchMappingSameImage(const cRGBABlock& a, const cRGBABlock& b) {
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (!(a.At(x, y) == b.At(x, y)))
                return false;
    return true;
}

TEST(DrawPatchTest, DepthsAgreeWithExplicitSubdivision) {
    auto picture = RandomImageOf(16, 16, 8, true);
    nImage8::cPixelSourceRGBANearestPoint source(picture.get());
    cCurvedPatch position = RandomPatch(12);
    for (cVector3& p : position.mPoints) {
        p.x = p.x / 3;
        p.y = p.y / 3;
    }
    for (int32_t i = 0; i < 4; ++i)
        position.Corner(i) = V(i == 1 || i == 2 ? 18 : 2, i >= 2 ? 17 : 3, 0);
    const cCurvedPatch texture = SquarePatch(0, 0, 16);

    // Depth 0 is one quadrilateral from the corners.
    cRGBABlock quad(20, 20);
    DrawTexturedQuad(texture.Corner(0), texture.Corner(1), texture.Corner(2), texture.Corner(3), position.Corner(0),
                     position.Corner(1), position.Corner(2), position.Corner(3), &source, &quad, 0, 0);
    cRGBABlock depth0(20, 20);
    DrawPatch(position, texture, &source, &depth0, 0, 19, 0, 0);
    EXPECT_TRUE(PatchMappingSameImage(quad, depth0));
    EXPECT_FALSE(depth0.IsEmpty());

    for (int32_t depth : {1, 2}) {
        cRGBABlock recursive(20, 20);
        DrawPatch(position, texture, &source, &recursive, 0, 19, depth, 0);
        cRGBABlock explicitly(20, 20);
        DrawSubdivided(position, texture, depth, &source, &explicitly);
        EXPECT_TRUE(PatchMappingSameImage(recursive, explicitly)) << depth;
        EXPECT_FALSE(PatchMappingSameImage(recursive, depth0)) << "the handles bend the mapping at depth " << depth;
    }

    // The row band and field selection reach the quadrilaterals.
    cRGBABlock whole(20, 20);
    DrawPatch(position, texture, &source, &whole, 0, 19, 2, 0);
    cRGBABlock band(20, 20);
    DrawPatch(position, texture, &source, &band, 5, 9, 2, 2);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool drawn = y >= 5 && y <= 9 && (y & 1) == 0;
            EXPECT_EQ(band.At(x, y), drawn ? whole.At(x, y) : cRGBAPixel{}) << x << "," << y;
        }
}

TEST(DrawPatchTest, IdenticalPatchesCopyThePicture) {
    // Position and texture subdivided in step stay identical, so every drawn pixel is its own texture pixel. At depth
    // 0 every pixel is drawn; deeper, a pixel centre lying on a shared diagonal within rounding may be left out by
    // both of its triangles, so only a few pixels may stay empty.
    auto picture = RandomImageOf(16, 16, 9, true);
    nImage8::cPixelSourceRGBANearestPoint source(picture.get());
    const cCurvedPatch square = SquarePatch(0, 0, 16);
    for (int32_t depth : {0, 3}) {
        cRGBABlock target(16, 16);
        DrawPatch(square, square, &source, &target, 0, 15, depth, 0);
        int32_t empty = 0;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                if (target.At(x, y) == cRGBAPixel{}) {
                    ++empty;
                    continue;
                }
                ASSERT_EQ(target.At(x, y), picture->At(x, y)) << depth << ": " << x << "," << y;
            }
        EXPECT_LE(empty, depth == 0 ? 0 : 8) << depth;
    }
}

} // namespace
