// The built program on a real X server, given a project of one light clip and the eraser's or the wet brush's script
// command on its command line: a mouse drag over the canvas erases the paper (the eraser) or lays the pen's paint
// over it (the wet brush), and the window shows it: pixel probes along the stroke differ from the paper, probes away
// from it do not. The pictures are kept as test artefacts ("test-artefacts/eraser_xvfb.png" and "wet_brush_xvfb.png"
// in the build tree).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class EraserWetXvfb : public cCanvasStrokeXvfbTest {
protected:
    // Starts the program on the paper clip with the command, drags across the canvas and checks the probes; the
    // picture is written under the artefact's name.
    void DragAndProbe(const char* command, const char* artefact) {
        auto run = StartOnPaper({std::string("cmd=") + command});
        if (!Going())
            return;
        const std::vector<cProbe> along = DragStroke(24);
        cWindowPicture picture;
        const bool painted = WaitForProbes(along, IsNotPaper, picture, artefact);
        ASSERT_TRUE(painted) << "err: " << run->Err();
        for (const auto& [x, y] : along)
            EXPECT_NE(picture.At(x, y), kPaper) << x << "," << y;
        ExpectPaperAway(picture);
    }
};

TEST_F(EraserWetXvfb, AMouseDragWithTheEraserShowsThePaperErased) {
    DragAndProbe("cv_eraser 20", "eraser_xvfb.png");
}

TEST_F(EraserWetXvfb, AMouseDragWithTheWetBrushShowsItsPaint) {
    DragAndProbe("cv_wet 20 opacity 100", "wet_brush_xvfb.png");
}

} // namespace
