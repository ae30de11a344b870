// The preview's canvas tool: the split line taking the pointer (hover, drag, clamping, presses inside the image left
// to the manipulators), the contexts the canvas talks to (the filter's own, following the selected row, one pushed by
// an editor, a colour pick through the program's host) and the manipulators' own pointer handling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/neighbours.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/stack_panel/editor_color.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/manipulators/meta_context.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace {

using nFilterStack::cMetaContext;
using nFilterStack::cMetaHudContext;
using nFilterStack::cMetaObject;
using nFilterStack::cStackGUI;
using nFilterStack::PreviewTool;
using nParameterTest::cTestFilter;

// A context that counts the pointer events it gets and tells when it goes.
class cCountingContext : public cMetaContext {
public:
    cCountingContext(cTestFilter* filter, std::vector<std::string>* log, const char* name)
        : cMetaContext(filter), mLog(log), mName(name) {}
    ~cCountingContext() override { mLog->push_back(mName + " deleted"); }
    void OnMouseEvent(cPenEvent&, cHudContext&) override { ++events; }
    void Attach() override { mLog->push_back(mName + " attached"); }
    void Detach(cMetaContext*) override { mLog->push_back(mName + " detached"); }
    void Replace() override { mLog->push_back(mName + " replaced"); }
    void Cancel() override { mLog->push_back(mName + " cancelled"); }
    void OnToolLeave() override { mLog->push_back(mName + " tool left"); }
    int32_t events = 0;

private:
    std::vector<std::string>* mLog;
    std::string mName;
};

cPenEvent PointerAt(uint32_t buttons, double x, double y) {
    cPenEvent event(x, y);
    event.buttons = buttons;
    return event;
}

class PreviewToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        cStackGUI::Create();
        // The stack owns the filter; contexts of filters that left the stack are dropped.
        mFilter = new cTestFilter;
        cStackGUI::Current()->Stack()->AddFilter(mFilter);
        mContext = new cCountingContext(mFilter, &mLog, "filter");
        PreviewTool().SetContext(mContext);
        mLog.clear();
    }
    void TearDown() override {
        cStackGUI::Current()->SetPreview(false);
        PreviewTool().PreviewSwitched(false);
        cStackGUI::Destroy();
        nFilterStack::SetCanvasPickHost({});
    }

    cHudContext mOverlay; // one screen pixel per image pixel
    cTestFilter* mFilter = nullptr;
    std::vector<std::string> mLog;
    cCountingContext* mContext = nullptr;
};

// Each step: the event (image 100 x 50) and what follows it.
struct cSplitStep {
    uint32_t buttons;
    double x;
    double y;
    int32_t state;
    bool hovered;
    double split;      // x in modes 1 and 2, y in modes 3 and 4
    int32_t forwarded; // events the context has had so far
};

void RunSplitSteps(int32_t mode, const std::vector<cSplitStep>& steps, cHudContext& overlay,
                   const cCountingContext& context) {
    cStackGUI* model = cStackGUI::Current();
    model->SetSplitMode(mode);
    model->SetSplitX(0.5);
    model->SetSplitY(0.5);
    for (size_t i = 0; i < steps.size(); ++i) {
        const cSplitStep& step = steps[i];
        cPenEvent event = PointerAt(step.buttons, step.x, step.y);
        PreviewTool().PointerEvent(event, overlay, 100, 50);
        const double split = mode <= cStackGUI::kSplitOriginalRight ? model->SplitX() : model->SplitY();
        EXPECT_EQ(PreviewTool().SplitState(), step.state) << "mode " << mode << " step " << i;
        EXPECT_EQ(PreviewTool().IsSplitHovered(), step.hovered) << "mode " << mode << " step " << i;
        EXPECT_DOUBLE_EQ(split, step.split) << "mode " << mode << " step " << i;
        EXPECT_EQ(context.events, step.forwarded) << "mode " << mode << " step " << i;
    }
}

TEST_F(PreviewToolTest, TheSplitLineIsDraggedFromOutsideTheImageAndClamped) {
    using nFilterStack::kSplitDragging;
    using nFilterStack::kSplitIdle;
    RunSplitSteps(cStackGUI::kSplitOriginalLeft,
                  {
                      {0, 50, 25, kSplitIdle, false, 0.5, 1},      // on the line but inside: the manipulators' own
                      {0, 55, -3, kSplitIdle, true, 0.5, 1},       // above the top end, 5 pixels off: hovered
                      {0, 60, -3, kSplitIdle, false, 0.5, 2},      // 10 pixels off: not
                      {0, 43, 53, kSplitIdle, true, 0.5, 2},       // below the bottom end
                      {1, 43, 53, kSplitDragging, true, 0.5, 2},   // the press grabs the line
                      {1, 68, 40, kSplitDragging, true, 0.75, 2},  // +25 pixels of 100
                      {1, 500, 40, kSplitDragging, true, 1.0, 2},  // past the right edge: clamped
                      {1, -900, 40, kSplitDragging, true, 0.0, 2}, // past the left edge
                      {0, -900, 40, kSplitIdle, true, 0.0, 2},     // the release ends the drag
                  },
                  mOverlay, *mContext);
}

TEST_F(PreviewToolTest, APressInsideTheImageNeverGrabsTheLine) {
    using nFilterStack::kSplitIdle;
    using nFilterStack::kSplitPressForHud;
    RunSplitSteps(cStackGUI::kSplitOriginalRight,
                  {
                      {0, 50, 25, kSplitIdle, false, 0.5, 1},
                      {1, 50, 25, kSplitPressForHud, false, 0.5, 2},
                      {1, 70, 10, kSplitPressForHud, false, 0.5, 3}, // the drag goes to the manipulators
                      {1, 70, -3, kSplitPressForHud, false, 0.5, 4}, // out of the image, still theirs
                      {0, 70, -3, kSplitIdle, false, 0.5, 5},
                  },
                  mOverlay, *mContext);
}

TEST_F(PreviewToolTest, AHorizontalLineMovesWithTheRows) {
    using nFilterStack::kSplitDragging;
    using nFilterStack::kSplitIdle;
    RunSplitSteps(cStackGUI::kSplitOriginalBelow,
                  {
                      {0, -3, 28, kSplitIdle, true, 0.5, 0}, // left of the left end (0, 25)
                      {1, -3, 28, kSplitDragging, true, 0.5, 0},
                      {1, 40, 33, kSplitDragging, true, 0.6, 0}, // +5 rows of 50
                      {0, 40, 33, kSplitIdle, true, 0.6, 0},
                      {0, 40, 30, kSplitIdle, false, 0.6, 1}, // inside: hover cleared
                  },
                  mOverlay, *mContext);
}

TEST_F(PreviewToolTest, WithoutALineEveryEventGoesToTheContext) {
    for (const int32_t mode : {cStackGUI::kSplitNone, cStackGUI::kSplitBypass}) {
        cStackGUI::Current()->SetSplitMode(mode);
        const int32_t before = mContext->events;
        for (const auto& [buttons, x, y] : {std::tuple{0u, 50.0, -2.0}, {1u, 50.0, -2.0}, {0u, 50.0, -2.0}}) {
            cPenEvent event = PointerAt(buttons, x, y);
            PreviewTool().PointerEvent(event, mOverlay, 100, 50);
            EXPECT_FALSE(PreviewTool().IsSplitHovered()) << mode;
        }
        EXPECT_EQ(mContext->events - before, 3) << mode;
    }
}

TEST_F(PreviewToolTest, AnEditorsContextIsPushedOverTheFiltersAndPoppedBack) {
    auto* first = new cCountingContext(mFilter, &mLog, "first");
    auto* second = new cCountingContext(mFilter, &mLog, "second");
    ASSERT_TRUE(nFilterStack::PushCanvasContext(first));
    EXPECT_TRUE(cStackGUI::Current()->IsPreviewOn()); // asking for the canvas switches the preview on
    EXPECT_EQ(PreviewTool().Context(), first);
    nFilterStack::PushCanvasContext(second); // one level: the first gives way
    EXPECT_EQ(PreviewTool().Context(), second);
    EXPECT_FALSE(PreviewTool().PopContext(first)); // long gone: nothing happens

    // The filter's context is replaced while the editor's is on top: the new one waits under it.
    auto* later = new cCountingContext(mFilter, &mLog, "later");
    PreviewTool().SetContext(later);
    EXPECT_EQ(PreviewTool().Context(), second);
    nFilterStack::PopCanvasContext(second);
    EXPECT_EQ(PreviewTool().Context(), later);
    EXPECT_FALSE(PreviewTool().HasPushedContext());
    EXPECT_EQ(mLog, (std::vector<std::string>{"filter detached", "first attached", "first replaced", "first detached",
                                              "first deleted", "second attached", "filter detached", "filter deleted",
                                              "second detached", "later attached", "second deleted"}));
}

TEST_F(PreviewToolTest, SwitchingThePreviewOffCancelsAPushedContextAndDropsTheFilters) {
    auto* pushed = new cCountingContext(mFilter, &mLog, "pushed");
    ASSERT_TRUE(nFilterStack::PushCanvasContext(pushed));
    mLog.clear();
    cStackGUI::Current()->SetPreview(false);
    EXPECT_EQ(PreviewTool().Context(), nullptr);
    EXPECT_EQ(PreviewTool().ObjectCount(), 0);
    EXPECT_EQ(mLog, (std::vector<std::string>{"pushed cancelled", "pushed detached", "filter detached",
                                              "filter deleted", "pushed deleted"}));
}

TEST_F(PreviewToolTest, LeavingTheToolSwitchesThePreviewOff) {
    cStackGUI::Current()->SetPreview(true);
    PreviewTool().LeaveTool();
    EXPECT_FALSE(cStackGUI::Current()->IsPreviewOn());
    EXPECT_EQ(PreviewTool().Context(), nullptr);
    EXPECT_EQ(mLog.front(), "filter tool left");
}

TEST_F(PreviewToolTest, AColourPickTakesTheCanvasThroughTheProgramsHost) {
    std::vector<std::string> samples;
    {
        nFilterStack::cCanvasPick pick(mFilter, nFilterStack::PreviewPickHost());
        pick.Start(
            nullptr, 7,
            [&](cRGBAPixel pixel, int32_t id, int32_t kind) {
                samples.push_back(std::to_string(pixel.r) + " " + std::to_string(id) + " " + std::to_string(kind));
            },
            false);
        EXPECT_TRUE(cStackGUI::Current()->IsPreviewOn());
        ASSERT_NE(PreviewTool().Context(), mContext);
        cRGBABlock input(2, 1);
        input.Pixels()[0] = cRGBAPixel{0, 0, 200, 255};
        input.Pixels()[1] = cRGBAPixel{0, 0, 90, 255};
        mFilter->CaptureSource(&input);
        // The split line keeps what belongs to it; the rest reaches the pick.
        cStackGUI::Current()->SetSplitMode(cStackGUI::kSplitOriginalLeft);
        for (const auto& [buttons, x] : {std::pair{1u, 0.5}, {1u, 1.5}, {0u, 1.5}}) {
            cPenEvent event = PointerAt(buttons, x, 0.5);
            PreviewTool().PointerEvent(event, mOverlay, 2, 1);
        }
        EXPECT_FALSE(pick.IsRunning());               // the release ended it
        EXPECT_EQ(PreviewTool().Context(), mContext); // the filter's context is back
    }
    EXPECT_EQ(samples, (std::vector<std::string>{"200 7 0", "90 7 1", "90 7 2"}));

    // Another tool chosen during a pick ends it without a sample, and the preview goes off.
    samples.clear();
    nFilterStack::cCanvasPick pick(mFilter, nFilterStack::PreviewPickHost());
    pick.Start(
        nullptr, 8,
        [&](cRGBAPixel pixel, int32_t id, int32_t kind) {
            samples.push_back(std::to_string(pixel.r) + " " + std::to_string(id) + " " + std::to_string(kind));
        },
        false);
    ASSERT_TRUE(pick.IsRunning());
    PreviewTool().LeaveTool();
    EXPECT_FALSE(pick.IsRunning());
    EXPECT_FALSE(cStackGUI::Current()->IsPreviewOn());
    EXPECT_EQ(PreviewTool().Context(), nullptr);
    EXPECT_TRUE(samples.empty());
}

// A handle at its point that logs what the context does with it; a pick selects it.
class cSquareHandle : public cMetaObject {
public:
    cSquareHandle(double x, double y, std::vector<std::string>* log, const char* name)
        : mX(x), mY(y), mLog(log), mName(name) {
        SetEnabled(1);
    }
    void Draw(nFilterStack::cMetaHudContext&) override {
        mLog->push_back(mName + (mHovered ? " drawn hovered" : " drawn"));
    }
    bool HitTest(const cPenEvent&, cPoint2D& anchor) override {
        anchor = cPoint2D(mX, mY);
        return false;
    }
    void Hover(const cPoint2D&) override {
        mHovered = true;
        mLog->push_back(mName + " hovered");
    }
    void Unhover() override {
        mHovered = false;
        mLog->push_back(mName + " left");
    }
    void Pick(const cPoint2D&) override { SetSelected(true); }
    void Unpick() override { SetSelected(false); }
    void BeginDrag(const cPenEvent&) override { mLog->push_back(mName + " grabbed"); }
    void Drag(const cPenEvent& event) override {
        mX = event.x;
        mLog->push_back(mName + " dragged to " + std::to_string(int(event.x)));
    }
    void EndDrag(const cPenEvent&) override { mLog->push_back(mName + " dropped"); }

private:
    double mX;
    double mY;
    std::vector<std::string>* mLog;
    std::string mName;
    bool mHovered = false;
};

TEST(MetaHudContextTest, HoverPressDragAndReleaseReachTheObjectUnderThePointer) {
    std::vector<std::string> log;
    cTestFilter filter;
    cHudContext overlay;
    cMetaHudContext context(&filter);
    auto* a = new cSquareHandle(10, 10, &log, "a");
    auto* b = new cSquareHandle(30, 10, &log, "b");
    auto* far = new cSquareHandle(60, 10, &log, "far");
    context.AddMetaObject(a);
    context.AddMetaObject(b);
    context.AddMetaObject(far);
    EXPECT_EQ(context.ObjectCount(), 3);
    context.Attach();
    EXPECT_EQ(filter.Hud(), &context);

    // The pointer state is the program's: a first move without a button ends what an earlier context left. 50 lies
    // 10 from the far handle: nothing is hit there.
    for (const auto& [buttons, x] :
         {std::pair{0u, 100.0}, {0u, 11.0}, {0u, 31.0}, {0u, 50.0}, {0u, 30.0}, {1u, 30.0}, {1u, 40.0}, {0u, 40.0}}) {
        cPenEvent event = PointerAt(buttons, x, 10);
        context.OnMouseEvent(event, overlay);
    }
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    context.Draw(overlay);
    EXPECT_EQ(log, (std::vector<std::string>{"a hovered", "a left", "b hovered", "b left", "b hovered", "b grabbed",
                                             "b dragged to 40", "b dropped", "a drawn", "b drawn hovered",
                                             "far drawn"}));
    context.Detach(nullptr);
    EXPECT_EQ(filter.Hud(), nullptr);
}

} // namespace

namespace {

// A handle that is never hit: the filter's manipulators are counted, not used.
class cQuietHandle : public cMetaObject {
public:
    void Draw(nFilterStack::cMetaHudContext&) override {}
    bool HitTest(const cPenEvent&, cPoint2D& anchor) override {
        anchor = cPoint2D(1e9, 1e9);
        return false;
    }
    void Hover(const cPoint2D&) override {}
    void Unhover() override {}
    void BeginDrag(const cPenEvent&) override {}
    void Drag(const cPenEvent&) override {}
    void EndDrag(const cPenEvent&) override {}
};

// A filter with one on-canvas handle.
class cHandleFilter : public cTestFilter {
public:
    nFilterStack::cMetaHudContext* CreateHudContext() override {
        auto* context = new cMetaHudContext(this);
        context->AddMetaObject(new cQuietHandle);
        return context;
    }
};

TEST(PreviewToolSelectionTest, TheSelectedRowsFilterBringsItsManipulatorsWhileThePreviewIsOn) {
    cStackGUI* model = cStackGUI::Create();
    auto* plain = new cTestFilter;
    auto* handles = new cHandleFilter;
    model->Stack()->AddFilter(plain);
    model->Stack()->AddFilter(handles);
    nFilterStack::InstallStackPanelView();
    nFilterStack::cStackPanel* panel = nFilterStack::CurrentStackPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->RowFilter(1), handles);
    auto row = [&](int32_t index) { return static_cast<nFilterStack::cFilterGUI*>(panel->Line(index)); };

    panel->SelectRow(row(1));
    EXPECT_EQ(PreviewTool().Context(), nullptr) << "no manipulators without the preview";
    model->SetPreview(true);
    EXPECT_EQ(PreviewTool().ObjectCount(), 1);
    EXPECT_EQ(handles->Hud(), PreviewTool().Context());

    // The selection moves to a filter without manipulators and back; the tool follows at its next turn.
    panel->SelectRow(row(0));
    PreviewTool().Idle();
    EXPECT_EQ(PreviewTool().Context(), nullptr);
    EXPECT_EQ(handles->Hud(), nullptr);
    panel->SelectRow(row(1));
    PreviewTool().Idle();
    EXPECT_EQ(PreviewTool().ObjectCount(), 1);

    model->SetPreview(false);
    EXPECT_EQ(PreviewTool().Context(), nullptr);
    EXPECT_EQ(handles->Hud(), nullptr);
    nFilterStack::UninstallStackPanelView();
    cStackGUI::Destroy();
}

} // namespace
