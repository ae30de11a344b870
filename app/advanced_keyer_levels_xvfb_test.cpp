// The built program on a real X server, driven with XTest input: a script opens the effect-stack panel and loads a
// stack of one Advanced keyer showing its matte, with the levels page open. The canvas shows the matte: the grey half
// of the clip, keyed by the default bands, nearly black; the red half white. Dragging the output ramp's first handle
// of the levels editor to the right with the pointer lifts the dark end of the level curve: the canvas shows the grey
// half's matte mid-grey, and the panel's stack, saved by a script, holds the new level. With the keying page open
// instead, the grown panel shows the three band editors. The pictures are kept as test artefacts
// ("test-artefacts/advanced_keyer_levels_xvfb*.png" in the build tree).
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

#include "app/internal/effect_stack_xvfb_test_support.h"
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
using nEffectStackXvfbTest::cCanvasXvfbTest;
using nEffectStackXvfbTest::WriteStackFile;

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

class AdvancedKeyerLevelsXvfb : public cCanvasXvfbTest {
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
        return {mCanvas.right - (kLevelsClipWidth - 1) + p.first, mCanvas.bottom - (kLevelsClipHeight - 1) + p.second};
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
    // The output ramp of the levels editor: the topmost row holding a run of at least 150 grey pixels rising from
    // black to white.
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

    // The stack file: one Advanced keyer showing the matte in previews, on the page (0 keying, 1 levels).
    static void WriteKeyerStack(const std::string& path, int32_t page) {
        WriteStackFile(path, [&](cFilterStack* stack) {
            auto* filter = new nFilterStack::cFSFChromaKeyer(stack);
            stack->AddFilter(filter);
            filter->Display()->SetValue(nFilterStack::cFSFChromaKeyer::kDisplayMatte);
            filter->Pages()->SetValue(page);
        });
    }

    // The program started on the clip, the stack loaded by a script with the page open, the canvas showing the matte
    // and the panel's lower edge drawn down: mStart before the panel, mShown after, mPanel its area.
    void StartWithThePanelGrown(std::unique_ptr<cProgramRun>* run, int32_t page) {
        const std::string project =
            WriteOneClipProject(mBase + "/halves.crvp", kLevelsClipWidth, kLevelsClipHeight,
                                [](int32_t x, int32_t) { return x < kLevelsClipWidth / 2 ? kLevelsGrey : kLevelsRed; });
        ASSERT_TRUE(std::filesystem::exists(project));
        const std::string stackFile = mBase + "/keyer.stk";
        ASSERT_NO_FATAL_FAILURE(WriteKeyerStack(stackFile, page));
        LaunchOnCanvas(run, project, kLevelsRed, &mStart);
        if (!Going())
            return;
        mCount = int32_t(GreyPoints().size());
        ASSERT_EQ(GreyPointsWithin(mStart, 120, 136), mCount) << "the canvas shows the grey half";

        // The script opens the panel and loads the stack: the preview shows the matte, the grey half nearly black.
        LoadStackByScript(**run, stackFile);
        ASSERT_TRUE(WaitFor(
            [&] {
                mShown = Settled(8);
                return GreyPointsWithin(mShown, 0, 30) == mCount;
            },
            std::chrono::seconds(60)))
            << "the preview shows the matte" << (*run)->Err();
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath("advanced_keyer_levels_xvfb_open_" + std::to_string(page) + ".png"), mShown));
        const cBox opened = Difference(mStart, mShown, kLevelsToolBarsBottom, mCanvas.top - 10);
        ASSERT_GT(opened.Width(), 300) << "the panel opened";

        // The panel's lower edge dragged down makes room for the page.
        DragAtEase({opened.CentreX(), opened.bottom}, {{opened.CentreX(), opened.bottom + 500}});
        MoveTo(1200, 1000);
        ASSERT_TRUE(WaitFor(
            [&] {
                mShown = Settled(8);
                mPanel = Difference(mStart, mShown, kLevelsToolBarsBottom, mStart.height - 120);
                return mPanel.Height() > opened.Height() + 300;
            },
            std::chrono::seconds(60)))
            << "the panel grew" << (*run)->Err();
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath("advanced_keyer_levels_xvfb_grown_" + std::to_string(page) + ".png"), mShown));
        ASSERT_EQ(GreyPointsWithin(mShown, 0, 30), mCount) << "the grown panel leaves the probed canvas free";
    }

    cWindowPicture mStart;
    cWindowPicture mShown;
    cBox mPanel;
    int32_t mCount = 0;
};

TEST_F(AdvancedKeyerLevelsXvfb, DraggingALevelsHandleChangesTheMatteOnTheCanvas) {
    std::unique_ptr<cProgramRun> run;
    StartWithThePanelGrown(&run, 1);
    if (!Going())
        return;
    const cWindowPicture& shown = mShown;
    const cBox& panel = mPanel;
    const int32_t count = mCount;

    // The levels editor's output ramp, in the panel; its first handle sits at the ramp's left end (a handle is taken
    // within five pixels of it, past a frame line or two).
    const cRamp ramp = FindRamp(shown, panel.left);
    ASSERT_GE(ramp.left, 0) << "the levels page shows its output ramp";
    const std::pair<int32_t, int32_t> grab{ramp.left + 3, ramp.top + kLevelsHandleRow};
    DragAtEase(grab, {{ramp.left + ramp.width * 3 / 5, grab.second}});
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
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("advanced_keyer_levels_xvfb_lifted.png"), lifted));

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

// The keying page grown into view: its RGB bands' editors show their ramps (the red band's red one), and the panel's
// new size reaches those editors without disturbing them: the program keeps its window and the canvas its matte.
TEST_F(AdvancedKeyerLevelsXvfb, TheKeyingPageShowsItsBandEditorsInTheGrownPanel) {
    std::unique_ptr<cProgramRun> run;
    StartWithThePanelGrown(&run, 0);
    if (!Going())
        return;
    // The three ramps: pixels of one strong primary each, in the panel.
    int32_t primaries[3] = {0, 0, 0};
    for (int32_t y = mPanel.top; y <= mPanel.bottom; ++y)
        for (int32_t x = mPanel.left; x <= mPanel.right; ++x) {
            const uint32_t c = mShown.At(x, y);
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t own = int32_t(c >> (16 - 8 * k) & 0xFF);
                const int32_t others = int32_t(c >> 16 & 0xFF) + int32_t(c >> 8 & 0xFF) + int32_t(c & 0xFF) - own;
                primaries[k] += own > 120 && others < 30 ? 1 : 0;
            }
        }
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_GT(primaries[k], 1000) << "the ramp of band " << k;
    EXPECT_EQ(FindRamp(mShown, mPanel.left).left, -1) << "the levels page is not shown";
    const cWindowPicture later = Settled(8);
    EXPECT_EQ(GreyPointsWithin(later, 0, 30), mCount);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
