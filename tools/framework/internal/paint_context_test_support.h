#pragma once
// Test support for the paint context: a clip made current on a real document, recorders of the framework's
// neighbours and of a tool's slots, and the main paint context bound and given as the current shape's context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "document/clip_views.h"
#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"

// One log of what the recorders saw, in order.
inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

inline void Log(const std::string& text) {
    CallLog().push_back(text);
}

class cRecordingNeighbours : public nToolNeighbours::cNeighbourHooks {
public:
    cPaintContext* GetCurrentShapeContext() override { return shapeContext; }
    bool RefreshCurrentShapeArea(int32_t x, int32_t y, int32_t width, int32_t height) override {
        if (!shapeRefreshes) {
            return false;
        }
        Log("refresh area " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
            std::to_string(height));
        return true;
    }
    const cRGBAPixel* GetAPenColour() override { return &aPen; }
    const cRGBAPixel* GetBPenColour() override { return &bPen; }
    const uint32_t* GetGradientColourTable() override { return gradientColours; }
    const uint32_t* GetGradientValueTable() override { return gradientValues; }
    int32_t GetGradientType() override { return 3; }
    uint32_t GetGradientOption() override { return 7; }
    bool IsStencilOn() override { return stencilOn; }
    int32_t GetHealingSource() override { return healingSource; }
    void RefreshColourPicker() override { Log("colour picker"); }
    void NotifyColourListeners() override { Log("colour listeners"); }
    void RefreshPenColourGradients() override { Log("pen gradients"); }
    void RefreshGradientEditors() override { Log("gradient editors"); }
    void RefreshPaperButton() override { Log("paper button"); }
    void RefreshToolsPanelModeLabel() override { Log("mode label"); }
    void RefreshStencilButton() override { Log("stencil button"); }
    void ShowViewMarker(double x, double y, int32_t radius, int32_t code) override {
        Log("marker " + std::to_string(int32_t(x)) + " " + std::to_string(int32_t(y)) + " " + std::to_string(radius) +
            " " + std::to_string(code));
    }
    void NotifyDrawingRecorder(cMultiProject* clip, int32_t x, int32_t y, int32_t width, int32_t height) override {
        (void)clip;
        Log("recorder " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
            std::to_string(height));
    }

    cPaintContext* shapeContext = nullptr;
    bool shapeRefreshes = true;
    bool stencilOn = false;
    int32_t healingSource = 0;
    cRGBAPixel aPen{0, 0, 255, 255};
    cRGBAPixel bPen{255, 0, 0, 255};
    uint32_t gradientColours[256] = {};
    uint32_t gradientValues[256] = {};
};

// A tool whose context changes and region composites are logged; the context change still commits the main dirty
// region, as the default does.
inline void LogContextChanged(cPaintContext* ctx, uint32_t reason) {
    Log("tool " + std::to_string(reason));
    CommitMainDirtyRegion(ctx);
}

inline void LogCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)ctx;
    Log("composite " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
        std::to_string(height));
}

inline void InitLoggingTool(cTool* tool) {
    InitToolBase(tool);
    tool->ContextChanged = LogContextChanged;
    tool->CompositeRegion = LogCompositeRegion;
}

// The current image and its clean copy in one colour, shown and committed: the layer's content from here on.
inline void LayCurrentImage(cPaintContext& context, cRGBAPixel colour) {
    for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()}) {
        for (int32_t y = 0; y < image->Height(); ++y) {
            std::fill_n(image->Row(y), image->Width(), colour);
        }
    }
    context.AddDirtyRect(0, 0, context.width, context.height);
    context.FlushDirtyRect();
    CommitMainDirtyRegion(&context);
}

// A preview as the brushes show one: the rectangle stamped into the current image in the colour, shown through the
// context's feedback rectangle, and the current image put back as it was.
inline void ShowStampedPreview(cPaintContext& context, int32_t x, int32_t y, int32_t width, int32_t height,
                               cRGBAPixel colour) {
    cRGBABlock saved(width, height);
    GetCurrentImage()->CopyRectTo(x, y, &saved, 0, 0, width, height);
    for (int32_t row = y; row < y + height; ++row) {
        std::fill_n(GetCurrentImage()->Row(row) + x, width, colour);
    }
    context.SetFeedbackRect(x, y, width, height);
    saved.CopyRectTo(0, 0, GetCurrentImage(), x, y, width, height);
}

// A view of the clip that logs the regions it is asked to redraw.
class cRecordingView : public cClipView {
public:
    void RedrawRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) override {
        Log("view " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
            std::to_string(height) + " " + std::to_string(flags));
    }
};

// A current clip of 320 x 256 pixels (five by four tiles), the main paint context bound to it with the logging tool
// as the current shape's context, and a view that logs its redraws.
class cPaintContextTest : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(320, 256, u"clip"));
        nToolNeighbours::InstallHooks(&mNeighbours);
        cPaintContext& context = GetMainPaintContext();
        context = cPaintContext{};
        // Nothing left over from another test.
        CommitMainDirtyRegion(&context);
        ClearGlobalDirtyRect();
        UpdatePantoMarker(&context, cPenEvent());
        InitLoggingTool(&mTool);
        context.tool = &mTool;
        BindPaintContext(&context);
        mNeighbours.shapeContext = &context;
        mView.mClip = mClip;
        AttachView(&mView, true);
        CallLog().clear();
    }

    void TearDown() override {
        DetachView(&mView, 0);
        cPaintContext& context = GetMainPaintContext();
        CommitMainDirtyRegion(&context);
        context = cPaintContext{};
        nToolNeighbours::InstallHooks(nullptr);
        CallLog().clear();
        cClipTest::TearDown();
    }

    cPaintContext& Context() { return GetMainPaintContext(); }

    cRecordingNeighbours mNeighbours;
    cTool mTool;
    cRecordingView mView;
};
