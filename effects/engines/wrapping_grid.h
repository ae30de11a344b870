#pragma once
// The wrapping grid: warps an image with a mesh of curved patches. The source grid says where each cell's content is
// taken from, the destination grid where it lands; every node has a 3-D position and four handles, so each cell is
// a bicubic patch. Cells are drawn with the largest depth first.
#include <cstdint>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/parallel.h"
#include "image/rgba_block.h"

namespace nImage8 {
template <typename tPixel> class cPixelSource;
}

namespace nRender8 {

// A grid point: position and four handle vectors relative to it.
struct cWrappingGridNode {
    cVector3 position;
    cVector3 left;
    cVector3 right;
    cVector3 up;
    cVector3 down;
};

// A row-parallel engine owned by its filter: each worker draws every cell into its own band of rows, in the same
// sorted cell order, so overlapping cells resolve alike in every band.
class cWrappingGrid : public nOS::cParallelProcess {
public:
    // Handle modes: the stored handles, none (each cell a bilinear quad), automatic from the neighbours.
    enum eHandleMode : int32_t { kStoredHandles = 0, kNoHandles = 1, kAutomaticHandles = 2 };

    // The area the default lattice spans and the nodes per row and per column (at least 2 each); both grids start
    // as the regular lattice.
    cWrappingGrid(float width, float height, int32_t columns, int32_t rows);

    // Fills both grids with the regular lattice: node (c, r) at (c x cw, r x ch, 0) with quarter-cell handles.
    void InitLattice();

    // Builds and sorts the cell list, draws the destination rows in parallel and frees the list.
    void Run() override;
    void ProcessRange(int32_t first, int32_t last) override;
    // Draws one cell restricted to rows first..last.
    void DrawCell(int32_t column, int32_t row, int32_t first, int32_t last);

    // A node as the handle mode presents it; column and row are clamped into the grid.
    cWrappingGridNode SourceNode(int32_t column, int32_t row) const;
    cWrappingGridNode DestinationNode(int32_t column, int32_t row) const;

    int32_t Columns() const { return mColumns; }
    int32_t Rows() const { return mRows; }
    cWrappingGridNode& SourceGrid(int32_t column, int32_t row) { return mSourceGrid[Index(column, row)]; }
    cWrappingGridNode& DestinationGrid(int32_t column, int32_t row) { return mDestinationGrid[Index(column, row)]; }

    nImage8::cPixelSource<cRGBAPixel>* mPixelSource = nullptr;
    cRGBABlock* mDestination = nullptr;
    int32_t mField = 0;
    int32_t mPreview = 0;
    int32_t mHandleMode = kStoredHandles;

private:
    struct cCell {
        int32_t column;
        int32_t row;
        double depth;
    };

    size_t Index(int32_t column, int32_t row) const;
    cWrappingGridNode Presented(const std::vector<cWrappingGridNode>& grid, int32_t column, int32_t row) const;

    float mWidth;
    float mHeight;
    int32_t mColumns;
    int32_t mRows;
    std::vector<cWrappingGridNode> mSourceGrid;
    std::vector<cWrappingGridNode> mDestinationGrid;
    std::vector<cCell> mCells; // alive only during Run
};

// The node's position with handles tangent to the line through the two neighbours of each axis, each a quarter of
// the distance to its neighbour; zero along an axis whose two neighbours coincide.
cWrappingGridNode* AutoHandles(cWrappingGridNode* out, const cWrappingGridNode& left, const cWrappingGridNode& right,
                               const cWrappingGridNode& up, const cWrappingGridNode& down,
                               const cWrappingGridNode& self);

// Stores the four values and runs the engine. Nulls are ignored.
void RenderWrappingGrid(cWrappingGrid* engine, nImage8::cPixelSource<cRGBAPixel>* source, cRGBABlock* destination,
                        int32_t preview, int32_t field);

} // namespace nRender8
