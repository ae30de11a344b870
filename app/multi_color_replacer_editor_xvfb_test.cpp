// The built program on a real X server, driven with XTest input: the effect-stack panel opened by its key holds a
// Multi Color Replacer loaded from a stack file, with one replacer of a grey that the image does not have. Its source
// swatch clicked, a click on the canvas's red half picks red as the source: the swatch in the panel turns red, the
// preview shows the red half in the replacer's green, and the saved stack holds the picked colour. With the filter's
// row selected, the colour probe above the pointer shows the red under it in a box of its own colour between the
// replacer's id and its green destination; over the blue half, which no replacer has, it shows only the labels and
// the blue. The pictures are kept as test artefacts ("test-artefacts/multi_color_replacer_editor_xvfb*.png" in the
// build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/multi_color_replacer_filter.h"
#include "effects/params/parameter_multi_color_replacer.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"

// A namespace of its own: the shared support's names are brought in here only, not into the anonymous namespace
// that the files compiled with this one share.
namespace nMultiColorReplacerEditorXvfbTests {

using namespace nEffectStackXvfbTest;

constexpr uint32_t kProbeGrey = 0x808080;
constexpr uint32_t kProbeGreen = 0x20c020;
// The panels' background in the default scheme: the probe's id, label and arrow boxes.
constexpr uint32_t kProbePanelColour = 0x484848;

// A stack of one Multi Color Replacer whose one replacer turns grey into green.
bool WriteGreyReplacerStack(const std::string& path) {
    cFilterStack stack(cWString(u"file"));
    auto* filter = new nFilterStack::cFSFMultiColorReplacer(&stack);
    nFilterStack::cColorReplacerValue replacer;
    replacer.SetSourceColor(0xff000000u | kProbeGrey);
    replacer.SetDestination(0xff000000u | kProbeGreen);
    nFilterStack::cMultiColorReplacerValue value;
    value.AddColorReplacer(replacer, cWString(u"grey"));
    filter->Replacers()->SetValue(value);
    stack.AddFilter(filter);
    cConfigFile file(PathOf(path));
    file.Clear();
    stack.Save(file, cWString(u"Stack"), PathOf(path));
    return file.Save() == 0;
}

// Runs of one colour along a row of the picture: colour, first and last column.
struct cProbeRun {
    uint32_t colour;
    int32_t from;
    int32_t to;
};

std::vector<cProbeRun> ProbeRowRuns(const cWindowPicture& picture, int32_t y, int32_t from, int32_t to) {
    std::vector<cProbeRun> runs;
    for (int32_t x = std::max(from, 0); x < std::min(to, picture.width); ++x) {
        const uint32_t c = picture.At(x, y);
        if (!runs.empty() && runs.back().colour == c && runs.back().to == x - 1)
            runs.back().to = x;
        else
            runs.push_back({c, x, x});
    }
    return runs;
}

// The colours of the runs at least `least` pixels long, left to right.
std::vector<uint32_t> ProbeWideColours(const std::vector<cProbeRun>& runs, int32_t least) {
    std::vector<uint32_t> colours;
    for (const cProbeRun& run : runs)
        if (run.to - run.from + 1 >= least)
            colours.push_back(run.colour);
    return colours;
}

class MultiColorReplacerEditorXvfb : public cEffectStackXvfbTest {
protected:
    // The replacer list of the panel's stack, as cv_stacksave writes it.
    nFilterStack::cMultiColorReplacerValue PanelReplacers(const cProgramRun& run) {
        const std::string path = mBase + "/readback.ini";
        std::filesystem::remove(path);
        AskByHandOver(run, "cv_stacksave \"" + path + "\"\nanswer=\"saved\"\n");
        RegisterBuiltinFilters();
        cConfigFile file(PathOf(path));
        cFilterStack stack(cWString(u"readback"));
        stack.Load(file, cWString(u"Stack"), PathOf(path), false, true);
        auto* filter =
            stack.FilterCount() == 1 ? dynamic_cast<nFilterStack::cFSFMultiColorReplacer*>(stack.FilterAt(0)) : nullptr;
        return filter != nullptr ? filter->Replacers()->Value() : nFilterStack::cMultiColorReplacerValue();
    }
    // The pointer rests at the image point, moved there twice over (the probe follows every second move).
    cWindowPicture HoverAt(const cPoint& p) {
        const auto [x, y] = Screen(p);
        MoveTo(x + 3, y);
        MoveTo(x, y);
        MoveTo(x + 1, y);
        MoveTo(x, y);
        return Settled(8);
    }
};

TEST_F(MultiColorReplacerEditorXvfb, SourcePickedOnTheCanvasLandsInTheEditorAndTheProbeNamesTheColourAndTheReplacer) {
    const std::string project = WriteMarkedFramesProject(mBase + "/replacer.crvp", 1);
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/replacer.ini";
    ASSERT_TRUE(WriteGreyReplacerStack(stackFile));
    std::unique_ptr<cProgramRun> run;
    Start(&run, project);
    if (!Going())
        return;

    // The panel opens with the stack's row, previewing: the image has no grey, so the canvas stays as it is.
    PressKey(XK_F5);
    AskByHandOver(*run, "cv_stackload \"" + stackFile + "\"\ncv_stackpreview 1\nanswer=\"loaded\"\n");
    cWindowPicture shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            mPanel = Difference(mStart, shown, kToolBarsBottom, mCanvas.top - 10);
            return mPanel.Width() >= 400 && mPanel.Height() >= 120;
        },
        std::chrono::seconds(60)))
        << "no panel " << run->Err();
    ASSERT_EQ(PanelReplacers(*run).Count(), 1);

    // The row selected by a click on its name (the list starts 19 + 20 below the panel's top), so that the canvas
    // talks to its overlay.
    const int32_t listTop = mPanel.top + 19 + 20;
    Click(mPanel.left + 2 + 70, listTop + 12);
    MoveTo(1200, 1000);

    // The grey source swatch, the list rolled down with the wheel until it shows.
    cBox swatch;
    int32_t rolls = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            const cWindowPicture picture = Settled(8);
            swatch = BoxWhere(picture.width, mPanel.top + 20, mPanel.bottom, [&](int32_t x, int32_t y) {
                return x > mPanel.left && x < mPanel.right && picture.At(x, y) == kProbeGrey;
            });
            if (swatch.Width() >= 20 && swatch.Height() >= 10)
                return true;
            if (rolls++ < 12)
                Click(mPanel.left + 100, listTop + 20, 5);
            return false;
        },
        std::chrono::seconds(60)))
        << "the replacer's source swatch shows " << run->Err();
    const cWindowPicture before = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_color_replacer_editor_xvfb_open.png"),
                                             before));

    // Its click starts the pick; a click on the canvas's red half picks red.
    Click(swatch.CentreX(), swatch.CentreY());
    TakeInput(std::chrono::milliseconds(300));
    const cPoint redPoint{160, 260};
    const auto [redX, redY] = Screen(redPoint);
    Click(redX, redY);
    MoveTo(1200, 1000);
    cWindowPicture picked;
    ASSERT_TRUE(WaitFor(
        [&] {
            picked = Settled(8);
            return Near(picked.At(swatch.CentreX(), swatch.CentreY()), kRed);
        },
        std::chrono::seconds(60)))
        << "the swatch shows the picked red " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("multi_color_replacer_editor_xvfb_picked.png"), picked));
    // The preview shows the red half in green, the blue half as it was.
    const auto [blueX, blueY] = Screen({400, 260});
    EXPECT_TRUE(Near(picked.At(redX, redY), kProbeGreen)) << std::hex << picked.At(redX, redY);
    EXPECT_TRUE(Near(picked.At(blueX, blueY), kBlue)) << std::hex << picked.At(blueX, blueY);
    const nFilterStack::cMultiColorReplacerValue value = PanelReplacers(*run);
    ASSERT_EQ(value.Count(), 1);
    EXPECT_EQ(value.At(0)->SourceColor(), 0xff000000u | kRed);
    EXPECT_EQ(value.At(0)->DestinationAt(0), 0xff000000u | kProbeGreen);

    // Over the red half the probe's boxes stand 20 above the pointer: the id and the labels on the panel's colour,
    // the red under the pointer, the arrow, the green destination.
    const cWindowPicture overRed = HoverAt(redPoint);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_color_replacer_editor_xvfb_probe.png"),
                                             overRed));
    const std::vector<uint32_t> matched =
        ProbeWideColours(ProbeRowRuns(overRed, redY - 20 - 3, redX - 150, redX + 300), 6);
    std::vector<uint32_t> expected = {kProbePanelColour, kRed, kProbePanelColour, kProbeGreen};
    std::vector<uint32_t> seen;
    for (uint32_t c : matched)
        if ((c == kProbePanelColour || c == kRed || c == kProbeGreen) && (seen.empty() || seen.back() != c))
            seen.push_back(c);
    // The canvas left and right of the boxes shows green (the preview): only what lies between counts.
    while (!seen.empty() && seen.front() == kProbeGreen)
        seen.erase(seen.begin());
    ASSERT_GE(seen.size(), 4u) << "the probe over red " << run->Err();
    seen.resize(4);
    EXPECT_EQ(seen, expected);
    // The red box holds its values in white.
    int32_t white = 0;
    for (int32_t y = redY - 20 - 55; y < redY - 20; ++y)
        for (int32_t x = redX - 150; x < redX + 300; ++x)
            white += overRed.At(x, y) == 0xffffff ? 1 : 0;
    EXPECT_GT(white, 20);

    // Over the blue half, which no replacer has: the labels and the blue 10 above the pointer, no id, no arrow.
    const cPoint bluePoint{400, 260};
    const cWindowPicture overBlue = HoverAt(bluePoint);
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("multi_color_replacer_editor_xvfb_probe_blue.png"), overBlue));
    // The row within the image (the desktop around it has the panels' colour too).
    const std::vector<uint32_t> plain =
        ProbeWideColours(ProbeRowRuns(overBlue, blueY - 10 - 3, blueX - 150, blueX + 70), 6);
    int32_t panelBoxes = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        panelBoxes += plain[i] == kProbePanelColour && (i == 0 || plain[i - 1] != kProbePanelColour) ? 1 : 0;
    EXPECT_EQ(panelBoxes, 1) << "one label box";
    EXPECT_EQ(std::count(plain.begin(), plain.end(), kProbeGreen), 0);
    EXPECT_NE(std::find(plain.begin(), plain.end(), kBlue), plain.end());
}

} // namespace nMultiColorReplacerEditorXvfbTests
