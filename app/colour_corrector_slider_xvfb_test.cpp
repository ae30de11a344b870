// The built program on a real X server, driven with XTest input: a script opens the effect-stack panel and loads a
// stack of one slider colour corrector, whose row shows the master group's bias sliders; the preview shows the clip's
// grey as it is (every slider at 0). Dragging the luminance slider's knob to the right end raises the bias of red,
// green and blue: the canvas shows the grey lightened, and the stack saved by a script holds the slider at its
// maximum. The pictures are kept as test artefacts ("test-artefacts/colour_corrector_slider_xvfb*.png" in the build
// tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/tone_filters.h"
#include "effects/params/parameter_double.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::cCanvasXvfbTest;
using nEffectStackXvfbTest::WriteStackFile;

// A 480 x 300 clip, its left half mid grey and its right half blue (the blue finds the canvas on the screen).
constexpr int32_t kSliderClipWidth = 480;
constexpr int32_t kSliderClipHeight = 300;
constexpr uint32_t kSliderGrey = 0x808080;
constexpr uint32_t kSliderBlue = 0x2020c0;
constexpr int32_t kSliderToolBarsBottom = 50;

class ColourCorrectorSliderXvfb : public cCanvasXvfbTest {
protected:
    // Image points of the grey half's lower part, where no panel of a fresh start covers the canvas.
    std::vector<std::pair<int32_t, int32_t>> GreyPoints() const {
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int32_t y = 200; y < 290; y += 15)
            for (int32_t x = 130; x < 235; x += 15)
                points.push_back({x, y});
        return points;
    }
    std::pair<int32_t, int32_t> Screen(const std::pair<int32_t, int32_t>& p) const {
        return {mCanvas.right - (kSliderClipWidth - 1) + p.first, mCanvas.bottom - (kSliderClipHeight - 1) + p.second};
    }
    // How many of the grey points the picture shows in the colour.
    int32_t GreyPointsIn(const cWindowPicture& picture, uint32_t colour) const {
        int32_t count = 0;
        for (const auto& p : GreyPoints()) {
            const auto [x, y] = Screen(p);
            count += Near(picture.At(x, y), colour) ? 1 : 0;
        }
        return count;
    }

    // The stack file: one colour corrector with every slider at 0.
    static void WriteCorrectorStack(const std::string& path) {
        WriteStackFile(path, [&](cFilterStack* stack) {
            stack->AddFilter(new nFilterStack::cFSFCCorrect(stack));
        });
    }
};

TEST_F(ColourCorrectorSliderXvfb, DraggingTheLuminanceBiasSliderLightensTheCanvas) {
    const std::string project =
        WriteOneClipProject(mBase + "/halves.crvp", kSliderClipWidth, kSliderClipHeight,
                            [](int32_t x, int32_t) { return x < kSliderClipWidth / 2 ? kSliderGrey : kSliderBlue; });
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/corrector.stk";
    ASSERT_NO_FATAL_FAILURE(WriteCorrectorStack(stackFile));
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, kSliderBlue, &start);
    if (!Going())
        return;
    const int32_t count = int32_t(GreyPoints().size());
    ASSERT_EQ(GreyPointsIn(start, kSliderGrey), count);

    // The script opens the panel and loads the stack; with every slider at 0 the grey stays within a level.
    LoadStackByScript(*run, stackFile);
    cWindowPicture shown;
    cBox panel;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            panel = Difference(start, shown, kSliderToolBarsBottom, mCanvas.top - 10);
            return panel.Width() > 400 && panel.Height() > 100;
        },
        std::chrono::seconds(60)))
        << "the panel opened" << run->Err();
    EXPECT_EQ(GreyPointsIn(shown, kSliderGrey), count);

    // The panel's lower edge dragged down makes room for the master group's bias sliders.
    DragAtEase({panel.CentreX(), panel.bottom}, {{panel.CentreX(), panel.bottom + 400}});
    MoveTo(1200, 1000);
    const cWindowPicture opened = Settled(8);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("colour_corrector_slider_xvfb_open.png"), opened));
    ASSERT_EQ(GreyPointsIn(opened, kSliderGrey), count);

    // The luminance slider is the third of the seven: its knob sits in the middle of the track (value 0). Dragged
    // past the track's right end it reaches 1.0, the bias of red, green and blue rises and the grey lightens to what
    // the filter makes of it.
    const int32_t knobX = panel.left + 197;
    const int32_t knobY = panel.top + 181;
    DragAtEase({knobX, knobY}, {{knobX + 200, knobY}});
    MoveTo(1200, 1000);
    nFilterStack::cFSFCCorrect reference(nullptr);
    reference.Slider(0, 0, 2)->SetValue(1.0);
    cRGBABlock grey(1, 1);
    grey.At(0, 0) = ArgbPixel(0xFF000000u | kSliderGrey);
    cFilterRenderContext context(1, 1, 24.0, 1.0, 0, 0, 0, 0, 1.0, true);
    reference.SetTime(0);
    reference.RenderInPlace(&grey, context);
    const cRGBAPixel lightened = grey.At(0, 0);
    const uint32_t lightColour = uint32_t(lightened.r) << 16 | uint32_t(lightened.g) << 8 | lightened.b;
    ASSERT_GT(lightened.r, 180);
    cWindowPicture moved;
    ASSERT_TRUE(
        WaitFor([&] { return GreyPointsIn(moved = Settled(8), lightColour) == count; }, std::chrono::seconds(60)))
        << "the canvas shows the grey lightened" << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("colour_corrector_slider_xvfb_moved.png"), moved));

    // The panel's stack, saved by a script, holds the slider at its maximum and every other one at 0.
    const std::string saved = mBase + "/moved.stk";
    EXPECT_EQ(AskByHandOver(*run, "cv_stacksave \"" + saved + "\"\nanswer=\"saved\"\n"), "saved");
    RegisterBuiltinFilters();
    const cFilePath savedPath(Wide(saved));
    cConfigFile settings(savedPath);
    cFilterStack reread(cWString(u"reread"));
    ASSERT_TRUE(reread.Load(settings, cWString(u"Stack"), savedPath, false, true));
    ASSERT_EQ(reread.FilterCount(), 1);
    auto* corrector = dynamic_cast<nFilterStack::cFSFCCorrect*>(reread.FilterAt(0));
    ASSERT_NE(corrector, nullptr);
    EXPECT_EQ(corrector->Slider(0, 0, 2)->Value(), 1.0);
    EXPECT_EQ(corrector->Slider(0, 0, 3)->Value(), 0.0);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
