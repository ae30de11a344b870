// A Tolvex script handed to the headless first instance as a second start hands it over ("script=" on its command
// line): it chooses the airbrush and draws a line, a rectangle, a circle, an ellipse, a dot and a quadratic curve,
// each of which shows in the current layer's stored image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application_run.h"
#include "app/internal/airbrush_script_test_support.h"
#include "app/internal/headless_script_test_support.h"
#include "app/tool_framework_link.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/image_change.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "document/undo.h"
#include "formats/image_files.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/event_routing.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "image/compositing.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape.h"

namespace {

constexpr const char* kDrawingCommands[] = {
    "cv_writepixel", "cv_dot",    "cv_zdot",    "cv_fastline",    "cv_line",        "cv_zline",      "cv_zspline",
    "cv_rect",       "cv_circle", "cv_ellipse", "cv_setdrawmode", "cv_getdrawmode", "cv_pixelmatrix"};

// The headless main window with a real configuration, a document of 320 x 200 current, the tool framework installed
// with the airbrush registered and current, and the script commands installed as the program installs them; commands
// of second instances run through the script dispatcher.
class DrawingScriptTest : public cAirbrushScriptTest {
protected:
    void TearDown() override {
        TearDownDrawing(kDrawingCommands);
    }
};

TEST_F(DrawingScriptTest, AHandedOverScriptDrawsEachShapeIntoTheLayer) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip->mCurrentLayer;
    ASSERT_NE(layer, nullptr);
    cRGBABlock before(clip->mWidth, clip->mHeight);
    ASSERT_EQ(layer->GetImage(before, clip->mCurrentFrame), 1);

    const std::string script = mBase + "/draw.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_airbrush 3\n"
                                      "cv_line 20 20 120 20 0 0\n"
                                      "cv_rect 20 40 120 100 0\n"
                                      "cv_circle 220 60 30 0\n"
                                      "cv_ellipse 220 150 60 25 0 0\n"
                                      "cv_dot 40 140 0\n"
                                      "cv_zspline 20 190 70 120 120 190 0 100 100 100 0\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    ASSERT_EQ(static_cast<cBrushTool*>(GetCurrentTool())->brush.Radius, 3.0);

    // The drawing is stored into the layer as the next edit would store it.
    ASSERT_EQ(SaveCurrentImageForUndo(), 0);
    cRGBABlock after(clip->mWidth, clip->mHeight);
    ASSERT_EQ(layer->GetImage(after, clip->mCurrentFrame), 1);

    struct cProbe {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> on;
        std::vector<std::pair<int32_t, int32_t>> off;
    };
    const cProbe probes[] = {
        {"line", {{20, 20}, {70, 20}, {120, 20}}, {{70, 28}, {130, 20}}},
        {"rectangle", {{20, 40}, {70, 40}, {120, 70}, {70, 100}, {20, 70}}, {{70, 70}, {70, 32}, {128, 70}}},
        {"circle", {{250, 60}, {220, 30}, {190, 60}, {220, 90}}, {{220, 60}, {242, 60}, {220, 22}}},
        {"ellipse", {{280, 150}, {220, 125}, {160, 150}, {220, 175}}, {{220, 150}, {270, 150}, {220, 117}}},
        {"dot", {{40, 140}}, {{40, 148}, {48, 140}}},
        // From (20, 190) to (120, 190), pulled towards (70, 120): through (70, 155).
        {"curve", {{20, 190}, {70, 155}, {120, 190}}, {{70, 120}, {70, 163}, {70, 147}}},
    };
    for (const cProbe& probe : probes) {
        SCOPED_TRACE(probe.what);
        for (const auto& [x, y] : probe.on) {
            EXPECT_NE(after.Row(y)[x], before.Row(y)[x]) << "on " << x << "," << y;
        }
        for (const auto& [x, y] : probe.off) {
            EXPECT_EQ(after.Row(y)[x], before.Row(y)[x]) << "off " << x << "," << y;
        }
    }
}

// Saving right after drawing: the strokes still pending in the current image reach the saved files.
TEST_F(DrawingScriptTest, SavingRightAfterDrawingKeepsTheStrokes) {
    const std::string display = mBase + "/display.png";
    const std::string layerImage = mBase + "/layer.png";
    const std::string script = mBase + "/draw_save.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_airbrush 3\n"
                                      "cv_line 20 20 120 20 0 0\n"
                                      "cv_savedisplay \"" +
                                          display +
                                          "\"\n"
                                          "cv_saveimage \"" +
                                          layerImage + "\"\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    for (const std::string& saved : {display, layerImage}) {
        SCOPED_TRACE(saved);
        std::unique_ptr<cRGBABlock> image(LoadImageFile(PathOf(saved)));
        ASSERT_NE(image, nullptr);
        const cRGBAPixel on = image->Row(20)[70];
        const cRGBAPixel off = image->Row(60)[70];
        EXPECT_NE(on, off) << "the line at (70, 20) is missing";
    }
}

// A script's drawing is one undo step once the script has run: the project counts as changed (so quitting asks), and
// undo takes the stroke back out of the layer.
TEST_F(DrawingScriptTest, AScriptsStrokeIsAnUndoStepOnceTheScriptHasRun) {
    cStoryboard* document = GetCurrentStoryboard();
    ASSERT_NE(document, nullptr);
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip->mCurrentLayer;
    ASSERT_NE(layer, nullptr);
    cRGBABlock before(clip->mWidth, clip->mHeight);
    ASSERT_EQ(layer->GetImage(before, clip->mCurrentFrame), 1);
    const int32_t changes = document->GetUndoHistory()->GetChangeCounter();
    ASSERT_FALSE(document->IsModified());

    const std::string script = mBase + "/stroke.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_airbrush 3\ncv_line 20 20 120 20 0 0\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->GetUndoHistory()->GetChangeCounter(), changes + 1);
    cRGBABlock drawn(clip->mWidth, clip->mHeight);
    ASSERT_EQ(layer->GetImage(drawn, clip->mCurrentFrame), 1);
    EXPECT_NE(drawn.Row(20)[70], before.Row(20)[70]) << "the stroke is in the layer";

    const std::string undo = mBase + "/undo.tlx";
    ASSERT_TRUE(WriteTestFile(undo, "cv_undo\n"));
    EXPECT_EQ(HandOverScript(undo), nPlatform::kAnswerData);
    EXPECT_FALSE(document->IsModified());
    cRGBABlock undone(clip->mWidth, clip->mHeight);
    ASSERT_EQ(layer->GetImage(undone, clip->mCurrentFrame), 1);
    EXPECT_EQ(undone.Row(20)[70], before.Row(20)[70]) << "undo takes the stroke back";
}

} // namespace
