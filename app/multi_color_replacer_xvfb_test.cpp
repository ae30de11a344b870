// The built program on a real X server, driven with XTest input: the effect-stack panel holds a Multi Color Replacer
// (loaded by a script) whose list turns the clip's red into green, and the canvas preview shows the red half green.
// The filter's button in its row opens the colour pair learning dialog, 779 wide; Escape closes it, and the list and
// the layer are as they were. The pictures are kept as test artefacts
// ("test-artefacts/multi_color_replacer_xvfb*.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/multi_color_replacer_filter.h"
#include "effects/params/parameter_multi_color_replacer.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"

namespace {

using namespace nEffectStackXvfbTest;
using nProgramRunTest::cProgramRun;

constexpr uint32_t kReplacedGreen = 0x20c020;

// A stack of one Multi Color Replacer: the clip's red becomes green.
bool WriteReplacerStack(const std::string& path) {
    cFilterStack stack(cWString(u"stack"));
    auto* replacer = new nFilterStack::cFSFMultiColorReplacer(&stack);
    stack.AddFilter(replacer);
    nFilterStack::cMultiColorReplacerValue list;
    nFilterStack::cColorReplacerValue pair;
    pair.SetSourceColor(0xFF000000u | kRed);
    pair.SetDestination(0xFF000000u | kReplacedGreen);
    list.AddColorReplacer(pair, cWString(u"Red %d"));
    replacer->Replacers()->SetValue(list);
    const cFilePath file(Wide(path));
    cConfigFile settings(file);
    return stack.Save(settings, cWString(u"Stack"), file) && settings.Save() == 0;
}

// The box of the rows and columns of the picture that hold more than `least` pixels of the colour (a window's large
// plain area, without the few pixels of that colour elsewhere).
cBox PlainArea(const cWindowPicture& picture, uint32_t colour, int32_t least) {
    cBox box;
    std::vector<int32_t> columns(size_t(picture.width), 0);
    for (int32_t y = 0; y < picture.height; ++y) {
        int32_t inRow = 0;
        for (int32_t x = 0; x < picture.width; ++x)
            if (picture.At(x, y) == colour) {
                ++inRow;
                ++columns[size_t(x)];
            }
        if (inRow > least) {
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            box.count += inRow;
        }
    }
    for (int32_t x = 0; x < picture.width; ++x)
        if (columns[size_t(x)] > least) {
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
        }
    return box;
}

class MultiColorReplacerXvfb : public cEffectStackXvfbTest {};

TEST_F(MultiColorReplacerXvfb, ThePanelPreviewsTheListAndTheButtonOpensTheLearningDialog) {
    const std::string project = WriteMarkedFramesProject(mBase + "/replacer.crvp", 1);
    const std::string stackFile = mBase + "/replacer.ini";
    ASSERT_TRUE(WriteReplacerStack(stackFile));
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(Start(&run, project));
    if (!Going())
        return;

    PressKey(XK_F5);
    AskByHandOver(*run, "cv_stackload \"" + stackFile + "\"\nanswer=\"loaded\"\n");
    cWindowPicture shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            mPanel = Difference(mStart, shown, kToolBarsBottom, mBlue.top - 10);
            return mPanel.Width() >= 400 && mPanel.Height() >= 120 && FindColour(shown, kReplacedGreen).count > 20000;
        },
        std::chrono::seconds(60)))
        << "no panel with the replaced preview" << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_color_replacer_xvfb_panel.ppm"), shown));
    // The layer itself is still red: the panel only previews.
    EXPECT_EQ(LayerPixels(*run, {{100, 150}}), std::vector<std::string>{"192 32 32 255"});

    // The filter's button: the wide button face in the row below the filter's name (the list starts 19 + 20 below the
    // panel's top, the name row about 20 high).
    constexpr uint32_t kButtonFaceDark = 0x5c5c5c;
    const cBox button = BoxWhere(shown.width, mPanel.top + 80, mPanel.top + 110, [&](int32_t x, int32_t y) {
        return x > mPanel.left + 120 && x < mPanel.left + 400 && shown.At(x, y) == kButtonFaceDark;
    });
    ASSERT_GT(button.Width(), 150) << "the learn button";
    Click(button.CentreX(), button.CentreY());
    MoveTo(1200, 1000);
    // A modal window dims everything behind it: the panel's background colour is then the dialog's alone.
    constexpr uint32_t kInnerBackground = 0x484848;
    cWindowPicture dialog;
    cBox window;
    ASSERT_TRUE(WaitFor(
        [&] {
            dialog = Settled(8);
            window = PlainArea(dialog, kInnerBackground, 200);
            return FindColour(dialog, kReplacedGreen).count == 0 && window.Width() > 700 && window.Height() > 400;
        },
        std::chrono::seconds(60)))
        << "the learning dialog opens " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_color_replacer_xvfb_dialog.ppm"), dialog));
    // 779 x 433 with its frame; no pictures chosen yet.
    EXPECT_NEAR(window.Width(), 779, 12);
    EXPECT_NEAR(window.Height(), 433, 12);

    // Escape closes it without a choice: the panel's preview and the layer are as they were.
    PressKey(XK_Escape);
    cWindowPicture closed;
    ASSERT_TRUE(WaitFor(
        [&] {
            closed = Settled(8);
            return FindColour(closed, kReplacedGreen).count > 20000 &&
                   closed.At(window.CentreX(), window.CentreY()) != kInnerBackground;
        },
        std::chrono::seconds(60)))
        << "the dialog closes " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_color_replacer_xvfb_closed.ppm"), closed));
    EXPECT_GT(FindColour(closed, kReplacedGreen).count, 20000);
    EXPECT_EQ(LayerPixels(*run, {{100, 150}}), std::vector<std::string>{"192 32 32 255"});
}

} // namespace
