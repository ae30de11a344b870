// The built program on a real X server, given a project of one light clip and a pencil's command on its command line
// ("cv_pencil 20" for the pencil, "cv_propelling" for the mechanical pencil, each with its strength off the mouse's
// speed, so that the stroke is painted at full strength): a mouse drag over the canvas paints a
// stroke that the window shows (beside every probe along the stroke a pixel is darker than the paper, probes away from
// it are paper), and Ctrl+Z takes it away again. The pictures are kept as test artefacts ("test-artefacts/
// pencil_paint_xvfb.png", "mechanical_pencil_paint_xvfb.png" and their "_undone" pictures in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// A pixel within reach of (x, y) darker than the paper in its red and blue channels: the black pen's paint.
bool Marked(const cWindowPicture& picture, int32_t x, int32_t y, int32_t reach) {
    for (int32_t dy = -reach; dy <= reach; ++dy) {
        for (int32_t dx = -reach; dx <= reach; ++dx) {
            const uint32_t colour = picture.At(x + dx, y + dy);
            if ((colour & 0xff) < (kPaper & 0xff) && ((colour >> 16) & 0xff) < ((kPaper >> 16) & 0xff)) {
                return true;
            }
        }
    }
    return false;
}

class PencilPaintXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(PencilPaintXvfb, AMouseDragPaintsEachPencilsStrokeThatCtrlZTakesAway) {
    struct cCase {
        const char* command;
        const char* artefact;
        int32_t reach; // how far from a probe on the drag's line the mark may lie
    };
    const cCase cases[] = {{"cmd=cv_pencil 20 cpower 0 csize 0", "pencil_paint_xvfb", 1},
                           {"cmd=cv_propelling cpower 0", "mechanical_pencil_paint_xvfb", 2}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.command);
        auto run = StartOnPaper({c.command});
        if (!Going())
            return;

        const std::vector<cProbe> along = DragStroke(24);
        const auto marked = [&](const cWindowPicture& picture, int32_t x, int32_t y) {
            return Marked(picture, x, y, c.reach);
        };
        cWindowPicture picture;
        const bool painted = WaitForProbes(along, marked, picture, std::string(c.artefact) + ".png");
        ASSERT_TRUE(painted) << "err: " << run->Err();
        ExpectPaperAway(picture);

        const bool undone = UndoUntil(
            along, [&](const cWindowPicture& shot, int32_t x, int32_t y) { return !marked(shot, x, y); }, picture,
            std::string(c.artefact) + "_undone.png");
        ASSERT_TRUE(undone) << "err: " << run->Err();
        run.reset();
    }
}

} // namespace
