/*
 * Checks which toggles a requested display mask sets off, in which order the paint context hears
 * of them, and what mask is left. The fixture puts one recording object behind both the tool hooks
 * and the layer-info hooks, and each test compares the recorded notices with the stored mask. The
 * mask outlives a test, so the fixture zeroes it on both sides.
 */
#include "mainwindow/display_modes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_info.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "mainwindow/action_table.h"

namespace {

// One object serves both hook interfaces, so a single clear of `reasons` resets what the tests
// compare.
struct cModeNeighbours : nTools::cToolHooks, nLayerInfo::cLayerInfoHooks {
    void ToolContextChanged(uint32_t reason) override { reasons.push_back(reason); }
    void RedrawTimeline() override { ++timelineRedraws; }
    std::vector<uint32_t> reasons;
    int32_t timelineRedraws = 0;
};

class DisplayModeFlags : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nTools::InstallHooks(&mNeighbours);
        nLayerInfo::InstallHooks(&mNeighbours);
        // Stored rather than set: a toggle here would leave a notice in `reasons` before the test
        // begins.
        StoreDisplayModeFlags(0);
    }
    void TearDown() override {
        StoreDisplayModeFlags(0);
        // The hooks are taken out before the base class tears the project down, so notices sent
        // during that teardown do not end up in the recorder.
        nTools::InstallHooks(nullptr);
        nLayerInfo::InstallHooks(nullptr);
        cProjectTest::TearDown();
    }
    cModeNeighbours mNeighbours;
};

TEST_F(DisplayModeFlags, SetRunsTheTogglesOfTheBitsThatDiffer) {
    struct cCase {
        uint32_t from;
        uint32_t to;
        uint32_t result;
        std::vector<uint32_t> reasons; // the paint context's notices, in order
    };
    const cCase cases[] = {
        {0x10, 0x10, 0x10, {}},       // the stored mask: nobody is told
        {0x00, 0x00, 0x00, {}},       //
        {0x10, 0x20, 0x20, {12, 12}}, // 0x20 first, then 0x10
        {0x10, 0x00, 0x00, {12}},     // one toggle
        {0x00, 0x30, 0x30, {12, 12}}, //
        {0x40, 0x50, 0x50, {12}},     // other bits only move when stored
        {0x00, 0x01, 0x00, {}},       // no clip: the preserve-transparency toggle has no layer
        {0x20, 0x08, 0x00, {12}},     // bits without a toggle are not taken over
    };
    for (const cCase& c : cases) {
        // The starting mask goes in silently and the record is emptied, so the notices compared
        // below belong to this case alone, even when the previous one left bits set.
        StoreDisplayModeFlags(c.from);
        mNeighbours.reasons.clear();
        EXPECT_EQ(SetDisplayModeFlags(c.to), c.result) << std::hex << c.from << " -> " << c.to;
        EXPECT_EQ(GetDisplayModeFlags(), c.result);
        EXPECT_EQ(mNeighbours.reasons, c.reasons) << std::hex << c.from << " -> " << c.to;
    }
}

TEST_F(DisplayModeFlags, RowTogglesInvertTheirBitAndStoreLeavesEveryoneAlone) {
    StoreDisplayModeFlags(0x30);
    EXPECT_TRUE(mNeighbours.reasons.empty());
    ToggleOddRowsDisplay();
    EXPECT_EQ(GetDisplayModeFlags(), 0x20u);
    ToggleEvenRowsDisplay();
    EXPECT_EQ(GetDisplayModeFlags(), 0x00u);
    ToggleEvenRowsDisplay();
    EXPECT_EQ(GetDisplayModeFlags(), 0x20u);
    EXPECT_EQ(mNeighbours.reasons, (std::vector<uint32_t>{12, 12, 12}));
}

TEST_F(DisplayModeFlags, PreserveTransparencyBitFlipsTheCurrentLayerAndIsNeverStored) {
    cStoryboard* document = NewDocument(8, 4);
    document->Activate();
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->mCurrentLayer, nullptr);
    const bool before = clip->mCurrentLayer->IsPreserveTransparency();
    // Creating and activating the document may itself send notices; they are dropped before the
    // counted call.
    mNeighbours.reasons.clear();

    // Bit 0x01 runs the layer's toggle and bit 0x10 the odd rows' toggle. Only the second leaves a
    // trace in the mask, hence 0x10.
    EXPECT_EQ(SetDisplayModeFlags(0x11), 0x10u);
    EXPECT_NE(clip->mCurrentLayer->IsPreserveTransparency(), before);
    // Before and after the layer's change, then the odd-rows toggle.
    EXPECT_EQ(mNeighbours.reasons, (std::vector<uint32_t>{0x1000C, 12, 12}));
    EXPECT_EQ(mNeighbours.timelineRedraws, 1);

    // The bit is not in the mask, so asking for it again flips the layer back.
    EXPECT_EQ(SetDisplayModeFlags(0x11), 0x10u);
    EXPECT_EQ(clip->mCurrentLayer->IsPreserveTransparency(), before);

    // The action TogglePTrans runs the same toggle.
    RunActionList("TogglePTrans");
    EXPECT_NE(clip->mCurrentLayer->IsPreserveTransparency(), before);
    RunActionList("TogglePTrans");
    EXPECT_EQ(clip->mCurrentLayer->IsPreserveTransparency(), before);
}

TEST_F(DisplayModeFlags, TheClipsFieldChangeSetsTheRowBitsAndKeepsTheOthers) {
    cDisplayModeObserver observer;
    // From 0x50, field flags 0x20 ask for 0x60: 0x20 is switched on, 0x10 off, which makes two
    // notices, and 0x40 is untouched.
    StoreDisplayModeFlags(0x40 | 0x10);
    observer.SetFieldDisplayFlags(0x20);
    EXPECT_EQ(observer.GetDisplayFlags(), 0x60u);
    EXPECT_EQ(mNeighbours.reasons, (std::vector<uint32_t>{12, 12}));
    // Zero field flags clear both row bits, here just 0x20, and leave 0x40.
    observer.SetFieldDisplayFlags(0);
    EXPECT_EQ(GetDisplayModeFlags(), 0x40u);
}

} // namespace
