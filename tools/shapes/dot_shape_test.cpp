// The dot shapes: the dabs a gesture produces, the single dot, the Ctrl frame steps, the Shift constraint and Apply.
#include "tools/shapes/dot_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/localisation.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_selection.h"

namespace {

using namespace nShapeTest;

struct cDotCall {
    char kind; // B begin, C continue, E end, D dab, H hover
    double x, y;
    int32_t flags;
};

struct cDotRecordingTool : cTool {
    std::vector<cDotCall> calls;
};

void RecordDot(cPaintContext* ctx, char kind, const cPenEvent& s, int32_t flags) {
    static_cast<cDotRecordingTool*>(ctx->tool)->calls.push_back({kind, s.x, s.y, flags});
}

class DotShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitToolBase(&mTool);
        mTool.BeginStroke = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordDot(c, 'B', s, f); };
        mTool.ContinueStroke = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordDot(c, 'C', s, f); };
        mTool.EndStroke = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordDot(c, 'E', s, f); };
        mTool.Dab = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordDot(c, 'D', s, f); };
        mTool.Hover = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordDot(c, 'H', s, f); };
        mContext = cPaintContext{};
        mContext.pixelAspect = 1.0;
        mContext.tool = &mTool;
        ResetDotShape();
        ForgetCtrlAnimation();
        nShapeNeighbours::InstallHooks(&mClip);
    }
    void TearDown() override {
        nShapeNeighbours::InstallHooks(nullptr);
        ResetDotShape();
        ForgetCtrlAnimation();
    }

    cShape* Use(cShape* shape) {
        shape->paintContext = &mContext;
        shape->Activate(shape);
        return shape;
    }
    void Send(cShape* shape, cPenEvent event) { shape->PenEvent(shape, event); }
    // The calls of the given kinds as "K x,y" words.
    std::string Calls(const std::string& kinds) const {
        std::string text;
        for (const cDotCall& call : mTool.calls) {
            if (kinds.find(call.kind) != std::string::npos) {
                text += std::string(1, call.kind) + std::to_string(int(call.x)) + "," + std::to_string(int(call.y)) +
                        (call.kind == 'D' ? ":" + std::to_string(call.flags) : "") + " ";
            }
        }
        return text;
    }

    cDotRecordingTool mTool;
    cPaintContext mContext;
    cClipRecorder mClip;
};

TEST_F(DotShapeTest, DescriptorsOfBothVariants) {
    const struct {
        cShape* (*select)();
        const char* key;
        uint32_t text;
        int32_t single;
    } cases[] = {{SelectDotShape, "dot", 9581101, 0}, {SelectSingleDotShape, "singledot", 9581100, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        cShape* shape = c.select();
        EXPECT_EQ(FindShapeByKey(c.key, 0), shape);
        EXPECT_STREQ(shape->key, c.key);
        EXPECT_EQ(&GetShapeDisplayName(shape), &GetLocalizedText(c.text));
        EXPECT_EQ(static_cast<cDotShape*>(shape)->single, c.single);
        EXPECT_EQ(shape->paints, 1);
        EXPECT_EQ(shape->cursor, 0);
        EXPECT_NE(shape->Apply, nullptr);
        EXPECT_NE(shape->RefreshArea, nullptr);
        EXPECT_EQ(shape->DrawFeedback, nullptr);
        EXPECT_EQ(shape->Idle, nullptr);
        EXPECT_EQ(shape->Undo, nullptr);
    }
}

// Each gesture as press, moves with the button held and release: the tool calls it produces. A dot per pointer
// event and nothing between them; the single dot once, at the press; Escape stops the dabs of a trail.
TEST_F(DotShapeTest, TheDabsOfAGesture) {
    const struct {
        const char* name;
        cShape* (*select)();
        bool escapeWhileMoving;
        const char* calls;
        int32_t recorded;
    } cases[] = {
        {"dot trail", SelectDotShape, false, "B10,10 D10,10:1 C40,10 D40,10:1 C90,60 D90,60:1 E90,60 ", 3},
        {"single dot", SelectSingleDotShape, false, "B10,10 D10,10:1 E90,60 ", 1},
        {"trail under Escape", SelectDotShape, true, "B10,10 D10,10:1 E90,60 ", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mTool.calls.clear();
        cShape* shape = Use(c.select());
        Send(shape, Sample(10, 10, kLeft));
        EXPECT_TRUE(mClip.strokeInProgress);
        mClip.escape = c.escapeWhileMoving;
        Send(shape, Sample(40, 10, kLeft));
        Send(shape, Sample(90, 60, kLeft));
        mClip.escape = false;
        Send(shape, Sample(90, 60, 0));
        EXPECT_FALSE(mClip.strokeInProgress);
        EXPECT_EQ(Calls("BCDE"), c.calls);
        // The release shows the tool's hover at the pointer.
        ASSERT_FALSE(mTool.calls.empty());
        EXPECT_EQ(mTool.calls.back().kind, 'H');
        int32_t recorded = 0;
        for (cShapePoint* p = static_cast<cDotShape*>(shape)->recordedDabs->First(); p != nullptr; p = p->Next()) {
            EXPECT_EQ(p->kind, kShapePointEvent);
            ++recorded;
        }
        EXPECT_EQ(recorded, c.recorded);
        EXPECT_EQ(static_cast<cDotShape*>(shape)->state, 0);
    }
}

// With Ctrl held and "CtrlAnimation" on every dab moves the stroke on to the next frame, from the last frame of the
// layer round to its first; with fields shown the first field gives way to the second.
TEST_F(DotShapeTest, CtrlStepsEachDabOnToTheNextFrame) {
    SetCtrlAnimation(true);
    mClip.firstFrame = 3;
    mClip.lastFrame = 5;
    mClip.frame = 4;
    cShape* shape = Use(SelectDotShape());
    Send(shape, Sample(10, 10, kLeft, kCtrl));
    Send(shape, Sample(20, 10, kLeft, kCtrl));
    Send(shape, Sample(30, 10, kLeft, kCtrl));
    Send(shape, Sample(30, 10, 0, kCtrl));
    EXPECT_EQ(mClip.steps, "frame5 frame3 frame4 ");
    // Each dab is a stroke of its own on its frame.
    EXPECT_EQ(Calls("BCDE"), "B10,10 D10,10:1 E10,10 B10,10 C20,10 D20,10:1 E20,10 B20,10 C30,10 D30,10:1 E30,10 "
                             "B30,10 E30,10 ");

    mClip.steps.clear();
    mClip.fieldMode = 1;
    Send(shape, Sample(10, 10, kLeft, kCtrl));
    Send(shape, Sample(10, 10, 0, kCtrl));
    EXPECT_EQ(mClip.steps, "field2 all ");

    // Without the setting, or with Shift as well, nothing steps.
    mClip.steps.clear();
    Send(shape, Sample(10, 10, kLeft, kCtrl | kShift));
    Send(shape, Sample(10, 10, 0, kCtrl | kShift));
    SetCtrlAnimation(false);
    Send(shape, Sample(10, 10, kLeft, kCtrl));
    Send(shape, Sample(10, 10, 0, kCtrl));
    EXPECT_EQ(mClip.steps, "");
}

// Shift keeps the dabs on the horizontal, vertical or diagonal through the point where Shift was first held, once the
// pointer is 16 pixels from it; the event that holds Shift first is that point and stays as it is.
TEST_F(DotShapeTest, ShiftKeepsTheDabsToADirection) {
    const struct {
        double x, y;
        const char* dab;
    } cases[] = {
        {130, 110, "D130,100:1 "}, // shallow: horizontal
        {105, 130, "D100,130:1 "}, // steep: vertical
        {120, 117, "D120,120:1 "}, // between: the diagonal
        {110, 90, "D110,90:1 "},   // within 16 pixels: as it is
    };
    cShape* shape = Use(SelectDotShape());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dab);
        mTool.calls.clear();
        Send(shape, Sample(100, 100, 0));         // without Shift: no constraint
        Send(shape, Sample(100, 100, 0, kShift)); // Shift held here: the anchor
        Send(shape, Sample(c.x, c.y, kLeft, kShift));
        Send(shape, Sample(c.x, c.y, 0, kShift));
        EXPECT_EQ(Calls("D"), c.dab);
    }
}

// Apply paints the recorded dabs again as one stroke through the layer paint operation, without frame steps; with
// nothing recorded it answers false.
TEST_F(DotShapeTest, ApplyRepaintsTheRecordedDabs) {
    cShape* shape = Use(SelectDotShape());
    EXPECT_EQ(shape->Apply(shape), 0);
    EXPECT_TRUE(mTool.calls.empty());

    SetCtrlAnimation(true);
    mClip.lastFrame = 9;
    Send(shape, Sample(10, 10, kLeft, kCtrl));
    Send(shape, Sample(20, 30, kLeft, kCtrl));
    Send(shape, Sample(20, 30, 0));
    mTool.calls.clear();
    mClip.steps.clear();
    EXPECT_EQ(shape->Apply(shape), 1);
    EXPECT_EQ(Calls("BCDE"), "B10,10 D10,10:1 D20,30:1 E10,10 ");
    EXPECT_EQ(mClip.steps, "");
    EXPECT_EQ(mClip.operationName, GetLocalizedText(9581101));
    cWString title = GetLocalizedText(9581101);
    title += u" ";
    title += GetLocalizedText(23210);
    EXPECT_EQ(mClip.operationTitle, title);

    // A new press forgets the dabs of the stroke before.
    Send(shape, Sample(50, 50, kLeft));
    Send(shape, Sample(50, 50, 0));
    mTool.calls.clear();
    EXPECT_EQ(shape->Apply(shape), 1);
    EXPECT_EQ(Calls("D"), "D50,50:1 ");
}

} // namespace
