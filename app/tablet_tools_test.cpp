#include "app/tablet_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/internal/tool_seams_test_support.h"
#include "app/tool_snapshot.h"
#include "app/used_tools.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "gui/input_state.h"
#include "mainwindow/action_table.h"
#include "shell/input_queue.h"

namespace {

constexpr int32_t kCustomKind = 5;
constexpr int32_t kInternalKind = 1002;

// One step: what the user does before the sample, the sample, and the tool current afterwards.
struct cTabletToolsStep {
    const char* name;
    int32_t setting; // the current tool's setting is changed to this before the sample (-1: left alone)
    bool scribbles;
    int32_t pen;
    bool eraser;
    int32_t kind;
    int32_t currentSetting;
    int32_t normalCount;
};

// A current configuration set, the fake tool framework with the kinds the defaults use, and a current clip whose
// current layer the tests switch between an image layer and a scribbles layer.
class TabletToolsTest : public cToolSeamsTest {
protected:
    void SetUp() override {
        cToolSeamsTest::SetUp();
        mFramework.AddKind(kCustomKind);
        mFramework.AddKind(2);
        mFramework.AddKind(12);
        mFramework.AddKind(13);
        mFramework.AddKind(kInternalKind);
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(16, 16, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(16, 16, cWString(u"Clip"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        ASSERT_NE(mClip->mCurrentLayer, nullptr);
        mImageLayer = mClip->mCurrentLayer;
        mScribblesLayer = new cLayer(mClip, 16, 16, cLayer::kTypeScribbles);
        cMultiProject::InsertLayerAfter(mClip, mImageLayer, mScribblesLayer);
        ResetTabletPen();
        SetStylusTipsSwapped(false);
    }

    void TearDown() override {
        SaveTabletTools(); // empties the memories
        ResetTabletPen();
        SetStylusTipsSwapped(false);
        mClip->mCurrentLayer = mImageLayer;
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        FreeUsedToolsHistory();
        cToolSeamsTest::TearDown();
    }

    // A canvas sample of the pen: the input layer gives the eraser end's identifier inverted.
    void Sample(int32_t pen, bool eraser) {
        cPenEvent event(5.0, 5.0);
        event.cursorId = static_cast<uint32_t>(eraser ? ~pen : pen);
        event.inverted = eraser ? 1 : 0;
        ApplyTabletTool(event);
    }
    void UseScribbles(bool scribbles) { mClip->mCurrentLayer = scribbles ? mScribblesLayer : mImageLayer; }
    // Runs the steps in order: the current tool's setting changed (when given), a sample of the pen's end on the
    // layer kind, then the tool, its setting and the count of remembered pens checked.
    void RunSteps(const std::vector<cTabletToolsStep>& steps) {
        for (const cTabletToolsStep& s : steps) {
            SCOPED_TRACE(s.name);
            if (s.setting >= 0) {
                mFramework.Current()->setting = s.setting;
            }
            UseScribbles(s.scribbles);
            Sample(s.pen, s.eraser);
            EXPECT_EQ(mFramework.CurrentKind(), s.kind);
            EXPECT_EQ(mFramework.Current()->setting, s.currentSetting);
            EXPECT_EQ(GetTabletToolCount(false), s.normalCount);
        }
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cLayer* mImageLayer = nullptr;
    cLayer* mScribblesLayer = nullptr;
};

TEST_F(TabletToolsTest, EachPenEndBringsBackItsTool) {
    const std::vector<cTabletToolsStep> steps = {
        {"first pen keeps the current tool", 3, false, 100, false, kCustomKind, 3, 0},
        {"eraser end the first time: eraser kind", -1, false, 100, true, 13, 0, 1},
        {"same end again changes nothing", 4, false, 100, true, 13, 4, 1},
        {"tip brings back its tool", -1, false, 100, false, kCustomKind, 3, 2},
        {"eraser brings back its changed tool", -1, false, 100, true, 13, 4, 2},
        {"a mouse sample never switches", -1, false, 0, false, 13, 4, 2},
        {"second pen while two are known keeps the tool", -1, false, 200, false, 13, 4, 2},
        {"first pen again", -1, false, 100, false, kCustomKind, 3, 3},
    };
    RunSteps(steps);
}

// Taking up another pen end records the state left behind, so that "PreviousUsedTool" goes back to it.
TEST_F(TabletToolsTest, ASwitchOfPenEndRecordsTheStateLeft) {
    mFramework.Current()->setting = 3;
    Sample(100, false);
    Sample(100, true);
    ASSERT_EQ(mFramework.CurrentKind(), 13);
    ASSERT_GE(GetUsedToolCount(), 1);
    EXPECT_EQ(cFakeToolFramework::Fake(GetUsedToolAt(0)->GetTool())->setting, 3);
    SelectPreviousUsedTool();
    EXPECT_EQ(mFramework.CurrentKind(), kCustomKind);
    EXPECT_EQ(mFramework.Current()->setting, 3);
}

TEST_F(TabletToolsTest, DefaultToolsOfNewPens) {
    struct cCase {
        const char* name;
        bool scribbles;
        bool eraser;
        std::vector<std::string> calls;
        int32_t kind;
    };
    // Pen 1 is used first; pen 2 then finds exactly one remembered pen (pen 1) and gets the default of its end.
    const std::vector<cCase> cases = {
        {"drawing end", false, false, {"select kind 2", "reset", "drawing mode 0", "presets"}, 2},
        {"eraser end", false, true, {"select kind 13", "reset", "presets"}, 13},
        {"scribbles drawing end", true, false, {"select kind 12", "reset", "presets"}, 12},
        {"scribbles eraser end", true, true, {"select kind 12", "reset", "eraser on", "presets"}, 12},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaveTabletTools();
        ResetTabletPen();
        mFramework.MakeCurrent(kCustomKind);
        mFramework.mPaper = u"Active 1";
        UseScribbles(c.scribbles);
        Sample(1, false);
        mFramework.mCalls.clear();
        Sample(2, c.eraser);
        EXPECT_EQ(mFramework.mCalls, c.calls);
        EXPECT_EQ(mFramework.CurrentKind(), c.kind);
        EXPECT_EQ(Narrow(mFramework.mPaper), "Active 0");
    }

    // A refused switch leaves the tool and the paper.
    SaveTabletTools();
    ResetTabletPen();
    UseScribbles(false);
    mFramework.MakeCurrent(kCustomKind);
    mFramework.mPaper = u"Active 1";
    mFramework.mRefusedKind = 13;
    Sample(1, true);
    EXPECT_EQ(mFramework.CurrentKind(), kCustomKind);
    EXPECT_EQ(Narrow(mFramework.mPaper), "Active 1");
}

TEST_F(TabletToolsTest, ScribblesLayersHaveTheirOwnMemory) {
    const std::vector<cTabletToolsStep> steps = {
        {"tip on an image layer", 3, false, 100, false, kCustomKind, 3, 0},
        {"eraser on an image layer", -1, false, 100, true, 13, 0, 1},
        {"same eraser on a scribbles layer: scribbles eraser", -1, true, 100, true, 12, 0, 1},
        {"scribbles eraser setting", 6, true, 100, true, 12, 6, 1},
        {"tip on scribbles with one remembered end: the scribbles default", -1, true, 100, false, 12, 0, 1},
        {"eraser on scribbles brings back its tool", 9, true, 100, true, 12, 6, 1},
        {"back on the image layer: image memory", -1, false, 100, true, 13, 0, 1},
        {"tip on the image layer", -1, false, 100, false, kCustomKind, 3, 2},
    };
    RunSteps(steps);
    EXPECT_EQ(GetTabletToolCount(true), 2);
}

TEST_F(TabletToolsTest, InternalToolsNeitherRecordNorSwitch) {
    mFramework.MakeCurrent(kInternalKind);
    Sample(1, false);
    Sample(1, true);
    EXPECT_EQ(mFramework.CurrentKind(), kInternalKind);
    EXPECT_EQ(GetTabletToolCount(false), 0);
    // A tool without a compare operation neither.
    mFramework.MakeCurrent(kCustomKind);
    mFramework.Current()->canCompare = false;
    Sample(2, true);
    EXPECT_EQ(mFramework.CurrentKind(), kCustomKind);
    mFramework.Current()->canCompare = true;
}

TEST_F(TabletToolsTest, SwappedTipsSwapTheEnds) {
    // The action turns the swap on, as its menu entry or key does.
    BuildActionTable();
    RunActionList("SwapStylusTips");
    ASSERT_TRUE(AreStylusTipsSwapped());
    Sample(1, false);
    // The tip counts as the eraser end, under the complement of the identifier.
    EXPECT_EQ(mFramework.CurrentKind(), 13);
    Sample(2, false);
    EXPECT_EQ(GetTabletToolId(false, 0), ~1);
    RunActionList("SwapStylusTips");
    EXPECT_FALSE(AreStylusTipsSwapped());
    FreeActionTable();
}

TEST_F(TabletToolsTest, MemoryRoundTripThroughTheConfiguration) {
    mFramework.Current()->setting = 3;
    Sample(100, false);
    Sample(100, true); // remembers the tip of pen 100 with kind 5, setting 3
    UseScribbles(true);
    Sample(100, true); // the scribbles memory: the scribbles eraser
    mFramework.Current()->setting = 8;
    Sample(300, true); // remembers the eraser of pen 100 in the scribbles memory with kind 12, setting 8
    ASSERT_EQ(GetTabletToolCount(false), 1);
    ASSERT_EQ(GetTabletToolCount(true), 1);

    SaveTabletTools();
    EXPECT_EQ(GetTabletToolCount(false), 0);
    EXPECT_EQ(GetTabletToolCount(true), 0);
    ReloadConfiguration();
    EXPECT_EQ(Narrow(GetConfigString(u"TabletTools", u"Count", u"")), "1");
    EXPECT_EQ(Narrow(GetConfigString(u"TabletTools0", u"TabletID", u"")), "100");
    EXPECT_EQ(Narrow(GetConfigString(u"TabletTools0", u"ToolType", u"")), "5");
    EXPECT_EQ(Narrow(GetConfigString(u"ScribblesTabletTools0", u"TabletID", u"")), std::to_string(~100));

    LoadTabletTools();
    ASSERT_EQ(GetTabletToolCount(false), 1);
    ASSERT_EQ(GetTabletToolCount(true), 1);
    EXPECT_EQ(GetTabletToolId(false, 0), 100);
    EXPECT_EQ(cFakeToolFramework::Fake(GetTabletToolSnapshot(false, 0)->GetTool())->setting, 3);
    EXPECT_EQ(GetTabletToolId(true, 0), ~100);
    EXPECT_EQ(cFakeToolFramework::Fake(GetTabletToolSnapshot(true, 0)->GetTool())->kind->number, 12);
    EXPECT_EQ(cFakeToolFramework::Fake(GetTabletToolSnapshot(true, 0)->GetTool())->setting, 8);
}

TEST_F(TabletToolsTest, UnreadableEntriesAreDroppedAtTheNextSave) {
    struct cEntry {
        const char16_t* id;
        const char16_t* kind;
    };
    const std::vector<cEntry> entries = {{u"7", u"5"}, {u"-1", u"5"}, {u"8", u"77"}, {u"9", nullptr}, {u"10", u"2"}};
    SetConfigString(u"TabletTools", u"Count", cWString::Format(u"%d", int32_t(entries.size())));
    for (size_t i = 0; i < entries.size(); i++) {
        const cWString section = cWString::Format(u"TabletTools%d", int32_t(i));
        SetConfigString(section, u"TabletID", entries[i].id);
        if (entries[i].kind != nullptr) {
            SetConfigString(section, u"ToolType", entries[i].kind);
        }
    }
    LoadTabletTools();
    ASSERT_EQ(GetTabletToolCount(false), 2);
    EXPECT_EQ(GetTabletToolId(false, 0), 7);
    EXPECT_EQ(GetTabletToolId(false, 1), 10);
    EXPECT_EQ(GetTabletToolCount(true), 0);
    SaveTabletTools();
    EXPECT_EQ(Narrow(GetConfigString(u"TabletTools", u"Count", u"")), "2");
    EXPECT_EQ(Narrow(GetConfigString(u"TabletTools1", u"TabletID", u"")), "10");
    EXPECT_EQ(Narrow(GetConfigString(u"ScribblesTabletTools", u"Count", u"")), "0");
}

} // namespace
