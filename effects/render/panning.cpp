/*
 * Shifts a mask by blending four neighbouring source bytes, with the position and weights worked
 * out once in the constructor. PanMask checks its arguments and starts Run, which hands out the
 * destination's rows; ProcessRange then picks the wrapping or the zero-filled loop. The ranges
 * share only values that stay fixed during the run, and write nothing but the rows they were
 * given.
 */
#include "effects/render/panning.h"

#include <cmath>

#include "foundation/parallel.h"
#include "image/mask_block.h"

namespace nRender8 {
namespace {

// The shift as the rows see it: the requested offset plus 1 in each direction, so that the plain case reads the
// lower right neighbour of the top-left sample.
class cPanning : public nOS::cParallelProcess {
public:
    cPanning(const cMask8Block* source, cMask8Block* destination, double dx, double dy, bool tile, bool bilinear)
        : mSource(source), mDestination(destination), mTile(tile) {
        const double ox = dx + 1.0;
        const double oy = dy + 1.0;
        mFloorX = int64_t(std::floor(ox));
        mFloorY = int64_t(std::floor(oy));
        // The weight goes to the right and lower neighbours. For dx = 0.5, ox is 1.5, so the floor
        // is 1 and the weight 0.5: x = 3 averages columns 2 and 3. A fixed 1.0 drops the fraction:
        // dx = 1.7 gives floor 2, and x reads column x - 1.
        mWeightX = bilinear ? 1.0 - (ox - std::floor(ox)) : 1.0;
        mWeightY = bilinear ? 1.0 - (oy - std::floor(oy)) : 1.0;
    }

    // Both ends are inclusive, which is why PanMask turns away a height below 1.
    void Run() override { RunParallel(0, mDestination->mHeight - 1); }

    void ProcessRange(int32_t first, int32_t last) override {
        if (mTile) {
            ShiftRowsTiled(first, last);
        } else {
            ShiftRows(first, last);
        }
    }

private:
    // w and a are the upper pair, b and d the lower one. With both weights 1 the sum collapses to
    // d.
    uint8_t Blend(int32_t w, int32_t a, int32_t b, int32_t d) const {
        const double m = mWeightX;
        const double o = mWeightY;
        const double value = ((d + w - a - b) * m - w + b) * o + w + (a - w) * m;
        return uint8_t(int32_t(value));
    }

    void ShiftRows(int32_t first, int32_t last) const {
        const int64_t sw = mSource->mWidth;
        const int64_t sh = mSource->mHeight;
        auto at = [&](int64_t i, int64_t j) -> int32_t {
            return i < 0 || j < 0 || i >= sw || j >= sh ? 0 : mSource->Row(int32_t(j))[i];
        };
        for (int32_t y = first; y <= last; ++y) {
            uint8_t* out = mDestination->Row(y);
            // 64 bits wide, as the floor may be about 1e9 and a 32-bit difference could overflow.
            const int64_t j = y - mFloorY;
            for (int32_t x = 0; x < mDestination->mWidth; ++x) {
                const int64_t i = x - mFloorX;
                // -1 must pass, since its right or lower neighbour is source column or row 0.
                if (i < -1 || j < -1 || i >= sw || j >= sh) {
                    out[x] = 0;
                    continue;
                }
                out[x] = Blend(at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1));
            }
        }
    }

    void ShiftRowsTiled(int32_t first, int32_t last) const {
        const int64_t sw = mSource->mWidth;
        const int64_t sh = mSource->mHeight;
        for (int32_t y = first; y <= last; ++y) {
            uint8_t* out = mDestination->Row(y);
            int64_t j = (y - mFloorY) % sh;
            // The remainder keeps the dividend's sign: with sh = 5, -2 stays -2 and becomes row 3
            // here.
            if (j < 0)
                j += sh;
            const int64_t j1 = j + 1 == sh ? 0 : j + 1;
            const uint8_t* row0 = mSource->Row(int32_t(j));
            const uint8_t* row1 = mSource->Row(int32_t(j1));
            for (int32_t x = 0; x < mDestination->mWidth; ++x) {
                int64_t i = (x - mFloorX) % sw;
                if (i < 0)
                    i += sw;
                const int64_t i1 = i + 1 == sw ? 0 : i + 1;
                out[x] = Blend(row0[i], row0[i1], row1[i], row1[i1]);
            }
        }
    }

    const cMask8Block* mSource;
    cMask8Block* mDestination;
    bool mTile;
    int64_t mFloorX = 0;
    int64_t mFloorY = 0;
    double mWeightX = 1.0;
    double mWeightY = 1.0;
};

} // namespace

void PanMask(const cMask8Block* source, cMask8Block* destination, double dx, double dy, int32_t tile,
             int32_t bilinear) {
    if (source == nullptr || destination == nullptr || !source->HasSamples() || !destination->HasSamples() ||
        destination->mHeight < 1) {
        return;
    }
    // NaN and infinity have no defined conversion to the integer floors. Returning here leaves the
    // destination as it was.
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) > 1e9 || std::fabs(dy) > 1e9) {
        return;
    }
    cPanning panning(source, destination, dx, dy, tile != 0, bilinear != 0);
    panning.Run();
}

} // namespace nRender8
