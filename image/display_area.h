#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/parallel.h"

class cRGBABlock;
struct cRGBAPixel;
struct cTransform2D;

namespace nImage8 {

// Paints a rectangle of a destination image with a source image seen through a 2D affine transform: each destination
// pixel centre (x, y) maps to the source point (a x + b y + c, d x + e y + f), taken from the first two rows of the
// transform's current matrix and rounded to floats. The point is sampled (nearest pixel, or bilinear) and written,
// scaled by the opacity when it is below 255. Destination pixels whose point falls outside the source are left as
// they are. Rows are handed out in chunks of neighbouring rows over the worker pool, chunks that shrink as the rows run
// out (in a view without turn or shear, only the rows whose points lie on the source); a small rectangle is drawn on
// the calling thread alone.
class cDisplayAreaFLOAT : public nOS::cParallelProcess {
public:
    struct cPoint {
        float x;
        float y;
    };

    // Draws rows y0 .. y0 + m - 1, columns x0 .. x0 + n - 1 of the destination (clipped to it); returns when every
    // row is drawn. bilinear: 1 bilinear sampling, 0 nearest pixel. opacity 0 .. 256; 255 and above draw unchanged.
    // A transform with a coefficient that is not a finite float draws nothing.
    static void Draw(const cTransform2D& transform, const cRGBABlock* source, cRGBABlock* destination, int32_t x0,
                     int32_t y0, int32_t n, int32_t m, uint8_t bilinear, int32_t opacity);

    // The job over an already clipped rectangle of a source with pixels; Draw makes one on its stack and runs it.
    cDisplayAreaFLOAT(const cRGBABlock* source, cRGBABlock* destination, int32_t x0, int32_t y0, int32_t n, int32_t m,
                      uint8_t bilinear, int32_t opacity, const float coefficients[6]);
    ~cDisplayAreaFLOAT() override;

    // out[i] = ((i + x) a + (y b + c), (i + x) d + (y e + f)) in single precision, for i = 0 .. count - 1.
    void SourceCoordinates(float x, float y, int32_t count, cPoint* out) const;

    void Run() override;
    // Takes chunks of destination rows from the shared counter until none is left.
    void ProcessRange(int32_t firstItem, int32_t lastItem) override;

private:
    // What a participant remembers of the rows it drew through a view without turn or shear. Nearest sampling: the
    // last row, its source row and drawn columns (the next row with the same ones is a copy of it). Bilinear
    // sampling: the horizontal mixes of the last two source rows it used, each over columns from .. from + count - 1
    // (count a multiple of 8; per group of eight columns, eight floats of each channel B, G, R, A), in buffers of
    // its thread.
    struct cLastRow {
        int32_t row = -1;
        int32_t sourceRow = 0;
        int32_t j = 0;
        int32_t k = -1;
        int32_t mixedRow[2] = {-1, -1};
        int32_t mixedFrom[2] = {0, 0};
        int32_t mixedCount[2] = {0, 0};
        float* mixes[2] = {nullptr, nullptr};
        // The pulled-in edge pixels of a row drawn as a copy, kept until the next row has read the source row they
        // mix in (edgeRow -1: none).
        int32_t edgeRow = -1;
        int32_t edgeCount = 0;
        int32_t edgeFrom[2] = {0, 0};
        int32_t edgeTo[2] = {0, 0};
    };

    // The points of the row's pixels first .. first + count - 1, into out[0 .. count - 1] (the same bytes as
    // SourceCoordinates gives them).
    void PointsFrom(float x, float y, int32_t first, int32_t count, cPoint* out) const;
    // Sets up the column tables of a view without turn or shear (b = d = 0) drawn by the vector steps, and fills them
    // unless they wait for a row that needs them (mColumnsDeferred).
    void PrepareColumns();
    void FillColumns();
    // FillColumns once, from the first row that reads the deferred tables.
    void FillDeferredColumns();
    // Pixels j .. k of the row whose first pixel centre is (X, y) are those whose points lie on the source, with
    // xOffset = y b + c and yOffset = y e + f; j > k when there are none.
    void CutRow(float X, float xOffset, float yOffset, int32_t& j, int32_t& k) const;
    // The cuts shared by every row of a view without turn or shear.
    void PrepareCuts();
    void DrawRow(int32_t r, cLastRow& last);
    // Bilinear pixels from .. to of row r, the general way.
    void DrawBilinearSpan(int32_t r, int32_t from, int32_t to, cLastRow& last);
    // The same pixels from their points alone, without the column tables: for the few pulled-in pixels at the ends
    // of a row drawn as a copy, which would otherwise make every participant wait for the tables to be filled.
    void DrawBilinearPoints(int32_t r, int32_t from, int32_t to);
    // Draws the kept edge pixels, if any.
    void DrawKeptEdges(cLastRow& last);
    void DrawNearest(float x, float y, int32_t j, int32_t k, cRGBAPixel* out) const;
    // The source row of nearest sampling for the row whose first pixel centre is (x, y), drawn from pixel j on, and
    // pixels j .. k of that row drawn from the column table.
    int32_t NearestSourceRow(float x, float y, int32_t j) const;
    void DrawNearestColumns(int32_t sourceRow, int32_t j, int32_t k, cRGBAPixel* out) const;
    // Bilinear sampling of pixels j .. k of a row from the column tables.
    void DrawBilinearColumns(float x, float y, int32_t j, int32_t k, cRGBAPixel* out, cLastRow& last) const;
    void DrawBilinear(cPoint* points, int32_t count, cRGBAPixel* out) const;

    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
    int32_t mX0;
    int32_t mY0;
    int32_t mN;
    int32_t mM;
    uint8_t mBilinear;
    int32_t mSourceWidth;
    int32_t mSourceHeight;
    const cRGBAPixel* mSourcePixels;
    int32_t mOpacity;
    float mA;
    float mB;
    float mC;
    float mD;
    float mE;
    float mF;
    bool mVector;
    // The rows handed out (those that can draw), and how many of them go in one item of the shared counter.
    int32_t mFirstRow = 0;
    int32_t mLastRow = -1;
    int32_t mRowsPerItem = 1;
    // The column tables, over destination columns 0 .. n - 1, when the view has neither turn nor shear and the vector
    // steps draw: nearest sampling's source column (clamped to the source), or bilinear sampling's left neighbour and
    // the weights of the right and left neighbours, as the per-point steps compute them. They lie in buffers of the
    // thread that runs the draw (the participants only read them while it runs), so a draw allocates nothing once
    // that thread has drawn as wide a rectangle.
    bool mColumnTables = false;
    // The tables are filled by the first row that reads them (once, whichever participant draws it) instead of
    // before the rows.
    bool mColumnsDeferred = false;
    std::atomic<bool> mColumnsFilled{false};
    std::mutex mColumnsMutex;
    // The row cuts of a view without turn or shear (b = d = 0), for rows whose x offset y b + c has these bits and
    // whose points' y coordinate lies on the source.
    bool mRowCuts = false;
    uint32_t mCutOffsetBits = 0;
    int32_t mCutJ = 0;
    int32_t mCutK = -1;
    // For rows with those cuts in a bilinear view at unit step across (a = +-1): the pixels mShiftFrom .. mShiftTo
    // whose points lie where both neighbours exist, and whether their x coordinates hit the centres of neighbouring
    // source pixels from column mShiftFirst on.
    bool mShiftedSpan = false;
    int32_t mShiftFrom = 0;
    int32_t mShiftTo = -1;
    int32_t mShiftFirst = 0;
    bool mShiftHits = false;
    // The widest vector steps the processor has for bilinear sampling from the tables.
    enum eMixKind : uint8_t { kMixAvx2, kMixAvx512, kMixVbmi };
    eMixKind mMixKind = kMixAvx2;
    int32_t* mColumns = nullptr;
    float* mRightWeights = nullptr;
    float* mLeftWeights = nullptr;
};

} // namespace nImage8
