/*
 * Checks the deformation engine, the thin-plate warp and the snapshots on small painted images
 * whose right result can be worked out by hand. The helpers paint an image from a predicate, read
 * a pixel as one word, look a vertex up and measure how far the faces are from rigid. The tests
 * then move vertices or warp targets directly through the public fields, run an operation and
 * compare positions, counts or pixels. The engine keeps bare pointers to its images, so both are
 * declared before it and outlive it. The snapshot tests send the stored bytes through a memory
 * file, intact and damaged.
 */
#include "tools/deform/arap_deformer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>

#include "foundation/file.h"
#include "foundation/result_code.h"
#include "foundation/tag_file.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using nInkweave::cARAPData2;
using nInkweave::cARAPDeformer;
using nInkweave::cARAPVertex;
using nInkweave::cThinPlateWarp;
using nInkweave::cWarpPoint;

// Non-zero, so it counts as paint, and distinct from the 0 of a cleared pixel. Since all paint has
// this one colour, rendered pixels can be compared for equality.
constexpr uint32_t kArapInk = 0xff203040;

// An image of the size painted where the predicate holds.
std::unique_ptr<cRGBABlock> ArapPainted(int32_t w, int32_t h, const std::function<bool(int32_t, int32_t)>& where) {
    // Only pixels chosen by the predicate are written below; the tests count on all others being
    // zero, that is, unpainted.
    auto image = std::make_unique<cRGBABlock>(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (where(x, y))
                *reinterpret_cast<uint32_t*>(&image->At(x, y)) = kArapInk;
    return image;
}

// Compares all four channels at once by reading the pixel as a single 32-bit word; the caller
// keeps x and y inside the image.
uint32_t ArapValue(const cRGBABlock& image, int32_t x, int32_t y) {
    return *reinterpret_cast<const uint32_t*>(&image.At(x, y));
}

// Searches by source position, so a vertex is still found after its current position was changed.
// Exact comparison works because the callers ask for multiples of the edge length. Where a cut has
// doubled a vertex, the first of the copies is returned; null when none matches, which callers
// assert against before use.
cARAPVertex* ArapVertexAt(cARAPDeformer& engine, double x, double y) {
    for (cARAPVertex* v : engine.mVertices)
        if (v->source.x == x && v->source.y == y)
            return v;
    return nullptr;
}

// Sum over faces of the squared distance of each corner from its face's best rigid fit.
double ArapRigidityError(const cARAPDeformer& engine) {
    double error = 0;
    for (const auto* face : engine.mFaces) {
        double rx = 0, ry = 0, cx = 0, cy = 0;
        for (const auto* v : face->corners) {
            rx += v->rest.x, ry += v->rest.y, cx += v->current.x, cy += v->current.y;
        }
        // Taking both centroids out removes the translation, leaving only a rotation to be fitted.
        const double n = double(face->corners.size());
        rx /= n, ry /= n, cx /= n, cy /= n;
        // Sums of the dot and cross products of rest and current offsets; together they point
        // along the best rotation's cosine and sine. A rest offset (1, 0) that now lies at (0, 1)
        // gives d = 0 and x = 1, a quarter turn.
        double d = 0, x = 0;
        for (const auto* v : face->corners) {
            const double px = v->rest.x - rx, py = v->rest.y - ry, qx = v->current.x - cx, qy = v->current.y - cy;
            d += px * qx + py * qy;
            x += px * qy - py * qx;
        }
        // Dividing by this length leaves a pure rotation with no scale, so a face that was only
        // enlarged still counts as an error. It needs faces that have not collapsed to a point,
        // where the length would be 0.
        const double a = std::sqrt(d * d + x * x);
        for (const auto* v : face->corners) {
            const double px = v->rest.x - rx, py = v->rest.y - ry;
            const double gx = cx + (d / a) * px - (x / a) * py, gy = cy + (x / a) * px + (d / a) * py;
            error += (gx - v->current.x) * (gx - v->current.x) + (gy - v->current.y) * (gy - v->current.y);
        }
    }
    return error;
}

// A rigidly moved mesh must be a fixed point of the solver: each cell's best fit already passes
// through its corners, so no iteration may shift anything, with or without scaling allowed.
TEST(ArapDeformerTest, ARigidMoveOfTheWholeMeshIsReproducedExactly) {
    const auto source = ArapPainted(96, 64, [](int32_t x, int32_t y) { return x > 10 && x < 80 && y > 8 && y < 50; });
    cRGBABlock destination(96, 64);
    const struct {
        const char* name;
        double angle, dx, dy;
        bool allowScale;
    } cases[] = {
        {"still", 0, 0, 0, false},
        {"shifted", 0, 50, 0, false},
        {"turned", 0.5, 0, 0, false},
        {"turned and shifted", -1.2, -13.5, 7.25, false},
        {"turned, shifted, scale allowed", 2.0, 3, -4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, so no pin or position carries over. Rigidity 25 gives 25 x
        // 5 = 125 iterations, enough for a small systematic drift to show.
        cARAPDeformer engine(source.get(), &destination, 16, 25);
        ASSERT_GT(engine.mVertices.size(), 8u);
        for (cARAPVertex* v : engine.mVertices) {
            const double x = v->rest.x, y = v->rest.y;
            v->current = {std::cos(c.angle) * x - std::sin(c.angle) * y + c.dx,
                          std::sin(c.angle) * x + std::cos(c.angle) * y + c.dy, 0};
        }
        // Pinned after the move, so the pin holds the vertex at its moved place rather than at its
        // rest position.
        engine.AddPin(engine.mVertices[0]);
        // A copy by value, taken before Solve, keeps the expected position. It shares the edge
        // pointers with the mesh, but the struct has no destructor, so the copy's end frees
        // nothing.
        const cARAPVertex moved = *engine.mVertices[3];
        engine.Solve(c.allowScale);
        EXPECT_NEAR(engine.mVertices[3]->current.x, moved.current.x, 1e-9);
        EXPECT_NEAR(engine.mVertices[3]->current.y, moved.current.y, 1e-9);
        EXPECT_LT(ArapRigidityError(engine), 1e-12);
    }
}

TEST(ArapDeformerTest, ATwoThousandVertexMeshSolvesAroundItsPins) {
    // 44 x 44 cells of 16 pixels: 45 x 45 = 2025 vertices.
    const auto source = ArapPainted(704, 704, [](int32_t, int32_t) { return true; });
    cRGBABlock destination(704, 704);
    cARAPDeformer engine(source.get(), &destination, 16, 25);
    ASSERT_EQ(engine.mVertices.size(), 2025u);
    ASSERT_EQ(engine.mFaces.size(), 44u * 44u);
    // The three lookups lie on the sheet's middle row, 22 x 16 = 352: the dragged vertex in column
    // 10, its right neighbour in column 11 and the held one in column 34.
    cARAPVertex* dragged = ArapVertexAt(engine, 160, 352);
    cARAPVertex* held = ArapVertexAt(engine, 544, 352);
    cARAPVertex* beside = ArapVertexAt(engine, 176, 352);
    ASSERT_TRUE(dragged && held && beside);
    engine.AddPin(held);
    engine.AddPin(dragged);
    // The drag is a plain write to the pinned vertex. The solver must leave pins exactly where
    // they are, hence the equality checks on 160 + 50 = 210 and on 544.
    dragged->current.x += 50;
    // Column 40, on the far side of the held pin from the drag and 96 pixels beyond it.
    cARAPVertex* beyond = ArapVertexAt(engine, 640, 352);
    ASSERT_TRUE(beyond);
    engine.Solve(false);
    EXPECT_EQ(dragged->current.x, 210);
    EXPECT_EQ(held->current.x, 544);
    EXPECT_EQ(held->current.y, 352);
    // The neighbour follows the dragged pin more than half the way, what it draws moves with it, and beyond the
    // held pin the sheet hardly moves.
    EXPECT_GT(beside->current.x, 176 + 25);
    EXPECT_LT(std::fabs(beyond->current.x - 640), 1.0);
    EXPECT_EQ(ArapValue(destination, 209, 352), kArapInk);
}

TEST(ArapDeformerTest, OperationsOnADrawingWithoutPaintLeaveAnEmptyMesh) {
    const auto source = ArapPainted(40, 30, [](int32_t, int32_t) { return false; });
    cRGBABlock destination(40, 30);
    cARAPDeformer engine(source.get(), &destination, 10, 4);
    EXPECT_TRUE(engine.mVertices.empty());
    EXPECT_TRUE(engine.mFaces.empty());
    // 4 x sqrt(4) = 8 iterations.
    EXPECT_EQ(engine.mIterations, 8);
    // With no vertices and no faces, registration and solving must come through without work to
    // do, and the destination stays cleared.
    engine.Register(source.get(), false);
    engine.Solve(false);
    EXPECT_EQ(ArapValue(destination, 5, 5), 0u);
    // A factor of 0 is raised to 0.001. Shapes are scaled from the present factor to the next, so
    // a factor of 0 would leave nothing to scale back up.
    engine.SetScaleFactor(0);
    EXPECT_EQ(engine.GetScaleFactor(), 0.001);
}

TEST(ArapDeformerTest, TheGridCoversPaintedCellsAndSplitsStrokesThatDoNotTouch) {
    // Expected counts: "edge cells" has 5 x 3 cells and 6 x 4 vertices, and "one cell" only the
    // cell holding pixel (5, 5). The strokes fill 2 x 2 cells with 9 vertices; with pixel columns
    // 19 and 21 on either side of the grid line, its 3 vertices are doubled, giving 12.
    const struct {
        const char* name;
        int32_t w, h, e;
        std::function<bool(int32_t, int32_t)> paint;
        size_t faces, vertices;
    } cases[] = {
        // Cell column 5 of a 100-pixel width covers no pixel; cell row 2 puts vertices at y = 60.
        {"edge cells", 100, 50, 20, [](int32_t, int32_t) { return true; }, 15, 24},
        {"one cell", 40, 40, 20, [](int32_t x, int32_t y) { return x == 5 && y == 5; }, 1, 4},
        // Two vertical strokes in the same cells, an empty pixel column on the grid line x = 20 between them:
        // the vertices along that line are doubled.
        {"two strokes", 40, 40, 20, [](int32_t x, int32_t) { return x == 19 || x == 21; }, 4, 9 + 3},
        // One stroke across the grid line: nothing to split.
        {"one stroke", 40, 40, 20, [](int32_t x, int32_t) { return x >= 18 && x <= 22; }, 4, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = ArapPainted(c.w, c.h, c.paint);
        cRGBABlock destination(c.w, c.h);
        cARAPDeformer engine(source.get(), &destination, c.e, 1);
        EXPECT_EQ(engine.mFaces.size(), c.faces);
        EXPECT_EQ(engine.mVertices.size(), c.vertices);
        for (const auto* face : engine.mFaces)
            EXPECT_EQ(face->corners.size(), 4u);
    }
    // The two strokes move apart: the right stroke's cells dragged away leave the left one.
    const auto source = ArapPainted(40, 40, [](int32_t x, int32_t) { return x == 19 || x == 21; });
    cRGBABlock destination(40, 40);
    cARAPDeformer engine(source.get(), &destination, 20, 4);
    // Neighbouring faces share corners, so each vertex is collected once; otherwise a shared one
    // would be shifted twice. Two faces with 8 corners, 2 of them shared, leave 6 vertices.
    std::vector<cARAPVertex*> right;
    for (const auto* face : engine.mFaces)
        if (face->corners[0]->source.x >= 20)
            for (cARAPVertex* v : face->corners)
                if (std::find(right.begin(), right.end(), v) == right.end())
                    right.push_back(v);
    ASSERT_EQ(right.size(), 6u);
    for (cARAPVertex* v : right)
        v->current.x += 10;
    // Render rather than Solve, so the hand-set positions are drawn as they are.
    engine.Render();
    // This is the pixel that proves the split. Had the vertices at x = 20 been shared, the left
    // cells would have stretched from 0..20 to 0..30 and carried the left stroke away from column
    // 19.
    EXPECT_EQ(ArapValue(destination, 19, 10), kArapInk);
    EXPECT_EQ(ArapValue(destination, 31, 10), kArapInk);
    // The stroke went from 21 to 31, and Render clears the destination first, so nothing may
    // remain at the old place.
    EXPECT_EQ(ArapValue(destination, 21, 10), 0u);
}

TEST(ArapDeformerTest, ScaleFactorsAndCentresMoveTheMeshAsAWhole) {
    const auto source = ArapPainted(80, 80, [](int32_t x, int32_t y) { return x >= 20 && x < 60 && y >= 20 && y < 60; });
    cRGBABlock destination(80, 80);
    cARAPDeformer engine(source.get(), &destination, 20, 4);
    engine.SetScaleFactor(2.0);
    // The box 20..60 about its centre 40 becomes 0..80.
    EXPECT_EQ(engine.mVertices.front()->rest.x, 0);
    EXPECT_EQ(engine.mVertices.front()->current.x, 0);
    // The mesh is scaled by the ratio of the factors, here 1 / 2: 40 + (0 - 40) x 0.5 = 20.
    engine.SetScaleFactor(1.0);
    EXPECT_EQ(engine.mVertices.front()->rest.x, 20);

    const auto shifted =
        ArapPainted(80, 80, [](int32_t x, int32_t y) { return x >= 30 && x < 70 && y >= 15 && y < 55; });
    // The offset comes from the pixels now in the destination, which the last scaling redrew at
    // 20..59 with centroid (39.5, 39.5). The image's centroid is (49.5, 34.5), so the mesh moves
    // by (10, -5) and its first vertex goes from (20, 20) to (30, 15).
    engine.AlignCentres(shifted.get());
    EXPECT_EQ(engine.mVertices.front()->current.x, 30);
    EXPECT_EQ(engine.mVertices.front()->current.y, 15);
    cRGBABlock other(40, 40);
    engine.AlignCentres(&other); // another size: nothing changes
    EXPECT_EQ(engine.mVertices.front()->current.x, 30);
    // Reset rebuilds the mesh, so vertex pointers taken earlier must not be used afterwards; the
    // first vertex is fetched anew.
    engine.Reset();
    EXPECT_EQ(engine.mVertices.front()->current.x, 20);
    EXPECT_TRUE(engine.mPins.empty());
}

TEST(ArapDeformerTest, ThePinListKeepsOrderAndHoldsNoDuplicates) {
    const auto source = ArapPainted(40, 40, [](int32_t, int32_t) { return true; });
    cRGBABlock destination(40, 40);
    cARAPDeformer engine(source.get(), &destination, 20, 4);
    cARAPVertex* a = engine.mVertices[0];
    cARAPVertex* b = engine.mVertices[1];
    cARAPVertex* c = engine.mVertices[2];
    engine.AddPin(a);
    engine.AddPin(b);
    // A repeated add must neither create a second entry nor move the vertex to the end of the
    // list.
    engine.AddPin(a);
    engine.AddPin(c);
    engine.RemovePin(b);
    // Removing a vertex that is no longer pinned changes nothing.
    engine.RemovePin(b);
    ASSERT_EQ(engine.mPins.size(), 2u);
    EXPECT_EQ(engine.mPins[0], a);
    EXPECT_EQ(engine.mPins[1], c);
    EXPECT_FALSE(engine.IsPinned(b));
}

// --- the thin-plate warp ---

TEST(ThinPlateWarpTest, ControlPointsMapExactlyOntoTheirSources) {
    const auto source = ArapPainted(120, 90, [](int32_t x, int32_t y) {
        const double dx = x - 60, dy = y - 45;
        return dx * dx + dy * dy < 30 * 30;
    });
    const struct {
        const char* name;
        std::function<cWarpPoint(const cWarpPoint&)> move;
    } cases[] = {
        {"identity", [](const cWarpPoint& p) { return p; }},
        {"shift", [](const cWarpPoint& p) { return cWarpPoint{p.x + 7, p.y - 3}; }},
        {"bend", [](const cWarpPoint& p) { return cWarpPoint{p.x + 0.002 * (p.y - 45) * (p.y - 45), p.y}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cThinPlateWarp warp(source.get(), 10);
        // Has to come before the targets are edited, because it sets them back to the source
        // points.
        warp.ChooseControlPoints(source.get(), 10);
        ASSERT_GT(warp.sourcePoints.size(), 10u);
        for (size_t i = 0; i < warp.targetPoints.size(); ++i)
            warp.targetPoints[i] = c.move(warp.sourcePoints[i]);
        // Assigned before Prepare, which marks the grid nodes to draw. The warp holds only the
        // pointer, so the mask must live as long as it is used.
        cMask8Block mask(120, 90, 1);
        warp.mask = &mask;
        warp.Prepare();
        for (size_t i = 0; i < warp.targetPoints.size(); ++i) {
            // The spline runs backwards, from destination to source. In the shift case a source
            // point (30, 45) has the target (37, 42), and evaluating (37, 42) must give (30, 45)
            // again.
            const cWarpPoint back = warp.Evaluate(warp.targetPoints[i]);
            EXPECT_NEAR(back.x, warp.sourcePoints[i].x, 1e-6) << i;
            EXPECT_NEAR(back.y, warp.sourcePoints[i].y, 1e-6) << i;
        }
        // The disc's centre is no control point, so this tests the spline between them. The bend
        // is not affine and is only approximated there, hence the half-pixel tolerance.
        const cWarpPoint centre = warp.Evaluate(c.move({60, 45}));
        EXPECT_NEAR(centre.x, 60, 0.5);
        EXPECT_NEAR(centre.y, 45, 0.5);
    }
}

TEST(ThinPlateWarpTest, ControlPointsLieOnOutlinesAtLeastAnEdgeApart) {
    const auto source = ArapPainted(60, 60, [](int32_t x, int32_t y) { return x >= 10 && x < 50 && y >= 10 && y < 50; });
    cThinPlateWarp warp(source.get(), 8);
    warp.ChooseControlPoints(source.get(), 8);
    // 60 / 8 = 7 whole cells and a partial one need 9 nodes; the last lies at 64, so the grid
    // reaches past the image's edge.
    EXPECT_EQ(warp.columns, 60 / 8 + 2);
    for (size_t i = 0; i < warp.sourcePoints.size(); ++i) {
        const cWarpPoint& p = warp.sourcePoints[i];
        EXPECT_TRUE(p.x == 10 || p.x == 49 || p.y == 10 || p.y == 49) << p.x << "," << p.y;
        for (size_t j = 0; j < i; ++j) {
            const double dx = p.x - warp.sourcePoints[j].x, dy = p.y - warp.sourcePoints[j].y;
            // Squared distance against 8 x 8; points exactly one edge length apart are allowed.
            EXPECT_GE(dx * dx + dy * dy, 64);
        }
    }
}

TEST(ThinPlateWarpTest, RenderingFollowsTheMaskAndCopiesADotUnchanged) {
    const auto disc = ArapPainted(80, 80, [](int32_t x, int32_t y) {
        const double dx = x - 40, dy = y - 40;
        return dx * dx + dy * dy < 20 * 20;
    });
    cRGBABlock destination(80, 80);
    cRGBABlock warped(80, 80);
    cARAPDeformer engine(disc.get(), &destination, 10, 4);
    // Every vertex shifted by (10, 0): the disc is drawn 10 pixels to the right inside the mask.
    for (cARAPVertex* v : engine.mVertices)
        v->current.x += 10;
    cMask8Block all(80, 80, 1);
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 80; ++x)
            all.Row(y)[x] = 255;
    // The warp's targets are taken through the mesh's current positions, so neither Solve nor
    // Render is needed first. Sampling 0 takes the nearest point and keeps the ink unblended.
    engine.WarpImage(disc.get(), &all, &warped, 0);
    // On row 40 the disc covers columns 21..59 and, once shifted, 31..69: 68 is newly covered, 22
    // is left empty and 50 is the new centre.
    EXPECT_EQ(ArapValue(warped, 68, 40), kArapInk);
    EXPECT_EQ(ArapValue(warped, 22, 40), 0u);
    EXPECT_EQ(ArapValue(warped, 50, 40), kArapInk);
    cMask8Block none(80, 80, 1);
    // The same destination is used again, so the ink drawn at (50, 40) by the previous call must
    // be gone, not just left undrawn.
    engine.WarpImage(disc.get(), &none, &warped, 1);
    EXPECT_EQ(ArapValue(warped, 50, 40), 0u);

    const auto dot = ArapPainted(30, 30, [](int32_t x, int32_t y) { return x == 12 && y == 7; });
    cThinPlateWarp warp(dot.get(), 10);
    warp.ChooseControlPoints(dot.get(), 10);
    EXPECT_EQ(warp.sourcePoints.size(), 1u);
    cRGBABlock copy(30, 30);
    // One control point is below the 3 a spline needs, so the image is copied; neither a mask nor
    // Prepare is required for that.
    nInkweave::RenderThinPlateWarp(&warp, &copy, 1);
    EXPECT_EQ(ArapValue(copy, 12, 7), kArapInk);
}

TEST(ThinPlateWarpTest, TheSplineKernelIsZeroOnAControlPointAndTheAffinePartAlone) {
    const auto source = ArapPainted(50, 40, [](int32_t, int32_t) { return false; });
    cThinPlateWarp warp(source.get(), 10);
    // Coefficients are set by hand, without Prepare, to test evaluation alone. With n = 2 targets
    // there are n + 3 = 5: the kernel weights in target order, then the constant, x and y terms.
    // The blank image only supplies the size for normalising.
    warp.targetPoints = {{10, 10}, {30, 20}};
    warp.xCoefficients = {5.0, 7.0, 0, 1, 0};
    warp.yCoefficients = {0, 0, 0, 0, 1};
    // On control point 0 only point 1's kernel counts.
    const double r2 = (20.0 / 50) * (20.0 / 50) + (10.0 / 40) * (10.0 / 40);
    const cWarpPoint on = nInkweave::ThinPlateSplineMap(warp, {10, 10});
    EXPECT_NEAR(on.x, (10.0 / 50 + 7.0 * 16 * r2 * std::log(16 * r2)) * 50, 1e-9);
    EXPECT_NEAR(on.y, 10, 1e-12);
    // With zero weights and the x term 1, dividing by the width and multiplying by it again must
    // return the input.
    warp.xCoefficients = {0, 0, 0, 1, 0};
    const cWarpPoint p = nInkweave::ThinPlateSplineMap(warp, {17.5, 33.25});
    EXPECT_NEAR(p.x, 17.5, 1e-12);
    EXPECT_NEAR(p.y, 33.25, 1e-12);
}

TEST(ThinPlateWarpTest, InversionRefusesASingularMatrix) {
    std::vector<double> a = {4, 7, 2, 6};
    std::vector<double> inverse;
    // The determinant is 4 x 6 - 7 x 2 = 10, so the inverse is {6, -7, -2, 4} / 10. The call sizes
    // the empty inverse itself and reduces the input in place, so that matrix cannot be used
    // again.
    ASSERT_TRUE(nInkweave::InvertMatrix(a, inverse, 2));
    EXPECT_NEAR(inverse[0], 0.6, 1e-12);
    EXPECT_NEAR(inverse[1], -0.7, 1e-12);
    EXPECT_NEAR(inverse[2], -0.2, 1e-12);
    EXPECT_NEAR(inverse[3], 0.4, 1e-12);
    // The second row is twice the first. Pivoting on the 2 and subtracting half that row leaves
    // exactly 0 as the next pivot, under the 1e-32 limit.
    std::vector<double> singular = {1, 2, 2, 4};
    EXPECT_FALSE(nInkweave::InvertMatrix(singular, inverse, 2));
}

// --- snapshots ---

std::string WriteArapSnapshot(cARAPData2& data) {
    cFileMemory file;
    {
        // The inner block ends the tag writer before the memory file is closed and its bytes are
        // taken.
        cTagFile tag(&file, true);
        data.Write(tag);
    }
    file.Close();
    // The length is given explicitly because the bytes may contain zeros, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.Size()));
}

TEST(ArapSnapshotTest, ASnapshotRoundTripsAndRestoresTheMeshAndPins) {
    const auto source = ArapPainted(60, 40, [](int32_t x, int32_t y) { return x > 5 && x < 50 && y > 5 && y < 30; });
    cRGBABlock destination(60, 40);
    cARAPDeformer engine(source.get(), &destination, 10, 100);
    // Pinned in descending index order, so a restore that sorted the pins would be noticed.
    engine.AddPin(engine.mVertices[4]);
    engine.AddPin(engine.mVertices[1]);
    engine.mVertices[4]->current.x += 6.5;
    engine.SetScaleFactor(1.25);
    cARAPData2* data = nInkweave::CreateARAPData(&engine, cWString(u"ScribblesAutoPaint"));
    // Rigidity is recomputed as 1000^(2/3) from the iteration count, so it is 100 only up to
    // rounding.
    EXPECT_NEAR(data->Rigidity, 100, 1e-9);
    const std::string bytes = WriteArapSnapshot(*data);

    cFileMemory input(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
    cTagFile tag(&input, true);
    auto* back = new cARAPData2();
    EXPECT_EQ(back->Read(tag), 0);
    // The first call consumed the only record, so a second one reports that no chunk follows. The
    // checks after it also show that this failed call leaves the data already read in place.
    EXPECT_EQ(back->Read(tag), FourCC("peek"));
    EXPECT_TRUE(back->IsConsistent());
    EXPECT_EQ(back->Rigidity, 100); // read back as an integer
    EXPECT_EQ(back->EdgeLength, 10);
    EXPECT_EQ(back->ScaleFactor, 1.25);
    EXPECT_EQ(back->faces, data->faces);
    EXPECT_EQ(back->pins, data->pins);
    ASSERT_EQ(back->currentPositions.size(), data->currentPositions.size());
    EXPECT_EQ(back->currentPositions[4].x, data->currentPositions[4].x);

    cRGBABlock other(60, 40);
    // Built with a different edge length and rigidity, so the values checked below can only come
    // from the snapshot.
    cARAPDeformer restored(source.get(), &other, 20, 1);
    restored.Restore(back);
    EXPECT_EQ(restored.mIterations, 1000);
    EXPECT_EQ(restored.mEdgeLength, 10);
    ASSERT_EQ(restored.mPins.size(), 2u);
    // Pins are stored as indices and must come back as pointers to the new engine's own vertices.
    EXPECT_EQ(restored.mPins[0], restored.mVertices[4]);
    EXPECT_EQ(restored.mPins[1], restored.mVertices[1]);
    EXPECT_EQ(restored.mVertices[4]->current.x, engine.mVertices[4]->current.x);
    // Snapshots are reference counted; the test holds one reference to each and gives it up here
    // instead of deleting them.
    nBase::cRefCountObject::Release(back);
    nBase::cRefCountObject::Release(data);
}

TEST(ArapSnapshotTest, DamagedOrForeignRecordsAreRefusedOrSkipped) {
    cARAPData2 data;
    data.sourcePositions = {{1, 2, 0}, {3, 4, 0}};
    data.restPositions = data.sourcePositions;
    data.currentPositions = data.sourcePositions;
    data.faces = {{0, 1}};
    data.pins = {1};
    const std::string good = WriteArapSnapshot(data);
    // A result of -1 in this table means that the return code is left open and only the size limit
    // at the end of the loop applies.
    const struct {
        const char* name;
        std::function<std::string(std::string)> damage;
        int32_t result;
    } cases[] = {
        // The position count of the first array chunk (after the container and settings headers) made huge.
        {"count past the chunk",
         [](std::string b) {
             const size_t at = b.find(std::string("\x9d\xaf\xbd\x68", 4)) + 24;
             b[at] = '\x7f';
             return b;
         },
         FourCC("read")},
        {"cut short", [](std::string b) { return b.substr(0, b.size() - 9); }, -1},
        {"foreign first chunk",
         [](std::string b) {
             b[0] = '\x01';
             return b;
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.damage(good);
        cFileMemory input(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
        cTagFile tag(&input, true);
        cARAPData2 back;
        const int32_t result = back.Read(tag);
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result);
        }
        // A foreign record is skipped with result 0 and the defaults stay, so 0 alone does not
        // tell a caller that anything was loaded.
        if (c.result == 0) {
            EXPECT_TRUE(back.sourcePositions.empty());
            EXPECT_EQ(back.Rigidity, 100.0);
        }
        // Holds for failed reads too: a count larger than the chunk must not swell the list beyond
        // the two positions stored.
        EXPECT_LE(back.sourcePositions.size(), 2u);
    }
    // Indices that name no vertex are left out on restoring.
    cARAPData2 bad;
    // The rest and current lists stay empty, so this record is inconsistent by its list lengths as
    // well as by the indices 7 and 9.
    bad.sourcePositions = data.sourcePositions;
    bad.faces = {{0, 1, 7}};
    bad.pins = {9, 0};
    EXPECT_FALSE(bad.IsConsistent());
    const auto source = ArapPainted(10, 10, [](int32_t, int32_t) { return true; });
    cRGBABlock destination(10, 10);
    cARAPDeformer engine(source.get(), &destination, 5, 1);
    // Of the face {0, 1, 7} the corners 0 and 1 remain; of the pins {9, 0} only 0 does, which thus
    // becomes the first pin.
    engine.Restore(&bad);
    ASSERT_EQ(engine.mFaces.size(), 1u);
    EXPECT_EQ(engine.mFaces[0]->corners.size(), 2u);
    ASSERT_EQ(engine.mPins.size(), 1u);
    EXPECT_EQ(engine.mPins[0], engine.mVertices[0]);
}

} // namespace
