// A stroke on a project window's canvas, from the display's button and motion events through the main loop's pointer
// routing to the current shape (the freehand line) and the current tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/pointer_routing.h"
#include "app/tool_framework_link.h"
#include "config/config_manager.h"
#include "document/clip_views.h"
#include "document/internal/project_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/event_routing.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "mainwindow/display_modes.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_settings.h"
#include "projectwindow/view_gesture.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape.h"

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

void Record(cPaintContext* ctx, char kind, const cPenEvent& sample) {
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
    tool->BeginStroke = [](cPaintContext* ctx, const cPenEvent& s, int32_t) { Record(ctx, 'B', s); };
    tool->ContinueStroke = [](cPaintContext* ctx, const cPenEvent& s, int32_t) { Record(ctx, 'C', s); };
    tool->EndStroke = [](cPaintContext* ctx, const cPenEvent& s, int32_t) { Record(ctx, 'E', s); };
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
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindPen, nullptr);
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

    // One pass of the main loop: the next event routed, then the pointer.
    void Pass() {
        cInputState& state = GetInputState();
        state.leftPressed = 0;
        state.rightPressed = 0;
        state.buttonTransition = 0;
        cInputEvent* event = TakeInputEvent(0);
        if (event != nullptr) {
            RouteInputEvent(event);
            FreeInputEvent(event);
        }
        nPointerRouting::RoutePointer();
    }
    void RunQueued() {
        for (int32_t guard = 0; guard < 100 && (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0);
             ++guard) {
            Pass();
        }
    }

    // The main-window position of a canvas point of the project window.
    void Screen(int32_t canvasX, int32_t canvasY, int32_t& x, int32_t& y) const {
        const cAIRequester* r = mWindow->mRequester;
        x = r->mX + r->mInnerLeft + mWindow->mCanvas[0] + canvasX;
        y = r->mY + r->mInnerTop + mWindow->mCanvas[1] + canvasY;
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
    // Each event is routed before the next one comes, as the pen moves.
    const std::vector<std::pair<int32_t, int32_t>> canvasPoints = {{200, 150}, {220, 150}, {240, 170}, {240, 190}};
    std::vector<std::pair<double, double>> expected;
    for (size_t i = 0; i < canvasPoints.size(); ++i) {
        int32_t x = 0;
        int32_t y = 0;
        Screen(canvasPoints[i].first, canvasPoints[i].second, x, y);
        // Mouse positions are pixel centres.
        double clipX = 0;
        double clipY = 0;
        ASSERT_TRUE(mWindow->WindowToClip(x + 0.5, y + 0.5, clipX, clipY));
        expected.push_back({clipX, clipY});
        mDisplay->PushMotion(x, y);
        if (i == 0) {
            mDisplay->PushButton(kButtonLeft, true, x, y);
        }
        if (i + 1 == canvasPoints.size()) {
            mDisplay->PushButton(kButtonLeft, false, x, y);
        }
        RunQueued();
    }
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

} // namespace
