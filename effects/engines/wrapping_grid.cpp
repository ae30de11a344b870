/*
 * Warps an image by pairing each cell of a source lattice with the same cell of a destination
 * lattice and drawing the two as curved patches. Callers edit the grids and the handle mode first,
 * then RenderWrappingGrid stores the inputs and calls Run. Run lists the cells by depth and starts
 * the workers, which reach DrawCell through ProcessRange. The workers share the cell list and the
 * grids, so neither may change while a run is in progress.
 */
#include "effects/engines/wrapping_grid.h"

#include <algorithm>
#include <cmath>

#include "image/patch_mapping.h"
#include "image/pixel_source.h"

namespace nRender8 {

namespace {

cVector3 GridSub(const cVector3& a, const cVector3& b) {
    return cVector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

cVector3 GridScale(const cVector3& a, double k) {
    return cVector3{a.x * k, a.y * k, a.z * k};
}

double GridLength(const cVector3& a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// An exact comparison, used to skip an axis whose two neighbours coincide, where the direction
// would be divided by a length of 0.
bool GridDiffer(const cVector3& a, const cVector3& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

// The patch of cell nodes top-left, top-right, bottom-right, bottom-left with the handles that shape its edges.
cCurvedPatch GridPatch(const cWrappingGridNode& tl, const cWrappingGridNode& tr, const cWrappingGridNode& br,
                       const cWrappingGridNode& bl) {
    // Corners go clockwise from the top left. Handles come in pairs along the edges in the same
    // turn: 0 and 1 top, 2 and 3 right, 4 and 5 bottom, 6 and 7 left. Source and destination
    // patches both come from here, so their corners and edges correspond.
    cCurvedPatch patch;
    patch.Corner(0) = tl.position;
    patch.Corner(1) = tr.position;
    patch.Corner(2) = br.position;
    patch.Corner(3) = bl.position;
    patch.Handle(0) = tl.right;
    patch.Handle(1) = tr.left;
    patch.Handle(2) = tr.down;
    patch.Handle(3) = br.up;
    patch.Handle(4) = br.left;
    patch.Handle(5) = bl.right;
    patch.Handle(6) = bl.up;
    patch.Handle(7) = tl.down;
    return patch;
}

} // namespace

cWrappingGridNode* AutoHandles(cWrappingGridNode* out, const cWrappingGridNode& left, const cWrappingGridNode& right,
                               const cWrappingGridNode& up, const cWrappingGridNode& down,
                               const cWrappingGridNode& self) {
    // Built in a local and stored last, so the output may be the same object as one of the inputs.
    cWrappingGridNode node;
    node.position = self.position;
    if (GridDiffer(up.position, down.position)) {
        const cVector3 d = GridSub(down.position, up.position);
        const cVector3 u = GridScale(d, 1.0 / GridLength(d));
        node.up = GridScale(u, -0.25 * GridLength(GridSub(self.position, up.position)));
        node.down = GridScale(u, 0.25 * GridLength(GridSub(self.position, down.position)));
    }
    if (GridDiffer(left.position, right.position)) {
        // Both handles share one direction, which keeps the curve smooth through the node, but
        // each has its own length. With neighbours at x = 0 and 30 around a node at 10, left is
        // -2.5 and right is 5.
        const cVector3 d = GridSub(right.position, left.position);
        const cVector3 u = GridScale(d, 1.0 / GridLength(d));
        node.left = GridScale(u, -0.25 * GridLength(GridSub(self.position, left.position)));
        node.right = GridScale(u, 0.25 * GridLength(GridSub(self.position, right.position)));
    }
    *out = node;
    return out;
}

// The minimum of 2 keeps the divisors in InitLattice above zero and guarantees at least one cell.
// The grids are sized from the clamped members, so mColumns and mRows must stay declared before
// the vectors.
cWrappingGrid::cWrappingGrid(float width, float height, int32_t columns, int32_t rows)
    : mWidth(width), mHeight(height), mColumns(std::max(columns, 2)), mRows(std::max(rows, 2)),
      mSourceGrid(size_t(mColumns) * size_t(mRows)), mDestinationGrid(size_t(mColumns) * size_t(mRows)) {
    InitLattice();
}

// Row-major, with clamping that lets callers ask for neighbours beyond the border: in a 4 x 3
// grid, (-5, 9) becomes column 0, row 2, index 8.
size_t cWrappingGrid::Index(int32_t column, int32_t row) const {
    return size_t(std::clamp(row, 0, mRows - 1)) * size_t(mColumns) + size_t(std::clamp(column, 0, mColumns - 1));
}

void cWrappingGrid::InitLattice() {
    // There is one gap fewer than there are nodes: 30 x 20 with 4 x 3 nodes gives cells of 10 x
    // 10. Calling this again overwrites edits made to either grid.
    const float cw = mWidth / float(mColumns - 1);
    const float ch = mHeight / float(mRows - 1);
    for (int32_t r = 0; r < mRows; ++r)
        for (int32_t c = 0; c < mColumns; ++c) {
            cWrappingGridNode node;
            node.position = cVector3{double(float(c) * cw), double(float(r) * ch), 0.0};
            node.left = cVector3{-0.25 * cw, 0, 0};
            node.right = cVector3{0.25 * cw, 0, 0};
            node.up = cVector3{0, -0.25 * ch, 0};
            node.down = cVector3{0, 0.25 * ch, 0};
            mSourceGrid[Index(c, r)] = node;
            mDestinationGrid[Index(c, r)] = node;
        }
}

// Returns a copy and leaves the stored handles alone, so switching modes loses nothing. A mode
// other than none or automatic yields the node as stored.
cWrappingGridNode cWrappingGrid::Presented(const std::vector<cWrappingGridNode>& grid, int32_t column,
                                           int32_t row) const {
    const cWrappingGridNode& self = grid[Index(column, row)];
    if (mHandleMode == kNoHandles) {
        cWrappingGridNode node;
        node.position = self.position;
        return node;
    }
    if (mHandleMode == kAutomaticHandles) {
        cWrappingGridNode node;
        // At the border the clamped index returns the node itself as its missing neighbour, so the
        // handle pointing outwards gets length 0.
        AutoHandles(&node, grid[Index(column - 1, row)], grid[Index(column + 1, row)], grid[Index(column, row - 1)],
                    grid[Index(column, row + 1)], self);
        return node;
    }
    return self;
}

cWrappingGridNode cWrappingGrid::SourceNode(int32_t column, int32_t row) const {
    return Presented(mSourceGrid, column, row);
}

cWrappingGridNode cWrappingGrid::DestinationNode(int32_t column, int32_t row) const {
    return Presented(mDestinationGrid, column, row);
}

void cWrappingGrid::Run() {
    if (mDestination == nullptr || !mDestination->HasPixels() || mPixelSource == nullptr)
        return;
    mCells.clear();
    for (int32_t r = 0; r < mRows - 1; ++r)
        for (int32_t c = 0; c < mColumns - 1; ++c) {
            // The sum of the four corner depths serves as well as their mean, since it is only
            // compared. It reads the stored destination positions, so handles do not affect the
            // order.
            const double depth =
                mDestinationGrid[Index(c, r)].position.z + mDestinationGrid[Index(c + 1, r)].position.z +
                mDestinationGrid[Index(c, r + 1)].position.z + mDestinationGrid[Index(c + 1, r + 1)].position.z;
            mCells.push_back(cCell{c, r, depth});
        }
    // Largest depth first; the stable sort keeps the row-major order among equal depths.
    std::stable_sort(mCells.begin(), mCells.end(), [](const cCell& a, const cCell& b) { return a.depth > b.depth; });
    // The last row is inclusive. The list has to be complete and sorted by now, because the
    // workers walk it without locking.
    RunParallel(0, mDestination->Height() - 1);
    mCells.clear();
}

void cWrappingGrid::ProcessRange(int32_t first, int32_t last) {
    int32_t begin;
    int32_t end;
    // Bands of rows from the shared counter; every band draws all the cells in list order.
    while (TakeChunk(first, last, begin, end))
        for (const cCell& cell : mCells)
            DrawCell(cell.column, cell.row, begin, end);
}

void cWrappingGrid::DrawCell(int32_t column, int32_t row, int32_t first, int32_t last) {
    const cCurvedPatch destination = GridPatch(DestinationNode(column, row), DestinationNode(column + 1, row),
                                               DestinationNode(column + 1, row + 1), DestinationNode(column, row + 1));
    // Checked before the source patch is built, which spares presenting four more nodes for a cell
    // that misses this band.
    if (!PatchTouchesRows(destination, first, last))
        return;
    const cCurvedPatch source = GridPatch(SourceNode(column, row), SourceNode(column + 1, row),
                                          SourceNode(column + 1, row + 1), SourceNode(column, row + 1));
    // Without handles the level is 0 whatever the preview setting; otherwise any nonzero preview
    // lowers it from 5 to 3.
    const int32_t level = mHandleMode == kNoHandles ? 0 : mPreview ? 3 : 5;
    DrawPatch(destination, source, mPixelSource, mDestination, first, last, level, mField);
}

// The engine keeps both pointers after the run without owning them; the next call replaces them. A
// null source or destination is stored too, and Run then returns without drawing.
void RenderWrappingGrid(cWrappingGrid* engine, nImage8::cPixelSource<cRGBAPixel>* source, cRGBABlock* destination,
                        int32_t preview, int32_t field) {
    if (engine == nullptr)
        return;
    engine->mPixelSource = source;
    engine->mDestination = destination;
    engine->mPreview = preview;
    engine->mField = field;
    engine->Run();
}

} // namespace nRender8
