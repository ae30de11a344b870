// The built program on a real X server, driven with XTest input: a script loads stacks into a tall effect-stack
// panel. The Key framer's width and height sit four groups deep: their value fields show as wide as the fields of
// the first level, and a value typed into them reaches the filter. The Time code filter's font rows show the family,
// style and script of the default font it draws with. A stop added in the gradient panel of Perlin Noise's animated
// gradient shows on the canvas at once. The pictures are kept as test artefacts
// ("test-artefacts/effect_stack_nested_editors_xvfb_*.png" in the build tree).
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
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/perlin_noise_filter.h"
#include "effects/filters/time_code_filter.h"
#include "effects/motion/key_framer_filter.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/values/gradient.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::cCanvasXvfbTest;
using nEffectStackXvfbTest::kFieldColour;
using nEffectStackXvfbTest::WriteStackFile;

constexpr uint32_t kNestedBackground = 0x406080;
// The panel's place and size (units): tall enough for every line of the Key framer's first page.
constexpr int32_t kNestedPanelX = 60;
constexpr int32_t kNestedPanelY = 60;
constexpr int32_t kNestedPanelWidth = 477;
constexpr int32_t kNestedPanelHeight = 900;

// The font rows' fields are filled with this colour.
constexpr uint32_t kChoiceFieldColour = 0x5c5c5c;
// A row of the panel's list in pixels.
constexpr int32_t kNestedRowPitch = 19;

class EffectStackNestedEditorsXvfb : public cCanvasXvfbTest {
protected:
    // The program on a flat clip; a script opens the tall panel and loads the stack `fill` makes. The settled picture
    // with the stack's rows (the panel's box in mPanel); check Going() after it.
    cWindowPicture StartWithStack(std::unique_ptr<cProgramRun>* run, const std::function<void(cFilterStack*)>& fill) {
        const std::string project =
            WriteOneClipProject(mBase + "/flat.crvp", 320, 200, [](int32_t, int32_t) { return kNestedBackground; });
        EXPECT_TRUE(std::filesystem::exists(project));
        const std::string stackFile = mBase + "/nested.stk";
        WriteStackFile(stackFile, fill);
        cWindowPicture start;
        LaunchOnCanvas(run, project, kNestedBackground, &start,
                       "Room=Room1\n[Room1]\nFilterStackGUI-WinX=" + std::to_string(kNestedPanelX) +
                           "\nFilterStackGUI-WinY=" + std::to_string(kNestedPanelY) +
                           "\nFilterStackGUI-WinW=" + std::to_string(kNestedPanelWidth) +
                           "\nFilterStackGUI-WinH=" + std::to_string(kNestedPanelHeight) + "\n");
        if (!Going())
            return start;
        LoadStackByScript(**run, stackFile);
        cWindowPicture shown;
        EXPECT_TRUE(WaitFor(
            [&] {
                shown = Settled(8);
                // Only the panel's columns: the preview changes the canvas beside it.
                mPanel = BoxWhere(
                    shown.width, nEffectStackXvfbTest::kToolBarsBottom, shown.height, [&](int32_t x, int32_t y) {
                        return x < kNestedPanelX + kNestedPanelWidth + 8 && start.At(x, y) != shown.At(x, y);
                    });
                return mPanel.Height() > 400 && !LowestField(shown).Empty();
            },
            std::chrono::seconds(60)))
            << "the panel shows the stack" << (*run)->Err();
        return shown;
    }

    // The pixels of the field colour in the panel's list (its strip and its bottom lines left out) in the rows.
    cBox FieldPixels(const cWindowPicture& picture, int32_t top, int32_t bottom) const {
        return BoxWhere(picture.width, std::max(top, mPanel.top + 40), std::min(bottom, mPanel.bottom - 80),
                        [&](int32_t x, int32_t y) {
                            return x >= mPanel.left && x <= mPanel.right && picture.At(x, y) == kFieldColour;
                        });
    }
    // The lowest value field of the list.
    cBox LowestField(const cWindowPicture& picture) const {
        const cBox all = FieldPixels(picture, 0, picture.height);
        return all.Empty() ? all : FieldPixels(picture, all.bottom - 14, all.bottom + 1);
    }

    // The field of the row `rows` above the field's, clicked and given the digits, ended with Return.
    void TypeInRowAbove(const cBox& field, int32_t rows, const std::string& digits) const {
        const int32_t y = field.CentreY() - rows * kNestedRowPitch;
        Click(field.left + 12, y);
        PressKey(XK_End);
        for (int i = 0; i < 6; ++i)
            PressKey(XK_BackSpace);
        TypeText(digits);
        PressKey(XK_Return);
        MoveTo(1200, 1000);
        TakeInput(std::chrono::milliseconds(300));
    }

    cBox mPanel;
};

TEST_F(EffectStackNestedEditorsXvfb, TheKeyFramersWidthAndHeightFourGroupsDeepShowTheirFieldsAndTakeTypedValues) {
    std::unique_ptr<cProgramRun> run;
    const cWindowPicture shown =
        StartWithStack(&run, [](cFilterStack* stack) { stack->AddFilter(new nFilterStack::cFSFKeyFramer(stack)); });
    if (!Going())
        return;
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("effect_stack_nested_editors_xvfb_key_framer.png"), shown));
    // The placement page ends with Width and Height (in the free size's group of the size mode's group of the page
    // of the pages' group) and Jitter (on the page itself).
    const cBox jitter = LowestField(shown);
    ASSERT_GE(jitter.Width(), 40) << run->Err();
    for (const int32_t rows : {1, 2}) {
        const cBox field =
            FieldPixels(shown, jitter.top - rows * kNestedRowPitch, jitter.bottom + 1 - rows * kNestedRowPitch);
        EXPECT_GE(field.Width(), jitter.Width() - 2) << (rows == 2 ? "Width" : "Height") << "'s field";
        EXPECT_EQ(field.left, jitter.left) << (rows == 2 ? "Width" : "Height") << "'s field";
    }

    TypeInRowAbove(jitter, 2, "50");
    TypeInRowAbove(jitter, 1, "75");
    const cWindowPicture typed = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("effect_stack_nested_editors_xvfb_key_framer_typed.png"), typed));
    cFilterStack reread(cWString(u"reread"));
    ASSERT_TRUE(StackSavedByScript(*run, reread));
    auto* framer = reread.FilterCount() == 1 ? dynamic_cast<nFilterStack::cFSFKeyFramer*>(reread.FilterAt(0)) : nullptr;
    ASSERT_NE(framer, nullptr);
    EXPECT_DOUBLE_EQ(framer->Width()->Value(), 50);
    EXPECT_DOUBLE_EQ(framer->Height()->Value(), 75);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(EffectStackNestedEditorsXvfb, TheTimeCodesFontRowsShowTheDefaultFontsFamilyStyleAndScript) {
    std::unique_ptr<cProgramRun> run;
    const cWindowPicture shown = StartWithStack(
        &run, [](cFilterStack* stack) { stack->AddFilter(new nFilterStack::cFSFTimeCodeGenerator(stack)); });
    if (!Going())
        return;
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("effect_stack_nested_editors_xvfb_time_code.png"), shown));
    // The wide choice fields, top to bottom: the number's kind, then the font's family, style and script.
    struct cBand {
        int32_t top;
        int32_t bottom;
        int32_t left;
        int32_t right;
    };
    std::vector<cBand> bands;
    for (int32_t y = mPanel.top + 40; y < mPanel.bottom - 80; ++y) {
        int32_t left = -1;
        int32_t right = -1;
        int32_t count = 0;
        for (int32_t x = mPanel.left; x <= mPanel.right; ++x)
            if (shown.At(x, y) == kChoiceFieldColour) {
                left = left < 0 ? x : left;
                right = x;
                ++count;
            }
        if (count < 150)
            continue;
        if (!bands.empty() && bands.back().bottom == y - 1)
            bands.back().bottom = y;
        else
            bands.push_back({y, y, left, right});
    }
    ASSERT_GE(bands.size(), 4u) << run->Err();
    const char* const names[] = {"family", "style", "script"};
    for (size_t i = 0; i < 3; ++i) {
        const cBand& band = bands[i + 1];
        // The lettering: light pixels left of the field's popup mark.
        int32_t ink = 0;
        for (int32_t y = band.top; y <= band.bottom; ++y)
            for (int32_t x = band.left + 2; x < band.right - 20; ++x)
                ink += (shown.At(x, y) & 0xff) >= 0xa0 ? 1 : 0;
        EXPECT_GE(ink, 20) << "the font's " << names[i] << " shows";
    }
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(EffectStackNestedEditorsXvfb, AStopAddedToPerlinNoisesGradientShowsInThePreviewAtOnce) {
    std::unique_ptr<cProgramRun> run;
    // The gradient from red to blue (its preset 4): the swatch and the gradient panel's preview start with pure red.
    const cWindowPicture shown = StartWithStack(&run, [](cFilterStack* stack) {
        auto* noise = new nFilterStack::cFSFPerlinNoise(stack);
        stack->AddFilter(noise);
        noise->Mode()->SetValue(nFilterStack::cFSFPerlinNoise::kModeGradient);
        noise->Gradient()->SetValue(cGradient(4));
    });
    if (!Going())
        return;
    const auto red = [&](const cWindowPicture& picture, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return BoxWhere(picture.width, top, bottom,
                        [&](int32_t x, int32_t y) { return x >= left && x <= right && picture.At(x, y) == 0xff0000; });
    };
    const cBox swatch = red(shown, mPanel.left, mPanel.top + 40, mPanel.right, mPanel.bottom - 80);
    ASSERT_FALSE(swatch.Empty()) << "the gradient's swatch" << run->Err();
    // The canvas right of the panel, which the noise covers.
    const cBox canvas{std::max(mCanvas.left, mPanel.right + 10), mCanvas.top, mCanvas.right, mCanvas.bottom, 1};
    ASSERT_GT(canvas.Width(), 100);
    Click(swatch.left + 10, swatch.top + 4);
    MoveTo(1200, 1000);
    cWindowPicture opened;
    cBox preview;
    const bool open = WaitFor(
        [&] {
            opened = Settled(8);
            const cBox window = Difference(shown, opened, nEffectStackXvfbTest::kToolBarsBottom, opened.height);
            preview = window.Empty() ? window : red(opened, window.left, window.top, window.right, window.bottom);
            // Red from the preview's first inner pixel down to the panel's A pen swatch.
            return !preview.Empty() && preview.Height() > 60;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("effect_stack_nested_editors_xvfb_gradient_panel.png"), opened));
    ASSERT_TRUE(open) << "the gradient panel opens" << run->Err();

    // A click half way along the colour strip's stop band (99 units below the window's top, which lies 80 units
    // above the preview's first inner pixel; the band 25 units into the strip) adds a stop of the A pen's colour.
    Click(preview.left + 142, preview.top - 81 + 99 + 33);
    MoveTo(1200, 1000);
    cWindowPicture edited;
    const bool changed = WaitFor(
        [&] {
            edited = Settled(8);
            return ChangedPixels(opened, edited, canvas, canvas.top, canvas.bottom) >
                   canvas.Width() * canvas.Height() / 10;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("effect_stack_nested_editors_xvfb_gradient_edited.png"), edited));
    EXPECT_TRUE(changed) << "the preview shows the gradient with its new stop" << run->Err();
    cFilterStack reread(cWString(u"reread"));
    ASSERT_TRUE(StackSavedByScript(*run, reread));
    auto* noise =
        reread.FilterCount() == 1 ? dynamic_cast<nFilterStack::cFSFPerlinNoise*>(reread.FilterAt(0)) : nullptr;
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->Gradient()->Value().ColorStopCount(), 3);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
