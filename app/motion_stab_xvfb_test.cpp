// The built program on a real X server, driven with XTest input: a script loads a stack of one one-point motion
// stabilisation filter into the effect-stack panel; its preview shows the tracked and the reference points as path
// squares over the canvas. A drag of the reference square by (30, 20) view pixels at 100 % moves the reference
// point by (30, 20) image pixels (read back through a script's save), the preview moves the frame with it (the
// strip it uncovers shows no clip colour), and the stack's undo key takes the move back. The pictures are kept as
// test artefacts ("test-artefacts/motion_stab_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/motion/motion_stab_filters.h"
#include "effects/params/parameter_point.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::cCanvasXvfbTest;
using nEffectStackXvfbTest::WriteStackFile;

constexpr int32_t kStabClipWidth = 480;
constexpr int32_t kStabClipHeight = 300;
constexpr uint32_t kStabBackground = 0x307050;
// A path's value square (0xRRGGBB).
constexpr uint32_t kStabPathValue = 0x00aa00;
constexpr double kStabTrackedX = 300;
constexpr double kStabReferenceX = 360;
constexpr double kStabPointY = 200;
// The part of the project window's view that the panels of a fresh start leave free.
constexpr int32_t kStabViewLeft = 210;
constexpr int32_t kStabViewTop = 260;
constexpr int32_t kStabViewRight = 1240;
constexpr int32_t kStabViewBottom = 930;

class MotionStabXvfb : public cCanvasXvfbTest {
protected:
    static cBox StabInView(const cWindowPicture& picture, uint32_t colour, int32_t fromX) {
        return BoxWhere(picture.width, kStabViewTop, std::min(picture.height, kStabViewBottom),
                        [&](int32_t x, int32_t y) {
                            return x >= std::max(kStabViewLeft, fromX) && x < std::min(picture.width, kStabViewRight) &&
                                   picture.At(x, y) == colour;
                        });
    }
    // The reference square: the right one of the two path squares.
    cBox ReferenceSquare(const cWindowPicture& picture) {
        const cBox both = StabInView(picture, kStabPathValue, 0);
        if (both.Empty())
            return both;
        return StabInView(picture, kStabPathValue, both.left + 30);
    }
    nFilterStack::cPathPoint2D SavedReference(const cProgramRun& run) {
        cFilterStack reread(cWString(u"reread"));
        EXPECT_TRUE(StackSavedByScript(run, reread));
        auto* stab =
            reread.FilterCount() == 1 ? dynamic_cast<nFilterStack::cFSFMotionStab1Pts*>(reread.FilterAt(0)) : nullptr;
        EXPECT_NE(stab, nullptr);
        return stab != nullptr ? stab->Reference()->Value() : nFilterStack::cPathPoint2D{};
    }
    cBox WaitForSquare(const std::function<bool(const cBox&, const cWindowPicture&)>& test, const char* artefact,
                       cWindowPicture* picture = nullptr) {
        cWindowPicture shown;
        cBox box;
        const bool ok = WaitFor(
            [&] {
                shown = Settled(8);
                box = ReferenceSquare(shown);
                return box.count > 0 && test(box, shown);
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shown));
        EXPECT_TRUE(ok) << artefact;
        if (picture != nullptr)
            *picture = shown;
        return box;
    }
};

TEST_F(MotionStabXvfb, DraggingTheReferencePointMovesTheFrameAndUndoTakesItBack) {
    const std::string project = WriteOneClipProject(mBase + "/flat.crvp", kStabClipWidth, kStabClipHeight,
                                                    [](int32_t, int32_t) { return kStabBackground; });
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/stab.stk";
    ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile, [](cFilterStack* stack) {
        auto* filter = new nFilterStack::cFSFMotionStab1Pts(stack);
        stack->AddFilter(filter);
        filter->Tracked()->SetValue(nFilterStack::cPathPoint2D{kStabTrackedX, kStabPointY, 0});
        filter->Reference()->SetValue(nFilterStack::cPathPoint2D{kStabReferenceX, kStabPointY, 0});
    }));
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, kStabBackground, &start, "[Keyboard]\nF7=UndoFXSTack\n");
    if (!Going())
        return;
    const int64_t before = FindColour(start, kStabBackground).count;
    LoadStackByScript(*run, stackFile);
    MoveTo(1200, 1000);
    cWindowPicture shown;
    const cBox at = WaitForSquare([](const cBox&, const cWindowPicture&) { return true; },
                                  "motion_stab_xvfb_shown.png", &shown);
    // The frame already moves 60 pixels right: the strip it uncovers no longer shows the clip's colour.
    EXPECT_LT(FindColour(shown, kStabBackground).count, before);
    const int32_t x = at.CentreX(), y = at.CentreY();
    Drag({x, y}, {{x + 30, y + 20}}, 10, 30);
    MoveTo(1200, 1000);
    WaitForSquare([&](const cBox& b, const cWindowPicture&) { return std::abs(b.CentreX() - (x + 30)) <= 1; },
                  "motion_stab_xvfb_moved.png");
    nFilterStack::cPathPoint2D reference = SavedReference(*run);
    EXPECT_NEAR(reference.x, kStabReferenceX + 30, 1.0);
    EXPECT_NEAR(reference.y, kStabPointY + 20, 1.0);
    PressKey(XK_F7);
    WaitForSquare([&](const cBox& b, const cWindowPicture&) { return std::abs(b.CentreX() - x) <= 1; },
                  "motion_stab_xvfb_undone.png");
    reference = SavedReference(*run);
    EXPECT_NEAR(reference.x, kStabReferenceX, 0.01);
    EXPECT_NEAR(reference.y, kStabPointY, 0.01);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
