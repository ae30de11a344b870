// The built program on a real X server, driven with XTest input: the effect-stack panel holds a Multi Color Replacer
// (loaded by a script) whose list turns the clip's red into green, and the canvas preview shows the red half green.
// The filter's button in its row opens the colour pair learning dialog, 779 wide; Escape closes it, and the list and
// the layer are as they were. A second run chooses a before and an after picture in the dialog's file choosers and
// confirms: the learned pairs replace the list, and the preview shows the repainted colour. The pictures are kept as
// test artefacts
// ("test-artefacts/multi_color_replacer_xvfb*.png" in the build tree).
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
#include "formats/codecs/png_file.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"

// A namespace of its own: the shared support's names are brought in here only, not into the anonymous namespace
// that the files compiled with this one share.
namespace nMultiColorReplacerXvfbTests {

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
            mPanel = Difference(mStart, shown, kToolBarsBottom, mCanvas.top - 10);
            return mPanel.Width() >= 400 && mPanel.Height() >= 120 && FindColour(shown, kReplacedGreen).count > 20000;
        },
        std::chrono::seconds(60)))
        << "no panel with the replaced preview" << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_color_replacer_xvfb_panel.png"), shown));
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
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_color_replacer_xvfb_dialog.png"), dialog));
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
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_color_replacer_xvfb_closed.png"), closed));
    EXPECT_GT(FindColour(closed, kReplacedGreen).count, 20000);
    EXPECT_EQ(LayerPixels(*run, {{100, 150}}), std::vector<std::string>{"192 32 32 255"});
}

// A picture of the clip's two colours, or of the colours they were repainted in, four pixels by two.
bool WriteLearnPicture(const std::string& path, uint32_t left, uint32_t right) {
    cRGBABlock picture(4, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            picture.At(x, y) = ArgbPixel(0xFF000000u | (x < 2 ? left : right));
    return SavePng24(cFilePath(Wide(path)), &picture, -1) == 1;
}

// The button's dialog learns from a before and an after picture chosen in the file chooser: the red that became yellow
// replaces the list that turned it green, the preview shows yellow, and the stack the panel saves holds the two pairs.
TEST_F(MultiColorReplacerXvfb, TheDialogLearnsFromTwoChosenPicturesAndOkReplacesTheList) {
    constexpr uint32_t kYellow = 0xc0c020;
    constexpr uint32_t kInnerBackground = 0x484848;
    constexpr uint32_t kButtonFaceDark = 0x5c5c5c;
    const std::string project = WriteMarkedFramesProject(mBase + "/learn.crvp", 1);
    const std::string stackFile = mBase + "/learn.ini";
    const std::string before = mBase + "/before.png";
    const std::string after = mBase + "/after.png";
    ASSERT_TRUE(WriteReplacerStack(stackFile));
    ASSERT_TRUE(WriteLearnPicture(before, kRed, kBlue));
    ASSERT_TRUE(WriteLearnPicture(after, kYellow, kBlue));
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
            mPanel = Difference(mStart, shown, kToolBarsBottom, mCanvas.top - 10);
            return mPanel.Width() >= 400 && mPanel.Height() >= 120 && FindColour(shown, kReplacedGreen).count > 20000;
        },
        std::chrono::seconds(60)))
        << "no panel with the replaced preview" << run->Err();
    const cBox button = BoxWhere(shown.width, mPanel.top + 80, mPanel.top + 110, [&](int32_t x, int32_t y) {
        return x > mPanel.left + 120 && x < mPanel.left + 400 && shown.At(x, y) == kButtonFaceDark;
    });
    ASSERT_GT(button.Width(), 150) << "the learn button";
    Click(button.CentreX(), button.CentreY());
    MoveTo(1200, 1000);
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

    // Each picture: its button in the first row, the chooser's name field takes the typed path, Enter chooses it; the
    // preview shows it at once (red on the left, the after picture's yellow on the right).
    struct cChoice {
        int32_t x;
        const std::string& path;
        uint32_t shows;
    };
    const cChoice choices[] = {{window.left + 60, before, kRed}, {window.right - 60, after, kYellow}};
    cWindowPicture chosen = dialog;
    for (const cChoice& choice : choices) {
        Click(choice.x, window.top + 8);
        MoveTo(1200, 1000);
        cWindowPicture chooser;
        ASSERT_TRUE(WaitFor(
            [&] {
                chooser = Settled(8);
                return Difference(chosen, chooser, 0, chooser.height).count > 10000;
            },
            std::chrono::seconds(60)))
            << "the file chooser opens " << run->Err();
        TypeText(choice.path);
        PressKey(XK_Return);
        ASSERT_TRUE(WaitFor(
            [&] {
                chosen = Settled(8);
                return FindColour(chosen, choice.shows).count > 5000;
            },
            std::chrono::seconds(60)))
            << "the preview shows " << choice.path << run->Err();
    }
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_color_replacer_xvfb_learn.png"), chosen));
    // The pair gives replacers: the information rows make the window 42 higher.
    const cBox grown = PlainArea(chosen, kInnerBackground, 200);
    EXPECT_NEAR(grown.Height() - window.Height(), 42, 4);

    // OK, the last row's left button, applies and closes: the preview shows yellow where the list showed green.
    Click(grown.left + 30, grown.bottom - 9);
    MoveTo(1200, 1000);
    cWindowPicture learned;
    const bool shows = WaitFor(
        [&] {
            learned = Settled(8);
            return FindColour(learned, kYellow).count > 20000 && FindColour(learned, kReplacedGreen).count == 0;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_color_replacer_xvfb_learned.png"), learned));
    ASSERT_TRUE(shows) << "the preview shows the learned list " << run->Err();
    EXPECT_EQ(LayerPixels(*run, {{100, 150}}), std::vector<std::string>{"192 32 32 255"});

    // The panel's stack holds the learned pairs, numbered after the replacer they replaced.
    const std::string saved = mBase + "/saved.ini";
    AskByHandOver(*run, "cv_stacksave \"" + saved + "\"\nanswer=\"saved\"\n");
    const std::string text = ReadTestFile(saved);
    for (const char* line :
         {"_multicolorreplacer_count=2", "_multicolorreplacer_lastid=3",
          "_multicolorreplacer_colorreplacer0_srccolor=192 32 32 255",
          "_multicolorreplacer_colorreplacer0_dstcolor0=192 192 32 255",
          "_multicolorreplacer_colorreplacer1_srccolor=32 32 192 255", "_multicolorreplacer_colorreplacer1_id=3"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

} // namespace nMultiColorReplacerXvfbTests
