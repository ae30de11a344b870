// The guideline rows of the action table run through the dispatcher and act on the current clip's guidelines.
#include "mainwindow/guideline_actions.h"

#include <gtest/gtest.h>

#include <string>

#include "guidelines/guideline_grid.h"
#include "guidelines/guideline_marks.h"
#include "guidelines/guideline_vanish.h"
#include "shell/input_queue.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/callback_tool.h"
#include "guidelines/internal/guideline_test_support.h"
#include "mainwindow/action_table.h"
#include "mainwindow/guideline_panel.h"

namespace {

using namespace nGuidelineTest;

class GuidelineActions : public cGuidelineTest {
protected:
    void SetUp() override {
        cGuidelineTest::SetUp();
        RebuildActionTable();
    }
    void TearDown() override {
        // The add actions made the panel for this test's clip.
        delete GetGuidelinePanel();
        FreeActionTable();
        cGuidelineTest::TearDown();
    }

    // The clip-wide switches (V visible or H hidden, S snapping or -), then each guideline from the top: its kind,
    // v or h, s (snaps) or -, c (collapsed) or -, and * for the assist guideline.
    std::string State() {
        std::string state = std::string(List().IsGlobalVisible() ? "V" : "H") + (List().IsGlobalSnap() ? "S" : "-");
        for (int32_t i = 0; i < List().GetCount(); ++i) {
            const cGuideline* g = List().GetAt(i);
            state += " " + std::to_string(g->GetKind()) + (g->IsVisible() ? "v" : "h") + (g->IsSnap() ? "s" : "-") +
                     (g->IsCollapsed() ? "c" : "-") + (g->IsAssist() ? "*" : "");
        }
        return state;
    }
};

TEST_F(GuidelineActions, EachActionChangesTheCurrentClipsGuidelines) {
    struct cCase {
        const char* action;
        const char* after;
    };
    // From: a grid that does not snap, hidden marks, and a folded grid that assists.
    const char* start = "VS 0v-- 9h-- 0vsc*";
    const cCase cases[] = {
        {"GuidelineAddGrid", "VS 0vs-* 0v-- 9h-- 0vsc"},
        {"GuidelineAddMarks", "VS 9vs-* 0v-- 9h-- 0vsc"},
        {"GuidelineAddFieldChart", "VS 4vs-* 0v-- 9h-- 0vsc"},
        {"GuidelineAddAnimatorField", "VS 5vs-* 0v-- 9h-- 0vsc"},
        {"GuidelineAddSafeArea", "VS 6vs-* 0v-- 9h-- 0vsc"},
        {"GuidelineRemoveAll", "VS"},
        {"GuidelineEdit,GuidelineEdit", start}, // the editing run starts and ends
        {"GuidelineGlobalVisibleOn", start},
        {"GuidelineGlobalVisibleOf", "H- 0v-- 9h-- 0vsc*"},
        {"GuidelineGlobalVisibleToggle", "H- 0v-- 9h-- 0vsc*"},
        {"GuidelineVisibleAll", "VS 0v-- 9vs- 0vsc*"},
        {"GuidelineInvisibleAll", "VS 0h-- 9h-- 0h-c*"},
        {"GuidelineToggleVisible", "VS 0v-- 9vs- 0vsc*"}, // two of three visible: all shown
        {"GuidelineGlobalSnapOn", start},
        {"GuidelineGlobalSnapOf", "V- 0v-- 9h-- 0vsc*"},
        {"GuidelineGlobalSnapToggle", "V- 0v-- 9h-- 0vsc*"},
        {"GuidelineSnapAll", "VS 0vs- 9h-- 0vsc*"}, // the hidden marks never snap
        {"GuidelineUnsnapAll", "VS 0v-- 9h-- 0v-c*"},
        {"GuidelineToggleSnap", "VS 0vs- 9h-- 0vsc*"},
        {"GuidelineCollapseAll", "VS 0v-c 9h-c 0vsc*"},
        {"GuidelineUncollapseAll", "VS 0v-- 9h-- 0vs-*"},
        {"GuidelineToggleCollapse", "VS 0v-c 9h-c 0vsc*"},
        {"GuidelineAssistNext", start}, // the last one keeps it
        {"GuidelineAssistPrevious", "VS 0v-- 9h--* 0vsc"},
    };
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    for (const cCase& c : cases) {
        List().RemoveAll(kGuidelineAllKinds);
        List().SetGlobalVisible(true);
        List().SetGlobalSnap(true);
        Add<cGuidelineGrid>()->SetSnap(false);
        Add<cGuidelineMarks>()->SetVisible(false);
        Add<cGuidelineGrid>()->SetCollapsed(true);
        ASSERT_EQ(State(), start);
        RunActionList(c.action);
        EXPECT_EQ(State(), c.after) << c.action;
    }

    // Hidden globally, global snapping cannot be switched on.
    RunActionList("GuidelineGlobalVisibleOf,GuidelineGlobalSnapOn,GuidelineGlobalSnapToggle");
    EXPECT_EQ(State(), "H- 0v-- 9h--* 0vsc");
    RunActionList("GuidelineGlobalVisibleToggle");
    EXPECT_EQ(State(), "VS 0v-- 9h--* 0vsc");
}

// A perspective guideline is placed on the canvas: its action starts a placing run whose pen events go to the new
// guideline; the second button drops it, and a placed one goes to the top of the list and ends the run.
TEST_F(GuidelineActions, APerspectiveGuidelineIsPlacedByThePen) {
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    auto pen = [](double x, double y, uint32_t buttons) {
        cShape* shape = GetCurrentShape();
        ASSERT_NE(shape, nullptr);
        cPenEvent event(x, y);
        event.buttons = buttons;
        shape->PenEvent(shape, event);
    };
    RunActionList("GuidelineAddVanishPoint2");
    ASSERT_NE(List().GetPending(), nullptr);
    EXPECT_EQ(List().GetPending()->GetKind(), kGuidelineVanishPoint2);
    pen(10, 10, 0);
    pen(10, 10, 2);
    EXPECT_EQ(List().GetPending(), nullptr);
    EXPECT_EQ(List().GetCount(), 0);
    EXPECT_EQ(GetCallbackToolData(), nullptr);

    // Two clicks: point 1, then point 2.
    RunActionList("GuidelineAddVanishPoint2");
    pen(30, 40, 0);
    pen(30, 40, 1);
    pen(30, 40, 0);
    pen(300, 45, 0);
    pen(300, 45, 1);
    ASSERT_NE(List().GetPending(), nullptr);
    EXPECT_EQ(List().GetCount(), 0);
    pen(300, 45, 0);
    EXPECT_EQ(List().GetPending(), nullptr);
    ASSERT_EQ(List().GetCount(), 1);
    const auto* two = dynamic_cast<const cGuidelineVanishPoint2*>(List().GetAt(0));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetPoint1(), cPoint2D(30, 40));
    EXPECT_EQ(two->GetPoint2(), cPoint2D(300, 45));
    EXPECT_EQ(GetCallbackToolData(), nullptr);
}

} // namespace
