#pragma once
#include <cstdint>
#include <memory>

#include "foundation/parallel.h"

class cRGBABlock;

// One candidate of a block search: its position in the search image and its sum of absolute differences.
struct cBlockMatch {
    double x = 0.0;
    double y = 0.0;
    int32_t sad = 2147483647;
};

// A growable array of match records. Appending to a full array grows the capacity to count + n + 16; a copy has
// capacity = count.
class cBlockMatchArray {
public:
    cBlockMatchArray() = default;
    cBlockMatchArray(const cBlockMatchArray& other);
    cBlockMatchArray& operator=(const cBlockMatchArray& other);

    void Append(const cBlockMatch& record);
    // Inserts the record before index (0 .. count).
    void Insert(int32_t index, const cBlockMatch& record);
    void RemoveLast();
    void Clear() { mCount = 0; }

    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    cBlockMatch& operator[](int32_t i) { return mRecords[i]; }
    const cBlockMatch& operator[](int32_t i) const { return mRecords[i]; }

private:
    void Reserve(int32_t n);

    int32_t mCount = 0;
    int32_t mCapacity = 0;
    std::unique_ptr<cBlockMatch[]> mRecords;
};

// The caller's list of points (pairs of x, y in pixels of the first image), moved in place by the tracker.
struct cBlockMatchPoints {
    int32_t count = 0;
    int32_t capacity = 0;
    double* points = nullptr; // x0, y0, x1, y1, ...
};

namespace nImage8 {

// Searches the block image in the search image around (referenceX, referenceY) within radius d: the result holds
// at most keep records sorted by ascending sum of absolute differences over all four bytes of every pixel. Positions
// run from 0 to (search size - block size - 1) on each axis; a reference outside them gives an empty result. Ties
// prefer the position nearer to the reference. Candidates are abandoned after a block row once their running sum
// exceeds the worst kept record.
void FindBlockMatches(cBlockMatchArray& result, const cRGBABlock& block, const cRGBABlock& search, int32_t referenceX,
                      int32_t referenceY, int32_t radius, int32_t keep);

// Tracks the points from the first image to the second: the (2h + 1)-pixel block around each point is searched
// coarse to fine over three-level pyramids (each image in a transparent margin of 2 (2h + 1) pixels, then halved
// twice), with search range s, and the point moves by the whole-pixel displacement found. The points are split over
// the worker pool; each Run moves them again from where they are.
class cBlockMatching : public nOS::cParallelProcess {
public:
    // Builds both pyramids (the images are not kept); does not track yet.
    cBlockMatching(const cRGBABlock* first, const cRGBABlock* second, cBlockMatchPoints* points, int32_t halfSize,
                   int32_t searchRange);
    ~cBlockMatching() override;

    void Run() override;
    void ProcessRange(int32_t first, int32_t last) override;

private:
    struct cScratch;
    void TrackPoint(double* point, cScratch& scratch) const;

    cBlockMatchPoints* mPoints;
    std::unique_ptr<cRGBABlock> mFirst[3];
    std::unique_ptr<cRGBABlock> mSecond[3];
    int32_t mHalfSize;
    int32_t mSearchRange;
    int32_t mBlockSize[3];
    int32_t mKeep[3];
};

} // namespace nImage8
