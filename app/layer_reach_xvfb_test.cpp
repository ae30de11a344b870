// The built program on a real X server: a stroke on the canvas at a frame past the end of a layer whose automatic
// images are on first extends the layer to that frame, as its own step, and then paints there; a layer with the
// switch off is left as it was and the info bar's refusal is all that happens.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// The layer's last frame from its description line ("ON 0 255 "name" Sequence first last 0 0 sel paintable ...").
int32_t LastFrameOf(const std::string& info) {
    const size_t kind = info.find("Sequence ");
    if (kind == std::string::npos)
        return -1;
    int32_t first = -1, last = -1;
    return std::sscanf(info.c_str() + kind + 9, "%d %d", &first, &last) == 2 ? last : -1;
}

class LayerReachXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The program on the one-frame paper layer with its automatic images switched as said, at frame 3: a drag over
    // the canvas, then the layer's last frame and how many canvas pixels changed.
    void StrokeAtFrameThree(const char* autoBreak, int32_t& lastAfter, int32_t& changed) {
        lastAfter = -1;
        changed = -1;
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
        auto run = StartOnPaper({"cmd=cv_airbrush 20"});
        if (!Going())
            return;
        auto ask = [&](const std::string& commands) { return AskByHandOver(*run, commands + "\nanswer=result\n"); };
        ASSERT_EQ(LastFrameOf(ask("cv_layerinfo -1")), 0) << ask("cv_layerinfo -1");
        ask(std::string("cv_layerautobreakinstance 0 ") + autoBreak);
        ask("cv_projectcurrentframe 3");
        ASSERT_EQ(ask("cv_projectcurrentframe"), "3");
        const cWindowPicture before = Settled();
        DragStroke(24);
        WaitFor([&] { return LastFrameOf(ask("cv_layerinfo -1")) > 0; }, std::chrono::seconds(10));
        lastAfter = LastFrameOf(ask("cv_layerinfo -1"));
        const cWindowPicture after = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath(std::string("layer_reach_xvfb_") + autoBreak + ".png"), after));
        changed = ChangedPixels(before, after, mCanvas, mCanvas.top, mCanvas.bottom);
    }
};

// With automatic images on, the stroke extends the layer to frame 3 and shows on the canvas.
TEST_F(LayerReachXvfb, AStrokePastTheLayersEndExtendsItWhenItsAutomaticImagesAreOn) {
    int32_t last = 0, changed = 0;
    ASSERT_NO_FATAL_FAILURE(StrokeAtFrameThree("on", last, changed));
    if (!Going())
        return;
    EXPECT_EQ(last, 3);
    EXPECT_GT(changed, 200);
}

// With them off, the layer stays on frame 0 and the canvas does not change.
TEST_F(LayerReachXvfb, WithoutAutomaticImagesTheLayerAndCanvasStayAsTheyWere) {
    int32_t last = 0, changed = 0;
    ASSERT_NO_FATAL_FAILURE(StrokeAtFrameThree("off", last, changed));
    if (!Going())
        return;
    EXPECT_EQ(last, 0);
    EXPECT_EQ(changed, 0);
}

} // namespace
