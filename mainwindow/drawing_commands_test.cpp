#include "mainwindow/drawing_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/wide_string.h"
#include "image/compositing.h"
#include "image/filter_modes.h"
#include "image/rgba_block.h"
#include "mainwindow/internal/test_helpers.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/input_queue.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/special_brush.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/connection.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr const char* kDrawingCommands[] = {
    "cv_writepixel", "cv_dot",    "cv_zdot",    "cv_fastline",    "cv_line",        "cv_zline",      "cv_zspline",
    "cv_rect",       "cv_circle", "cv_ellipse", "cv_setdrawmode", "cv_getdrawmode", "cv_pixelmatrix"};

// ---- A tool that writes down what the commands play through it -------------------------------------------------

std::string gToolLog;

std::string Describe(const cPenEvent& e) {
    std::ostringstream text;
    text << e.x << "," << e.y << " b" << e.buttons;
    if (e.pressureValid != 0) {
        text << " p" << e.pressure;
    }
    return text.str();
}

void Note(const std::string& entry) {
    gToolLog += (gToolLog.empty() ? "" : " ") + entry;
}

cTool* MakeRecordingTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = FreeTestTool;
    tool->drawingMode = 7;
    tool->BeginStroke = [](cPaintContext*, const cPenEvent& e, int32_t) { Note("B(" + Describe(e) + ")"); };
    tool->EndStroke = [](cPaintContext*, const cPenEvent& e, int32_t) { Note("E(" + Describe(e) + ")"); };
    tool->Dab = [](cPaintContext* ctx, const cPenEvent& e, int32_t flags) {
        Note("D(" + Describe(e) + " f" + std::to_string(flags) + " m" + std::to_string(ctx->tool->drawingMode) + ")");
    };
    tool->Segment = [](cPaintContext*, const cPenEvent& a, const cPenEvent& b, int32_t first) {
        Note("S(" + Describe(a) + " > " + Describe(b) + " f" + std::to_string(first) + ")");
    };
    tool->Curve = [](cPaintContext*, const cPenEvent& a, const cPenEvent& c, const cPenEvent& b, int32_t first) {
        Note("C(" + Describe(a) + " ~ " + Describe(c) + " > " + Describe(b) + " f" + std::to_string(first) + ")");
    };
    tool->EllipseOutline = [](cPaintContext*, double cx, double cy, double rx, double ry, double angle,
                              const cPenEvent& e) {
        std::ostringstream text;
        text << "O(" << cx << "," << cy << " " << rx << "x" << ry << " a" << angle << " " << Describe(e) << ")";
        Note(text.str());
    };
    tool->ContextChanged = [](cPaintContext* ctx, uint32_t reason) {
        if (reason == kContextGeneral) {
            Note("X");
        }
        CommitMainDirtyRegion(ctx);
    };
    // The power setting: the answer is what brings the previous one back.
    tool->ParseScriptArgs = [](cTool*, const cWString& arguments, cWString& answer) {
        Note("P[" + std::string(cNarrowText(arguments).Data()) + "]");
        answer = cWString(u"cpower \"saved\" ");
    };
    return tool;
}

// ---- The fixture ----------------------------------------------------------------------------------------------

// A current shape always exists (the freehand line, as in the program), and choosing the freehand line's entry makes
// the last brush current again.
class cDrawingKindHooks : public nToolKindHooks::cKindHooks {
public:
    bool HasCurrentShape() override { return true; }
    void SelectMainPanelEntry(int32_t type) override {
        entries.push_back(type);
        if (type == 2 && GetLastBrushKind() != nullptr) {
            ActivateToolKind(GetLastBrushKind()->number, kActivateForced);
        }
    }
    bool IsKindAllowedOnLayer(int32_t number) override {
        (void)number;
        return allowed;
    }

    std::vector<int32_t> entries;
    bool allowed = true;
};

std::u16string Command(const std::u16string& text) {
    return std::u16string(RunCommandToString(cWString(text.c_str())).View());
}

std::string NarrowU16(const std::u16string& text) {
    return cNarrowText(cWString(text.c_str())).Data();
}

// The drawing commands on a current clip of 320 x 256 with a spare image, the airbrush, the special brush, the flood
// fill and the recording tool (as the pen, kind 2) registered; the tool of `current` is made current.
class DrawingCommandsTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        SetAddMainDirtyRectHook([](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
            MainDirtyRegionAdd(&GetMainPaintContext(), x0, y0, x1, y1);
        });
        nToolKindHooks::InstallHooks(&mKindHooks);
        RegisterAirbrushTool();
        RegisterSpecialBrushTool();
        RegisterFloodFillTool();
        RegisterToolFactory(kToolKindPen, MakeRecordingTool);
        InstallDrawingCommands();
        ReplaceSpareImage(new cRGBABlock(320, 256));
        ToolContextChanged(kContextSpareImage);
        Use(kToolKindAirbrush);
        // A radius of 10 rather than the airbrush's 100, so that probes a little off an outline stay clean.
        cWString answer;
        GetCurrentTool()->ParseScriptArgs(GetCurrentTool(), cWString(u"10"), answer);
        ASSERT_EQ(static_cast<cBrushTool*>(GetCurrentTool())->brush.Radius, 10.0);
    }

    void TearDown() override {
        for (const char* name : kDrawingCommands) {
            SetCommandHandler(name, nullptr);
        }
        FreeToolKindTools();
        DestroyToolKinds();
        for (int32_t kind : {kToolKindAirbrush, kToolKindSpecialBrush, kToolKindFloodFill, kToolKindPen}) {
            RegisterToolFactory(kind, nullptr);
        }
        nToolKindHooks::InstallHooks(nullptr);
        ReplaceSpareImage(nullptr);
        SetAddMainDirtyRectHook(nullptr);
        SetCustomMatrix(std::vector<float>(20, 0.0f).data(), 0);
        cPaintContextTest::TearDown();
        gToolLog.clear();
    }

    void Restart() {
        TearDown();
        SetUp();
    }

    void Use(int32_t kind) {
        ActivateToolKind(kind, kActivateForced);
        ASSERT_EQ(GetToolKindNumber(GetCurrentTool()), kind);
        gToolLog.clear();
        mKindHooks.entries.clear();
    }

    cRGBABlock& Image() { return *Context().currentImage; }
    cRGBAPixel At(int32_t x, int32_t y) { return Image().Row(y)[x]; }

    void Fill(const std::function<cRGBAPixel(int32_t, int32_t)>& colour) {
        for (cRGBABlock* image : {Context().currentImage, Context().backupImage}) {
            for (int32_t y = 0; y < image->Height(); ++y) {
                for (int32_t x = 0; x < image->Width(); ++x) {
                    image->Row(y)[x] = colour(x, y);
                }
            }
        }
    }

    // The layer as it is becomes the clip's stored image, an undo step of its own.
    void StoreLayer() {
        Context().AddDirtyArea(0, 0, Context().width, Context().height);
        ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    }

    cDrawingKindHooks mKindHooks;
};

bool Same(const cRGBABlock& a, const cRGBABlock& b) {
    for (int32_t y = 0; y < a.Height(); ++y) {
        if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) {
            return false;
        }
    }
    return true;
}

int32_t Differences(const cRGBABlock& a, const cRGBABlock& b) {
    int32_t count = 0;
    for (int32_t y = 0; y < a.Height(); ++y) {
        for (int32_t x = 0; x < a.Width(); ++x) {
            count += a.Row(y)[x] == b.Row(y)[x] ? 0 : 1;
        }
    }
    return count;
}

// ---- The pen events the commands play ---------------------------------------------------------------------------

// Each command on the pen (the last brush, current): the stroke operations it calls with their events, in order. A
// continue flag of 0 (or a missing one) rebinds the context first (X); the commands with pressures set the tool's
// power to follow the pen (P) and give its setting back afterwards.
TEST_F(DrawingCommandsTest, EachCommandPlaysItsPenEventsThroughTheCurrentTool) {
    struct cCase {
        const char16_t* command;
        double aspect;
        const char* log;
    };
    const cCase cases[] = {
        {u"cv_line 10 20 30 40", 1, "X B(10,20 b1) S(10,20 b1 > 30,40 b1 f1) E(30,40 b1)"},
        {u"cv_line 10.25 20 30 40 1 1", 1, "B(10.25,20 b2) S(10.25,20 b2 > 30,40 b2 f0) E(30,40 b2)"},
        {u"cv_line", 1, "X B(0,0 b1) S(0,0 b1 > 0,0 b1 f1) E(0,0 b1)"},
        {u"cv_line 10 20 x 40", 1, "X B(10,20 b1) S(10,20 b1 > 0,0 b1 f1) E(0,0 b1)"},
        {u"cv_zline 10 20 30 40 0 150 -5", 1,
         "P[con_power P] X B(10,20 b1 p1) S(10,20 b1 p1 > 30,40 b1 p0 f1) E(30,40 b1 p0) P[cpower \"saved\" ]"},
        {u"cv_zline 10 20 30 40 1 50 25 1", 1,
         "P[con_power P] B(10,20 b2 p0.5) S(10,20 b2 p0.5 > 30,40 b2 p0.25 f0) E(30,40 b2 p0.25) "
         "P[cpower \"saved\" ]"},
        {u"cv_zspline 1 2 3 4 5 6 0 10 20 30", 1,
         "P[con_power P] X B(1,2 b1 p0.1) C(1,2 b1 p0.1 ~ 3,4 b0 p0.2 > 5,6 b1 p0.3 f1) E(5,6 b1 p0.3) "
         "P[cpower \"saved\" ]"},
        {u"cv_zspline 1 2 3 4 5 6 1 10 20 30 1", 1,
         "P[con_power P] B(1,2 b2 p0.1) C(1,2 b2 p0.1 ~ 3,4 b0 p0.2 > 5,6 b2 p0.3 f0) E(5,6 b2 p0.3) "
         "P[cpower \"saved\" ]"},
        {u"cv_zdot 7 8 1 50", 1,
         "X P[con_power P] B(7,8 b2 p0.5) D(7,8 b2 p0.5 f1 m7) E(7,8 b2 p0.5) P[cpower \"saved\" ]"},
        {u"cv_zdot 7 8 0 50 1", 1,
         "P[con_power P] B(7,8 b1 p0.5) D(7,8 b1 p0.5 f0 m7) E(7,8 b1 p0.5) P[cpower \"saved\" ]"},
        {u"cv_dot 5 6", 1, "B(5,6 b1) D(5,6 b1 f1 m7) E(5,6 b1)"},
        {u"cv_rect 10 10 20 20 0", 1,
         "B(10.5,10.5 b1) S(10.5,10.5 b1 > 20.5,10.5 b1 f1) S(20.5,10.5 b1 > 20.5,20.5 b1 f0) "
         "S(20.5,20.5 b1 > 10.5,20.5 b1 f0) S(10.5,20.5 b1 > 10.5,10.5 b1 f0) E(10.5,10.5 b1)"},
        {u"cv_rect 30 8 2 4 1", 1,
         "B(30.5,8.5 b2) S(30.5,8.5 b2 > 2.5,8.5 b2 f1) S(2.5,8.5 b2 > 2.5,4.5 b2 f0) "
         "S(2.5,4.5 b2 > 30.5,4.5 b2 f0) S(30.5,4.5 b2 > 30.5,8.5 b2 f0) E(30.5,8.5 b2)"},
        {u"cv_circle 100 100 -10 0", 2, "B(0,0 b1) O(100,100 10x5 a0 0,0 b1) E(0,0 b1)"},
        {u"cv_circle 100 100 10 1", 1, "B(0,0 b2) O(100,100 10x10 a0 0,0 b2) E(0,0 b2)"},
        {u"cv_ellipse 100 90 -20 10 1 90", 1, "B(0,0 b2) O(100,90 -20x10 a1.5708 0,0 b2) E(0,0 b2)"},
        {u"cv_ellipse 100 90 20 10", 1, "B(0,0 b1) O(100,90 20x10 a0 0,0 b1) E(0,0 b1)"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(NarrowU16(c.command));
        Restart();
        Use(kToolKindPen);
        mClip->SetPixelAspect(c.aspect);
        EXPECT_EQ(Command(c.command), u"");
        EXPECT_EQ(gToolLog, c.log);
        EXPECT_TRUE(mKindHooks.entries.empty());
    }
}

// A drawing command made while a shape's tool is current brings the last brush back through the freehand line and
// draws with it.
TEST_F(DrawingCommandsTest, TheLastBrushComesBackBeforeTheStroke) {
    Use(kToolKindPen);
    Use(kToolKindFloodFill);
    EXPECT_EQ(Command(u"cv_line 1 2 3 4 0 1"), u"");
    EXPECT_EQ(mKindHooks.entries, std::vector<int32_t>{2});
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindPen);
    // The brush made current hears of its context (X) before the stroke, which continues.
    EXPECT_EQ(gToolLog, "X B(1,2 b1) S(1,2 b1 > 3,4 b1 f0) E(3,4 b1)");
}

// cv_dot's erase flag: the dab is made in the erase mode, which the tool keeps only after "toolmode".
TEST_F(DrawingCommandsTest, TheDotsEraseFlagLastsForTheDabUnlessToolModeIsGiven) {
    struct cCase {
        const char16_t* command;
        const char* log;
        uint32_t modeAfter;
    };
    const cCase cases[] = {
        {u"cv_dot 5 6 1", "B(5,6 b1) D(5,6 b1 f1 m6) E(5,6 b1)", 7},
        {u"cv_dot TOOLMODE 5 6 1", "B(5,6 b1) D(5,6 b1 f1 m6) E(5,6 b1)", 6},
        {u"cv_dot toolmode5 6 0", "B(5,6 b1) D(5,6 b1 f1 m7) E(5,6 b1)", 7},
        {u"cv_dot 5 6 0", "B(5,6 b1) D(5,6 b1 f1 m7) E(5,6 b1)", 7},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(NarrowU16(c.command));
        Restart();
        Use(kToolKindPen);
        EXPECT_EQ(Command(c.command), u"");
        EXPECT_EQ(gToolLog, c.log);
        EXPECT_EQ(GetCurrentTool()->drawingMode, c.modeAfter);
    }
}

// On a layer that cannot be painted (locked, an exposure sheet, a video layer) every painting
// command does nothing and answers nothing: no stroke, no pixel, no undo step.
TEST_F(DrawingCommandsTest, ALayerThatCannotBePaintedIsLeftAlone) {
    const char16_t* commands[] = {
        u"cv_dot 50 50",
        u"cv_dot 50 50 1",
        u"cv_zdot 50 50 0 100",
        u"cv_line 10 10 90 90",
        u"cv_zline 10 10 90 90 0 100 100",
        u"cv_zspline 10 10 50 90 90 10 0 100 100 100",
        u"cv_rect 10 10 90 90",
        u"cv_circle 50 50 20",
        u"cv_ellipse 50 50 20 10",
        u"cv_fastline 0 0 100 0 255 255 255 255",
        u"cv_writepixel 5 5 255 255 255 255",
        u"cv_pixelmatrix 0 0 0 0 9 0 0 0 0 9 0 0 0 0 9 0 0 0 0 255 0",
    };
    const std::function<void(cLayer*)> lockings[] = {
        [](cLayer* layer) { layer->mFlags |= cLayer::kFlagLocked; },
        [](cLayer* layer) { layer->mType = cLayer::kTypeXSheet; },
        [](cLayer* layer) { layer->mType = cLayer::kTypeVideo; },
    };
    for (size_t l = 0; l < std::size(lockings); ++l) {
        for (const char16_t* command : commands) {
            SCOPED_TRACE(NarrowU16(command) + " locking " + std::to_string(l));
            Restart();
            Use(kToolKindPen);
            Fill([](int32_t x, int32_t y) { return cRGBAPixel{uint8_t(x), uint8_t(y), 40, 255}; });
            const cRGBABlock before = cRGBABlock::CopyConstruct(Image());
            cLayer* layer = mClip->mCurrentLayer;
            const int32_t type = layer->mType;
            lockings[l](layer);
            const int32_t changes = History().GetChangeCounter();
            EXPECT_EQ(Command(command), u"");
            EXPECT_EQ(gToolLog, "");
            EXPECT_TRUE(Same(Image(), before));
            EXPECT_EQ(History().GetChangeCounter(), changes);
            EXPECT_EQ(GetCurrentTool()->drawingMode, 7u);
            layer->mFlags &= ~cLayer::kFlagLocked;
            layer->mType = type;
        }
    }
}

// ---- Paint ----------------------------------------------------------------------------------------------------------

// The airbrush (radius 10, the A pen's red) paints each outline: pixels on the path are covered, pixels well away from
// it (the centre of an outline, a control point, beyond an end) are not.
TEST_F(DrawingCommandsTest, TheAirbrushPaintsTheOutlineOfEachCommand) {
    struct cCase {
        const char16_t* command;
        std::vector<std::pair<int32_t, int32_t>> on;
        std::vector<std::pair<int32_t, int32_t>> off;
    };
    const cCase cases[] = {
        {u"cv_dot 100 100", {{100, 100}}, {{100, 125}, {125, 100}}},
        {u"cv_zdot 100 100 0 100", {{100, 100}}, {{100, 125}}},
        {u"cv_line 40 60 200 60", {{40, 60}, {120, 60}, {200, 60}}, {{120, 85}, {20, 60}, {220, 60}}},
        {u"cv_zline 40 60 200 60 0 100 100", {{40, 60}, {120, 60}, {200, 60}}, {{120, 85}, {220, 60}}},
        // The curve from (40, 200) to (200, 200) pulled towards (120, 40) passes (120, 120).
        {u"cv_zspline 40 200 120 40 200 200 0 100 100 100",
         {{40, 200}, {120, 120}, {200, 200}},
         {{120, 40}, {120, 200}, {120, 95}}},
        {u"cv_rect 60 60 160 140",
         {{60, 60}, {160, 60}, {160, 140}, {60, 140}, {110, 60}, {160, 100}, {110, 140}, {60, 100}},
         {{110, 100}, {110, 30}, {190, 100}}},
        {u"cv_circle 160 128 50", {{210, 128}, {160, 78}, {110, 128}, {160, 178}}, {{160, 128}, {230, 128}}},
        {u"cv_ellipse 160 128 80 40", {{240, 128}, {160, 88}, {80, 128}, {160, 168}}, {{160, 128}, {160, 60}}},
        {u"cv_ellipse 160 128 80 40 0 90", {{160, 48}, {120, 128}, {160, 208}, {200, 128}}, {{240, 128}, {160, 128}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(NarrowU16(c.command));
        Restart();
        const cRGBAPixel blank = At(0, 0);
        EXPECT_EQ(Command(c.command), u"");
        for (const auto& [x, y] : c.on) {
            EXPECT_GT(At(x, y).a, 0) << "on " << x << "," << y;
            EXPECT_GT(At(x, y).r, At(x, y).b) << "on " << x << "," << y;
        }
        for (const auto& [x, y] : c.off) {
            EXPECT_EQ(At(x, y), blank) << "off " << x << "," << y;
        }
    }
}

// Two lines, the second continuing the first, give the image of one line over both: the dab spacing runs on across
// the joint. Started afresh, the second line puts a dab of its own at the joint.
TEST_F(DrawingCommandsTest, AContinuedLineCarriesTheSpacingAcrossTheJoint) {
    EXPECT_EQ(Command(u"cv_line 20 50 120 50 0 0"), u"");
    const cRGBABlock whole = cRGBABlock::CopyConstruct(Image());
    ASSERT_GT(whole.Row(50)[70].a, 0);

    Restart();
    EXPECT_EQ(Command(u"cv_line 20 50 56 50 0 0"), u"");
    EXPECT_EQ(Command(u"cv_line 56 50 120 50 0 1"), u"");
    EXPECT_EQ(Differences(Image(), whole), 0);

    Restart();
    EXPECT_EQ(Command(u"cv_line 20 50 56 50 0 0"), u"");
    EXPECT_EQ(Command(u"cv_line 56 50 120 50 0 0"), u"");
    EXPECT_GT(Differences(Image(), whole), 0);
}

// Pressures above 100 % paint as 100 %, below 0 as 0; the airbrush's power setting is the same afterwards.
TEST_F(DrawingCommandsTest, PressuresAreHeldToTheirRangeAndThePowerSettingComesBack) {
    auto* brush = static_cast<cBrushTool*>(GetCurrentTool());
    const int32_t channel = brush->brush.ConPower->mChannel;
    EXPECT_EQ(Command(u"cv_zdot 100 100 0 100"), u"");
    const cRGBABlock full = cRGBABlock::CopyConstruct(Image());
    ASSERT_GT(full.Row(100)[100].a, 0);

    Restart();
    brush = static_cast<cBrushTool*>(GetCurrentTool());
    EXPECT_EQ(Command(u"cv_zdot 100 100 0 150"), u"");
    EXPECT_TRUE(Same(Image(), full));
    EXPECT_EQ(brush->brush.ConPower->mChannel, channel);

    Restart();
    brush = static_cast<cBrushTool*>(GetCurrentTool());
    const cRGBABlock blank = cRGBABlock::CopyConstruct(Image());
    EXPECT_EQ(Command(u"cv_zdot 100 100 0 -5"), u"");
    EXPECT_TRUE(Same(Image(), blank));
    EXPECT_EQ(brush->brush.ConPower->mChannel, channel);

    // Half the pressure paints, and paints less.
    EXPECT_EQ(Command(u"cv_zdot 100 100 0 50"), u"");
    EXPECT_GT(At(100, 100).a, 0);
    EXPECT_LT(At(100, 100).a, full.Row(100)[100].a);
}

// ---- Pixels written straight --------------------------------------------------------------------------------------

TEST_F(DrawingCommandsTest, WrittenPixelsAndFastLinesReplaceThePixelsExactly) {
    const cRGBAPixel paper{10, 20, 30, 255};
    const cRGBAPixel red127{0, 0, 127, 127};
    const cRGBAPixel red126{0, 0, 126, 127};
    struct cCase {
        const char16_t* command;
        std::vector<std::pair<int32_t, int32_t>> written;
        cRGBAPixel colour;
    };
    const cCase cases[] = {
        // Premultiplied with rounding.
        {u"cv_writepixel 0 0 254 0 0 127", {{0, 0}}, red127},
        {u"cv_writepixel 319 255 300 -4 128 255", {{319, 255}}, cRGBAPixel{128, 0, 255, 255}},
        {u"cv_writepixel 7 9 255 128 0 0", {{7, 9}}, cRGBAPixel{0, 0, 0, 0}},
        {u"cv_writepixel 7 9 0 128 255 128", {{7, 9}}, cRGBAPixel{128, 64, 0, 128}},
        {u"cv_writepixel 7", {{7, 0}}, cRGBAPixel{0, 0, 0, 0}},
        // Outside the clip: nothing.
        {u"cv_writepixel 320 0 255 255 255 255", {}, paper},
        {u"cv_writepixel 0 -1 255 255 255 255", {}, paper},
        // Premultiplied by truncation.
        {u"cv_fastline 0 0 10 0 254 0 0 127",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}},
         red126},
        {u"cv_fastline 3 3 0 0 255 255 255 255", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, cRGBAPixel{255, 255, 255, 255}},
        {u"cv_fastline 5 2 5 5 0 0 999 300", {{5, 2}, {5, 3}, {5, 4}, {5, 5}}, cRGBAPixel{255, 0, 0, 255}},
        // Clipped to the image.
        {u"cv_fastline -5 255 2 255 0 255 0 255", {{0, 255}, {1, 255}, {2, 255}}, cRGBAPixel{0, 255, 0, 255}},
        {u"cv_fastline 400 -10 500 -10 0 255 0 255", {}, paper},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(NarrowU16(c.command));
        Restart();
        Use(kToolKindPen);
        Fill([&](int32_t, int32_t) { return paper; });
        EXPECT_EQ(Command(c.command), u"");
        int32_t changed = 0;
        for (int32_t y = 0; y < Image().Height(); ++y) {
            for (int32_t x = 0; x < Image().Width(); ++x) {
                const bool written =
                    std::find(c.written.begin(), c.written.end(), std::make_pair(x, y)) != c.written.end();
                if (written) {
                    EXPECT_EQ(At(x, y), c.colour) << x << "," << y;
                } else if (At(x, y) != paper && ++changed <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " changed";
                }
            }
        }
        // No tool takes part.
        EXPECT_EQ(gToolLog, "");
    }
}

// Pixels written straight are part of the image that the next operation reads: a colour matrix over the whole image
// keeps a written pixel and a fast line drawn from right to left (whose changed area is given corner to corner).
TEST_F(DrawingCommandsTest, WrittenPixelsReachTheImageTheNextOperationReads) {
    const cRGBAPixel white{255, 255, 255, 255};
    EXPECT_EQ(Command(u"cv_writepixel 50 60 255 255 255 255"), u"");
    EXPECT_EQ(Command(u"cv_fastline 30 20 10 5 255 255 255 255"), u"");
    ASSERT_EQ(At(50, 60), white);
    ASSERT_EQ(At(30, 20), white);
    ASSERT_EQ(At(10, 5), white);
    const cRGBABlock written = cRGBABlock::CopyConstruct(Image());
    EXPECT_EQ(Command(u"cv_pixelmatrix 1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0 0"), u"");
    EXPECT_EQ(Differences(Image(), written), 0);
}

// ---- The colour matrix
// ------------------------------------------------------------------------------------------------

// The matrix as written for the command: on premultiplied values, alpha clamped to 0..255 and each colour to
// 0..alpha; on straight values (c x 255 / a), clamped to 0..255 and premultiplied again with rounding.
cRGBAPixel Transformed(cRGBAPixel p, const float* m, bool premultiplied) {
    auto trunc = [](float v) { return int32_t(v); };
    int32_t in[4] = {p.r, p.g, p.b, p.a};
    if (!premultiplied) {
        for (int32_t i = 0; i < 3; ++i) {
            in[i] = p.a == 0 ? 0 : in[i] * 255 / p.a;
        }
    }
    int32_t out[4];
    for (int32_t row = 0; row < 4; ++row) {
        const float* r = m + row * 5;
        out[row] = trunc(r[0] * float(in[0]) + r[1] * float(in[1]) + r[2] * float(in[2]) + r[3] * float(in[3]) + r[4]);
    }
    const int32_t a = std::clamp(out[3], 0, 255);
    for (int32_t i = 0; i < 3; ++i) {
        if (premultiplied) {
            out[i] = std::clamp(out[i], 0, a);
        } else {
            const int32_t c = std::clamp(out[i], 0, 255);
            const int32_t t = c * a + 128;
            out[i] = a == 0 ? 0 : (t + t / 256) / 256;
        }
    }
    return cRGBAPixel{uint8_t(out[2]), uint8_t(out[1]), uint8_t(out[0]), uint8_t(a)};
}

// Every pixel goes through the matrix as the premultiplied flag says, as one undo step that one undo reverses; the
// identity leaves the image as it was.
TEST_F(DrawingCommandsTest, ThePixelMatrixTransformsEveryPixelAsOneUndoStep) {
    const float matrix[20] = {0.5f, 0.25f, 0, 0,    10, //
                              0,    1.2f,  0, 0,    -5, //
                              0.1f, 0,     1, 0.1f, 0,  //
                              0,    0,     0, 0.9f, 3};
    std::u16string numbers;
    for (float v : matrix) {
        std::ostringstream text;
        text << v << " ";
        for (char ch : text.str()) {
            numbers += char16_t(ch);
        }
    }
    // Valid premultiplied pixels of every alpha, transparent ones among them.
    auto pattern = [](int32_t x, int32_t y) {
        const uint8_t a = uint8_t((x * 7 + y * 3) % 256);
        return cRGBAPixel{uint8_t(a * ((x + 1) % 5) / 4), uint8_t(a * (y % 3) / 2), uint8_t(a * ((x + y) % 7) / 6), a};
    };
    for (const bool premultiplied : {true, false}) {
        SCOPED_TRACE(premultiplied ? "premultiplied" : "straight");
        Restart();
        Fill(pattern);
        StoreLayer();
        const cRGBABlock before = cRGBABlock::CopyConstruct(Image());
        const int32_t changes = History().GetChangeCounter();
        EXPECT_EQ(Command(u"cv_pixelmatrix " + numbers + (premultiplied ? u"0" : u"1")), u"");
        int32_t misses = 0;
        for (int32_t y = 0; y < Image().Height(); ++y) {
            for (int32_t x = 0; x < Image().Width(); ++x) {
                const cRGBAPixel want = Transformed(pattern(x, y), matrix, premultiplied);
                if (At(x, y) != want && ++misses <= 3) {
                    ADD_FAILURE() << x << "," << y << ": got " << int(At(x, y).r) << " " << int(At(x, y).g) << " "
                                  << int(At(x, y).b) << " " << int(At(x, y).a) << ", want " << int(want.r) << " "
                                  << int(want.g) << " " << int(want.b) << " " << int(want.a);
                }
            }
        }
        EXPECT_EQ(misses, 0);
        EXPECT_EQ(History().GetChangeCounter(), changes + 1);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(Same(Image(), before));
    }

    Restart();
    Fill(pattern);
    const cRGBABlock before = cRGBABlock::CopyConstruct(Image());
    EXPECT_EQ(Command(u"cv_pixelmatrix 1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0 0"), u"");
    EXPECT_TRUE(Same(Image(), before));
}

// ---- Drawing modes ------------------------------------------------------------------------------------------------

// cv_setdrawmode answers the mode it found and then sets the one the index or keyword names; cv_getdrawmode answers
// the mode's name. Each case starts on the airbrush in the colour mode.
TEST_F(DrawingCommandsTest, TheDrawingModeIsSetByIndexNameAndKeyword) {
    struct cCase {
        const char16_t* command;
        const char16_t* answer;
        int32_t kind;
        uint32_t mode;
        const char16_t* name;
    };
    const cCase cases[] = {
        {u"cv_setdrawmode", u"color", kToolKindAirbrush, 0, u"color"},
        {u"cv_setdrawmode hue", u"color", kToolKindAirbrush, 8, u"colorize"},
        {u"cv_setdrawmode colorize", u"color", kToolKindAirbrush, 8, u"colorize"},
        {u"cv_setdrawmode transparent", u"color", kToolKindAirbrush, 1, u"merge"},
        {u"cv_setdrawmode Multiply", u"color", kToolKindAirbrush, 24, u"multiply"},
        {u"cv_setdrawmode smooth", u"color", kToolKindAirbrush, 9, u"blur"},
        {u"cv_setdrawmode unsaturated", u"color", kToolKindAirbrush, 20, u"unsaturate"},
        {u"cv_setdrawmode \"alpha\"", u"color", kToolKindAirbrush, 6, u"erase"},
        {u"cv_setdrawmode 3", u"color", kToolKindAirbrush, 18, u"panto"},
        {u"cv_setdrawmode 22", u"color", kToolKindAirbrush, 38, u"diff"},
        {u"cv_setdrawmode 99", u"color", kToolKindAirbrush, 0, u"color"},
        {u"cv_setdrawmode nosuchmode", u"color", kToolKindAirbrush, 0, u"color"},
        {u"cv_setdrawmode shift", u"color", kToolKindSpecialBrush, 28, nullptr},
        {u"cv_setdrawmode custom 1 0 0 0 0", u"color", kToolKindAirbrush, 40, u"Custom"},
        {u"[cv_setdrawmode hue][cv_setdrawmode blur]", u"[color][colorize]", kToolKindAirbrush, 9, u"blur"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(NarrowU16(c.command));
        Restart();
        SelectDrawingMode(0);
        EXPECT_EQ(Command(c.command), c.answer);
        EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), c.kind);
        EXPECT_EQ(GetCurrentTool()->drawingMode, c.mode);
        if (c.name != nullptr) {
            EXPECT_EQ(Command(u"cv_getdrawmode"), c.name);
        }
    }
}

// The custom keyword reads its 21 numbers from its own word: quoted, the matrix given; unquoted, 21 zeros (a zero
// matrix on premultiplied values).
TEST_F(DrawingCommandsTest, TheCustomKeywordTakesTheMatrixFromItsOwnWord) {
    float numbers[20];
    uint8_t flag = 9;
    EXPECT_EQ(Command(u"cv_setdrawmode \"custom 1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 0.5 2 7\""), u"color");
    GetCustomMatrix(numbers, &flag);
    EXPECT_EQ(numbers[0], 1.0f);
    EXPECT_EQ(numbers[18], 0.5f);
    EXPECT_EQ(numbers[19], 2.0f);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(Command(u"cv_getdrawmode"), u"Custom");

    EXPECT_EQ(Command(u"cv_setdrawmode custom 1 2 3"), u"Custom");
    GetCustomMatrix(numbers, &flag);
    EXPECT_TRUE(std::all_of(numbers, numbers + 20, [](float v) { return v == 0.0f; }));
    EXPECT_EQ(flag, 1);
}

// On the flood fill a keyword that no mode list knows first takes the fill off the colour map; the keywords that paint
// with a colour-changing mode do it again before their mode. A listed name leaves the map alone.
TEST_F(DrawingCommandsTest, TheFloodFillLeavesTheColourMapForTheModesThatNeedIt) {
    struct cCase {
        const char16_t* command;
        const char* log;
        uint32_t mode;
    };
    const cCase cases[] = {
        {u"cv_setdrawmode alpha", "P[map_fill off] P[map_fill off]", 6},
        {u"cv_setdrawmode hue", "P[map_fill off]", 8},
        {u"cv_setdrawmode solarize", "", 17},
        {u"cv_setdrawmode nosuchmode", "P[map_fill off]", 7},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(NarrowU16(c.command));
        Restart();
        RegisterToolFactory(kToolKindFloodFill, MakeRecordingTool);
        Use(kToolKindFloodFill);
        EXPECT_EQ(Command(c.command), u"tint");
        EXPECT_EQ(gToolLog, c.log);
        EXPECT_EQ(GetCurrentTool()->drawingMode, c.mode);
    }
}

// A keyword whose tool the layer refuses answers "ERROR" after the mode, which stays; "replace" switches the layer's
// preserve transparency on as an undo step of its own.
TEST_F(DrawingCommandsTest, RefusedToolsAnswerErrorAndReplaceKeepsTheLayersTransparency) {
    mKindHooks.allowed = false;
    SelectDrawingMode(4);
    EXPECT_EQ(Command(u"[cv_setdrawmode mixer]"), u"[shade][ERROR]");
    EXPECT_EQ(GetCurrentTool()->drawingMode, 4u);

    Restart();
    SelectDrawingMode(4);
    ASSERT_FALSE(mClip->mCurrentLayer->IsPreserveTransparency());
    const int32_t changes = History().GetChangeCounter();
    EXPECT_EQ(Command(u"cv_setdrawmode replace"), u"shade");
    EXPECT_TRUE(mClip->mCurrentLayer->IsPreserveTransparency());
    EXPECT_EQ(GetCurrentTool()->drawingMode, 0u);
    EXPECT_EQ(History().GetChangeCounter(), changes + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_FALSE(mClip->mCurrentLayer->IsPreserveTransparency());
}

} // namespace
