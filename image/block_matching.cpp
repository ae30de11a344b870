#include "image/block_matching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/system_info.h"
#include "image/rgba_block.h"

cBlockMatchArray::cBlockMatchArray(const cBlockMatchArray& other) {
    *this = other;
}

cBlockMatchArray& cBlockMatchArray::operator=(const cBlockMatchArray& other) {
    if (this == &other)
        return *this;
    mRecords.reset(other.mCount > 0 ? new cBlockMatch[size_t(other.mCount)] : nullptr);
    std::copy(other.mRecords.get(), other.mRecords.get() + other.mCount, mRecords.get());
    mCount = other.mCount;
    mCapacity = other.mCount;
    return *this;
}

void cBlockMatchArray::Reserve(int32_t n) {
    if (mCount + n <= mCapacity)
        return;
    const int32_t capacity = mCount + n + 16;
    std::unique_ptr<cBlockMatch[]> records(new cBlockMatch[size_t(capacity)]);
    std::copy(mRecords.get(), mRecords.get() + mCount, records.get());
    mRecords = std::move(records);
    mCapacity = capacity;
}

void cBlockMatchArray::Append(const cBlockMatch& record) {
    Reserve(1);
    mRecords[mCount++] = record;
}

void cBlockMatchArray::Insert(int32_t index, const cBlockMatch& record) {
    index = std::clamp(index, 0, mCount);
    Reserve(1);
    std::copy_backward(mRecords.get() + index, mRecords.get() + mCount, mRecords.get() + mCount + 1);
    mRecords[index] = record;
    ++mCount;
}

void cBlockMatchArray::RemoveLast() {
    if (mCount > 0)
        --mCount;
}

namespace {

constexpr int64_t kMaxSad = 2147483647;

// Sum of absolute differences of count bytes.
int64_t RowSadPlain(const uint8_t* a, const uint8_t* b, int32_t count) {
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += std::abs(int32_t(a[i]) - int32_t(b[i]));
    return sum;
}

#if defined(__SSE2__)
// The same sum, sixteen bytes at a time (psadbw); a row of whole pixels ends with four, eight or twelve bytes, taken
// by one eight-byte and one four-byte step, any other tail byte by byte.
int64_t RowSadVector(const uint8_t* a, const uint8_t* b, int32_t count) {
    __m128i total = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        total = _mm_add_epi64(total, _mm_sad_epu8(x, y));
    }
    if (i + 8 <= count) {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i));
        total = _mm_add_epi64(total, _mm_sad_epu8(x, y));
        i += 8;
    }
    if (i + 4 <= count) {
        int32_t x, y;
        __builtin_memcpy(&x, a + i, 4);
        __builtin_memcpy(&y, b + i, 4);
        total = _mm_add_epi64(total, _mm_sad_epu8(_mm_cvtsi32_si128(x), _mm_cvtsi32_si128(y)));
        i += 4;
    }
    const int64_t sum =
        int64_t(_mm_cvtsi128_si64(total)) + int64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
    return i < count ? sum + RowSadPlain(a + i, b + i, count - i) : sum;
}
#endif

using tRowSad = int64_t (*)(const uint8_t*, const uint8_t*, int32_t);

tRowSad ChooseRowSad() {
#if defined(__SSE2__)
    if (nOS::UseSSE())
        return &RowSadVector;
#endif
    return &RowSadPlain;
}

const uint8_t* RowBytes(const cRGBABlock& image, int32_t y, int32_t x) {
    return reinterpret_cast<const uint8_t*>(image.Row(y) + x);
}

// The running sum of the block against the search image at (x, y), from row `row` on with `sum` so far, row by row;
// -1 once it exceeds the limit after a row (limit < 0: never abandoned). Sums past 31 bits stop at the largest value.
// *rowsDone and *sumDone, when given, receive the rows summed and their sum.
int64_t BlockSadFrom(const cRGBABlock& block, const cRGBABlock& search, int32_t x, int32_t y, int64_t limit,
                     tRowSad rowSad, int32_t row, int64_t sum, int32_t* rowsDone, int64_t* sumDone) {
    const int32_t bytes = block.mWidth * 4;
    int32_t j = row;
    int64_t result = -1;
    for (; j < block.mHeight; ++j) {
        sum += rowSad(RowBytes(block, j, 0), RowBytes(search, y + j, x), bytes);
        if (limit >= 0 && sum > limit) {
            ++j;
            break;
        }
    }
    if (!(limit >= 0 && sum > limit))
        result = std::min(sum, kMaxSad);
    if (rowsDone) {
        *rowsDone = j;
        *sumDone = sum;
    }
    return result;
}

int64_t BlockSad(const cRGBABlock& block, const cRGBABlock& search, int32_t x, int32_t y, int64_t limit,
                 tRowSad rowSad) {
    return BlockSadFrom(block, search, x, y, limit, rowSad, 0, 0, nullptr, nullptr);
}

} // namespace

// What one point's searches at one level have learnt of each position's sum: the rows summed and their sum. A
// position searched again goes on from there. The running sum only grows from row to row, so a position abandoned
// at one limit is abandoned at any lower one, and one summed to its last row has its final value: each search gets
// exactly what a fresh sum would give it. The square kept is centred on the point's block; positions outside it are
// summed afresh. Not file-local: the scratch of cBlockMatching, which the header declares, holds two.
class cSadCache {
public:
    // Forgets what was learnt and keeps the positions within extent of (x, y) from now on.
    void Start(int32_t x, int32_t y, int32_t extent) {
        const int64_t side = 2 * int64_t(std::max(extent, 0)) + 1;
        mSide = side * side <= kMaxEntries ? int32_t(side) : 0;
        mX = x - extent;
        mY = y - extent;
        if (size_t(mSide) * size_t(mSide) > mEntries.size())
            mEntries.resize(size_t(mSide) * size_t(mSide));
        if (++mStamp == 0) {
            for (tEntry& entry : mEntries)
                entry.stamp = 0;
            mStamp = 1;
        }
    }

    // BlockSad at (x, y) with the limit.
    int64_t Sad(const cRGBABlock& block, const cRGBABlock& search, int32_t x, int32_t y, int64_t limit,
                tRowSad rowSad) {
        const int64_t i = int64_t(x) - mX, j = int64_t(y) - mY;
        if (i < 0 || j < 0 || i >= mSide || j >= mSide)
            return BlockSad(block, search, x, y, limit, rowSad);
        tEntry& entry = mEntries[size_t(j * mSide + i)];
        if (entry.stamp != mStamp)
            entry = {mStamp, 0, 0};
        if (limit >= 0 && entry.sum > limit)
            return -1;
        if (entry.rows == block.mHeight)
            return std::min(entry.sum, kMaxSad);
        return BlockSadFrom(block, search, x, y, limit, rowSad, entry.rows, entry.sum, &entry.rows, &entry.sum);
    }

private:
    static constexpr int64_t kMaxEntries = 1 << 20;
    struct tEntry {
        uint32_t stamp;
        int32_t rows;
        int64_t sum;
    };
    std::vector<tEntry> mEntries;
    int32_t mX = 0, mY = 0, mSide = 0;
    uint32_t mStamp = 0;
};

namespace {

int32_t SaturatingAdd(int32_t a, int32_t b) {
    return int32_t(std::min(int64_t(a) + b, kMaxSad));
}

void FindMatches(cBlockMatchArray& result, const cRGBABlock& block, const cRGBABlock& search, int32_t referenceX,
                 int32_t referenceY, int32_t radius, int32_t keep, cSadCache* cache) {
    result.Clear();
    if (!block.HasPixels() || !search.HasPixels())
        return;
    // The last valid position on each axis (the position one further is never tried).
    const int32_t lastX = search.mWidth - block.mWidth - 1;
    const int32_t lastY = search.mHeight - block.mHeight - 1;
    if (referenceX < 0 || referenceY < 0 || referenceX > lastX || referenceY > lastY)
        return;
    const tRowSad rowSad = ChooseRowSad();
    auto sad = [&](int32_t x, int32_t y, int64_t limit) {
        return cache ? cache->Sad(block, search, x, y, limit, rowSad) : BlockSad(block, search, x, y, limit, rowSad);
    };
    result.Append({double(referenceX), double(referenceY), int32_t(sad(referenceX, referenceY, -1))});
    radius = std::max(radius, 0);
    const int32_t y0 = int32_t(std::max<int64_t>(0, int64_t(referenceY) - radius));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(referenceY) + radius, lastY));
    const int32_t x0 = int32_t(std::max<int64_t>(0, int64_t(referenceX) - radius));
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(referenceX) + radius, lastX));
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            if (x == referenceX && y == referenceY)
                continue;
            const int64_t limit = result.Count() >= keep ? result[result.Count() - 1].sad : -1;
            const int64_t found = sad(x, y, limit);
            if (found < 0)
                continue;
            const int32_t sad = int32_t(found);
            const int64_t dx = int64_t(x) - referenceX, dy = int64_t(y) - referenceY;
            const int64_t distance = dx * dx + dy * dy;
            bool placed = false;
            for (int32_t i = 0; i < result.Count(); ++i) {
                cBlockMatch& record = result[i];
                if (record.sad == sad) {
                    const double rx = record.x - referenceX, ry = record.y - referenceY;
                    if (distance < int64_t(rx * rx + ry * ry)) {
                        record.x = x;
                        record.y = y;
                    }
                    placed = true;
                    break;
                }
                if (record.sad > sad) {
                    result.Insert(i, {double(x), double(y), sad});
                    if (result.Count() > keep)
                        result.RemoveLast();
                    placed = true;
                    break;
                }
            }
            if (!placed && result.Count() < keep)
                result.Append({double(x), double(y), sad});
        }
    }
}

} // namespace

namespace nImage8 {

void FindBlockMatches(cBlockMatchArray& result, const cRGBABlock& block, const cRGBABlock& search, int32_t referenceX,
                      int32_t referenceY, int32_t radius, int32_t keep) {
    FindMatches(result, block, search, referenceX, referenceY, radius, keep, nullptr);
}

cBlockMatching::cBlockMatching(const cRGBABlock* first, const cRGBABlock* second, cBlockMatchPoints* points,
                               int32_t halfSize, int32_t searchRange)
    : mPoints(points), mHalfSize(halfSize),
      mSearchRange(searchRange), mBlockSize{2 * halfSize + 1, halfSize + 1, halfSize + 1}, mKeep{1, 2, 3} {
    // A block half-size beyond any image is refused: its margin alone would not fit an image.
    if (halfSize < 0 || halfSize > (1 << 20))
        return;
    const int32_t margin = 2 * (2 * halfSize + 1);
    auto build = [margin](const cRGBABlock* image, std::unique_ptr<cRGBABlock>* levels) {
        if (!image || !image->HasPixels())
            return;
        const int64_t width = int64_t(image->mWidth) + 2 * int64_t(margin);
        const int64_t height = int64_t(image->mHeight) + 2 * int64_t(margin);
        if (width > INT32_MAX || height > INT32_MAX)
            return;
        levels[0] = std::make_unique<cRGBABlock>(int32_t(width), int32_t(height));
        if (!levels[0]->HasPixels())
            return;
        image->ScaleBilinearTo(0, levels[0].get(), 0, margin, margin, image->mWidth, image->mHeight, 0);
        for (int32_t level = 1; level < 3; ++level) {
            const cRGBABlock& above = *levels[level - 1];
            levels[level] = std::make_unique<cRGBABlock>(above.mWidth / 2, above.mHeight / 2);
            above.ScaleTo(0, levels[level].get(), 0);
        }
    };
    build(first, mFirst);
    build(second, mSecond);
}

cBlockMatching::~cBlockMatching() = default;

void cBlockMatching::Run() {
    if (!mPoints || !mPoints->points || mPoints->count <= 0)
        return;
    for (int32_t level = 0; level < 3; ++level)
        if (!mFirst[level] || !mFirst[level]->HasPixels() || !mSecond[level] || !mSecond[level]->HasPixels())
            return;
    RunParallel(0, mPoints->count - 1);
}

// A worker's blocks for the three levels, and what its searches at the two finer levels learn of each point.
struct cBlockMatching::cScratch {
    explicit cScratch(const int32_t (&sizes)[3])
        : block0(sizes[0], sizes[0]), block1(sizes[1], sizes[1]), block2(sizes[2], sizes[2]) {}

    cRGBABlock block0, block1, block2;
    cSadCache middle, fine;
};

void cBlockMatching::ProcessRange(int32_t first, int32_t last) {
    cScratch scratch(mBlockSize);
    if (!scratch.block0.HasPixels() || !scratch.block1.HasPixels() || !scratch.block2.HasPixels())
        return;
    for (int32_t i = first; i <= last; ++i)
        TrackPoint(mPoints->points + 2 * int64_t(i), scratch);
}

void cBlockMatching::TrackPoint(double* point, cScratch& scratch) const {
    const int32_t h = mHalfSize, s = mSearchRange;
    const double margin = 2.0 * (2 * h + 1);
    const double x0 = point[0] + margin - h, y0 = point[1] + margin - h;
    // Points far outside any image (or not numbers) have nothing to match.
    constexpr double kFar = 1e9;
    if (!(std::fabs(x0) < kFar) || !(std::fabs(y0) < kFar))
        return;
    const double w0 = mSecond[0]->mWidth, w1 = mSecond[1]->mWidth, w2 = mSecond[2]->mWidth;
    const double h0 = mSecond[0]->mHeight, h1 = mSecond[1]->mHeight, h2 = mSecond[2]->mHeight;
    const double x2 = w2 * x0 * (1.0 / w0), y2 = h2 * y0 * (1.0 / h0);
    const int32_t tx2 = int32_t(x2), ty2 = int32_t(y2);
    // Each block is cleared first, so a block cut at the edge of a level holds nothing of the previous point.
    auto cut = [](const cRGBABlock& level, cRGBABlock* block, int32_t x, int32_t y) {
        block->Clear();
        level.CopyRectTo(x, y, block, 0, 0, block->mWidth, block->mHeight);
    };
    cRGBABlock* blocks[3] = {&scratch.block0, &scratch.block1, &scratch.block2};
    cut(*mFirst[2], blocks[2], tx2, ty2);
    cut(*mFirst[1], blocks[1], int32_t(w1 * x0 * (1.0 / w0)), int32_t(h1 * y0 * (1.0 / h0)));
    cut(*mFirst[0], blocks[0], int32_t(x0), int32_t(y0));
    // The searches of the finer levels overlap: each candidate of the level above is searched around within s. Their
    // positions lie within about 2s (middle) and 5s (fine) of the point's block, a few pixels more where the halved
    // sizes round down.
    const int64_t wide = std::min<int64_t>(std::max(s, 0), 1 << 20);
    scratch.middle.Start(int32_t(w1 * x0 * (1.0 / w0)), int32_t(h1 * y0 * (1.0 / h0)), int32_t(2 * wide + 8));
    scratch.fine.Start(int32_t(x0), int32_t(y0), int32_t(5 * wide + 16));

    cBlockMatchArray coarse, middle, fine;
    FindMatches(coarse, *blocks[2], *mSecond[2], tx2, ty2, s / 2, mKeep[2], nullptr);
    bool found = false;
    cBlockMatch best;
    for (int32_t i = 0; i < coarse.Count(); ++i) {
        cBlockMatch p = coarse[i];
        p.x = (p.x + (x2 - tx2)) * w1 / w2;
        p.y = (p.y + (y2 - ty2)) * h1 / h2;
        FindMatches(middle, *blocks[1], *mSecond[1], int32_t(p.x), int32_t(p.y), s, mKeep[1], &scratch.middle);
        for (int32_t k = 0; k < middle.Count(); ++k) {
            cBlockMatch q = middle[k];
            q.x = (q.x + p.x - std::trunc(p.x)) * w0 / w1;
            q.y = (q.y + p.y - std::trunc(p.y)) * h0 / h1;
            q.sad = SaturatingAdd(q.sad, p.sad);
            FindMatches(fine, *blocks[0], *mSecond[0], int32_t(q.x), int32_t(q.y), s, mKeep[0], &scratch.fine);
            for (int32_t n = 0; n < fine.Count(); ++n) {
                cBlockMatch r = fine[n];
                r.sad = SaturatingAdd(r.sad, q.sad);
                bool better = !found || r.sad < best.sad;
                if (found && r.sad == best.sad) {
                    const double ax = r.x - x0, ay = r.y - y0, bx = best.x - x0, by = best.y - y0;
                    better = ax * ax + ay * ay < bx * bx + by * by;
                }
                if (better) {
                    best = r;
                    found = true;
                }
            }
        }
    }
    if (!found)
        return;
    point[0] += std::trunc(best.x) - std::trunc(x0);
    point[1] += std::trunc(best.y) - std::trunc(y0);
}

} // namespace nImage8
