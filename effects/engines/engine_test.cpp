// The row-parallel engine base: every row of the working (or target) image is processed exactly once, nested runs
// too, and the field selection picks the rows it names.
#include "effects/engines/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "image/rgba_block.h"

namespace {

// Counts how often each row is processed and writes its row into the image.
class cCountingEngine : public nRender8::cRowEngine {
public:
    cCountingEngine(cRGBABlock* image, cRGBABlock* target, int32_t rows)
        : cRowEngine(image, target), mCounts(size_t(rows)) {}

    void ProcessItem(int32_t row) override {
        // The increment is atomic because the calling thread and pool workers process rows at the
        // same time.
        mCounts[size_t(row)].fetch_add(1);
        // The nested run starts on whichever thread has this row, so several runs of the same
        // nested engine may overlap.
        if (mNested != nullptr)
            mNested->Run();
    }

    // Sized once in the constructor, since atomics can't be moved by a resize; it needs a slot for
    // every row the run covers.
    std::vector<std::atomic<int32_t>> mCounts;
    cRowEngine* mNested = nullptr;
};

TEST(RowEngine, ProcessesEveryRowOnce) {
    struct {
        int32_t imageRows, targetRows;
        // The last two cases tell the heights apart: with 3 image rows and 500 target rows, a run
        // over the image would leave rows 3 to 499 at zero.
        bool overTarget;
    } cases[] = {{1, 0, false}, {2, 0, false}, {7, 0, false}, {1080, 0, false}, {3, 500, true}, {500, 1, true}};
    for (const auto& c : cases) {
        cRGBABlock image(4, c.imageRows);
        std::unique_ptr<cRGBABlock> target(c.targetRows > 0 ? new cRGBABlock(4, c.targetRows) : nullptr);
        const int32_t rows = c.overTarget ? c.targetRows : c.imageRows;
        cCountingEngine engine(&image, target.get(), rows);
        if (c.overTarget)
            engine.RunOverTargetRows();
        else
            engine.Run();
        for (int32_t r = 0; r < rows; ++r)
            ASSERT_EQ(engine.mCounts[size_t(r)].load(), 1) << c.imageRows << "/" << c.targetRows << " row " << r;
    }
}

TEST(RowEngine, WithoutAnImageNothingRuns) {
    cCountingEngine engine(nullptr, nullptr, 0);
    engine.Run();
    engine.RunOverTargetRows();
    // This image is not null but has height 0, so Run asks for rows 0 to -1; a processed row would
    // index an empty count vector.
    cRGBABlock empty(0, 0);
    cCountingEngine none(&empty, nullptr, 0);
    none.Run();
}

TEST(RowEngine, AnEngineCalledFromARowRunsAllItsRows) {
    cRGBABlock outer(2, 64);
    cRGBABlock inner(2, 9);
    cCountingEngine innerEngine(&inner, nullptr, 9);
    cCountingEngine outerEngine(&outer, nullptr, 64);
    outerEngine.mNested = &innerEngine;
    outerEngine.Run();
    for (int32_t r = 0; r < 64; ++r)
        EXPECT_EQ(outerEngine.mCounts[size_t(r)].load(), 1);
    // Each of the 64 outer rows starts one full inner run, so every inner row counts 64.
    for (int32_t r = 0; r < 9; ++r)
        EXPECT_EQ(innerEngine.mCounts[size_t(r)].load(), 64);
}

TEST(RowEngine, FieldSelection) {
    // Field 3 is outside the defined selections and admits no row.
    struct {
        int32_t field;
        bool rows[4];
    } cases[] = {{0, {true, true, true, true}},
                 {1, {false, true, false, true}},
                 {2, {true, false, true, false}},
                 {3, {false, false, false, false}}};
    for (const auto& c : cases)
        for (int32_t row = 0; row < 4; ++row)
            EXPECT_EQ(nRender8::RowInField(row, c.field), c.rows[row]) << c.field << " " << row;
}

} // namespace
