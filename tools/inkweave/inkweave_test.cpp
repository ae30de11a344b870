// The segmentation library: region labelling on small grids, the grid max-flow on graphs whose cut is known, and
// the scribble segmentation of line drawings against a flood fill of the same drawing with its gaps closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "image/rgba_block.h"
#include "tools/inkweave/hybrid_graph.h"
#include "tools/inkweave/inkweave_basic.h"
#include "tools/inkweave/scribble_segmentation.h"

namespace {

using nInkweave::cArray2;
using nInkweave::cHybridGraph;

// ---- Region labelling ----------------------------------------------------------------------------------------------

cArray2<uint8_t> GridOf(const std::vector<std::string>& rows) {
    // The width comes from the first row, so the other rows must be at least as long. Characters
    // are digits, and '0' becomes the value 0 that the labelling test passes as background.
    cArray2<uint8_t> grid(int32_t(rows[0].size()), int32_t(rows.size()));
    for (int32_t j = 0; j < grid.s(1); ++j) {
        for (int32_t i = 0; i < grid.s(0); ++i) {
            grid(i, j) = uint8_t(rows[size_t(j)][size_t(i)] - '0');
        }
    }
    return grid;
}

TEST(InkweaveLabelComponents, RegionsAreFourConnectedAndNumberedInTheOrderOfTheirFirstPixels) {
    struct cCase {
        const char* what;
        std::vector<std::string> rows;
        int32_t count;
        // The expected label of every pixel as a digit, '.' for background.
        std::vector<std::string> labels;
    };
    // The last case needs both merging and renumbering. Its first row opens sets 0, 1 and 2; on
    // the second row the pixel at column 2 has set 0 on its left and set 1 above, so 1 goes under
    // 0. Set 2 is then the second root and must come out as region 1, without a hole in the
    // numbers.
    const cCase cases[] = {
        {"all background", {"000", "000"}, 0, {"...", "..."}},
        {"one value", {"111", "111"}, 1, {"000", "000"}},
        {"a U met as two arms", {"1001", "1001", "1111"}, 1, {"0..0", "0..0", "0000"}},
        {"corner contact only", {"10", "01"}, 2, {"0.", ".1"}},
        {"neighbouring values", {"1122", "1122"}, 2, {"0011", "0011"}},
        {"a region after a U", {"10103", "11100"}, 2, {"0.0.1", "000.."}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        const cArray2<uint8_t> values = GridOf(c.rows);
        // Starts at a size that none of the cases has, so the call must replace the array; the
        // count of -1 likewise shows that the call sets it, even to 0.
        cArray2<int32_t> labels(1, 1);
        int32_t count = -1;
        nInkweave::LabelComponents(values, 0, labels, count);
        EXPECT_EQ(count, c.count);
        ASSERT_EQ(labels.s(0), values.s(0));
        ASSERT_EQ(labels.s(1), values.s(1));
        for (int32_t j = 0; j < values.s(1); ++j) {
            for (int32_t i = 0; i < values.s(0); ++i) {
                const char expected = c.labels[size_t(j)][size_t(i)];
                EXPECT_EQ(labels(i, j), expected == '.' ? -1 : expected - '0') << i << "," << j;
            }
        }
    }
}

TEST(InkweaveArray2, AssignmentCopiesIntoOwnedStorageOfTheSameSizeAndTakesTheSizeOtherwise) {
    cArray2<int32_t> a(3, 2);
    a.Fill(7);
    cArray2<int32_t> b(3, 2);
    // Kept to tell a copy in place from a new allocation: an owned array of the same size must
    // keep its pointer, so that addresses taken before the assignment still hold.
    int32_t* storage = b.data();
    b = a;
    EXPECT_EQ(b.data(), storage);
    EXPECT_EQ(b(2, 1), 7);
    int32_t outside[4] = {1, 2, 3, 4};
    cArray2<int32_t> view(2, 2, outside);
    EXPECT_EQ(view(1, 1), 4);
    // A view never writes through to foreign storage on assignment: it takes an allocation of its
    // own, here of 3 x 2, and outside keeps its values. The last linear index is then 5.
    view = a;
    EXPECT_EQ(view.s(0), 3);
    EXPECT_NE(view.data(), outside);
    EXPECT_EQ(outside[3], 4);
    EXPECT_EQ(view(5), 7);
}

TEST(InkweaveArray2DeathTest, AccessOutsideTheArrayStopsWithTheCondition) {
    cArray2<uint8_t> a(2, 2);
    // Element (2, 0) would be linear index 2, which lies inside the storage of 4 elements, so it
    // takes the test of the single axis to catch it. The linear access below is caught at index 4,
    // one past the end.
    EXPECT_DEATH(a(2, 0) = 1, "Inkweave.Basic.*i>=0 && i<s\\(0\\)");
    EXPECT_DEATH(a(4) = 1, "i>=0 && i<numel\\(\\)");
}

// ---- The grid max-flow ---------------------------------------------------------------------------------------------

TEST(InkweaveHybridGraph, CutsOfKnownGraphs) {
    {
        SCOPED_TRACE("no terminal");
        cHybridGraph graph(5, 4, 1);
        // An edge alone moves nothing: without a root in either tree the flow stays 0 and both the
        // grid node and the extra node stay free.
        graph.SetCapacity(graph.GridNode(1, 1), cHybridGraph::kRight, 9);
        graph.MaxFlow();
        EXPECT_EQ(graph.Flow(), 0);
        EXPECT_EQ(graph.Tree(graph.GridNode(1, 1)), cHybridGraph::kFree);
        EXPECT_EQ(graph.Tree(cHybridGraph::ExtraNode(0)), cHybridGraph::kFree);
    }
    {
        SCOPED_TRACE("a source without edges");
        cHybridGraph graph(3, 3, 0);
        graph.SetTerminal(graph.GridNode(2, 2), cHybridGraph::kSourceTree, 50);
        graph.MaxFlow();
        EXPECT_EQ(graph.Flow(), 0);
        EXPECT_EQ(graph.Tree(graph.GridNode(2, 2)), cHybridGraph::kSourceTree);
    }
    {
        SCOPED_TRACE("two terminals joined by one edge, across block borders");
        // GridNode adds 1 to both coordinates before splitting them into blocks. Pixel (4, 6) is
        // therefore in row 7 of its block, and its step down lands in row 0 of the block below
        // through the row stride instead of the usual + 8.
        for (const auto& [x, y, direction] :
             {std::tuple{7, 3, int32_t(cHybridGraph::kRight)}, std::tuple{4, 6, int32_t(cHybridGraph::kDown)},
              std::tuple{6, 7, int32_t(cHybridGraph::kDown)}}) {
            cHybridGraph graph(20, 20, 0);
            const int32_t s = graph.GridNode(x, y);
            const int32_t t = graph.Neighbour(s, direction);
            EXPECT_EQ(t, direction == cHybridGraph::kRight ? graph.GridNode(x + 1, y) : graph.GridNode(x, y + 1));
            // Going back by 3 - direction must return to the start, since the two residual
            // capacities of an edge are stored at its two ends under opposite directions.
            EXPECT_EQ(graph.Neighbour(t, 3 - direction), s);
            graph.SetTerminal(s, cHybridGraph::kSourceTree, 100);
            graph.SetTerminal(t, cHybridGraph::kSinkTree, 100);
            graph.SetCapacity(s, direction, 30);
            graph.SetCapacity(t, 3 - direction, 30);
            graph.MaxFlow();
            // The path carries min(100, 30, 100) = 30, so the edge is the bottleneck and the cut.
            // The source end is tested as not being in the sink tree, because the side of the cut
            // is read from tree 2 alone and a node on the other side may be free.
            EXPECT_EQ(graph.Flow(), 30);
            EXPECT_NE(graph.Tree(s), cHybridGraph::kSinkTree);
            EXPECT_EQ(graph.Tree(t), cHybridGraph::kSinkTree);
        }
    }
    {
        SCOPED_TRACE("an extra node between a source and a sink");
        cHybridGraph graph(6, 2, 1);
        const int32_t s = graph.GridNode(0, 0);
        const int32_t t = graph.GridNode(5, 1);
        graph.SetTerminal(s, cHybridGraph::kSourceTree, 12);
        graph.SetTerminal(t, cHybridGraph::kSinkTree, 7);
        graph.Join(s, cHybridGraph::ExtraNode(0));
        graph.Join(t, cHybridGraph::ExtraNode(0));
        graph.MaxFlow();
        // The edges to the extra node have no limit, so the terminals decide: min(12, 7) = 7. The
        // sink's terminal is used up while the source has 5 left, which puts the extra node on the
        // source side of the cut.
        EXPECT_EQ(graph.Flow(), 7);
        EXPECT_NE(graph.Tree(s), cHybridGraph::kSinkTree);
        EXPECT_NE(graph.Tree(cHybridGraph::ExtraNode(0)), cHybridGraph::kSinkTree);
    }
    {
        SCOPED_TRACE("pixels on the last row and column");
        cHybridGraph graph(9, 9, 0);
        const int32_t corner = graph.GridNode(8, 8);
        graph.SetTerminal(corner, cHybridGraph::kSinkTree, 5);
        graph.SetTerminal(graph.GridNode(8, 7), cHybridGraph::kSourceTree, 5);
        graph.SetCapacity(graph.GridNode(8, 7), cHybridGraph::kDown, 3);
        graph.SetCapacity(corner, cHybridGraph::kUp, 3);
        graph.MaxFlow();
        EXPECT_EQ(graph.Flow(), 3);
        // The neighbours beyond the last column and row are nodes of the padding around the image.
        // They can be asked for like other nodes, and with no capacity leading to them they must
        // stay free.
        EXPECT_EQ(graph.Tree(graph.Neighbour(corner, cHybridGraph::kRight)), cHybridGraph::kFree);
        EXPECT_EQ(graph.Tree(graph.Neighbour(corner, cHybridGraph::kDown)), cHybridGraph::kFree);
    }
}

// A grid whose minimum cut is known: a chain of 40 columns, every edge 10 except the cheapest column of 3; the flow
// must find every row's bottleneck and the cut must lie there, whatever the adoption order on the way.
TEST(InkweaveHybridGraph, AGridOfRowsIsCutAtEachRowsCheapestEdge) {
    constexpr int32_t W = 40;
    constexpr int32_t H = 17;
    cHybridGraph graph(W, H, 0);
    for (int32_t y = 0; y < H; ++y) {
        // The place of the weak edge moves from row to row: column 5 in row 0, 12 in row 1, 10 in
        // row 5. The range is 5 to 34, so it stays clear of both terminals at columns 0 and 39.
        const int32_t weakest = 5 + (y * 7) % 30;
        for (int32_t x = 0; x + 1 < W; ++x) {
            const int32_t c = x == weakest ? 3 : 10 + (x + y) % 4;
            const int32_t d = graph.GridNode(x, y);
            graph.SetCapacity(d, cHybridGraph::kRight, c);
            // The same capacity goes on the way back, stored at the right-hand node, so the edge
            // is undirected.
            graph.SetCapacity(graph.Neighbour(d, cHybridGraph::kRight), cHybridGraph::kLeft, c);
        }
        // 1000 is far above the other edges' 10 to 13, so a terminal is never the bottleneck of a
        // row.
        graph.SetTerminal(graph.GridNode(0, y), cHybridGraph::kSourceTree, 1000);
        graph.SetTerminal(graph.GridNode(W - 1, y), cHybridGraph::kSinkTree, 1000);
    }
    graph.MaxFlow();
    // No vertical capacity is set, so the rows are independent and the total is 3 for each of the
    // 17 rows, 51.
    EXPECT_EQ(graph.Flow(), 3 * H);
    for (int32_t y = 0; y < H; ++y) {
        const int32_t weakest = 5 + (y * 7) % 30;
        for (int32_t x = 0; x < W; ++x) {
            // Edge number weakest joins columns weakest and weakest + 1, so the sink side starts
            // one column after it: in row 0 at column 6.
            EXPECT_EQ(graph.Tree(graph.GridNode(x, y)) == cHybridGraph::kSinkTree, x > weakest) << x << "," << y;
        }
    }
}

TEST(InkweaveHybridGraphDeathTest, AGridNodeJoinsOneExtraNodeOnly) {
    cHybridGraph graph(4, 4, 2);
    graph.Join(graph.GridNode(1, 1), cHybridGraph::ExtraNode(0));
    // The second join names another extra node and is still refused: what counts is that the grid
    // node is already joined.
    EXPECT_DEATH(graph.Join(graph.GridNode(1, 1), cHybridGraph::ExtraNode(1)), "Inkweave.HybridGraph.*1==0");
}

// ---- Scribble segmentation -----------------------------------------------------------------------------------------

constexpr cRGBAPixel kInk{0, 0, 0, 255};
// Colours are written as 0xAARRGGBB, the layout that Value packs a pixel into, so results can be
// compared with these constants directly.
constexpr uint32_t kBackground = 0xff00ffffu;
constexpr uint32_t kRed = 0xffff0000u;
constexpr uint32_t kGreen = 0xff00ff00u;
constexpr uint32_t kBlue = 0xff0000ffu;

void InkRect(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            image.Row(y)[x] = kInk;
        }
    }
}

void Paint(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            image.Row(y)[x] = ArgbPixel(colour);
        }
    }
}

uint32_t Value(const cRGBAPixel& p) {
    return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
}

// A box outline of 2-pixel lines with two walls inside: three regions side by side; the second wall has a gap of
// `gap` pixels half way down. With the gap closed, the regions and the outside are the four areas of a flood fill.
struct cDrawing {
    static constexpr int32_t kWidth = 240;
    static constexpr int32_t kHeight = 150;
    cRGBABlock lines{kWidth, kHeight};
    cRGBABlock closed{kWidth, kHeight};

    explicit cDrawing(int32_t gap) {
        // The loop runs over pointers so that both members are drawn with the same lines. The gap
        // is then cut from one of them, and with a gap of 0 the two stay identical.
        for (cRGBABlock* image : {&lines, &closed}) {
            image->Clear();
            InkRect(*image, 20, 20, 220, 22);
            InkRect(*image, 20, 128, 220, 130);
            InkRect(*image, 20, 20, 22, 130);
            InkRect(*image, 218, 20, 220, 130);
            InkRect(*image, 85, 20, 87, 130);
            InkRect(*image, 150, 20, 152, 130);
        }
        // Clears both columns of the second wall, 150 and 151, from row 74 on. The gap must stay
        // below 55 rows so as not to reach the bottom line at row 128.
        for (int32_t y = 74; y < 74 + gap; ++y) {
            lines.Row(y)[150] = cRGBAPixel{0, 0, 0, 0};
            lines.Row(y)[151] = cRGBAPixel{0, 0, 0, 0};
        }
    }
};

// Flood fill of the paper of an image (4-connected, alpha below 128) from a seed: the pixels reached.
std::vector<uint8_t> FloodFrom(const cRGBABlock& image, int32_t sx, int32_t sy) {
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    std::vector<uint8_t> reached(size_t(w) * h, 0);
    std::vector<int32_t> stack{sx + sy * w};
    // A pixel is marked when it is pushed, not when it is popped, so it enters the stack once. The
    // seed's own alpha is not tested; it has to be chosen on paper.
    reached[size_t(stack[0])] = 1;
    while (!stack.empty()) {
        const int32_t k = stack.back();
        stack.pop_back();
        const int32_t x = k % w;
        const int32_t y = k / w;
        // -1 stands for a neighbour outside the image. The tests on x keep k - 1 and k + 1 from
        // wrapping round to the end of the row above or the start of the row below.
        const int32_t next[4] = {x > 0 ? k - 1 : -1, x + 1 < w ? k + 1 : -1, y > 0 ? k - w : -1,
                                 y + 1 < h ? k + w : -1};
        for (int32_t n : next) {
            if (n >= 0 && reached[size_t(n)] == 0 && image.Pixels()[n].a < 128) {
                reached[size_t(n)] = 1;
                stack.push_back(n);
            }
        }
    }
    return reached;
}

TEST(InkweaveSegmentByScribbles, EachRegionTakesItsScribbleAcrossASmallGapAndTheOutsideStaysBackground) {
    for (int32_t gap : {0, 2, 3}) {
        SCOPED_TRACE("gap " + std::to_string(gap));
        cDrawing drawing(gap);
        cRGBABlock scribbles(cDrawing::kWidth, cDrawing::kHeight);
        scribbles.Clear();
        Paint(scribbles, 40, 60, 70, 66, kRed);
        Paint(scribbles, 100, 40, 106, 110, kGreen);
        Paint(scribbles, 170, 100, 200, 104, kBlue);
        // A second blue stroke in the same region: the two strokes must count as one colour in the
        // list and fill one area.
        Paint(scribbles, 185, 40, 189, 60, kBlue);
        cRGBABlock result(cDrawing::kWidth, cDrawing::kHeight);
        std::vector<uint32_t> colours;
        ASSERT_TRUE(nInkweave::SegmentByScribbles(colours, result, drawing.lines, scribbles, kBackground));
        // After the background the expected order is that of each colour's first pixel in row
        // order: green at (100, 40), blue at (185, 40), red at (40, 60), although red is painted
        // first.
        EXPECT_EQ(colours, (std::vector<uint32_t>{kBackground, kGreen, kBlue, kRed}));

        struct cRegion {
            int32_t seedX;
            int32_t seedY;
            uint32_t colour;
        };
        // One seed for each area of the closed drawing. The outside expects 0, since background
        // comes out as a transparent pixel and not as kBackground.
        const cRegion regions[] = {{5, 5, 0}, {50, 100, kRed}, {120, 100, kGreen}, {190, 80, kBlue}};
        int64_t paper = 0;
        int64_t matching = 0;
        for (const cRegion& region : regions) {
            // The reference is filled on the closed drawing; on the drawing with a gap the fill
            // would leak from the green region into the blue one. Gap pixels are ink here, so they
            // belong to no reference area and are tested only by the loop over the whole image
            // below.
            const std::vector<uint8_t> reference = FloodFrom(drawing.closed, region.seedX, region.seedY);
            int64_t size = 0;
            int64_t same = 0;
            for (size_t k = 0; k < reference.size(); ++k) {
                if (reference[k] != 0) {
                    ++size;
                    same += Value(result.Pixels()[k]) == region.colour ? 1 : 0;
                }
            }
            EXPECT_EQ(same, size) << "region of colour " << std::hex << region.colour;
            paper += size;
            matching += same;
        }
        EXPECT_EQ(matching, paper);
        // The lines take one of the colours beside them, never another.
        for (int32_t y = 0; y < cDrawing::kHeight; ++y) {
            for (int32_t x = 0; x < cDrawing::kWidth; ++x) {
                const uint32_t v = Value(result.Row(y)[x]);
                // Stops the test at the first wrong pixel, so that a broken result does not report
                // up to 36000 failures.
                ASSERT_TRUE(v == 0 || v == kRed || v == kGreen || v == kBlue) << x << "," << y;
            }
        }
    }
}

TEST(InkweaveSegmentByScribbles, EdgeCases) {
    const cDrawing drawing(0);
    cRGBABlock result(cDrawing::kWidth, cDrawing::kHeight);
    cRGBABlock scribbles(cDrawing::kWidth, cDrawing::kHeight);
    std::vector<uint32_t> colours;
    {
        SCOPED_TRACE("no scribble: everything background");
        scribbles.Clear();
        // The result starts full of red, so pixels that the call leaves unwritten would show up in
        // the test for an empty image.
        Paint(result, 0, 0, cDrawing::kWidth, cDrawing::kHeight, kRed);
        ASSERT_TRUE(nInkweave::SegmentByScribbles(colours, result, drawing.lines, scribbles, kBackground));
        EXPECT_EQ(colours, std::vector<uint32_t>{kBackground});
        EXPECT_TRUE(result.IsEmpty());
    }
    {
        SCOPED_TRACE("a scribble of the background colour is transparent");
        scribbles.Clear();
        Paint(scribbles, 40, 60, 70, 66, kBackground);
        Paint(scribbles, 100, 40, 106, 110, kGreen);
        ASSERT_TRUE(nInkweave::SegmentByScribbles(colours, result, drawing.lines, scribbles, kBackground));
        // The background colour is listed once although it is also scribbled, and the list
        // replaces what the previous call left in it.
        EXPECT_EQ(colours, (std::vector<uint32_t>{kBackground, kGreen}));
        // The left region holds the background scribble and the right region has none; both must
        // come out transparent, while the green between them fills its region and does not spread
        // over the walls.
        EXPECT_EQ(Value(result.Row(100)[50]), 0u);
        EXPECT_EQ(Value(result.Row(100)[120]), kGreen);
        EXPECT_EQ(Value(result.Row(100)[190]), 0u);
    }
    {
        SCOPED_TRACE("a single colour in one closed region");
        scribbles.Clear();
        Paint(scribbles, 170, 100, 200, 104, kBlue);
        ASSERT_TRUE(nInkweave::SegmentByScribbles(colours, result, drawing.lines, scribbles, kBackground));
        // Row 60 is well above the scribble at rows 100 to 103, so this shows that the colour
        // filled the region and was not merely copied from the stroke.
        EXPECT_EQ(Value(result.Row(60)[190]), kBlue);
        EXPECT_EQ(Value(result.Row(60)[120]), 0u);
        EXPECT_EQ(Value(result.Row(5)[5]), 0u);
    }
    {
        SCOPED_TRACE("images of other sizes are refused");
        // The result image alone differs in size here, and that is enough for the call to return
        // false.
        cRGBABlock small(10, 10);
        EXPECT_FALSE(nInkweave::SegmentByScribbles(colours, small, drawing.lines, scribbles, kBackground));
    }
    {
        SCOPED_TRACE("below one block the whole grid is cut");
        cRGBABlock tiny(3, 3);
        cRGBABlock tinyLines(3, 3);
        cRGBABlock tinyScribbles(3, 3);
        tinyLines.Clear();
        tinyScribbles.Clear();
        // One scribbled pixel and no ink at all, in an image smaller than 8 x 8; the scribbled
        // pixel itself must keep its colour.
        tinyScribbles.Row(1)[1] = ArgbPixel(kRed);
        ASSERT_TRUE(nInkweave::SegmentByScribbles(colours, tiny, tinyLines, tinyScribbles, kBackground));
        EXPECT_EQ(Value(tiny.Row(1)[1]), kRed);
    }
}

} // namespace
