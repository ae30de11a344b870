// The built program on a real X server, driven with XTest input: a script opens the effect-stack panel and loads a
// stack of one Advanced keyer showing its matte, with the levels page open. The canvas shows the matte: the grey half
// of the clip, keyed by the default bands, nearly black; the red half white. Dragging the output ramp's first handle
// of the levels editor to the right with the pointer lifts the dark end of the level curve: the canvas shows the grey
// half's matte mid-grey, and the panel's stack, saved by a script, holds the new level. The pictures are kept as test
// artefacts ("test-artefacts/advanced_keyer_levels_xvfb*.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/advanced_keyer_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_histogram.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// A 480 x 300 clip, its left half grey 128 (the default bands key it nearly away: matte 2286 of 65535, shown as 8)
// and its right half red (outside the red band: kept, shown white).
constexpr int32_t kLevelsClipWidth = 480;
constexpr int32_t kLevelsClipHeight = 300;
constexpr uint32_t kLevelsGrey = 0x808080;
constexpr uint32_t kLevelsRed = 0xc02020;
constexpr int32_t kLevelsToolBarsBottom = 50;
// The output view of the levels editor: the ramp in its first rows, the handles' strip in its last eight.
constexpr int32_t kLevelsHandleRow = 20;

struct cRamp {
    int32_t left = -1;
    int32_t top = -1;
    int32_t width = 0;
};

class AdvancedKeyerLevelsXvfb : public cXvfbProgramTest {
protected:
    // Image points of the grey half's lower right part, where the panel, even drawn out downwards, leaves the canvas
    // free.
    std::vector<std::pair<int32_t, int32_t>> GreyPoints() const {
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int32_t y = 200; y < 290; y += 9)
            for (int32_t x = 110; x < 230; x += 9)
                points.push_back({x, y});
        return points;
    }
    std::pair<int32_t, int32_t> Screen(const std::pair<int32_t, int32_t>& p) const {
        return {mRed.right - (kLevelsClipWidth - 1) + p.first, mRed.bottom - (kLevelsClipHeight - 1) + p.second};
    }
    // How many grey points the picture shows as a grey level within low .. high.
    int32_t GreyPointsWithin(const cWindowPicture& picture, int32_t low, int32_t high) const {
        int32_t count = 0;
        for (const auto& p : GreyPoints()) {
            const auto [x, y] = Screen(p);
            const uint32_t c = picture.At(x, y);
            const int32_t r = int32_t(c >> 16 & 0xFF);
            const int32_t g = int32_t(c >> 8 & 0xFF);
            const int32_t b = int32_t(c & 0xFF);
            count += std::abs(r - g) <= 4 && std::abs(g - b) <= 4 && r >= low && r <= high ? 1 : 0;
        }
        return count;
    }
    // The output ramp: the topmost row holding a run of at least 150 grey pixels rising from black to white.
    static cRamp FindRamp(const cWindowPicture& picture, int32_t fromX) {
        for (int32_t y = kLevelsToolBarsBottom; y < picture.height; ++y) {
            int32_t start = -1;
            int32_t previous = -1;
            for (int32_t x = fromX; x < picture.width; ++x) {
                const uint32_t c = picture.At(x, y);
                const int32_t r = int32_t(c >> 16 & 0xFF);
                const bool grey = r == int32_t(c >> 8 & 0xFF) && r == int32_t(c & 0xFF);
                if (grey && start >= 0 && r >= previous && r - previous <= 3) {
                    previous = r;
                    continue;
                }
                if (start >= 0 && x - start >= 150 && previous >= 240)
                    return {start, y, x - start};
                start = grey && r <= 8 ? x : -1;
                previous = r;
            }
            if (start >= 0 && picture.width - start >= 150 && previous >= 240)
                return {start, y, picture.width - start};
        }
        return {};
    }

    // The stack file: one Advanced keyer showing the matte in previews, on its levels page.
    static void WriteKeyerStack(const std::string& path) {
        cFilterStack stack(cWString(u"stack"));
        auto* filter = new nFilterStack::cFSFChromaKeyer(&stack);
        stack.AddFilter(filter);
        filter->Display()->SetValue(nFilterStack::cFSFChromaKeyer::kDisplayMatte);
        filter->Pages()->SetValue(1);
        const cFilePath file(Wide(path));
        cConfigFile settings(file);
        ASSERT_TRUE(stack.Save(settings, cWString(u"Stack"), file));
        ASSERT_EQ(settings.Save(), 0);
    }

    cBox mRed;
};

TEST_F(AdvancedKeyerLevelsXvfb, DraggingALevelsHandleChangesTheMatteOnTheCanvas) {
    const std::string project =
        WriteOneClipProject(mBase + "/halves.crvp", kLevelsClipWidth, kLevelsClipHeight,
                            [](int32_t x, int32_t) { return x < kLevelsClipWidth / 2 ? kLevelsGrey : kLevelsRed; });
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/keyer.stk";
    ASSERT_NO_FATAL_FAILURE(WriteKeyerStack(stackFile));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run, [&] {
        mRed = FindColour(Shoot(), kLevelsRed);
        return mRed.count > 20000;
    })) << run->Err();
    MoveTo(1200, 1000);
    const cWindowPicture start = Settled(8);
    mRed = FindColour(start, kLevelsRed);
    const int32_t count = int32_t(GreyPoints().size());
    ASSERT_EQ(GreyPointsWithin(start, 120, 136), count) << "the canvas shows the grey half";

    // The script opens the panel and loads the stack: the preview shows the matte, the grey half nearly black.
    EXPECT_EQ(AskByHandOver(*run, "cv_stackopen\ncv_stackload \"" + stackFile + "\"\nanswer=\"loaded\"\n"), "loaded");
    cWindowPicture shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            return GreyPointsWithin(shown, 0, 30) == count;
        },
        std::chrono::seconds(60)))
        << "the preview shows the matte" << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("advanced_keyer_levels_xvfb_open.ppm"), shown));
    const cBox opened = Difference(start, shown, kLevelsToolBarsBottom, mRed.top - 10);
    ASSERT_GT(opened.Width(), 300) << "the panel opened";

    // The panel's lower edge dragged down makes room for the levels page.
    Drag({opened.CentreX(), opened.bottom}, {{opened.CentreX(), opened.bottom + 500}}, 10, 40);
    MoveTo(1200, 1000);
    cBox panel;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            panel = Difference(start, shown, kLevelsToolBarsBottom, start.height - 120);
            return panel.Height() > opened.Height() + 300;
        },
        std::chrono::seconds(60)))
        << "the panel grew" << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("advanced_keyer_levels_xvfb_grown.ppm"), shown));
    ASSERT_EQ(GreyPointsWithin(shown, 0, 30), count) << "the grown panel leaves the probed canvas free";

    // The levels editor's output ramp, in the panel; its first handle sits at the ramp's left end (a handle is taken
    // within five pixels of it, past a frame line or two).
    const cRamp ramp = FindRamp(shown, panel.left);
    ASSERT_GE(ramp.left, 0) << "the levels page shows its output ramp";
    const std::pair<int32_t, int32_t> grab{ramp.left + 3, ramp.top + kLevelsHandleRow};
    Drag(grab, {{ramp.left + ramp.width * 3 / 5, grab.second}}, 12, 40);
    MoveTo(1200, 1000);
    cWindowPicture lifted;
    ASSERT_TRUE(WaitFor(
        [&] {
            lifted = Settled(8);
            return GreyPointsWithin(lifted, 100, 160) == count;
        },
        std::chrono::seconds(60)))
        << "the canvas shows the lifted matte" << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("advanced_keyer_levels_xvfb_lifted.ppm"), lifted));

    // The panel's stack, saved by a script, holds the new first output level; the curve's other points stay.
    const std::string saved = mBase + "/lifted.stk";
    EXPECT_EQ(AskByHandOver(*run, "cv_stacksave \"" + saved + "\"\nanswer=\"saved\"\n"), "saved");
    RegisterBuiltinFilters();
    const cFilePath savedPath(Wide(saved));
    cConfigFile settings(savedPath);
    cFilterStack reread(cWString(u"reread"));
    ASSERT_TRUE(reread.Load(settings, cWString(u"Stack"), savedPath, false, true));
    ASSERT_EQ(reread.FilterCount(), 1);
    auto* keyer = dynamic_cast<nFilterStack::cFSFChromaKeyer*>(reread.FilterAt(0));
    ASSERT_NE(keyer, nullptr);
    const cHistogram levels = keyer->Levels()->Value();
    EXPECT_GT(levels.OutputLevel(0), 90);
    EXPECT_EQ(levels.OutputLevel(1), 128);
    EXPECT_EQ(levels.InputLevel(0), 0);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
