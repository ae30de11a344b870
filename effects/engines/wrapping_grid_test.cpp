// The wrapping grid: an identity grid reproduces the source, the handle modes present the nodes as they should, the
// cells are drawn deepest first, and one worker gives the same bytes as all of them.
#include "effects/engines/wrapping_grid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/engines/internal/engine_test_support.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace {

bool GridNear(const cVector3& a, const cVector3& b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

TEST(WrappingGrid, EqualGridsReproduceTheSource) {
    for (int mode = 0; mode <= 2; ++mode)
        for (int preview = 0; preview <= 1; ++preview) {
            SCOPED_TRACE(testing::Message() << "handle mode " << mode << " preview " << preview);
            cRGBABlock source(48, 36);
            nEngineTest::FillRandom(source, 31, true);
            nImage8::cPixelSourceRGBANearestPoint sampler(&source);
            nRender8::cWrappingGrid grid(48.0f, 36.0f, 4, 3);
            grid.mHandleMode = mode;
            cRGBABlock destination(48, 36);
            nRender8::RenderWrappingGrid(&grid, &sampler, &destination, preview, 0);
            // The nearest sampler reads every pixel centre back from where it was.
            EXPECT_TRUE(nEngineTest::ImagesWithin(destination, source, 0));
        }
}

TEST(WrappingGrid, HandleModesPresentTheNodes) {
    nRender8::cWrappingGrid grid(30.0f, 20.0f, 4, 3); // cells of 10 x 10
    grid.DestinationGrid(1, 1).right = cVector3{7, 3, 1};
    // Mode 0: as stored; columns and rows clamp into the grid.
    EXPECT_TRUE(GridNear(grid.DestinationNode(1, 1).right, cVector3{7, 3, 1}));
    EXPECT_TRUE(GridNear(grid.SourceNode(-5, 9).position, cVector3{0, 20, 0}));
    // Mode 1: handles all zero.
    grid.mHandleMode = nRender8::cWrappingGrid::kNoHandles;
    const nRender8::cWrappingGridNode bare = grid.DestinationNode(1, 1);
    EXPECT_TRUE(GridNear(bare.position, cVector3{10, 10, 0}));
    for (const cVector3& h : {bare.left, bare.right, bare.up, bare.down})
        EXPECT_TRUE(GridNear(h, cVector3{}));
    // Mode 2 on the regular lattice: a quarter cell inside, zero towards the outside at the border.
    grid.mHandleMode = nRender8::cWrappingGrid::kAutomaticHandles;
    const nRender8::cWrappingGridNode inner = grid.SourceNode(1, 1);
    EXPECT_TRUE(GridNear(inner.left, cVector3{-2.5, 0, 0}));
    EXPECT_TRUE(GridNear(inner.right, cVector3{2.5, 0, 0}));
    EXPECT_TRUE(GridNear(inner.up, cVector3{0, -2.5, 0}));
    EXPECT_TRUE(GridNear(inner.down, cVector3{0, 2.5, 0}));
    const nRender8::cWrappingGridNode corner = grid.SourceNode(0, 0);
    EXPECT_TRUE(GridNear(corner.left, cVector3{}));
    EXPECT_TRUE(GridNear(corner.up, cVector3{}));
    EXPECT_TRUE(GridNear(corner.right, cVector3{2.5, 0, 0}));
    EXPECT_TRUE(GridNear(corner.down, cVector3{0, 2.5, 0}));
    // Neighbours at different distances: each handle a quarter of its own distance, along the line through both.
    grid.SourceGrid(2, 1).position = cVector3{30, 10, 0};
    const nRender8::cWrappingGridNode uneven = grid.SourceNode(1, 1);
    EXPECT_TRUE(GridNear(uneven.left, cVector3{-2.5, 0, 0}));
    EXPECT_TRUE(GridNear(uneven.right, cVector3{5, 0, 0}));
}

TEST(WrappingGrid, DeepestCellFirstAndTheSameBytesWithOneWorkerOrAll) {
    // Two cells of a 3 x 2 grid both land on the whole destination; the one with the smaller depth is drawn last.
    cRGBABlock source(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            source.At(x, y) = x < 20 ? cRGBAPixel{0, 0, 255, 255} : cRGBAPixel{255, 0, 0, 255};
    nImage8::cPixelSourceRGBANearestPoint sampler(&source);
    for (double leftDepth : {5.0, -5.0}) {
        cRGBABlock results[2] = {cRGBABlock(40, 20), cRGBABlock(40, 20)};
        for (int run = 0; run < 2; ++run) {
            nEngineTest::cWorkers workers(run == 0 ? 1 : 0);
            nRender8::cWrappingGrid grid(40.0f, 20.0f, 3, 2);
            grid.mHandleMode = nRender8::cWrappingGrid::kNoHandles;
            for (int r = 0; r < 2; ++r) {
                grid.DestinationGrid(0, r).position = cVector3{0, 20.0 * r, leftDepth};
                grid.DestinationGrid(1, r).position = cVector3{40, 20.0 * r, leftDepth};
                grid.DestinationGrid(2, r).position = cVector3{0, 20.0 * r, 0};
            }
            // The right cell runs from x = 40 back to 0: the same rectangle, mirrored.
            nRender8::RenderWrappingGrid(&grid, &sampler, &results[run], 0, 0);
        }
        EXPECT_TRUE(nEngineTest::ImagesWithin(results[0], results[1], 0)) << leftDepth;
        // Depth 5 on the left cell: drawn first, so the right (blue) cell covers it.
        const cRGBAPixel expected = leftDepth > 0 ? cRGBAPixel{255, 0, 0, 255} : cRGBAPixel{0, 0, 255, 255};
        EXPECT_EQ(results[0].At(20, 10), expected) << leftDepth;
        EXPECT_EQ(results[0].At(5, 15), expected) << leftDepth;
    }
}

} // namespace
