// A Tolvex script handed to the headless first instance draws with the speed-fill brush and eraser on a scribbles
// layer: hard-edged lines in the current colour and in the layer's exclude colour, and a line erased across them;
// on an image layer the speed-fill commands are refused and leave the tool as it was.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/internal/airbrush_script_test_support.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "script/command_table.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/speedfill/speed_fill_tool.h"

namespace {

constexpr const char* kSpeedFillScriptCommands[] = {"cv_speedfillbrush", "cv_speedfilleraser", "cv_line",
                                                    "cv_airbrush"};

class SpeedFillScriptTest : public cAirbrushScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cAirbrushScriptTest::SetUp());
        RegisterSpeedFillTools();
    }

    void TearDown() override {
        FreeToolKindTools();
        RegisterToolFactory(kToolKindScribblesPen, nullptr);
        RegisterToolFactory(kToolKindScribblesEraser, nullptr);
        TearDownDrawing(kSpeedFillScriptCommands);
    }

    // The current layer becomes a scribbles layer and the paint context paints into its image.
    void MakeCurrentLayerScribbles() {
        ASSERT_TRUE(MakeScribblesLayer(nullptr));
        ASSERT_EQ(GetCurrentProject()->mCurrentLayer->mType, cLayer::kTypeScribbles);
        ToolContextChanged(kContextLayerOrFrame);
    }
};

bool SamePixel(cRGBAPixel a, cRGBAPixel b) {
    return a.b == b.b && a.g == b.g && a.r == b.r && a.a == b.a;
}

TEST_F(SpeedFillScriptTest, TheBrushPaintsTheColourAndTheExcludeColourAndTheEraserTakesThemAway) {
    ASSERT_NO_FATAL_FAILURE(MakeCurrentLayerScribbles());
    const cRGBAPixel colour = *GetMainPaintContext().aPenColour;
    // The probes tell painted from untouched pixels only when the colour is opaque: the new layer is transparent.
    ASSERT_EQ(colour.a, 255);
    ASSERT_EQ(GetMainPaintContext().currentImage->Row(20)[60].a, 0);
    const std::string script = mBase + "/speedfill.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_speedfillbrush 4\n"
                                      "cv_line 20 20 200 20 0 0\n"
                                      "cv_speedfillbrush exclude 1\n"
                                      "cv_line 20 60 200 60 0 0\n"
                                      "cv_speedfilleraser toolmode 6\n"
                                      "cv_line 100 5 100 80 0 0\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    ASSERT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindScribblesEraser);
    EXPECT_EQ(AsSpeedFillTool(GetCurrentTool())->Radius, 6.0);
    ASSERT_EQ(SaveCurrentImageForUndo(), 0);
    const cRGBABlock& image = *GetMainPaintContext().currentImage;

    const cRGBAPixel cyan{255, 255, 0, 255};
    const cRGBAPixel erased{0, 0, 0, 0};
    struct cProbe {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> points;
        cRGBAPixel expected;
    };
    const cProbe probes[] = {
        {"line in the current colour, hard edged", {{20, 20}, {60, 20}, {150, 17}, {180, 23}}, colour},
        {"line in the exclude colour", {{20, 60}, {60, 60}, {150, 57}, {180, 63}}, cyan},
        {"erased across both lines", {{100, 20}, {97, 20}, {103, 60}, {100, 40}}, erased},
    };
    for (const cProbe& probe : probes) {
        SCOPED_TRACE(probe.what);
        for (const auto& [x, y] : probe.points) {
            const cRGBAPixel p = image.Row(y)[x];
            EXPECT_TRUE(SamePixel(p, probe.expected))
                << x << "," << y << " is " << int(p.b) << " " << int(p.g) << " " << int(p.r) << " " << int(p.a);
        }
    }
    // Beyond the radius nothing was laid, and no pixel of a line is partly covered.
    for (int32_t y = 10; y < 70; ++y) {
        for (int32_t x = 30; x < 90; ++x) {
            const cRGBAPixel p = image.Row(y)[x];
            ASSERT_TRUE(SamePixel(p, colour) || SamePixel(p, cyan) || p.a == 0) << x << "," << y;
        }
    }
    EXPECT_EQ(image.Row(30)[60].a, 0);
}

TEST_F(SpeedFillScriptTest, OnAnImageLayerTheSpeedFillCommandsAreRefused) {
    cTool* airbrush = GetCurrentTool();
    const cRGBAPixel before = GetMainPaintContext().currentImage->Row(20)[60];
    const std::string script = mBase + "/refused.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_speedfillbrush 9\n"
                                      "cv_speedfilleraser 9\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    EXPECT_EQ(GetCurrentTool(), airbrush);
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindAirbrush);
    EXPECT_TRUE(SamePixel(GetMainPaintContext().currentImage->Row(20)[60], before));
    // The settings did not reach a speed-fill tool either.
    if (cTool* brush = GetToolKind(kToolKindScribblesPen)->current; brush != nullptr) {
        EXPECT_EQ(AsSpeedFillTool(brush)->Radius, kSpeedFillDefaultRadius);
    }
}

} // namespace
