// The built program on a real X server: a script opens the effect-stack panel and loads a stack of one Easy chroma
// keyer set to the green of the picture's left half. The panel's preview shows what the keyer's display mode asks:
// the matte (the green keyed out shows black), the untouched source (green again), or the keyed result (the green
// gone). The pictures are kept as test artefacts ("test-artefacts/easy_keyer_preview_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/easy_keyer_filters.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_color.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// A 480 x 300 clip, its left half green (hue a third of the turn, saturation one half) and its right half red.
constexpr int32_t kKeyerClipWidth = 480;
constexpr int32_t kKeyerClipHeight = 300;
constexpr uint32_t kKeyerGreen = 0x40c040;
constexpr uint32_t kKeyerRed = 0xc02020;

class EasyKeyerPreviewXvfb : public cXvfbProgramTest {
protected:
    // Image points of the green half's lower part, where no panel of a fresh start covers the canvas.
    std::vector<std::pair<int32_t, int32_t>> GreenPoints() const {
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int32_t y = 200; y < 290; y += 9)
            for (int32_t x = 130; x < 235; x += 9)
                points.push_back({x, y});
        return points;
    }
    // How many of the green points the picture shows in the colour.
    int32_t Showing(const cWindowPicture& picture, const std::function<bool(uint32_t)>& is) const {
        int32_t n = 0;
        for (const auto& [x, y] : GreenPoints())
            n += is(picture.At(mRed.right - (kKeyerClipWidth - 1) + x, mRed.bottom - (kKeyerClipHeight - 1) + y));
        return n;
    }

    // The stack file: one Easy chroma keyer on the green, showing the display mode in the panel's preview.
    static void WriteKeyerStack(const std::string& path, int32_t display) {
        cFilterStack stack(cWString(u"stack"));
        auto* keyer = new nFilterStack::cFSFEasyChromaKeyer(&stack);
        stack.AddFilter(keyer);
        keyer->Hue()->SetValue(cColorChannelRange{0.23, 0.32, 0.35, 0.43, true});
        keyer->Display()->SetValue(display);
        const cFilePath file(Wide(path));
        cConfigFile settings(file);
        ASSERT_TRUE(stack.Save(settings, cWString(u"Stack"), file));
        ASSERT_EQ(settings.Save(), 0);
    }

    cBox mRed;
};

TEST_F(EasyKeyerPreviewXvfb, ThePreviewShowsTheMatteTheSourceOrTheKeyedResult) {
    const std::string project =
        WriteOneClipProject(mBase + "/halves.crvp", kKeyerClipWidth, kKeyerClipHeight,
                            [](int32_t x, int32_t) { return x < kKeyerClipWidth / 2 ? kKeyerGreen : kKeyerRed; });
    ASSERT_TRUE(std::filesystem::exists(project));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run, [&] {
        mRed = FindColour(Shoot(), kKeyerRed);
        return mRed.count > 20000;
    })) << run->Err();
    MoveTo(1200, 1000);
    const cWindowPicture start = Settled(8);
    mRed = FindColour(start, kKeyerRed);
    const int32_t count = int32_t(GreenPoints().size());
    const auto green = [](uint32_t p) { return Near(p, kKeyerGreen); };
    const auto black = [](uint32_t p) { return Near(p, 0x000000); };
    ASSERT_EQ(Showing(start, green), count);

    const struct {
        const char* name;
        int32_t display;
        std::function<bool(uint32_t)> shows;
    } steps[] = {
        {"matte", 2, black},
        {"source", 1, green},
        {"result", 0, [](uint32_t p) { return !Near(p, kKeyerGreen) && !Near(p, 0x000000); }},
    };
    bool opened = false;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string stackFile = mBase + "/keyer_" + step.name + ".stk";
        ASSERT_NO_FATAL_FAILURE(WriteKeyerStack(stackFile, step.display));
        const std::string script =
            std::string(opened ? "" : "cv_stackopen\n") + "cv_stackload \"" + stackFile + "\"\nanswer=\"loaded\"\n";
        opened = true;
        EXPECT_EQ(AskByHandOver(*run, script), "loaded");
        cWindowPicture shown;
        EXPECT_TRUE(WaitFor(
            [&] {
                shown = Settled(8);
                return Showing(shown, step.shows) == count;
            },
            std::chrono::seconds(60)))
            << "the preview shows the " << step.name << run->Err();
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath(std::string("easy_keyer_preview_xvfb_") + step.name + ".png"), shown));
    }
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
