#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Turns closed contours of floating-point points (y in pixel rows) into the exact anti-aliased area of each pixel
// under the even-odd rule. Every edge is walked once; each pixel it passes through keeps a cell with the edge's
// signed height there (its cover) and the part of the pixel on the edge's left (its area). A row is read by sweeping
// its cells in x order: the running sum of the covers gives the coverage of the whole pixels between two cells, so
// the work grows with the outline's length, not with the pixels it encloses.
//
// Positions are held in 1/256 pixel: the coverage is the exact area of the outline with its points on that grid, and
// edges that run back over each other cancel exactly, leaving nothing. The rows are 0 .. rows - 1; what lies above
// or below them is cut off, and so is what lies more than 4,194,304 columns either side of column 0. Coordinates
// beyond +-10^15 are held there and a NaN counts as 0, so that no input can make the walk misbehave.
class cAreaRasterizer {
public:
    // A run of pixels of one coverage in a row.
    struct cSpan {
        int32_t x;
        int32_t length;
        double coverage; // above 0, at most 1
    };

    explicit cAreaRasterizer(int32_t rows);
    ~cAreaRasterizer();
    cAreaRasterizer(const cAreaRasterizer&) = delete;
    cAreaRasterizer& operator=(const cAreaRasterizer&) = delete;

    // Starts a contour at the point; an open contour is closed first.
    void MoveTo(double x, double y);
    // An edge from the last point; before the first MoveTo the contour starts at (0, 0).
    void LineTo(double x, double y);
    // The edge back to the contour's start.
    void Close();
    // Forgets every contour; the memory stays for the next outline.
    void Reset();

    // The spans of pixels x .. x + count - 1 of the row whose coverage is not 0, left to right, replacing those in
    // `spans`; false when there are none (also for a row out of range or a count below 1).
    bool RowSpans(int32_t row, int32_t x, int32_t count, std::vector<cSpan>& spans) const;
    // The same row into 16-bit samples: samples[i] for pixel x + i becomes trunc(coverage x 65535), or 65535 for any
    // coverage when anyIsFull; pixels of coverage 0 keep their samples. False when none of them is covered.
    bool RowSamples(int32_t row, int32_t x, int32_t count, uint16_t* samples, bool anyIsFull) const;
    // The coverage of pixels x .. x + count - 1 of the row into values[0 .. count - 1]; false, with the values left
    // as they were, when none of them is covered.
    bool RowCoverage(int32_t row, int32_t x, int32_t count, double* values) const;

    int32_t Rows() const { return mRows; }

private:
    struct cCell {
        // Left as they are when a buffer grows: every cell is written before it is read.
        cCell() {}
        cCell(int32_t cx, int32_t link, uint32_t c, uint32_t a) : x(cx), next(link), cover(c), area(a) {}
        int32_t x;
        int32_t next; // the row's cell added before it, or -1
        // Kept modulo 2^32: the even-odd rule needs them only modulo a power of two far below that.
        uint32_t cover;
        uint32_t area;
    };
    // The buffers, handed from one rasterizer to the next on a thread: outlines are often rasterised one after
    // another by short-lived rasterizers.
    struct cStore {
        std::vector<cCell> cells;     // the first mCellCount as the walk left them; the rest is room
        std::vector<int32_t> rowHead; // each row's last cell, -1 for none (every entry -1 between outlines)
        std::vector<cCell> row;       // a row's cells gathered for reading
        std::vector<cCell> merged;    // room for merging a row's runs
        std::vector<size_t> runs;     // where a row's runs start, and its end
    };
    static thread_local cStore sSpare;
    // A point as given (held in range) and, when it lies inside the rows and columns, in positions.
    struct cVertex {
        double x = 0, y = 0;
        int32_t fx = 0, fy = 0;
        bool inside = false;
    };

    std::pair<const cCell*, const cCell*> SortedRow(int32_t row) const;
    template <class tRun>
    static void SweepRow(const cCell* cell, const cCell* end, int64_t x, int64_t stop, tRun&& run);
    cVertex MakeVertex(double x, double y) const;
    void AddEdge(const cVertex& from, const cVertex& to);
    void AddClippedEdge(double x0, double y0, double x1, double y1);
    void AddFixedEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    struct cCursor;
    cCursor Cursor();
    void Keep(const cCursor& c);
    static void WalkLine(cCursor& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool upwards);
    static void WalkRow(cCursor& c, int32_t row, int32_t xa, int32_t ya, int32_t xb, int32_t yb, bool upwards);
    static void AddToCell(cCursor& c, int32_t x, int32_t y, uint32_t cover, uint32_t area);
    // Room for n more cells.
    void Reserve(size_t n);
    // Empties the rows that received cells.
    void ClearRows();

    int32_t mRows = 0;
    cVertex mStart;
    cVertex mLast;
    bool mOpen = false;

    // The cell being added to: an edge stays in one pixel for a while, and the next edge starts where it ended.
    int32_t mCellX = 0;
    int32_t mCellY = -1;
    uint32_t mCellCover = 0;
    uint32_t mCellArea = 0;

    mutable cStore mStore;
    size_t mCellCount = 0;
    int32_t mFirstRow = 0; // rows that may hold cells (none when first > last)
    int32_t mLastRow = -1;
};
