#pragma once
// What the pixel engines share: a row-parallel engine runs its ProcessItem once for every row of its working image
// on the calling thread and the worker pool, and engines that take a field argument write only that field's rows.
#include <cstdint>

#include "foundation/parallel.h"

class cRGBABlock;

namespace nRender8 {

// Whether an engine with the field argument writes the row: field 0 every row, 1 the rows of odd index, 2 the rows
// of even index (rows counted from 0, the top one).
inline bool RowInField(int32_t row, int32_t field) {
    return field == 0 || (field == 1 ? (row & 1) == 1 : field == 2 && (row & 1) == 0);
}

// How far outside the picture the positions an engine takes in whole numbers may lie: a million pixels, beyond
// which nothing of a wipe, a light or a centre changes what the picture shows, and within which sums and squares of
// the picture's sizes and a position stay within their types.
constexpr double kEngineReach = 1048576.0;

// A coordinate along an axis of `size` pixels from a real that may lie anywhere: held within kEngineReach of the
// picture (0 to size), and a value that is not a number at the origin.
inline double EngineCoordinate(double value, int32_t size) {
    if (!(value == value))
        return 0.0;
    return value < -kEngineReach ? -kEngineReach : value > size + kEngineReach ? size + kEngineReach : value;
}
// The same coordinate as a whole number (toward zero).
inline int32_t EnginePosition(double value, int32_t size) {
    return int32_t(EngineCoordinate(value, size));
}

// The base of the row-parallel engines. The engine keeps its working image (the first image field, whose rows Run
// covers) and, where it writes into a second image, that target (whose rows RunOverTargetRows covers). Its tables are
// built before Run and only read during it; each ProcessItem(row) writes only its own row, so rows need no lock.
// How many threads share a run is the worker pool's business: the processor count comes from the system.
class cRowEngine : public nOS::cParallelProcess {
public:
    explicit cRowEngine(cRGBABlock* image, cRGBABlock* target = nullptr) : mImage(image), mTarget(target) {}

    // Rows 0 .. height - 1 of the working image; nothing without one.
    void Run() override;
    // Rows 0 .. height - 1 of the target image; nothing without one.
    void RunOverTargetRows();

    cRGBABlock* Image() const { return mImage; }
    cRGBABlock* Target() const { return mTarget; }

protected:
    cRGBABlock* mImage;
    cRGBABlock* mTarget;
};

} // namespace nRender8
