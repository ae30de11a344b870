// A stroke on a project window's canvas, from the display's button and motion events through the main loop's pointer
// routing to the current shape (the freehand line) and the current tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/internal/main_loop_test_support.h"
#include "app/pen_colors.h"
#include "app/pointer_routing.h"
#include "app/tool_framework_link.h"
#include "app/used_tools.h"
#include "config/config_manager.h"
#include "document/custom_brush.h"
#include "document/clip_views.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/file/project_file.h"
#include "document/shot.h"
#include "document/undo.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/keys/key_framer_path.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/path_menu.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "effects/values/gradient.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/pointer_array.h"
#include "foundation/random.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/event_routing.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/display_modes.h"
#include "mainwindow/main_menu_contents.h"
#include "mainwindow/main_panel.h"
#include "mainwindow/shape_entries.h"
#include "mainwindow/status_bar.h"
#include "panels/profile_editor.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_settings.h"
#include "projectwindow/view_gesture.h"
#include "projectwindow/window_canvas.h"
#include "script/command_table.h"
#include "script/script_files.h"
#include "shell/input_queue.h"
#include "shell/wintab_input.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/eraser.h"
#include "tools/brushes/internal/brush_reference_model.h"
#include "tools/brushes/internal/pen_reference_model.h"
#include "tools/brushes/internal/pencil_reference_model.h"
#include "tools/brushes/internal/special_brush_reference_model.h"
#include "tools/brushes/mechanical_pencil.h"
#include "tools/brushes/pen.h"
#include "tools/brushes/pencil.h"
#include "tools/brushes/special_brush.h"
#include "tools/brushes/wet_brush.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/ellipse_shapes.h"
#include "tools/shapes/line_smoothing.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_selection.h"
#include "tools/shapes/spline_shape.h"
#include "tools/shapes/stroke_record_shape.h"

namespace {

namespace fs = std::filesystem;

using nPlatform::kButtonLeft;

constexpr uint32_t kAltModifier = 4;

struct cStrokeCall {
    char kind; // B begin, C continue (the sample of each piece), E end
    double x, y;
};

struct cRecordingTool : cTool {
    std::vector<cStrokeCall> calls;
};

cRecordingTool* gTool = nullptr;

void CanvasStrokeRecord(cPaintContext* ctx, char kind, const cPenEvent& sample) {
    static_cast<cRecordingTool*>(ctx->tool)->calls.push_back({kind, sample.x, sample.y});
}

void FreeRecordingTool(cTool* tool, int32_t flags) {
    (void)flags;
    if (tool == gTool) {
        gTool = nullptr;
    }
    delete static_cast<cRecordingTool*>(tool);
}

cTool* MakeRecordingTool() {
    auto* tool = new cRecordingTool;
    InitToolBase(tool);
    tool->Free = FreeRecordingTool;
    tool->BeginStroke = [](cPaintContext* ctx, const cPenEvent& s, int32_t) { CanvasStrokeRecord(ctx, 'B', s); };
    tool->ContinueStroke = [](cPaintContext* ctx, const cPenEvent& s, int32_t) { CanvasStrokeRecord(ctx, 'C', s); };
    tool->EndStroke = [](cPaintContext* ctx, const cPenEvent& s, int32_t) { CanvasStrokeRecord(ctx, 'E', s); };
    tool->Dab = [](cPaintContext*, const cPenEvent&, int32_t) {};
    gTool = tool;
    return tool;
}

// What the program installs for the canvas: the window under a point is the toolkit window there, and pointer events
// get their canvas position from the current clip's views.
class cCanvasNeighbours : public cProjectNeighbours {
public:
    void* GetWindowUnderPoint(int32_t x, int32_t y) override { return RequesterAt(x, y, true); }
};

// The headless main window with a real configuration and a document of 320 x 200 made current, one project window
// open on it at zoom 2, the tool framework installed, a recording tool current and the freehand line the current
// shape.
class CanvasStrokeTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        mDisplay->SetClientRect({0, 0, 1200, 700});
        mRecord->width = 1200;
        mRecord->height = 700;
        ASSERT_EQ(DisplayResized(mRecord), 1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        InstallProjectNeighbours(&mNeighbours);
        // The program's main-window observer: a view keeps the pointer while a button is held.
        InstallDisplayModeObserver();
        ResetProjectWindowHooks();
        ResetDisplayDefaultsRead();
        SetMaximisedDefault(0);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        mDocument = new cStoryboard(320, 200, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        ASSERT_EQ(OpenProjectWindowForCurrentClip(), 1);
        mWindow = GetProjectWindowAt(CountProjectWindows() - 1);
        ASSERT_NE(mWindow, nullptr);
        mWindow->SetRequesterBounds(40, 60, 700, 450);
        cProjectView& view = mWindow->mView;
        view.SetAutoFit(false);
        view.SetZoom(2);
        view.SetCentre(view.GetCanvasWidth() / 2, view.GetCanvasHeight() / 2);
        ClearViewGesture();
        nPointerRouting::ResetPointerRouting();
        SetToolkitSeams({.windowToCanvas = [](double x, double y, double* clipX, double* clipY) {
            return PickViewPoint(x, y, *clipX, *clipY);
        }});

        InstallToolFramework();
        RegisterToolFactory(kToolKindPen, MakeRecordingTool);
        ActivateToolKind(kToolKindPen, kActivateForced);
        ASSERT_NE(gTool, nullptr);
        ASSERT_NE(GetCurrentShape(), nullptr);
        ASSERT_STREQ(GetCurrentShape()->key, "freehandline");
    }

    void TearDown() override {
        FreeUsedToolsHistory();
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindPen, nullptr);
        RegisterToolFactory(kToolKindAirbrush, nullptr);
        RegisterToolFactory(kToolKindPencil, nullptr);
        RegisterToolFactory(kToolKindMechanicalPencil, nullptr);
        SetCurrentShapeRecord(nullptr);
        RemoveToolFramework();
        nPointerRouting::ResetPointerRouting();
        ClearViewGesture();
        SetToolkitQuitting(true);
        while (CountProjectWindows() > 0) {
            GetProjectWindowAt(0)->Close(0);
        }
        SetToolkitQuitting(false);
        ResetProjectWindowHooks();
        CloseDocumentsOpenedSince(mDocumentsBefore);
        InstallProjectNeighbours(nullptr);
        cConfigManager::Destroy();
        ResetInputQueue();
        ResetToolkitSeams();
        cRequesterScreenTest::TearDown();
    }

    void Pass() { nMainLoopTest::Pass(); }
    void RunQueued() { nMainLoopTest::RunQueued(mDisplay); }

    // The main-window position of a canvas point of the project window.
    void Screen(int32_t canvasX, int32_t canvasY, int32_t& x, int32_t& y) const {
        const cAIRequester* r = mWindow->mRequester;
        x = r->mX + r->mInnerLeft + mWindow->mCanvas[0] + canvasX;
        y = r->mY + r->mInnerTop + mWindow->mCanvas[1] + canvasY;
    }

    // A mouse drag with the left button through canvas points, each event routed before the next comes, as the pen
    // moves; the clip points the window maps the pixel centres to.
    std::vector<std::pair<double, double>> DragThrough(const std::vector<std::pair<int32_t, int32_t>>& canvasPoints) {
        std::vector<std::pair<double, double>> clipPoints;
        for (size_t i = 0; i < canvasPoints.size(); ++i) {
            int32_t x = 0;
            int32_t y = 0;
            Screen(canvasPoints[i].first, canvasPoints[i].second, x, y);
            double clipX = 0;
            double clipY = 0;
            EXPECT_TRUE(mWindow->WindowToClip(x + 0.5, y + 0.5, clipX, clipY));
            clipPoints.push_back({clipX, clipY});
            mDisplay->PushMotion(x, y);
            if (i == 0) {
                mDisplay->PushButton(kButtonLeft, true, x, y);
            }
            if (i + 1 == canvasPoints.size()) {
                mDisplay->PushButton(kButtonLeft, false, x, y);
            }
            RunQueued();
        }
        return clipPoints;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cCanvasNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
    cProjectWindow* mWindow = nullptr;
};

// A drag over the canvas reaches the freehand line as one stroke of the current tool, each sample in clip
// coordinates as the window maps it.
TEST_F(CanvasStrokeTest, ADragOnTheCanvasIsAStrokeOfTheCurrentToolInClipCoordinates) {
    const std::vector<std::pair<int32_t, int32_t>> canvasPoints = {{200, 150}, {220, 150}, {240, 170}, {240, 190}};
    const std::vector<std::pair<double, double>> expected = DragThrough(canvasPoints);
    // The zoom of 2 puts the clip points half a canvas pixel apart per pixel.
    EXPECT_NEAR(expected[1].first - expected[0].first, 10.0, 1e-9);

    ASSERT_NE(gTool, nullptr);
    std::string kinds;
    for (const cStrokeCall& call : gTool->calls) {
        kinds += call.kind;
    }
    // The press: its piece and its sample through the smoother; one piece per move; the release.
    EXPECT_EQ(kinds, "BCCCCCE");

    ASSERT_EQ(gTool->calls.size(), 7u);
    EXPECT_NEAR(gTool->calls[0].x, expected[0].first, 1e-9);
    EXPECT_NEAR(gTool->calls[0].y, expected[0].second, 1e-9);
    for (size_t i = 1; i < canvasPoints.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(gTool->calls[i + 2].x, expected[i].first, 1e-9);
        EXPECT_NEAR(gTool->calls[i + 2].y, expected[i].second, 1e-9);
    }
    EXPECT_NEAR(gTool->calls.back().x, expected.back().first, 1e-9);
    EXPECT_FALSE(nPointerRouting::HasPressHappened());
}

// With Alt the press is the window's view gesture: the shape draws nothing.
TEST_F(CanvasStrokeTest, AnAltDragStaysAViewGesture) {
    int32_t x = 0;
    int32_t y = 0;
    Screen(200, 150, x, y);
    mDisplay->SetModifierState(kAltModifier);
    mDisplay->PushMotion(x, y, kAltModifier);
    mDisplay->PushButton(kButtonLeft, true, x, y, kAltModifier);
    mDisplay->PushMotion(x + 30, y, kAltModifier);
    mDisplay->PushButton(kButtonLeft, false, x + 30, y, kAltModifier);
    RunQueued();
    mDisplay->SetModifierState(0);
    ASSERT_NE(gTool, nullptr);
    for (const cStrokeCall& call : gTool->calls) {
        EXPECT_NE(call.kind, 'B');
    }
}

// After the action "ActivateLineSmoothing" a corner dragged on the canvas is drawn again from the smoother at the
// release: the second stroke cuts the corner and ends short of it. After "InactivateLineSmoothing" a stroke is drawn
// once, each piece once, through the corner.
TEST_F(CanvasStrokeTest, TheSmoothingActionsSwitchTheSmoothingOfTheNextStroke) {
    // The tool marks the pixel of each dab, so that the stroke changes the image.
    gTool->Dab = [](cPaintContext* ctx, const cPenEvent& s, int32_t) {
        const int32_t x = int32_t(std::lround(s.x));
        const int32_t y = int32_t(std::lround(s.y));
        if (x >= 0 && y >= 0 && x < ctx->width && y < ctx->height) {
            ctx->currentImage->Row(y)[x] = cRGBAPixel{255, 255, 255, 255};
            ctx->AddDirtyRect(x, y, 1, 1);
        }
    };
    RebuildActionTable();
    cDrawSmoothingSettings::SetValue(60.0);
    const std::vector<std::pair<int32_t, int32_t>> corner = {
        {200, 150}, {220, 150}, {240, 150}, {240, 170}, {240, 190}};
    std::vector<std::pair<double, double>> clipPoints;
    auto drag = [&] {
        gTool->calls.clear();
        clipPoints = DragThrough(corner);
    };
    auto kinds = [] {
        std::string text;
        for (const cStrokeCall& call : gTool->calls) {
            text += call.kind;
        }
        return text;
    };

    RunActionList("ActivateLineSmoothing");
    ASSERT_NO_FATAL_FAILURE(drag());
    ASSERT_NE(gTool, nullptr);
    const std::string smoothed = kinds();
    // The raw stroke while the button is held, then the smoothed one.
    ASSERT_EQ(std::count(smoothed.begin(), smoothed.end(), 'B'), 2) << smoothed;
    const size_t second = smoothed.rfind('B');
    const double cornerX = clipPoints[2].first;
    const double topY = clipPoints[2].second;
    bool cutsTheCorner = false;
    for (size_t i = second; i < gTool->calls.size(); ++i) {
        cutsTheCorner |= gTool->calls[i].x < cornerX - 0.5 && gTool->calls[i].y > topY + 0.5;
    }
    EXPECT_TRUE(cutsTheCorner);
    EXPECT_GT(
        std::hypot(gTool->calls.back().x - clipPoints.back().first, gTool->calls.back().y - clipPoints.back().second),
        1.0);

    RunActionList("InactivateLineSmoothing");
    ASSERT_NO_FATAL_FAILURE(drag());
    EXPECT_EQ(kinds(), "BCCCCCCE");
    EXPECT_NEAR(gTool->calls.back().x, clipPoints.back().first, 1e-9);
    EXPECT_NEAR(gTool->calls.back().y, clipPoints.back().second, 1e-9);

    GetDrawSmoothing() = cDrawSmoothingSettings{};
    FreeActionTable();
}

// A tool switch by action and the stroke that follows it: the drag goes to the tool of the new kind, the pen the
// fixture made current draws nothing.
TEST_F(CanvasStrokeTest, AfterAToolActionTheStrokeGoesToTheNewTool) {
    struct cFactories {
        ~cFactories() {
            RegisterToolFactory(kToolKindOilBrush, nullptr);
            RegisterToolFactory(kToolKindPencil, nullptr);
        }
    } factories;
    RegisterToolFactory(kToolKindOilBrush, MakeRecordingTool);
    RegisterToolFactory(kToolKindPencil, MakeRecordingTool);
    RebuildActionTable();
    struct cCase {
        const char* action;
        int32_t kind;
    };
    // The scribbles pen is refused on the image layer and leaves the pencil current; the step back from the pencil in
    // the brush cycle is the pen.
    const cCase kCases[] = {{"ToolOil", kToolKindOilBrush},
                            {"ToolPencil", kToolKindPencil},
                            {"ToolScribblesPen", kToolKindPencil},
                            {"PreviousTool", kToolKindPen}};
    for (const cCase& c : kCases) {
        SCOPED_TRACE(c.action);
        auto* before = static_cast<cRecordingTool*>(GetCurrentTool());
        before->calls.clear();
        nBase::nUserInteraction::SetWarningHook([](const cWString&, const cWString&) {});
        RunActionList(c.action);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        auto* tool = static_cast<cRecordingTool*>(GetCurrentTool());
        ASSERT_EQ(GetToolKindNumber(tool), c.kind);
        tool->calls.clear();
        DragThrough({{200, 150}, {220, 150}, {240, 170}});
        EXPECT_EQ(tool->calls.front().kind, 'B');
        EXPECT_EQ(tool->calls.back().kind, 'E');
        if (tool != before) {
            EXPECT_TRUE(before->calls.empty());
        }
        EXPECT_STREQ(GetCurrentShape()->key, "freehandline");
    }
    FreeActionTable();
}

namespace {

std::vector<std::pair<double, double>> gBorrowed;
int32_t gBorrowEnds = 0;
double gAdjusted = 0.0;

void BorrowCanvas(cShape*, cPenEvent& event) {
    gBorrowed.push_back({event.x, event.y});
}

void GiveCanvasBack(cShape*) {
    gBorrowEnds++;
}

// The tool's interactive resize: a radius between 1 and 1000000 dragged on the canvas.
int32_t AdjustRecordedRadius(cPaintContext* ctx, int32_t) {
    return BeginInteractiveAdjust([](cTool*, double value) { gAdjusted = value; }, ctx->tool, 1.0, 1000000.0, 4.0);
}

} // namespace

// A callback tool borrows the canvas: the drag reaches its action and not the tool; once it ends, the next drag is a
// stroke of the tool on the freehand line again.
TEST_F(CanvasStrokeTest, ACallbackToolBorrowsTheCanvasAndGivesItBack) {
    gBorrowed.clear();
    gBorrowEnds = 0;
    ASSERT_TRUE(StartCallbackTool(BorrowCanvas, GiveCanvasBack));
    const std::vector<std::pair<double, double>> clipPoints = DragThrough({{200, 150}, {220, 150}});
    EXPECT_TRUE(gTool->calls.empty());
    ASSERT_FALSE(gBorrowed.empty());
    EXPECT_NEAR(gBorrowed.front().first, clipPoints.front().first, 1e-9);
    EXPECT_NEAR(gBorrowed.back().first, clipPoints.back().first, 1e-9);

    // "ShapeAbort" ends it.
    RebuildActionTable();
    RunActionList("ShapeAbort");
    EXPECT_EQ(gBorrowEnds, 1);
    ASSERT_NE(GetCurrentShape(), nullptr);
    EXPECT_STREQ(GetCurrentShape()->key, "freehandline");
    const size_t borrowed = gBorrowed.size();
    DragThrough({{200, 150}, {220, 150}});
    EXPECT_EQ(gBorrowed.size(), borrowed);
    ASSERT_FALSE(gTool->calls.empty());
    EXPECT_EQ(gTool->calls.front().kind, 'B');

    // "MetaResizeTool": the tool's radius follows a drag 30 canvas pixels (15 clip pixels at zoom 2) long.
    gTool->AdjustInteractive = AdjustRecordedRadius;
    gTool->calls.clear();
    RunActionList("MetaResizeTool");
    EXPECT_EQ(GetCallbackToolData() != nullptr, true);
    RunActionList("MetaResizeTool"); // a second one finds the adjust running
    const std::vector<std::pair<double, double>> drag = DragThrough({{200, 150}, {230, 150}});
    const double pressX = drag[0].first - 4.0 * 0.7071067811865475;
    const double pressY = drag[0].second - 4.0 * 0.7071067811865475;
    EXPECT_NEAR(gAdjusted, std::hypot(drag[1].first - pressX, drag[1].second - pressY), 1e-9);
    EXPECT_TRUE(gTool->calls.empty());
    EXPECT_EQ(GetCallbackToolData(), nullptr);
    EXPECT_STREQ(GetCurrentShape()->key, "freehandline");
    FreeActionTable();
}

// A canvas-driven script: armed on a callback tool, a click runs it with the point, and its command switches the
// tool; the script stays armed until it is stopped, and then a drag is a stroke of the tool it chose.
TEST_F(CanvasStrokeTest, AClickRunsTheArmedScriptWhoseCommandSwitchesTheTool) {
    static std::vector<std::string> runs;
    runs.clear();
    struct cRestore {
        ~cRestore() {
            SetCommandHandler("cv_warn", kept);
            RegisterToolFactory(kToolKindOilBrush, nullptr);
        }
        tCommandHandler kept = nullptr;
    } restore;
    // A stand-in for a tool command: it records its argument and selects the oil brush.
    restore.kept = SetCommandHandler("cv_warn", [](cCommandContext&, const cWString& arguments) {
        runs.push_back(Narrow(arguments));
        SelectToolKind(kToolKindOilBrush);
    });
    RegisterToolFactory(kToolKindOilBrush, MakeRecordingTool);
    auto* pen = static_cast<cRecordingTool*>(GetCurrentTool());
    const std::string script = mBase + "/point.tlx";
    ASSERT_TRUE(WriteTestFile(script, "param point\ncv_warn 7\n"));

    RunScriptFile(PathOf(script));
    ASSERT_EQ(GetScriptCallbackKind(), kScriptPoint);
    ASSERT_NE(GetCallbackToolData(), nullptr);
    DragThrough({{200, 150}});
    EXPECT_EQ(runs, std::vector<std::string>{"7"});
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindOilBrush);
    EXPECT_TRUE(pen->calls.empty());
    // The command ended the callback tool; the run armed the script again.
    EXPECT_EQ(GetScriptCallbackKind(), kScriptPoint);
    EXPECT_NE(GetCallbackToolData(), nullptr);

    StopScriptCallbackTool();
    EXPECT_EQ(GetScriptCallbackKind(), -1);
    EXPECT_EQ(GetCallbackToolData(), nullptr);
    ASSERT_STREQ(GetCurrentShape()->key, "freehandline");
    auto* oil = static_cast<cRecordingTool*>(GetCurrentTool());
    DragThrough({{200, 150}, {220, 150}});
    EXPECT_EQ(runs.size(), 1u);
    ASSERT_FALSE(oil->calls.empty());
    EXPECT_EQ(oil->calls.front().kind, 'B');
}

// "LayerPickLayer" lends the canvas to the layer pick: a click on a layer's ink makes that layer current, and the
// release gives the canvas back to the freehand line.
TEST_F(CanvasStrokeTest, TheLayerPickActionPicksTheLayerUnderAClick) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* starting = clip->mCurrentLayer;
    auto* inked = new cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), inked);
    int32_t x = 0;
    int32_t y = 0;
    Screen(200, 150, x, y);
    double clipX = 0;
    double clipY = 0;
    ASSERT_TRUE(mWindow->WindowToClip(x + 0.5, y + 0.5, clipX, clipY));
    cRGBABlock image(clip->mWidth, clip->mHeight);
    image.At(int32_t(clipX), int32_t(clipY)) = cRGBAPixel{10, 20, 30, 255};
    ASSERT_EQ(inked->SetImage(image, 0, nullptr), 1);
    cShape* freehand = GetCurrentShape();

    RebuildActionTable();
    RunActionList("LayerPickLayer");
    ASSERT_NE(GetCurrentShape(), freehand);
    EXPECT_EQ(GetCurrentShape()->cursor, 4);
    DragThrough({{200, 150}});
    EXPECT_EQ(clip->mCurrentLayer, inked);
    EXPECT_EQ(GetCurrentShape(), freehand);
    ASSERT_NE(gTool, nullptr);
    EXPECT_TRUE(gTool->calls.empty()); // the click drew nothing
    EXPECT_NE(starting, inked);
}

// The airbrush of radius 20 (as "cv_airbrush 20" sets it) is the current tool, and pen samples with pressure reach
// the canvas as a tablet queues them.
class CanvasPaintTest : public CanvasStrokeTest {
protected:
    void SetUp() override {
        // The windows draw the clip on their canvas, as in the program.
        InstallWindowCanvas(true);
        CanvasStrokeTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        RunIdleCallbacks();
        RegisterAirbrushTool();
        ActivateToolKind(kToolKindAirbrush, kActivateForced);
        mBrush = static_cast<cBrushTool*>(GetCurrentTool());
        ASSERT_NE(mBrush, nullptr);
        ASSERT_EQ(mBrush->kind->number, kToolKindAirbrush);
        cWString answer;
        mBrush->ParseScriptArgs(mBrush, cWString(u"20"), answer);
        ASSERT_EQ(mBrush->brush.Radius, 20.0);
        SetAPenColor(kInk);
        ToolContextChanged(kContextGeneral);
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        ASSERT_NE(mClip->mCurrentLayer, nullptr);
    }

    void TearDown() override {
        CanvasStrokeTest::TearDown();
        InstallWindowCanvas(false);
    }

    // The current layer's image at the current frame.
    static std::unique_ptr<cRGBABlock> LayerImage(const cMultiProject* clip, const cLayer* layer) {
        auto image = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        EXPECT_EQ(layer->GetImage(*image, clip->mCurrentFrame), 1);
        return image;
    }

    // One pen sample at a main-window position, routed before the next comes. With `mThroughTablet` it comes as the
    // display's report of a tablet tool (its tip down while `buttons` is 1), through the open tablet mode.
    void Pen(double x, double y, double pressure, uint32_t buttons) {
        if (mThroughTablet) {
            nPlatform::cPlatformEvent event;
            event.kind = nPlatform::kEventMotion;
            event.x = int32_t(x);
            event.y = int32_t(y);
            event.tablet.present = true;
            event.tablet.deviceId = 1;
            event.tablet.cursorId = 1;
            event.tablet.x = x;
            event.tablet.y = y;
            event.tablet.buttons = buttons;
            event.tablet.pressureValid = true;
            event.tablet.pressure = pressure;
            mDisplay->PushEvent(event);
            RunQueued();
            RunIdleCallbacks();
            return;
        }
        cPenEvent sample(x, y);
        sample.buttons = buttons;
        sample.pressureValid = 1;
        sample.pressure = pressure;
        sample.cursorId = 1;
        PushPenSample(sample, true);
        RunQueued();
        RunIdleCallbacks();
    }

    static bool Same(const cRGBABlock& a, const cRGBABlock& b) {
        if (a.Width() != b.Width() || a.Height() != b.Height()) {
            return false;
        }
        for (int32_t y = 0; y < a.Height(); ++y) {
            if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) {
                return false;
            }
        }
        return true;
    }

    static bool Near(const cRGBAPixel& a, const cRGBAPixel& b) {
        return std::abs(a.b - b.b) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.r - b.r) <= 1 &&
               std::abs(a.a - b.a) <= 1;
    }

    // The stroke: canvas pixels of the window (zoom 2) and the pen's pressure at each.
    struct cStrokePoint {
        int32_t x, y;
        double pressure;
    };
    static inline const std::vector<cStrokePoint> kStroke = {
        {100, 100, 0.2}, {160, 110, 0.4}, {220, 120, 0.6}, {280, 130, 0.8}, {340, 140, 1.0}};
    // Canvas pixels on the stroke, away from its ends, and one far from it.
    static inline const std::vector<std::pair<int32_t, int32_t>> kOnStroke = {{190, 115}, {250, 125}};
    static constexpr std::pair<int32_t, int32_t> kAway{200, 320};
    static constexpr uint32_t kWhite = 0xffffff;

    // The stroke pushed as pen samples: the pointer comes to the first point, presses, moves through the points with
    // rising pressure and lets go at the last. Answers the samples in clip coordinates as the window maps them.
    std::vector<cPenEvent> DrawStroke() {
        std::vector<cPenEvent> samples;
        for (size_t i = 0; i < kStroke.size(); ++i) {
            int32_t x = 0;
            int32_t y = 0;
            Screen(kStroke[i].x, kStroke[i].y, x, y);
            double clipX = 0;
            double clipY = 0;
            EXPECT_TRUE(mWindow->WindowToClip(x + 0.5, y + 0.5, clipX, clipY));
            cPenEvent sample(clipX, clipY);
            sample.buttons = 1;
            sample.pressureValid = 1;
            sample.pressure = kStroke[i].pressure;
            samples.push_back(sample);
            if (i == 0) {
                Pen(x + 0.5, y + 0.5, kStroke[i].pressure, 0);
            }
            Pen(x + 0.5, y + 0.5, kStroke[i].pressure, 1);
        }
        int32_t x = 0;
        int32_t y = 0;
        Screen(kStroke.back().x, kStroke.back().y, x, y);
        Pen(x + 0.5, y + 0.5, kStroke.back().pressure, 0);
        return samples;
    }

    // What the window shows at a canvas pixel, 0xRRGGBB.
    uint32_t ShownAtCanvas(int32_t canvasX, int32_t canvasY) const {
        int32_t x = 0;
        int32_t y = 0;
        Screen(canvasX, canvasY, x, y);
        return mDisplay->GetScreenValue(x, y) & 0xffffff;
    }
    static uint32_t RgbOf(const cRGBAPixel& p) { return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b; }
    // The layer's pixel under a canvas pixel, composed over white paper (the layer holds premultiplied colour).
    uint32_t Composed(const cRGBABlock& layer, int32_t canvasX, int32_t canvasY) const {
        const cViewPoint p = mWindow->mView.CanvasToClipPoint(canvasX + 0.5, canvasY + 0.5);
        const cRGBAPixel c = layer.Row(int32_t(std::floor(p.y)))[int32_t(std::floor(p.x))];
        const auto over = [&c](uint8_t v) { return uint32_t(std::min(255, v + 255 - c.a)); };
        return over(c.r) << 16 | over(c.g) << 8 | over(c.b);
    }
    static bool NearColour(uint32_t a, uint32_t b, int32_t tolerance = 2) {
        for (int32_t shift = 0; shift < 24; shift += 8) {
            if (std::abs(int32_t((a >> shift) & 0xff) - int32_t((b >> shift) & 0xff)) > tolerance) {
                return false;
            }
        }
        return true;
    }

    // The path a stroke's samples give the tool: the press, then each move's piece from the midpoint before it to the
    // midpoint after it.
    static std::vector<cPenEvent> MidpointPath(const std::vector<cPenEvent>& samples) {
        std::vector<cPenEvent> path = {samples[0]};
        for (size_t i = 1; i < samples.size(); ++i) {
            cPenEvent middle;
            cPenEvent::Interpolate(middle, samples[i - 1], samples[i], 0.5);
            path.push_back(middle);
        }
        return path;
    }

    // The action "ShapeLine" makes the line the current shape. A table left from an earlier test would hold the line
    // as the active entry already, and selecting it again would change nothing: the table is made anew first.
    void ChooseTheLine() {
        RebuildActionTable();
        FreeShapeInfoTable();
        RunActionList("ShapeLine");
        ASSERT_STREQ(GetCurrentShape()->key, "line");
    }

    // Every pixel of the painted layer is what the model wants there, within one level (or one that `accepts` takes
    // as good); the first five that are not are reported. Answers how many pixels differ from the layer before.
    static int32_t
    ExpectModelPixels(const cRGBABlock& painted, const cRGBABlock& before,
                      const std::function<cRGBAPixel(int32_t, int32_t)>& want,
                      const std::function<bool(int32_t, int32_t, const cRGBAPixel&)>& accepts = nullptr) {
        int32_t failures = 0;
        int32_t changed = 0;
        for (int32_t y = 0; y < painted.Height(); ++y) {
            for (int32_t x = 0; x < painted.Width(); ++x) {
                const cRGBAPixel got = painted.Row(y)[x];
                changed += got == before.Row(y)[x] ? 0 : 1;
                const cRGBAPixel w = want(x, y);
                if (!Near(w, got) && !(accepts && accepts(x, y, got)) && ++failures <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got.b) << " " << int(got.g) << " "
                                  << int(got.r) << " " << int(got.a) << ", want " << int(w.b) << " " << int(w.g) << " "
                                  << int(w.r) << " " << int(w.a);
                }
            }
        }
        EXPECT_EQ(failures, 0);
        return changed;
    }

    static constexpr cRGBAPixel kInk{40, 20, 160, 255};
    bool mThroughTablet = false;
    cBrushTool* mBrush = nullptr;
    cMultiProject* mClip = nullptr;
};

// A stroke with rising pressure paints the current layer as the engine's formulas say, along the path through the
// midpoints of the samples; the window shows it; one undo takes it back exactly; a saved and reopened project holds
// it.
TEST_F(CanvasPaintTest, APenStrokePaintsTheLayerShowsUndoesAndIsSaved) {
    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    const std::vector<cPenEvent> samples = DrawStroke();
    ASSERT_EQ(samples.size(), kStroke.size());
    EXPECT_FALSE(nPointerRouting::HasPressHappened());

    nBrushReference::cReferenceModel model(*mBrush, mClip->mWidth, mClip->mHeight);
    model.Walk(MidpointPath(samples));

    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    EXPECT_GT(ExpectModelPixels(*painted, *before,
                                [&](int32_t x, int32_t y) { return model.Pixel(x, y, kInk, before->Row(y)[x]); }),
              1000);

    // The window shows the composed frame: the painted layer over the white paper along the stroke, the paper away
    // from it.
    for (const auto& [canvasX, canvasY] : kOnStroke) {
        SCOPED_TRACE(testing::Message() << "canvas " << canvasX << "," << canvasY);
        EXPECT_TRUE(NearColour(ShownAtCanvas(canvasX, canvasY), Composed(*painted, canvasX, canvasY)));
        EXPECT_NE(ShownAtCanvas(canvasX, canvasY), kWhite);
    }
    EXPECT_EQ(ShownAtCanvas(kAway.first, kAway.second), kWhite);

    // Saved, a copy of the file reopened holds the painted pixels.
    const fs::path saved = fs::path(mBase) / "painted.crvp";
    ASSERT_EQ(mDocument->SaveAsPath(PathOf(saved.string())), 0);
    const fs::path copy = fs::path(mBase) / "reopened.crvp";
    fs::copy_file(saved, copy);
    cStoryboard* reopened = OpenProject(PathOf(copy.string()));
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, mDocument);
    const cMultiProject* again = reopened->GetDrawingAt(0)->mContent;
    ASSERT_NE(again, nullptr);
    const cLayer* layer = cMultiProject::GetLayerAt(again, cMultiProject::GetLayerIndex(mClip, mClip->mCurrentLayer));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(Same(*LayerImage(again, layer), *painted));
    SetActiveDocument(mDocument);

    // One undo restores the layer bit for bit, and the window shows the blank paper again.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
    RunIdleCallbacks();
    for (const auto& [canvasX, canvasY] : kOnStroke) {
        EXPECT_EQ(ShownAtCanvas(canvasX, canvasY), kWhite);
    }
}

// The path menu's record item opens the stroke recorder on a point parameter of the stack; its record button makes
// the next canvas stroke a recording: the stroke paints the layer, and when the button is pressed again the point's
// track holds the stroke's samples in clip coordinates, one frame apart; the canvas is back to the freehand line.
TEST_F(CanvasPaintTest, ARecordedCanvasStrokeBecomesThePointsPath) {
    cFilterStack stack(cWString(u"stack"));
    auto* filter = new nParameterTest::cTestFilter;
    filter->SetUserName(cWString(u"Glow"));
    auto* centre = new nFilterStack::cParameterPoint2(filter, cWString(u"centre"), nFilterStack::cPathPoint2D{}, false,
                                                      0, 0, cWString());
    filter->AddParameter(centre);
    stack.AddFilter(filter);
    const int32_t track = centre->KeyTrackIds()[0];

    cPathMenu menu(&stack);
    menu.Choose(kPathMenuRecord, "Glow - centre", centre);
    cAIRequester* recorder = GetStrokeRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    if (GetStrokeRecorderPreserveTime())
        ReleaseGadget(recorder, kRecorderPreserveTime);
    ASSERT_FALSE(GetStrokeRecorderPreserveTime());
    ReleaseGadget(recorder, kRecorderRecordButton);
    ASSERT_TRUE(IsStrokeRecording());
    ASSERT_STREQ(GetCurrentShape()->key, "stroke");

    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    const std::vector<cPenEvent> samples = DrawStroke();
    ASSERT_EQ(samples.size(), kStroke.size());
    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    EXPECT_FALSE(Same(*painted, *before));
    EXPECT_EQ(filter->KeyList()->KeyCount(track), 0);

    ReleaseGadget(recorder, kRecorderRecordButton);
    EXPECT_FALSE(IsStrokeRecording());
    ASSERT_STREQ(GetCurrentShape()->key, "freehandline");
    // The press, the midpoint of each move after the first, the release.
    std::vector<std::pair<double, double>> want = {{samples[0].x, samples[0].y}};
    for (size_t i = 2; i < samples.size(); ++i)
        want.push_back({(samples[i - 1].x + samples[i].x) / 2, (samples[i - 1].y + samples[i].y) / 2});
    want.push_back({samples.back().x, samples.back().y});
    ASSERT_EQ(filter->KeyList()->KeyCount(track), int32_t(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const double time = filter->KeyList()->KeyTime(track, int32_t(i));
        EXPECT_DOUBLE_EQ(time, double(mClip->mCurrentFrame + int32_t(i)));
        cKeyArgs value;
        filter->KeyList()->EvaluateTrack(track, time, &value);
        EXPECT_NEAR(value.d[0], want[i].first, 1e-9);
        EXPECT_NEAR(value.d[1], want[i].second, 1e-9);
    }
    // The point's filter goes away: the recorder that served it closes.
    stack.RemoveFilter(filter);
    delete filter;
    EXPECT_EQ(GetStrokeRecorderWindow(), nullptr);
}

// The same stroke from a tablet tool of the display, in tablet-position mode: the pen's reports become the samples,
// the mouse path stays shut, and the layer is painted exactly as the pressures say.
TEST_F(CanvasPaintTest, ATabletToolsStrokePaintsWithItsPressure) {
    mDisplay->SetTabletCount(1);
    mDisplay->SetFocus(true);
    SetSubTabletMode(true);
    ASSERT_TRUE(IsWintabTabletOpen());
    mThroughTablet = true;
    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    const std::vector<cPenEvent> samples = DrawStroke();
    nBrushReference::cReferenceModel model(*mBrush, mClip->mWidth, mClip->mHeight);
    model.Walk(MidpointPath(samples));
    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    EXPECT_GT(ExpectModelPixels(*painted, *before,
                                [&](int32_t x, int32_t y) { return model.Pixel(x, y, kInk, before->Row(y)[x]); }),
              1000);
    // A stroke of the same path at a tenth of the pressure paints another picture: the pressure arrived.
    nBrushReference::cReferenceModel light(*mBrush, mClip->mWidth, mClip->mHeight);
    std::vector<cPenEvent> lighter = samples;
    for (cPenEvent& sample : lighter)
        sample.pressure /= 10.0;
    light.Walk(MidpointPath(lighter));
    int32_t differing = 0;
    for (int32_t y = 0; y < painted->Height(); ++y)
        for (int32_t x = 0; x < painted->Width(); ++x)
            differing += light.Pixel(x, y, kInk, before->Row(y)[x]) == painted->Row(y)[x] ? 0 : 1;
    EXPECT_GT(differing, 100);
    SetSubTabletMode(false);
}

// The dark dab at the point of release is the airbrush's preview under the resting pointer, drawn at the opacity
// level on the screen only: the layer holds the stroke alone, and the preview follows the pointer when it moves on.
TEST_F(CanvasPaintTest, TheDarkDabAtTheReleaseIsThePreviewUnderThePointerOnly) {
    DrawStroke();
    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    const auto [endX, endY] = std::pair{kStroke.back().x, kStroke.back().y};
    const uint32_t underPointer = ShownAtCanvas(endX, endY);
    EXPECT_FALSE(NearColour(underPointer, Composed(*painted, endX, endY)));
    EXPECT_TRUE(NearColour(underPointer, RgbOf(kInk), 8));

    int32_t x = 0;
    int32_t y = 0;
    Screen(kAway.first, kAway.second, x, y);
    Pen(x + 0.5, y + 0.5, 1.0, 0);
    RunIdleCallbacks();
    EXPECT_TRUE(NearColour(ShownAtCanvas(endX, endY), Composed(*painted, endX, endY)));
    EXPECT_TRUE(NearColour(ShownAtCanvas(kAway.first, kAway.second), RgbOf(kInk), 8));
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *painted));
}

// The special brush chosen as the program registers it: its mixer carries the pen colour along the stroke and picks
// the layer's pixels up at each dab, as the formulas say; one undo restores the layer bit for bit.
TEST_F(CanvasPaintTest, TheSpecialBrushMixesAlongTheStrokeAndUndoesInOneStep) {
    RegisterSpecialBrushTool();
    ASSERT_TRUE(SelectToolKind(kToolKindSpecialBrush));
    auto* brush = static_cast<cSpecialBrushTool*>(GetCurrentTool());
    ASSERT_EQ(GetToolKindNumber(brush), kToolKindSpecialBrush);
    cWString answer;
    brush->ParseScriptArgs(brush, cWString(u"size 10 power 70 step 25 mode mixer"), answer);
    ASSERT_EQ(brush->drawingMode, kSpecialModeMixer);
    ToolContextChanged(kContextGeneral);
    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    const std::vector<cPenEvent> samples = DrawStroke();
    ASSERT_EQ(samples.size(), kStroke.size());

    nSpecialReference::cSpecialModel model(*brush, *before, nullptr, kInk);
    model.Stroke(MidpointPath(samples));
    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    EXPECT_GT(ExpectModelPixels(*painted, *before, [&](int32_t x, int32_t y) { return model.At(x, y); }), 300);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
    FreeToolKindTools();
    RegisterToolFactory(kToolKindSpecialBrush, nullptr);
}

// With the pointer outside every canvas, an undo that redraws the clip leaves no preview dab at the clip's top left
// corner: the position off the canvas is mapped through the window's view, off the clip.
TEST_F(CanvasPaintTest, AnUndoWithThePointerOffTheCanvasLeavesNoMarkAtTheClipsCorner) {
    DrawStroke();
    // At zoom 1 the whole clip is in view.
    mWindow->mView.SetZoom(1);
    mWindow->RedrawCanvas(true);
    RunIdleCallbacks();
    // Off the project window, over the bare main window.
    Pen(5.5, 5.5, 1.0, 0);
    ASSERT_EQ(UndoLastChange(), 1);
    RunIdleCallbacks();
    Pen(6.5, 5.5, 1.0, 0);
    RunIdleCallbacks();
    const cViewPoint corner = mWindow->mView.ClipToCanvas(0.5, 0.5);
    ASSERT_GE(corner.x, 0);
    ASSERT_GE(corner.y, 0);
    for (int32_t dy = 0; dy < 8; ++dy) {
        for (int32_t dx = 0; dx < 8; ++dx) {
            EXPECT_EQ(ShownAtCanvas(int32_t(corner.x) + dx, int32_t(corner.y) + dy), kWhite) << dx << "," << dy;
        }
    }
}

// The pencil and the mechanical pencil, chosen by their actions, paint a stroke of pen samples as their formulas say
// (the pencil with the random bytes its model draws from the same seed), and one undo restores the layer bit for bit.
TEST_F(CanvasPaintTest, ThePencilsPaintAsTheirFormulasSayAndUndoExactly) {
    RegisterPencilTool();
    RegisterMechanicalPencilTool();
    RebuildActionTable();
    constexpr uint32_t kSeed = 4711;
    for (const char* action : {"ToolPencil", "ToolPointe"}) {
        SCOPED_TRACE(action);
        RunActionList(action);
        cTool* tool = GetCurrentTool();
        ASSERT_NE(tool, nullptr);
        const bool pencil = std::string(action) == "ToolPencil";
        ASSERT_EQ(tool->kind->number, pencil ? kToolKindPencil : kToolKindMechanicalPencil);
        cWString answer;
        tool->ParseScriptArgs(tool, cWString(pencil ? u"size 9 opacity 90" : u"aaliasing 1 opacity 90"), answer);
        ToolContextChanged(kContextGeneral);
        const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
        RuntimeSrand(kSeed);
        const std::vector<cPenEvent> path = MidpointPath(DrawStroke());
        const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
        auto expectModel = [&](auto& model) {
            EXPECT_GT(
                ExpectModelPixels(*painted, *before,
                                  [&](int32_t x, int32_t y) { return model.Pixel(x, y, kInk, before->Row(y)[x]); }),
                100);
        };
        if (pencil) {
            nBrushReference::cPencilModel model(*static_cast<cBrushTool*>(tool), mClip->mWidth, mClip->mHeight, kSeed);
            model.Walk(path);
            expectModel(model);
        } else {
            nBrushReference::cMechanicalPencilModel model(*static_cast<cMechanicalPencilTool*>(tool), mClip->mWidth,
                                                          mClip->mHeight);
            model.Stroke(path);
            expectModel(model);
        }
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
    }
}

// Each stroke records the tool state it was painted with, so that after a stroke at another size the action
// "PreviousUsedTool" brings the first size back, and again the second.
TEST_F(CanvasPaintTest, PreviousUsedToolGoesBackToTheSizeOfTheStrokeBefore) {
    DrawStroke();
    EXPECT_EQ(GetUsedToolCount(), 1);
    cWString answer;
    mBrush->ParseScriptArgs(mBrush, cWString(u"8"), answer);
    ToolContextChanged(kContextGeneral);
    DrawStroke();
    EXPECT_EQ(GetUsedToolCount(), 2);

    RebuildActionTable();
    RunActionList("PreviousUsedTool");
    auto* current = static_cast<cBrushTool*>(GetCurrentTool());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->kind->number, kToolKindAirbrush);
    EXPECT_EQ(current->brush.Radius, 20.0);
    RunActionList("PreviousUsedTool");
    current = static_cast<cBrushTool*>(GetCurrentTool());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->brush.Radius, 8.0);
    EXPECT_EQ(GetUsedToolCount(), 2);
}

// The toolkit's event for a press on a gadget.
constexpr uint32_t kGadgetDownEvent = 200;

// The image popup, answering with the second entry and counting the images shown.
class cSecondEntryPopup : public nSetupPanels::cSetupPanelHooks {
public:
    bool ShowImagePopup(const cPointerArray& images, int32_t width, int32_t& chosen, int32_t x, int32_t y) override {
        (void)width;
        (void)x;
        (void)y;
        mShown = images.Count();
        chosen = 1;
        return true;
    }
    int32_t mShown = 0;
};

// Pressing the main panel's history button offers the states of the strokes, newest first, and the clearing entry;
// the second entry brings the first stroke's size back.
TEST_F(CanvasPaintTest, TheMainPanelsHistoryButtonOffersTheStrokesStates) {
    DrawStroke();
    cWString answer;
    mBrush->ParseScriptArgs(mBrush, cWString(u"8"), answer);
    ToolContextChanged(kContextGeneral);
    DrawStroke();

    cSecondEntryPopup popup;
    nSetupPanels::InstallHooks(&popup);
    CreateMainPanel();
    cAIRequester* panel = GetMainPanel();
    ASSERT_NE(panel, nullptr);
    // The button's press as the toolkit hands it to the panel.
    cAIPointerEvent press;
    press.gadget = kMainPanelToolHistoryId;
    panel->SendEvent(kGadgetDownEvent, &press);
    nSetupPanels::InstallHooks(nullptr);

    EXPECT_EQ(popup.mShown, 3);
    auto* current = static_cast<cBrushTool*>(GetCurrentTool());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->brush.Radius, 20.0);
    SaveMainPanelSettings();
}

// The eraser and the wet brush, made current as the program registers them, paint a tablet stroke over an airbrush
// stroke as their formulas say (the eraser scales the pixels by what its table leaves, the wet brush mixes the ink in
// by its own table), and one undo gives the layer back bit for bit.
TEST_F(CanvasPaintTest, TheEraserAndTheWetBrushPaintAsTheirFormulasSayAndUndo) {
    DrawStroke();
    ToolContextChanged(kContextGeneral);
    RegisterEraserTool();
    RegisterWetBrushTool();
    struct cCase {
        const char* name;
        int32_t kind;
        const char16_t* settings;
    };
    const cCase cases[] = {{"eraser", kToolKindEraser, u"12 opacity 70"},
                           {"wet brush", kToolKindWetBrush, u"16 opacity 100 cpower 10;"}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ActivateToolKind(c.kind, kActivateForced);
        auto* brush = static_cast<cBrushTool*>(GetCurrentTool());
        ASSERT_EQ(GetToolKindNumber(brush), c.kind);
        cWString answer;
        brush->ParseScriptArgs(brush, cWString(c.settings), answer);
        ToolContextChanged(kContextGeneral);
        const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);

        const std::vector<cPenEvent> path = MidpointPath(DrawStroke());
        nBrushReference::cReferenceModel model(*brush, mClip->mWidth, mClip->mHeight);
        model.Walk(path);
        const int32_t opacity = brush->brush.Opacity;
        // The pixel a coverage byte gives over the pixel that was there.
        const auto want = [&](int32_t byte, const cRGBAPixel& was) {
            if (c.kind == kToolKindEraser) {
                const int32_t t = byte * opacity / 100;
                const auto keep = [t](uint8_t v) { return uint8_t(std::lround(v * (255 - t) / 255.0)); };
                return was.a == 0 || t == 0 ? was : cRGBAPixel{keep(was.b), keep(was.g), keep(was.r), keep(was.a)};
            }
            const int32_t w = byte < 170 ? int32_t(std::trunc(opacity * 0.011764705882352941 * byte))
                                         : int32_t(std::trunc((370 - byte) * (opacity * 0.01)));
            const auto mix = [w](uint8_t from, uint8_t to) {
                return uint8_t(std::lround(from + (to - from) * w / 255.0));
            };
            return cRGBAPixel{mix(was.b, kInk.b), mix(was.g, kInk.g), mix(was.r, kInk.r), mix(was.a, kInk.a)};
        };
        const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
        // The wet table climbs up to two levels a coverage step: where the model's coverage lies within half a step of
        // the next byte, that byte's pixel is as good.
        const auto nextByte = [&](int32_t x, int32_t y, const cRGBAPixel& got) {
            const double coverage = model.Coverage(x, y);
            const int32_t byte = model.CoverageByte(x, y);
            const int32_t other = coverage - byte * 256.0 < 128.0 ? std::max(byte - 1, 0) : std::min(byte + 1, 255);
            return Near(want(other, before->Row(y)[x]), got);
        };
        EXPECT_GT(ExpectModelPixels(
                      *painted, *before,
                      [&](int32_t x, int32_t y) { return want(model.CoverageByte(x, y), before->Row(y)[x]); },
                      nextByte),
                  500);

        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
    }
    FreeToolKindTools();
    RegisterToolFactory(kToolKindEraser, nullptr);
    RegisterToolFactory(kToolKindWetBrush, nullptr);
}

// The pieces the shape hands the pen, recorded on their way to it.
struct cPenPiece {
    cPenEvent from, to;
    bool first;
};
std::vector<cPenPiece>* gPenPieces = nullptr;

void RecordingPenSegment(cPaintContext* ctx, const cPenEvent& from, const cPenEvent& to, int32_t first) {
    if (gPenPieces != nullptr) {
        gPenPieces->push_back({from, to, first != 0});
    }
    PenSegment(ctx, from, to, first);
}

void RecordingPenDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    if (gPenPieces != nullptr && (flags & kToolDabFirst) != 0) {
        gPenPieces->push_back({sample, sample, true});
    }
    PenDab(ctx, sample, flags);
}

// The pen of radius 6 (as "cv_pen 6" sets it) is the current tool in place of the airbrush.
class CanvasPenTest : public CanvasPaintTest {
protected:
    void SetUp() override {
        CanvasPaintTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        mBrush = nullptr;
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterPenTool();
        ActivateToolKind(kToolKindPen, kActivateForced);
        mPen = static_cast<cPenTool*>(GetCurrentTool());
        ASSERT_NE(mPen, nullptr);
        ASSERT_EQ(mPen->kind->number, kToolKindPen);
        cWString answer;
        mPen->ParseScriptArgs(mPen, cWString(u"6"), answer);
        ASSERT_EQ(mPen->pen.Radius, 6.0);
        mPen->Segment = RecordingPenSegment;
        mPen->Dab = RecordingPenDab;
        gPenPieces = &mPieces;
        ToolContextChanged(kContextGeneral);
    }
    void TearDown() override {
        gPenPieces = nullptr;
        CanvasPaintTest::TearDown();
    }

    cPenTool* mPen = nullptr;
    std::vector<cPenPiece> mPieces;
};

// A stroke with rising pressure paints the current layer as the pen's formulas say for the pieces the freehand line
// handed it; one undo takes it back exactly.
TEST_F(CanvasPenTest, APenStrokePaintsTheLayerAsTheFormulasSayAndUndoes) {
    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    DrawStroke();
    ASSERT_GE(mPieces.size(), 4u);
    nPenReference::cPenSettings settings;
    settings.radius = mPen->pen.Radius;
    settings.power = mPen->pen.Power;
    settings.opacity = mPen->pen.Opacity;
    settings.aliasing = mPen->pen.Aliasing;
    settings.sizeCurve = mPen->pen.ConSize;
    settings.powerCurve = mPen->pen.ConPower;
    nPenReference::cPenModel model(settings, mClip->mWidth, mClip->mHeight);
    for (const cPenPiece& piece : mPieces) {
        model.Segment(piece.from, piece.to, piece.first);
    }

    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    EXPECT_GT(ExpectModelPixels(*painted, *before,
                                [&](int32_t x, int32_t y) { return model.Pixel(x, y, kInk, before->Row(y)[x]); }),
              500);
    for (const auto& [canvasX, canvasY] : kOnStroke) {
        EXPECT_NE(ShownAtCanvas(canvasX, canvasY), kWhite);
    }

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
}

} // namespace

// With the gradient switched on, the stroke paints the colours of the program's gradient, which runs from the A pen to
// the B pen: every well covered layer pixel, unpremultiplied, is one of the ramp's colours, and the best covered ones
// lean to the B pen.
TEST_F(CanvasPaintTest, AStrokeWithTheGradientPaintsTheRampFromTheAPenToTheBPen) {
    constexpr cRGBAPixel kSecond{10, 200, 40, 255};
    // The gradient's pen stops read the program's pens, as the start-up wires them.
    InstallGradientPenColors();
    SetBPenColor(kSecond);
    cWString answer;
    mBrush->ParseScriptArgs(mBrush, cWString(u"power 100"), answer);
    mBrush->usesGradient = 1;
    ToolContextChanged(kContextGradient);
    ASSERT_NE(GetMainPaintContext().GetSpanContext().mRamp, nullptr);
    cGradient gradient(0);
    cRGBAPixel ramp[256];
    gradient.EvaluateTable(nullptr, ramp, 256);
    ASSERT_EQ(ramp[0], kInk);
    ASSERT_TRUE(Near(ramp[255], kSecond));

    DrawStroke();
    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    int32_t checked = 0;
    int32_t secondSide = 0;
    for (int32_t y = 0; y < painted->Height(); ++y) {
        for (int32_t x = 0; x < painted->Width(); ++x) {
            const cRGBAPixel p = painted->Row(y)[x];
            if (p.a < 160) {
                continue;
            }
            // The nearest ramp entry to the pixel's straight colour.
            auto straight = [&p](uint8_t c) { return int32_t(c) * 255 / p.a; };
            int32_t best = 1 << 30;
            int32_t entry = 0;
            for (int32_t i = 0; i < 256; ++i) {
                const int32_t d = std::abs(straight(p.b) - ramp[i].b) + std::abs(straight(p.g) - ramp[i].g) +
                                  std::abs(straight(p.r) - ramp[i].r);
                if (d < best) {
                    best = d;
                    entry = i;
                }
            }
            ASSERT_LE(best, 6) << x << "," << y;
            ++checked;
            secondSide += entry > 128;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(secondSide, 0);
    nGradient::InstallHooks(nullptr);
}

// The size drag of the action "MetaResizeTool" (key z): the pointer presses on the circle of the brush's radius and
// drags it; the release keeps the radius and the freehand line paints again.
TEST_F(CanvasPaintTest, MetaResizeToolDragsTheBrushsSizeOnTheCanvas) {
    cShape* line = GetCurrentShape();
    ASSERT_TRUE(RunBuiltInAction("MetaResizeTool"));
    ASSERT_NE(GetCurrentShape(), line);
    auto toClip = [this](int32_t canvasX, int32_t canvasY, int32_t& x, int32_t& y, double& clipX, double& clipY) {
        Screen(canvasX, canvasY, x, y);
        EXPECT_TRUE(mWindow->WindowToClip(x + 0.5, y + 0.5, clipX, clipY));
    };
    int32_t x = 0;
    int32_t y = 0;
    double pressX = 0;
    double pressY = 0;
    toClip(200, 150, x, y, pressX, pressY);
    Pen(x + 0.5, y + 0.5, 1.0, 0);
    Pen(x + 0.5, y + 0.5, 1.0, 1);
    // The press put the pointer on the circle of radius 20 about the centre.
    const double centreX = pressX - 20.0 * 0.7071067811865475;
    const double centreY = pressY - 20.0 * 0.7071067811865475;
    double dragX = 0;
    double dragY = 0;
    toClip(260, 170, x, y, dragX, dragY);
    Pen(x + 0.5, y + 0.5, 1.0, 1);
    const double radius = std::hypot(dragX - centreX, dragY - centreY);
    EXPECT_NEAR(mBrush->brush.Radius, radius, 1e-9);
    Pen(x + 0.5, y + 0.5, 1.0, 0);
    EXPECT_NEAR(mBrush->brush.Radius, radius, 1e-9);
    EXPECT_EQ(GetCurrentShape(), line);

    // The next stroke paints with dabs of that size.
    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    DrawStroke();
    EXPECT_FALSE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
}

// The status bar's mode field follows the current drawing mode.
TEST_F(CanvasPaintTest, TheStatusBarShowsTheDrawingMode) {
    cStatusBar::Open();
    cStatusBar* bar = GetStatusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetWindow(), nullptr);
    const cAIButton* field = cAIRequester::FindGadget(bar->GetWindow(), nStatusBar::kGadgetTool);
    ASSERT_NE(field, nullptr);
    // The custom mode's label needs no localised text.
    SelectDrawingMode(40);
    EXPECT_EQ(std::string(cNarrowText(field->mLabel).View()), "Custom");
    bar->SetToolText(cWString(u"stale"));
    SelectDrawingMode(0);
    EXPECT_EQ(std::string(cNarrowText(field->mLabel).View()),
              std::string(cNarrowText(GetCurrentDrawingModeLabel()).View()));
    DeleteStatusBar();
}

// The brush panel's profile image opens the shared profile editor on the brush's profile, and an edit there reaches
// the brush's mask and the panel's profile image.
TEST_F(CanvasPaintTest, TheProfileImageOpensTheSharedEditorOnTheBrushsProfile) {
    ShowToolPanel();
    cAIRequester* area = GetToolsPanelArea();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(mBrush->brush.panel, area);
    cAIPointerEvent click;
    click.gadget = kBrushPanelProfileImage;
    click.buttons = 1;
    area->SendEvent(201, &click);
    cPanelProfileEditor* editor = GetGlobalProfileEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsOpen());
    EXPECT_EQ(editor->GetProfile(), mBrush->brush.profile);

    // The mask's centre and the profile image's top row, before and after the curve is turned upside down.
    auto centre = [this] {
        const cMask16Block* mask = mBrush->brush.mask;
        return mask != nullptr ? int32_t(mask->Row(mask->mHeight / 2)[mask->mWidth / 2]) : -1;
    };
    auto topRow = [area] {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(area, kBrushPanelProfileImage, false);
        return image != nullptr ? std::vector<cRGBAPixel>(image->Row(0), image->Row(0) + image->Width())
                                : std::vector<cRGBAPixel>();
    };
    const int32_t centreBefore = centre();
    const std::vector<cRGBAPixel> rowBefore = topRow();
    cAIPointerEvent mirror;
    mirror.gadget = kProfileEditorMirrorY;
    editor->GetRequester()->SendEvent(201, &mirror);
    EXPECT_NE(centre(), centreBefore);
    EXPECT_NE(topRow(), rowBefore);
    CloseToolsPanel();
    CloseProfileEditor();
}

// A pen connection's curve opens in an editor of its own; its edits change the connection's curve, and closing the
// window lets the connection forget the editor.
TEST_F(CanvasPaintTest, AConnectionsCurveOpensInItsOwnEditor) {
    cConnection* connection = mBrush->brush.ConSize;
    ASSERT_NE(connection, nullptr);
    connection->OpenCurveEditor(300, 200);
    cPanelProfileEditor* editor = connection->mEditor;
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsOpen());
    EXPECT_NE(editor, GetGlobalProfileEditor());
    EXPECT_EQ(editor->GetProfile(), &connection->mCurve);
    const double before = connection->mCurve.GetPoint(0).y;
    cAIPointerEvent mirror;
    mirror.gadget = kProfileEditorMirrorY;
    editor->GetRequester()->SendEvent(201, &mirror);
    EXPECT_DOUBLE_EQ(connection->mCurve.GetPoint(0).y, 1.0 - before);
    cAIRequester::Delete(editor->GetRequester());
    EXPECT_EQ(connection->mEditor, nullptr);
}

// The freehand fill from its action: the flood-fill tool becomes current, a drag round a square on the canvas fills
// the enclosed area of the current layer with the A pen colour (edges within one pixel of the square), nothing
// outside it changes, and one undo gives the layer back bit for bit.
TEST_F(CanvasPaintTest, AFreehandFillGestureFillsTheEnclosedAreaAndOneUndoRemovesIt) {
    RebuildActionTable();
    RunActionList("ShapeFreeHandFill");
    FreeActionTable();
    ASSERT_NE(GetCurrentShape(), nullptr);
    ASSERT_STREQ(GetCurrentShape()->key, "freehandfill");
    ASSERT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindFloodFill);
    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);

    // Canvas points round the square from (100, 100) to (300, 260), every 10 canvas pixels, back to the start.
    std::vector<std::pair<int32_t, int32_t>> loop;
    for (int32_t x = 100; x < 300; x += 10)
        loop.push_back({x, 100});
    for (int32_t y = 100; y < 260; y += 10)
        loop.push_back({300, y});
    for (int32_t x = 300; x > 100; x -= 10)
        loop.push_back({x, 260});
    for (int32_t y = 260; y >= 100; y -= 10)
        loop.push_back({100, y});
    const std::vector<std::pair<double, double>> clip = DragThrough(loop);
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const auto& [x, y] : clip) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }

    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    int32_t wrong = 0;
    int64_t filled = 0;
    for (int32_t y = 0; y < painted->Height(); ++y) {
        for (int32_t x = 0; x < painted->Width(); ++x) {
            const cRGBAPixel got = painted->Row(y)[x];
            // The corners are rounded by the midpoint pieces within half a sample step (5 canvas pixels).
            const bool deepInside = x >= left + 3 && x + 1 <= right - 3 && y >= top + 3 && y + 1 <= bottom - 3;
            const bool outside = x + 1 <= left - 1 || x >= right + 1 || y + 1 <= top - 1 || y >= bottom + 1;
            if ((deepInside && !(got == kInk)) || (outside && !(got == before->Row(y)[x]))) {
                if (++wrong <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
            filled += got == kInk ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_NEAR(double(filled), (right - left) * (bottom - top), 2 * (right - left + bottom - top));
}

// The action "ShapeLine" makes the line the current shape; a drag on the canvas then paints one straight airbrush
// stroke from the press to the release, as the engine's formulas say for that segment, with nothing of the drag's
// path between; one undo takes it back exactly.
TEST_F(CanvasPaintTest, ALineGesturePaintsAStraightAirbrushStrokeAndUndoes) {
    ASSERT_NO_FATAL_FAILURE(ChooseTheLine());
    ASSERT_EQ(GetCurrentTool(), mBrush);

    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    // The drag wanders below the line; only its ends count.
    const std::vector<std::pair<double, double>> clipPoints = DragThrough({{100, 100}, {200, 260}, {340, 140}});
    RunIdleCallbacks();
    EXPECT_FALSE(nPointerRouting::HasPressHappened());

    cPenEvent start(clipPoints.front().first, clipPoints.front().second);
    cPenEvent end(clipPoints.back().first, clipPoints.back().second);
    start.fade = {1, 1.0};
    end.fade = {1, 0.0};
    // Both ends carry the line's direction, a fraction of a turn with y up.
    double turn = std::atan2(start.y - end.y, end.x - start.x) / (2 * std::numbers::pi);
    turn += turn < 0 ? 1.0 : 0.0;
    start.direction = {1, turn};
    end.direction = {1, turn};
    nBrushReference::cReferenceModel model(*mBrush, mClip->mWidth, mClip->mHeight);
    model.Walk({start, end});

    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    EXPECT_GT(ExpectModelPixels(*painted, *before,
                                [&](int32_t x, int32_t y) { return model.Pixel(x, y, kInk, before->Row(y)[x]); }),
              1000);
    // The window shows the line and not the path the drag took.
    EXPECT_NE(ShownAtCanvas(220, 120), kWhite);
    EXPECT_EQ(ShownAtCanvas(200, 260), kWhite);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
}

// The three-point spline, chosen through its main-panel gadget and by its action: a drag gives the curve's ends, a
// click after the release bends it through the pointer and paints it with the airbrush, the paint staying within the
// brush's radius of the exact curve and reaching the bent middle while the straight chord between the ends stays
// clear; one undo removes it.
TEST_F(CanvasPaintTest, AThreePointSplineGesturePaintsTheBentCurveAndOneUndoRemovesIt) {
    RebuildActionTable();
    FreeShapeInfoTable();
    BuildShapeInfoTable();
    cShapeGadget* gadget = FindShapeGadget(110);
    ASSERT_NE(gadget, nullptr);
    ASSERT_EQ(gadget->EntryAt(0)->mType, 6);
    ActivateShapeInfo(gadget, gadget->EntryAt(0));
    ASSERT_NE(GetCurrentShape(), nullptr);
    EXPECT_STREQ(GetCurrentShape()->key, "Spline 3 Pts");
    RunActionList("ShapeLine");
    ASSERT_STREQ(GetCurrentShape()->key, "line");
    RunActionList("ShapeSpline3Pts");
    ASSERT_STREQ(GetCurrentShape()->key, "Spline 3 Pts");
    ASSERT_EQ(GetCurrentShape(), FindShapeByKey("Spline 3 Pts", 0));
    ASSERT_EQ(GetCurrentTool(), mBrush);

    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    const std::vector<std::pair<double, double>> ends = DragThrough({{120, 320}, {300, 330}, {500, 320}});
    RunIdleCallbacks();
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
    int32_t x = 0;
    int32_t y = 0;
    Screen(310, 140, x, y);
    double px = 0;
    double py = 0;
    ASSERT_TRUE(mWindow->WindowToClip(x + 0.5, y + 0.5, px, py));
    mDisplay->PushMotion(x, y);
    RunQueued();
    mDisplay->PushButton(kButtonLeft, true, x, y);
    RunQueued();
    mDisplay->PushButton(kButtonLeft, false, x, y);
    RunQueued();
    RunIdleCallbacks();

    // The exact curve from A to B through P halfway, and the distance of a pixel centre to it.
    const auto [ax, ay] = ends.front();
    const auto [bx, by] = ends.back();
    const double cx = 2 * px - (ax + bx) / 2;
    const double cy = 2 * py - (ay + by) / 2;
    std::vector<std::pair<double, double>> curve;
    for (int32_t i = 0; i <= 2000; ++i) {
        const double t = i / 2000.0;
        curve.push_back({(1 - t) * (1 - t) * ax + 2 * t * (1 - t) * cx + t * t * bx,
                         (1 - t) * (1 - t) * ay + 2 * t * (1 - t) * cy + t * t * by});
    }
    auto distance = [&curve](double x, double y) {
        double best = 1e9;
        for (const auto& [ox, oy] : curve) {
            best = std::min(best, std::hypot(x - ox, y - oy));
        }
        return best;
    };
    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    int32_t changed = 0;
    int32_t strays = 0;
    for (int32_t row = 0; row < painted->Height(); ++row) {
        for (int32_t column = 0; column < painted->Width(); ++column) {
            if (painted->Row(row)[column] == before->Row(row)[column]) {
                continue;
            }
            ++changed;
            if (distance(column + 0.5, row + 0.5) > mBrush->brush.Radius + 1.5 && ++strays <= 5) {
                ADD_FAILURE() << "paint off the curve at " << column << "," << row;
            }
        }
    }
    EXPECT_EQ(strays, 0);
    EXPECT_GT(changed, 1000);
    // Painted at both ends and at the bent middle; the chord's middle, far below the curve, stays as it was.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{ax, ay}, {bx, by}, {px, py}}) {
        EXPECT_NE(painted->Row(int32_t(y))[int32_t(x)], before->Row(int32_t(y))[int32_t(x)]) << x << "," << y;
    }
    const int32_t chordX = int32_t((ax + bx) / 2);
    const int32_t chordY = int32_t((ay + by) / 2);
    ASSERT_GT(distance(chordX + 0.5, chordY + 0.5), mBrush->brush.Radius + 10);
    EXPECT_EQ(painted->Row(chordY)[chordX], before->Row(chordY)[chordX]);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
    FreeShapeInfoTable();
}

// The rectangle shape chosen by its action: a drag on the canvas paints the rectangle's outline with the airbrush,
// once round from the press through the corner at the pointer, as the engine's formulas say; a click paints the one
// dab of a rectangle of no size. One undo removes either.
class CanvasRectangleTest : public CanvasPaintTest {};

TEST_F(CanvasRectangleTest, ADragPaintsTheOutlineWithTheAirbrushAndUndoesInOneStep) {
    RebuildActionTable();
    RunActionList("ShapeRectangle");
    ASSERT_NE(GetCurrentShape(), nullptr);
    ASSERT_STREQ(GetCurrentShape()->key, "rect");
    ASSERT_EQ(GetCurrentTool(), mBrush);
    const struct {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> canvasPoints;
        int32_t minimumChanged;
    } cases[] = {
        {"a drag", {{80, 80}, {250, 150}, {420, 300}}, 1000},
        {"a click", {{200, 200}}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
        const std::vector<std::pair<double, double>> points = DragThrough(c.canvasPoints);
        const auto [ax, ay] = points.front();
        const auto [bx, by] = points.back();
        // The outline walk: from corner A along its row to B's column, to B, back along B's row and up to A, the
        // fade falling by a quarter at each corner.
        const auto corner = [](double x, double y, double fade) {
            cPenEvent sample(x, y);
            sample.fade.valid = 1;
            sample.fade.value = fade;
            return sample;
        };
        nBrushReference::cReferenceModel model(*mBrush, mClip->mWidth, mClip->mHeight);
        model.Walk({corner(ax, ay, 1.0), corner(bx, ay, 0.75), corner(bx, by, 0.5), corner(ax, by, 0.25),
                    corner(ax, ay, 0.0)});

        const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
        EXPECT_GT(ExpectModelPixels(*painted, *before,
                                    [&](int32_t x, int32_t y) { return model.Pixel(x, y, kInk, before->Row(y)[x]); }),
                  c.minimumChanged);
        if (c.canvasPoints.size() > 1) {
            // The inside of the rectangle stays as it was.
            const int32_t cx = int32_t((ax + bx) / 2);
            const int32_t cy = int32_t((ay + by) / 2);
            EXPECT_EQ(painted->Row(cy)[cx], before->Row(cy)[cx]);
        }

        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
    }
}

// While the line is dragged the airbrush previews it on the canvas and the rubber line is drawn over the preview in
// the contrasting colour (white over the dark ink); the layer holds nothing until the release.
TEST_F(CanvasPaintTest, TheDraggedLineShowsItsPreviewUnderARubberLine) {
    ASSERT_NO_FATAL_FAILURE(ChooseTheLine());
    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    Screen(100, 150, x0, y0);
    Screen(300, 150, x1, y1);
    mDisplay->PushMotion(x0, y0);
    mDisplay->PushButton(kButtonLeft, true, x0, y0);
    RunQueued();
    mDisplay->PushMotion(x1, y1);
    RunQueued();
    RunIdleCallbacks();
    EXPECT_EQ(ShownAtCanvas(200, 150), kWhite);
    EXPECT_FALSE(NearColour(ShownAtCanvas(200, 146), Composed(*before, 200, 146)));
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));

    mDisplay->PushButton(kButtonLeft, false, x1, y1);
    RunQueued();
    RunIdleCallbacks();
    EXPECT_NE(ShownAtCanvas(200, 150), kWhite);
    EXPECT_FALSE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));
}

// A polygon cut begun with the right button is the cut variant: the polygon's interior becomes the custom brush and is
// cut out of the layer; one undo brings it back.
TEST_F(CanvasPaintTest, APolygonCutBegunWithTheRightButtonErasesItsInteriorAndUndoes) {
    RegisterCustomBrushTool();
    struct cDropCustomBrushTool {
        ~cDropCustomBrushTool() {
            ReleaseCustomBrush();
            SetCustomBrushStoreHooks(nullptr);
            RegisterToolFactory(kToolKindCustomBrush, nullptr);
        }
    } drop;
    ASSERT_NO_FATAL_FAILURE(ChooseTheLine());
    DragThrough({{100, 200}, {400, 200}});
    RunIdleCallbacks();
    const std::unique_ptr<cRGBABlock> line = LayerImage(mClip, mClip->mCurrentLayer);

    RunActionList("CutBrushPoly");
    ASSERT_NE(GetCurrentShape(), nullptr);
    ASSERT_STREQ(GetCurrentShape()->key, "cutpoly");
    // Vertices at canvas (200, 150), (300, 150) and (250, 260), where the right button ends the polygon.
    auto click = [this](int32_t canvasX, int32_t canvasY, nPlatform::eButtonNumber button) {
        int32_t x = 0;
        int32_t y = 0;
        Screen(canvasX, canvasY, x, y);
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(button, true, x, y);
        RunQueued();
        mDisplay->PushButton(button, false, x, y);
        RunQueued();
    };
    click(200, 150, nPlatform::kButtonRight);
    click(300, 150, kButtonLeft);
    click(250, 260, nPlatform::kButtonRight);
    RunIdleCallbacks();

    const std::unique_ptr<cRGBABlock> cut = LayerImage(mClip, mClip->mCurrentLayer);
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindCustomBrush);
    ASSERT_NE(FindCustomBrushImage(), nullptr);
    auto clipPixel = [this](int32_t canvasX, int32_t canvasY) {
        const cViewPoint p = mWindow->mView.CanvasToClipPoint(canvasX + 0.5, canvasY + 0.5);
        return std::make_pair(int32_t(std::floor(p.x)), int32_t(std::floor(p.y)));
    };
    // Inside the triangle on the line: painted before, empty now; on the line outside it: as it was.
    const auto [ix, iy] = clipPixel(250, 200);
    EXPECT_GT(line->Row(iy)[ix].a, 0);
    EXPECT_EQ(cut->Row(iy)[ix].a, 0);
    const auto [ox, oy] = clipPixel(150, 200);
    EXPECT_GT(line->Row(oy)[ox].a, 0);
    EXPECT_TRUE(cut->Row(oy)[ox] == line->Row(oy)[ox]);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *line));
}

// The ellipse chosen by its action: a drag from the centre paints the ellipse's outline through the airbrush, the
// paint staying within the brush's radius of the outline and leaving the middle alone, and one undo removes it. The
// selection ellipse then follows the circle construction chosen last.
TEST_F(CanvasPaintTest, AnEllipseGesturePaintsThroughTheAirbrushAndOneUndoRemovesIt) {
    BuildShapeInfoTable();
    RunActionList("ShapeCircle");
    ASSERT_STREQ(GetCurrentShape()->key, "ellipse");
    ASSERT_EQ(GetCurrentShape(), FindShapeByKey("ellipse", kShapeFormCentre));
    ASSERT_EQ(GetCurrentTool(), mBrush);

    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    const std::vector<std::pair<double, double>> points = DragThrough({{300, 200}, {400, 250}, {460, 300}});
    const double cx = points[0].first;
    const double cy = points[0].second;
    const double rx = std::fabs(points[2].first - cx);
    const double ry = std::fabs(points[2].second - cy);
    ASSERT_NEAR(rx, 80.0, 1e-9);
    ASSERT_NEAR(ry, 50.0, 1e-9);
    ASSERT_TRUE(cx - rx > 0 && cx + rx < mClip->mWidth && cy - ry > 0 && cy + ry < mClip->mHeight);

    // The distance of a pixel centre to the outline, from a fine sampling of it.
    std::vector<std::pair<double, double>> outline;
    for (int32_t i = 0; i < 4000; ++i) {
        const double t = 2.0 * M_PI * i / 4000;
        outline.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    auto distance = [&outline](double x, double y) {
        double best = 1e9;
        for (const auto& [ox, oy] : outline) {
            best = std::min(best, std::hypot(x - ox, y - oy));
        }
        return best;
    };
    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    int32_t changed = 0;
    int32_t strays = 0;
    for (int32_t y = 0; y < painted->Height(); ++y) {
        for (int32_t x = 0; x < painted->Width(); ++x) {
            if (painted->Row(y)[x] == before->Row(y)[x]) {
                continue;
            }
            ++changed;
            if (distance(x + 0.5, y + 0.5) > mBrush->brush.Radius + 1.5 && ++strays <= 5) {
                ADD_FAILURE() << "paint off the outline at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(strays, 0);
    EXPECT_GT(changed, 2000);
    // Every quarter of the outline is painted; the middle is not.
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{cx + rx, cy}, {cx - rx, cy}, {cx, cy + ry}, {cx, cy - ry}}) {
        EXPECT_NE(painted->Row(int32_t(y))[int32_t(x)], before->Row(int32_t(y))[int32_t(x)]) << x << "," << y;
    }
    EXPECT_EQ(painted->Row(int32_t(cy))[int32_t(cx)], before->Row(int32_t(cy))[int32_t(cx)]);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));

    RunActionList("ShapeCircle3Pts");
    EXPECT_EQ(GetCurrentShape(), FindShapeByKey("ellipse", kShapeFormThreePoints));
    RunActionList("SelectShapeEllipse");
    EXPECT_STREQ(GetCurrentShape()->key, "selectellipse");
    EXPECT_EQ(GetCurrentShape(), SelectCircle3PtsSelectShape());
    FreeShapeInfoTable();
}

// The B-spline chosen by its action: four clicks on the canvas place its control points (each click's second press
// on a point would move it, so they lie apart), Apply paints the curve through the airbrush along the exact B-spline
// and leaves the control polygon's corners alone, and one undo removes it. The other spline actions choose their
// records.
TEST_F(CanvasPaintTest, ABSplineBuiltByClicksPaintsOnApplyAndOneUndoRemovesIt) {
    BuildShapeInfoTable();
    RunActionList("ShapeBSpline");
    ASSERT_STREQ(GetCurrentShape()->key, "spline");
    ASSERT_EQ(GetCurrentShape(), FindShapeByKey("spline", kShapeFormBSpline));
    ASSERT_EQ(static_cast<cSplineShape*>(GetCurrentShape())->bspline, 1);
    ASSERT_EQ(GetCurrentTool(), mBrush);

    const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
    std::vector<std::pair<double, double>> points;
    for (const auto& corner :
         std::vector<std::pair<int32_t, int32_t>>{{200, 150}, {440, 150}, {440, 330}, {200, 330}}) {
        points.push_back(DragThrough({corner}).front());
    }
    auto* spline = static_cast<cSplineShape*>(GetCurrentShape());
    ASSERT_NE(spline->spline, nullptr);
    std::vector<std::pair<double, double>> placed;
    for (const cShapePoint* p = spline->spline->First(); p != nullptr; p = p->Next()) {
        placed.push_back({p->x, p->y});
    }
    ASSERT_EQ(placed, points);
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));

    RunActionList("ShapeApply");
    RunIdleCallbacks();
    // The open B-spline of four points: from the first point through the midpoint of the middle two to the last.
    std::vector<std::pair<double, double>> curve;
    const std::pair<double, double> middle = {(points[1].first + points[2].first) / 2,
                                              (points[1].second + points[2].second) / 2};
    const std::pair<double, double> pieces[2][3] = {{points[0], points[1], middle}, {middle, points[2], points[3]}};
    for (const auto& piece : pieces) {
        for (int32_t i = 0; i <= 2000; ++i) {
            const double t = i / 2000.0;
            const double u = 1 - t;
            curve.push_back({u * u * piece[0].first + 2 * u * t * piece[1].first + t * t * piece[2].first,
                             u * u * piece[0].second + 2 * u * t * piece[1].second + t * t * piece[2].second});
        }
    }
    auto distance = [&curve](double x, double y) {
        double best = 1e9;
        for (const auto& [cx, cy] : curve) {
            best = std::min(best, std::hypot(x - cx, y - cy));
        }
        return best;
    };
    const std::unique_ptr<cRGBABlock> painted = LayerImage(mClip, mClip->mCurrentLayer);
    int32_t changed = 0;
    int32_t strays = 0;
    for (int32_t y = 0; y < painted->Height(); ++y) {
        for (int32_t x = 0; x < painted->Width(); ++x) {
            if (painted->Row(y)[x] == before->Row(y)[x]) {
                continue;
            }
            ++changed;
            if (distance(x + 0.5, y + 0.5) > mBrush->brush.Radius + 1.5 && ++strays <= 5) {
                ADD_FAILURE() << "paint off the curve at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(strays, 0);
    EXPECT_GT(changed, 1000);
    // The ends and the middle of the curve are painted; the corners it cuts are not.
    for (const auto& [x, y] : {points[0], middle, points[3]}) {
        EXPECT_NE(painted->Row(int32_t(y))[int32_t(x)], before->Row(int32_t(y))[int32_t(x)]) << x << "," << y;
    }
    for (const auto& [x, y] : {points[1], points[2]}) {
        EXPECT_EQ(painted->Row(int32_t(y))[int32_t(x)], before->Row(int32_t(y))[int32_t(x)]) << x << "," << y;
    }

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(Same(*LayerImage(mClip, mClip->mCurrentLayer), *before));

    RunActionList("ShapeSpline");
    EXPECT_EQ(GetCurrentShape(), FindShapeByKey("spline", kShapeFormBezier));
    EXPECT_EQ(static_cast<cSplineShape*>(GetCurrentShape())->bspline, 0);
    RunActionList("ShapeBSplineFill");
    EXPECT_STREQ(GetCurrentShape()->key, "splinefill");
    EXPECT_EQ(static_cast<cSplineShape*>(GetCurrentShape())->bspline, 1);
    RunActionList("SelectShapeSpline");
    EXPECT_STREQ(GetCurrentShape()->key, "selectspline");
    EXPECT_EQ(GetActiveShapeType(), 27);
    FreeShapeInfoTable();
}

namespace {

// The thickness of ink across a horizontal stroke: the rows of a column in which the layer changed.
int32_t InkedRows(const cRGBABlock& before, const cRGBABlock& after, int32_t column) {
    int32_t rows = 0;
    for (int32_t y = 0; y < after.Height(); ++y)
        rows += before.Row(y)[column] == after.Row(y)[column] ? 0 : 1;
    return rows;
}

// The points of the size connection's curve editor drive the brush's response to pressure: at full pressure the
// dabs are as wide as the curve's end point says, so the end point dragged down to a third in the editor makes the
// next stroke at the same pressure a third as thick.
TEST_F(CanvasPaintTest, TheCurveEditorsPointsDriveTheDabSizesOfAStroke) {
    cConnection* size = mBrush->brush.ConSize;
    ASSERT_NE(size, nullptr);
    size->SetChannel(kConnectionPressure);
    const auto stroke = [&](int32_t canvasY) {
        const std::unique_ptr<cRGBABlock> before = LayerImage(mClip, mClip->mCurrentLayer);
        for (int32_t i = 0; i <= 6; ++i) {
            int32_t x = 0;
            int32_t y = 0;
            Screen(120 + 40 * i, canvasY, x, y);
            if (i == 0)
                Pen(x + 0.5, y + 0.5, 1.0, 0);
            Pen(x + 0.5, y + 0.5, 1.0, i < 6 ? 1 : 0);
        }
        const std::unique_ptr<cRGBABlock> after = LayerImage(mClip, mClip->mCurrentLayer);
        const cViewPoint middle = mWindow->mView.CanvasToClipPoint(240.5, canvasY + 0.5);
        return InkedRows(*before, *after, int32_t(middle.x));
    };
    const int32_t full = stroke(90);
    ASSERT_GT(full, 20);

    size->OpenCurveEditor(300, 200);
    cPanelProfileEditor* editor = size->mEditor;
    ASSERT_NE(editor, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(cAIRequester::GetGadgetSize(editor->GetRequester(), kProfileEditorCurve, &width, &height), 1);
    const auto send = [&](uint32_t code, double x, double y) {
        cAIPointerEvent event;
        event.gadget = kProfileEditorCurve;
        event.x = 3 + x * (width - 6);
        event.y = 3 + (1 - y) * (height - 6);
        event.buttons = 1;
        editor->GetRequester()->SendEvent(code, &event);
    };
    send(200, 1.0, 1.0);
    send(209, 1.0, 1.0 / 3.0);
    send(201, 1.0, 1.0 / 3.0);
    ASSERT_NEAR(size->mCurve.GetPoint(size->mCurve.PointCount() - 1).y, 1.0 / 3.0, 0.02);
    const int32_t third = stroke(230);
    EXPECT_GT(third, 0);
    EXPECT_NEAR(double(third), full / 3.0, full / 10.0) << full << " rows at full size";
    cAIRequester::Delete(editor->GetRequester());
}

} // namespace
