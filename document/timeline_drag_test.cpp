#include "document/timeline_drag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/neighbours.h"

namespace {

// Records what the drag asks of the timeline and the toolkit, in order.
struct cRecordingTimeline : nTimeline::cTimelineHooks, nToolkit::cToolkitHooks {
    std::vector<std::string> calls;
    cLayer* layer = nullptr;
    void SetDraggedRange(cLayer* dragged, int32_t first, int32_t count, bool extend) override {
        layer = dragged;
        calls.push_back("range " + std::to_string(first) + " " + std::to_string(count) + (extend ? " extend" : ""));
    }
    void ClearDraggedRange() override { calls.push_back("clear"); }
    void RedrawLayerRow(cLayer* row) override { calls.push_back(row == layer ? "row" : "other row"); }
    void SetCursorShape(int32_t shape) override { calls.push_back("cursor " + std::to_string(shape)); }
};

class TimelineDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        nTimeline::InstallHooks(&mHooks);
        nToolkit::InstallHooks(&mHooks);
    }
    void TearDown() override {
        nTimeline::InstallHooks(nullptr);
        nToolkit::InstallHooks(nullptr);
    }
    cRecordingTimeline mHooks;
};

int gMoves = 0;
void CountMove(cTimelineDrag*, int32_t, int32_t, int32_t) { ++gMoves; }

} // namespace

TEST_F(TimelineDragTest, RecordWithoutEndAnswersFalse) {
    cTimelineDrag record;
    record.mWord = 7;
    InitDragRecord(&record, CountMove, nullptr, nullptr);
    EXPECT_EQ(record.mWord, 0);
    EXPECT_EQ(record.OnMove, &CountMove);
    EXPECT_FALSE(EndDragRecord(&record));
    EXPECT_FALSE(EndDragRecord(nullptr));
}

// Starting highlights the range (modifier 1 sets the further flag) and redraws the layer's row; ending clears it and
// frees the record (AddressSanitizer reports a leak or a double free otherwise).
TEST_F(TimelineDragTest, LayerDragMarksAndClearsItsRange) {
    struct cCase {
        int32_t modifier;
        const char* range;
    };
    for (const cCase& c : {cCase{0, "range 4 3"}, cCase{1, "range 4 3 extend"}, cCase{2, "range 4 3"}}) {
        mHooks.calls.clear();
        cLayer* layer = reinterpret_cast<cLayer*>(&mHooks); // never dereferenced by the drag
        cLayerDrag* drag = new cLayerDrag;
        InitDragRecord(drag, CountMove, nullptr, nullptr);
        BeginLayerDrag(drag, layer, 4, 3, 10, 11, 2, c.modifier);
        EXPECT_EQ(drag->mFirstFrame, 4);
        EXPECT_EQ(drag->mFrameCount, 3);
        EXPECT_EQ(drag->mRow, 2);
        EXPECT_EQ(mHooks.calls, (std::vector<std::string>{c.range, "row", "cursor 0"}));
        mHooks.calls.clear();
        EXPECT_TRUE(EndDragRecord(drag));
        EXPECT_EQ(mHooks.calls, (std::vector<std::string>{"clear", "cursor 0"}));
    }
}
