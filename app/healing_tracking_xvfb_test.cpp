// The built program on a real X server, driven with XTest input: a script loads a stack of one HealingTracking filter
// with one shape and no points into the effect-stack panel; its preview takes the clicks on the canvas. Four clicks
// around a red blemish draw a shape and a fifth on the first point closes it: the canvas then shows the blemish
// healed from the flat background. Dragging a point of the closed shape away bares part of the blemish again, and the
// stack's undo key takes the drag back, healing it once more. The clip has 100 x 100 pixels, so that the healing asks
// no question. The stack is read back through a script's save. The pictures are kept as test artefacts
// ("test-artefacts/healing_tracking_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/healing_tracking_filter.h"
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
using nFilterStack::cFSFHealingSpline;
using nFilterStack::nFSFHealingSplineLOCAL::cRSArray;

constexpr int32_t kHealClipSide = 100;
constexpr uint32_t kHealBackground = 0x305070;
constexpr uint32_t kHealBlemish = 0xc02020;
// The blemish: image pixels 44 to 55 both ways.
constexpr int32_t kBlemishFirst = 44;
constexpr int32_t kBlemishLast = 55;
// The drawn square's half side around the blemish's middle, in view pixels at 100 %.
constexpr int32_t kHalfSide = 18;

struct cHealState {
    int32_t shapes = 0;
    int32_t points = 0;
    int32_t editMode = 0;
    double firstX = 0;
    double firstY = 0;
};

class HealingTrackingXvfb : public cCanvasXvfbTest {
protected:
    // One shape without points; the source area lies up and left in the flat background.
    static void WriteHealingStack(const std::string& path) {
        WriteStackFile(path, [&](cFilterStack* stack) {
            auto* filter = new cFSFHealingSpline(stack);
            stack->AddFilter(filter);
            filter->Shapes()->CreateItem(1);
            filter->Offset()->SetValue(nFilterStack::cPathPoint2D{-30, -30, 0});
        });
    }

    // The panel's stack as a script saves it.
    cHealState SavedHealing(const cProgramRun& run) {
        cFilterStack reread(cWString(u"reread"));
        cHealState state;
        EXPECT_TRUE(StackSavedByScript(run, reread));
        auto* filter = reread.FilterCount() == 1 ? dynamic_cast<cFSFHealingSpline*>(reread.FilterAt(0)) : nullptr;
        EXPECT_NE(filter, nullptr);
        if (filter == nullptr)
            return state;
        state.shapes = filter->Shapes()->ShapeCount();
        if (state.shapes > 0) {
            auto* points = cRSArray::Points(filter->Shapes()->Shape(0));
            state.points = points->PointCount();
            state.editMode = cRSArray::EditMode(filter->Shapes()->Shape(0))->Value();
            if (state.points > 0) {
                state.firstX = points->GetPoint(0).x;
                state.firstY = points->GetPoint(0).y;
            }
        }
        return state;
    }

    // The blemish's pixels on the canvas (the clip's box on the screen).
    cBox Blemish(const cWindowPicture& picture) const {
        return BoxWhere(picture.width, mClipTop, std::min(picture.height, mClipTop + kHealClipSide),
                        [&](int32_t x, int32_t y) {
                            return x >= mClipLeft && x < mClipLeft + kHealClipSide &&
                                   picture.At(x, y) == kHealBlemish;
                        });
    }
    // Waits until the test holds of the settled picture; the picture.
    cWindowPicture WaitForCanvas(const std::function<bool(const cWindowPicture&)>& test, const char* artefact) {
        cWindowPicture shown;
        const bool ok = WaitFor(
            [&] {
                shown = Settled(8);
                return test(shown);
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shown));
        EXPECT_TRUE(ok) << artefact;
        return shown;
    }
    void Rest() const { MoveTo(1200, 1000); }
    // A click that the preview takes as one step.
    void ClickAt(int32_t x, int32_t y) const {
        Click(x, y);
        TakeInput(std::chrono::milliseconds(400));
    }

    int32_t mClipLeft = 0;
    int32_t mClipTop = 0;
};

TEST_F(HealingTrackingXvfb, AShapeDrawnOnTheCanvasHealsTheBlemishAndUndoTakesAnEditBack) {
    const std::string project =
        WriteOneClipProject(mBase + "/blemish.crvp", kHealClipSide, kHealClipSide, [](int32_t x, int32_t y) {
            const bool inside = x >= kBlemishFirst && x <= kBlemishLast && y >= kBlemishFirst && y <= kBlemishLast;
            return inside ? kHealBlemish : kHealBackground;
        });
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/healing.stk";
    ASSERT_NO_FATAL_FAILURE(WriteHealingStack(stackFile));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[Keyboard]\nF7=UndoFXSTack\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run, [&] { return FindColour(Shoot(), kHealBackground).count > 9000; })) << run->Err();
    Rest();
    LoadStackByScript(*run, stackFile);
    // The clip's box: the background's, which the blemish lies inside.
    const cWindowPicture loaded = WaitForCanvas(
        [&](const cWindowPicture& p) {
            const cBox background = FindColour(p, kHealBackground);
            mClipLeft = background.left;
            mClipTop = background.top;
            return background.Width() == kHealClipSide && background.Height() == kHealClipSide &&
                   Blemish(p).count == 144;
        },
        "healing_tracking_xvfb_loaded.png");
    const cBox blemish = Blemish(loaded);
    ASSERT_EQ(blemish.Width(), 12);
    EXPECT_EQ(blemish.left, mClipLeft + kBlemishFirst);
    const int32_t cx = blemish.left + 6, cy = blemish.top + 6;
    EXPECT_EQ(SavedHealing(*run).points, 0);

    // Four clicks around the blemish, then one on the first point: the shape closes and heals it.
    ClickAt(cx - kHalfSide, cy - kHalfSide);
    ClickAt(cx + kHalfSide, cy - kHalfSide);
    ClickAt(cx + kHalfSide, cy + kHalfSide);
    ClickAt(cx - kHalfSide, cy + kHalfSide);
    ClickAt(cx - kHalfSide + 1, cy - kHalfSide + 1);
    Rest();
    const cWindowPicture healed =
        WaitForCanvas([&](const cWindowPicture& p) { return Blemish(p).count == 0; }, "healing_tracking_xvfb_healed.png");
    EXPECT_EQ(healed.At(cx, cy), kHealBackground);
    cHealState state = SavedHealing(*run);
    EXPECT_EQ(state.shapes, 1);
    EXPECT_EQ(state.points, 4);
    EXPECT_EQ(state.editMode, cRSArray::kMovePoints);
    EXPECT_NEAR(state.firstX, cx - kHalfSide - mClipLeft + 0.5, 1.0);
    EXPECT_NEAR(state.firstY, cy - kHalfSide - mClipTop + 0.5, 1.0);
    const double firstX = state.firstX, firstY = state.firstY;

    // The first point dragged past the blemish's middle: its upper left part shows again.
    DragAtEase({cx - kHalfSide, cy - kHalfSide}, {{cx + 10, cy + 10}});
    Rest();
    WaitForCanvas([&](const cWindowPicture& p) { return Blemish(p).count > 20; }, "healing_tracking_xvfb_edited.png");
    state = SavedHealing(*run);
    EXPECT_NEAR(state.firstX, firstX + kHalfSide + 10, 1.0);
    EXPECT_NEAR(state.firstY, firstY + kHalfSide + 10, 1.0);

    // The stack's undo takes the drag back: the blemish is healed again.
    PressKey(XK_F7);
    WaitForCanvas([&](const cWindowPicture& p) { return Blemish(p).count == 0; }, "healing_tracking_xvfb_undone.png");
    state = SavedHealing(*run);
    EXPECT_EQ(state.points, 4);
    EXPECT_NEAR(state.firstX, firstX, 0.01);
    EXPECT_NEAR(state.firstY, firstY, 0.01);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
