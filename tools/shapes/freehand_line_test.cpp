#include "tools/shapes/freehand_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "image/rgba_block.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

using namespace nShapeTest;

// One slot call of the recording tool.
struct cFreehandCall {
    char kind; // B begin, C continue, E end, Q curve, S segment, D dab, H hover, P preview segment
    double x, y;
    double x2, y2; // the end of a segment or curve, the end of a preview segment
    int32_t flags;
};

struct cFreehandRecordingTool : cTool {
    std::vector<cFreehandCall> calls;
};

std::vector<cFreehandCall>& FreehandCalls(cPaintContext* ctx) {
    return static_cast<cFreehandRecordingTool*>(ctx->tool)->calls;
}

void RecordBegin(cPaintContext* ctx, const cPenEvent& s, int32_t flags) {
    FreehandCalls(ctx).push_back({'B', s.x, s.y, 0, 0, flags});
}
void RecordContinue(cPaintContext* ctx, const cPenEvent& s, int32_t flags) {
    FreehandCalls(ctx).push_back({'C', s.x, s.y, 0, 0, flags});
}
void RecordEnd(cPaintContext* ctx, const cPenEvent& s, int32_t flags) {
    FreehandCalls(ctx).push_back({'E', s.x, s.y, 0, 0, flags});
}
void RecordDab(cPaintContext* ctx, const cPenEvent& s, int32_t flags) {
    FreehandCalls(ctx).push_back({'D', s.x, s.y, 0, 0, flags});
}
void RecordHover(cPaintContext* ctx, const cPenEvent& s, int32_t flags) {
    FreehandCalls(ctx).push_back({'H', s.x, s.y, 0, 0, flags});
}
void RecordPreviewSegment(cPaintContext* ctx, const cPenEvent& a, const cPenEvent& b, int32_t flags) {
    FreehandCalls(ctx).push_back({'P', a.x, a.y, b.x, b.y, flags});
}
// The curve is recorded and then walked by the default walk, which places the dabs.
void RecordCurve(cPaintContext* ctx, const cPenEvent& a, const cPenEvent& control, const cPenEvent& b, int32_t first) {
    FreehandCalls(ctx).push_back({'Q', a.x, a.y, b.x, b.y, first});
    DefaultCurve(ctx, a, control, b, first);
}
void RecordSegment(cPaintContext* ctx, const cPenEvent& a, const cPenEvent& b, int32_t first) {
    FreehandCalls(ctx).push_back({'S', a.x, a.y, b.x, b.y, first});
    DefaultSegment(ctx, a, b, first);
}

class FreehandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitToolBase(&mTool);
        mTool.BeginStroke = RecordBegin;
        mTool.ContinueStroke = RecordContinue;
        mTool.EndStroke = RecordEnd;
        mTool.Dab = RecordDab;
        mTool.Hover = RecordHover;
        mTool.PreviewSegment = RecordPreviewSegment;
        mTool.Curve = RecordCurve;
        mTool.Segment = RecordSegment;
        mContext = cPaintContext{};
        mContext.pixelAspect = 1.0;
        mContext.tool = &mTool;
        ResetFreehandLineShape();
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        ForgetCtrlAnimation();
        mShape = SelectFreehandLineShape();
        mShape->paintContext = &mContext;
        nShapeNeighbours::InstallHooks(&mClip);
    }
    void TearDown() override {
        nShapeNeighbours::InstallHooks(nullptr);
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        ForgetCtrlAnimation();
    }

    void Send(cPenEvent event) { mShape->PenEvent(mShape, event); }
    // Press, moves with the button held, release at the last position.
    void Stroke(const std::vector<cPoint2D>& points, uint32_t modifiers = 0) {
        for (const cPoint2D& point : points) {
            Send(Sample(point.x, point.y, kLeft, modifiers));
        }
        Send(Sample(points.back().x, points.back().y, 0, modifiers));
    }
    std::vector<cFreehandCall> Only(const std::string& kinds) const {
        std::vector<cFreehandCall> picked;
        for (const cFreehandCall& call : mTool.calls) {
            if (kinds.find(call.kind) != std::string::npos) {
                picked.push_back(call);
            }
        }
        return picked;
    }
    std::string Kinds(const std::string& kinds) const {
        std::string text;
        for (const cFreehandCall& call : Only(kinds)) {
            text += call.kind;
        }
        return text;
    }

    cFreehandRecordingTool mTool;
    cPaintContext mContext;
    cShape* mShape = nullptr;
    cClipRecorder mClip;
};

TEST_F(FreehandLineTest, DescriptorOfTheFreehandLine) {
    EXPECT_STREQ(mShape->key, "freehandline");
    EXPECT_EQ(&GetShapeDisplayName(mShape), &GetLocalizedText(10085062));
    EXPECT_EQ(mShape->paints, 1);
    EXPECT_EQ(mShape->cursor, 0);
    EXPECT_EQ(mShape->deferredEvents, 0);
    EXPECT_NE(mShape->HideFeedback, nullptr);
    EXPECT_NE(mShape->Deactivate, nullptr);
    EXPECT_NE(mShape->Abort, nullptr);
    EXPECT_NE(mShape->RefreshArea, nullptr);
    EXPECT_NE(mShape->DrawFeedback, nullptr);
    EXPECT_NE(mShape->Activate, nullptr);
    EXPECT_EQ(mShape->Idle, nullptr);
    EXPECT_EQ(mShape->Suspend, nullptr);
    EXPECT_EQ(mShape->EraseLast, nullptr);
    EXPECT_EQ(mShape->Undo, nullptr);
    EXPECT_EQ(mShape->Redo, nullptr);
    EXPECT_EQ(GetShapeDisplayName(nullptr).Length(), 0);
}

// The pieces of a stroke reach the tool's curve walk, which places dabs one unit apart from the press to the midpoint
// of the last two samples, between one BeginStroke at the press and one EndStroke at the release.
TEST_F(FreehandLineTest, StrokesArePiecesOfTheCurveWalkBetweenBeginAndEnd) {
    struct cStrokeCase {
        const char* name;
        std::vector<cPoint2D> points;
        double endX; // the dabs run along y = 3 from x = 2 to here
    };
    const std::vector<cStrokeCase> cases = {
        {"a dot", {{2, 3}}, 2},
        {"a straight drag", {{2, 3}, {12, 3}, {22, 3}}, 17},
        {"a drag with pauses", {{2, 3}, {2, 3}, {12, 3}, {12, 3}, {12, 3}, {22, 3}, {22, 3}}, 17},
    };
    for (const cStrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        mTool.calls.clear();
        Stroke(c.points);
        const std::vector<cFreehandCall> calls = Only("BED");
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front().kind, 'B');
        EXPECT_EQ(calls.front().x, 2);
        EXPECT_EQ(calls.back().kind, 'E');
        EXPECT_EQ(calls.back().x, c.points.back().x);
        const std::vector<cFreehandCall> dabs = Only("D");
        ASSERT_EQ(dabs.size(), size_t(c.endX - 2 + 1));
        for (size_t i = 0; i < dabs.size(); ++i) {
            EXPECT_NEAR(dabs[i].x, 2.0 + double(i), 1e-9) << "dab " << i;
            EXPECT_NEAR(dabs[i].y, 3.0, 1e-9) << "dab " << i;
        }
        // Only the stroke's first piece starts a walk.
        const std::vector<cFreehandCall> curves = Only("Q");
        ASSERT_FALSE(curves.empty());
        EXPECT_EQ(curves.front().flags, 1);
        for (size_t i = 1; i < curves.size(); ++i) {
            EXPECT_EQ(curves[i].flags, 0);
        }
        EXPECT_FALSE(mClip.strokeInProgress);
    }
}

TEST_F(FreehandLineTest, PiecesRunBetweenTheMidpointsOfSuccessiveSamples) {
    Stroke({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    std::vector<cFreehandCall> curves = Only("Q");
    // The press's own piece (and its echo through the smoother) stays at the press.
    ASSERT_EQ(curves.size(), 5u);
    const double ends[][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 5, 0}, {5, 0, 10, 5}, {10, 5, 5, 10}};
    for (size_t i = 0; i < curves.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(curves[i].x, ends[i][0]);
        EXPECT_EQ(curves[i].y, ends[i][1]);
        EXPECT_EQ(curves[i].x2, ends[i][2]);
        EXPECT_EQ(curves[i].y2, ends[i][3]);
    }
    EXPECT_EQ(Kinds("BCE"), "BCCCCCE");
}

// With smoothing on but not in real time the stroke is drawn raw while the button is held; at the release it is
// committed, undone and drawn again from the smoother's samples, between a BeginStroke at the press and an EndStroke at
// the last smoothed sample.
TEST_F(FreehandLineTest, ReleaseReplacesTheRawStrokeByItsSmoothedForm) {
    GetDrawSmoothing().IsActive = 1;
    GetDrawSmoothing().Value = 1.5;
    Send(Sample(0, 0, kLeft));
    Send(Sample(1, 0, kLeft));
    Send(Sample(2, 0, kLeft));
    Send(Sample(2, 1, kLeft));
    Send(Sample(2, 2, kLeft));
    // Raw pieces: the press's own and one per move, the last one to the midpoint of the last two samples.
    EXPECT_EQ(Kinds("BCE"), "BCCCCC");
    EXPECT_EQ(Only("Q").back().x2, 2);
    EXPECT_EQ(Only("Q").back().y2, 1.5);
    EXPECT_EQ(mClip.steps, "");
    mTool.calls.clear();
    Send(Sample(2, 2, 0));
    EXPECT_EQ(mClip.steps, "save undo ");
    // The raw stroke ends, then the smoothed one: three averages, so three pieces.
    EXPECT_EQ(Kinds("BCE"), "EBCCCE");
    const std::vector<cFreehandCall> ends = Only("BE");
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[1].x, 0);
    EXPECT_NEAR(ends[2].x, 1.8292683, 1e-6);
    EXPECT_NEAR(ends[2].y, 0.1707317, 1e-6);

    // Held Escape keeps the raw stroke.
    mClip.steps.clear();
    Stroke({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}});
    EXPECT_EQ(mClip.steps, "save undo ");
    mClip.steps.clear();
    Send(Sample(0, 0, kLeft));
    Send(Sample(2, 2, kLeft));
    mClip.escape = true;
    Send(Sample(2, 2, 0));
    EXPECT_EQ(mClip.steps, "");
}

// A stroke drawn raw for a later smoothed redraw leaves the shape drawing raw pieces; once smoothing is off again the
// smoother passes every sample straight on, so the pieces must not be drawn a second time from its output.
TEST_F(FreehandLineTest, AfterSmoothingIsSwitchedOffEachPieceIsDrawnOnce) {
    const std::vector<cPoint2D> drag = {{2, 3}, {12, 3}, {22, 3}};
    Stroke(drag);
    const std::string plain = Kinds("BCEQ");
    const size_t plainDabs = Only("D").size();
    GetDrawSmoothing().IsActive = 1;
    GetDrawSmoothing().Value = 1.5;
    Stroke(drag);
    GetDrawSmoothing().IsActive = 0;
    mTool.calls.clear();
    Stroke(drag);
    EXPECT_EQ(Kinds("BCEQ"), plain);
    EXPECT_EQ(Only("D").size(), plainDabs);
}

TEST_F(FreehandLineTest, EscapeFreezesTheStroke) {
    Send(Sample(0, 0, kLeft));
    Send(Sample(10, 0, kLeft));
    mClip.escape = true;
    Send(Sample(20, 0, kLeft));
    Send(Sample(30, 0, kLeft));
    mClip.escape = false;
    Send(Sample(30, 0, 0));
    ASSERT_FALSE(Only("Q").empty());
    EXPECT_EQ(Only("Q").back().x2, 5);
    EXPECT_EQ(Kinds("E"), "E");
}

TEST_F(FreehandLineTest, HoverShowsTheToolAndTheConnectingSegmentWithCtrlAndShift) {
    Stroke({{0, 0}, {10, 0}, {20, 0}});
    mTool.calls.clear();
    Send(Sample(40, 40, 0));
    EXPECT_EQ(Kinds("HPB"), "H");
    mTool.calls.clear();
    Send(Sample(40, 40, 0, kShift | kCtrl));
    const std::vector<cFreehandCall> previews = Only("P");
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].x, 15);
    EXPECT_EQ(previews[0].x2, 40);
    EXPECT_EQ(previews[0].flags, 3);
    // The Shift constraint is asked for with Shift alone and reset otherwise.
    mClip.constraints.clear();
    Send(Sample(40, 40, 0, kShift));
    Send(Sample(40, 40, 0, kShift | kCtrl));
    EXPECT_EQ(mClip.constraints, (std::vector<bool>{true, false}));
}

TEST_F(FreehandLineTest, CtrlAndShiftOnThePressJoinTheStrokeToTheLastOneAsItsOwnUndoStep) {
    Stroke({{0, 0}, {10, 0}, {20, 0}});
    mTool.calls.clear();
    mClip.steps.clear();
    Send(Sample(15, 30, kLeft, kShift | kCtrl));
    const std::vector<cFreehandCall> calls = Only("BSE");
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, 'B');
    EXPECT_EQ(calls[1].kind, 'S');
    EXPECT_EQ(calls[1].x, 15);
    EXPECT_EQ(calls[1].y, 0);
    EXPECT_EQ(calls[1].x2, 15);
    EXPECT_EQ(calls[1].y2, 30);
    EXPECT_EQ(calls[1].flags, 1);
    EXPECT_EQ(calls[2].kind, 'E');
    EXPECT_EQ(calls[3].kind, 'B'); // the new stroke
    EXPECT_EQ(mClip.steps, "save ");
}

// With Ctrl held each piece ends the stroke and continues it on the next frame, from the last frame round to the
// layer's first; a clip that shows fields goes to the second field first.
TEST_F(FreehandLineTest, CtrlAnimationStepsThroughFramesAndFields) {
    struct cAnimationCase {
        const char* name;
        int32_t fieldMode;
        int32_t frame;
        bool setting;
        const char* steps;
    };
    const std::vector<cAnimationCase> cases = {
        {"frames, round from the last one", 0, 4, true, "frame5 frame3 frame4 frame5 frame3 "},
        {"fields", 1, 3, true, "field2 all field1 frame4 field2 all field1 frame5 field2 all "},
        {"setting off", 0, 4, false, ""},
    };
    for (const cAnimationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetCtrlAnimation();
        SetCtrlAnimation(c.setting);
        mClip.fieldMode = c.fieldMode;
        mClip.frame = c.frame;
        mClip.firstFrame = 3;
        mClip.lastFrame = 5;
        mClip.steps.clear();
        mTool.calls.clear();
        Stroke({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, kCtrl);
        EXPECT_EQ(mClip.steps, c.steps);
        // Every piece steps on, the press's own two included (its piece, then its sample through the smoother); each
        // step ends the stroke and begins it again.
        const size_t frameSteps = c.setting ? 5 : 0;
        EXPECT_EQ(Only("B").size(), 1 + frameSteps);
        EXPECT_EQ(Only("E").size(), 1 + frameSteps);
    }
}

TEST_F(FreehandLineTest, CtrlAnimationReadsTheMainSettingOnce) {
    ForgetCtrlAnimation();
    EXPECT_TRUE(GetCtrlAnimation()); // no settings file: the default
    SetCtrlAnimation(false);
    EXPECT_FALSE(GetCtrlAnimation());
}

TEST_F(FreehandLineTest, ApplyRedrawsTheLastStrokeAsALayerPaintOperation) {
    Stroke({{2, 3}, {12, 3}, {22, 3}});
    const std::vector<cFreehandCall> drawn = Only("BQED");
    mTool.calls.clear();
    EXPECT_EQ(mShape->Apply(mShape), 1);
    const std::vector<cFreehandCall> replayed = Only("BQED");
    ASSERT_EQ(replayed.size(), drawn.size() - 1); // the press's own piece is not drawn twice
    EXPECT_EQ(replayed.front().kind, 'B');
    EXPECT_EQ(replayed.back().kind, 'E');
    EXPECT_EQ(replayed.back().x, 22); // the stroke's last sample
    EXPECT_EQ(Only("D").size(), 16u);
    EXPECT_EQ(mClip.operationName, GetShapeDisplayName(mShape));
    cWString title = GetShapeDisplayName(mShape);
    title += u" ";
    title += GetLocalizedText(23210);
    EXPECT_EQ(mClip.operationTitle, title);
}

TEST_F(FreehandLineTest, ApplyBeforeAnyStrokeBeginsAndEndsAtTheClearedPress) {
    EXPECT_EQ(mShape->Apply(mShape), 1);
    EXPECT_EQ(Kinds("BCQSDE"), "BE");
    EXPECT_EQ(mTool.calls.front().x, 0);
    EXPECT_EQ(mTool.calls.back().x, 0);
}

TEST_F(FreehandLineTest, FeedbackDrawsTheConnectingLineWhileCtrlAndShiftAreHeld) {
    class cOverlay : public cHudContext {
    public:
        void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
            lines.push_back({from.x, to.x, double(style.mColor)});
        }
        std::vector<std::vector<double>> lines;
    } overlay;
    Stroke({{0, 0}, {10, 0}, {20, 0}});
    Send(Sample(40, 40, 0));
    DrawShapeFeedback(mShape, &overlay);
    EXPECT_TRUE(overlay.lines.empty());
    Send(Sample(40, 40, 0, kShift | kCtrl));
    DrawShapeFeedback(mShape, &overlay);
    ASSERT_EQ(overlay.lines.size(), 1u);
    EXPECT_EQ(overlay.lines[0], (std::vector<double>{15, 40, double(0xFF0000FFu)}));
    // The overlay is the context's only while the shape draws.
    EXPECT_EQ(mContext.clipAlias, nullptr);
}

TEST_F(FreehandLineTest, ImageChangesAreNamedAfterTheCurrentShape) {
    SetLocalizedText(nullptr, 10085062, "Freehand line", 0, MultiByteToWString("Freehand line", 1));
    InstallDocumentToolHooks();
    EXPECT_EQ(nTools::Hooks().GetCurrentShapeName().Length(), 0);
    SetCurrentShapeRecord(SelectFreehandLineShape());
    EXPECT_EQ(nTools::Hooks().GetCurrentShapeName(), cWString(u"Freehand line"));
    SetCurrentShapeRecord(nullptr);
    RemoveDocumentToolHooks();
    FreeAllLocalizedTextTables();
    SelectFreehandLineShape();
}

// ---- on a real clip -----------------------------------------------------------------------------------------------

// Each dab paints its pixel white in the current image and marks it changed.
void PaintDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    const int32_t x = int32_t(std::lround(sample.x));
    const int32_t y = int32_t(std::lround(sample.y));
    if (x < 0 || y < 0 || x >= ctx->width || y >= ctx->height) {
        return;
    }
    ctx->currentImage->Row(y)[x] = cRGBAPixel{255, 255, 255, 255};
    ctx->AddDirtyRect(x, y, 1, 1);
}

class FreehandOnClipTest : public cPaintContextTest {
protected:
    void SetUp() override {
        cPaintContextTest::SetUp();
        mTool.Dab = PaintDab;
        ResetFreehandLineShape();
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        mShape = SelectFreehandLineShape();
        mShape->paintContext = &Context();
    }
    void TearDown() override {
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        cPaintContextTest::TearDown();
    }
    void Send(cPenEvent event) { mShape->PenEvent(mShape, event); }
    bool Painted(int32_t x, int32_t y) const { return Context().currentImage->Row(y)[x].a == 255; }
    cPaintContext& Context() const { return GetMainPaintContext(); }

    cShape* mShape = nullptr;
};

// The raw stroke is undone at the release and replaced by the smoothed one, which the routing then saves as the one
// undo step of the stroke.
TEST_F(FreehandOnClipTest, TheSmoothedStrokeReplacesTheRawOneAsOneUndoStep) {
    GetDrawSmoothing().IsActive = 1;
    GetDrawSmoothing().Value = 15.0;
    const int32_t before = History().GetChangeCounter();
    const std::vector<cPoint2D> corner = {{10, 10}, {20, 10}, {30, 10}, {30, 20}, {30, 30}};
    for (const cPoint2D& point : corner) {
        Send(Sample(point.x, point.y, kLeft));
    }
    // Drawn raw while the button is held: down the right side to the midpoint of the last two samples.
    EXPECT_TRUE(Painted(30, 22));
    Send(Sample(30, 30, 0));
    Context().FlushDirtyRect();
    cMultiProject::SaveImageForUndo(mClip);
    EXPECT_EQ(History().GetChangeCounter(), before + 1);
    // The smoothed stroke ends at its last average, short of the corner.
    EXPECT_FALSE(Painted(30, 22));
    EXPECT_TRUE(Painted(10, 10));
    EXPECT_TRUE(Painted(15, 10));
    // One undo brings the clean image back.
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_FALSE(Painted(15, 10));
}

} // namespace
