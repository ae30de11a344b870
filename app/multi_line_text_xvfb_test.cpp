// The built program on a real X server, driven with XTest input: a script loads a stack of one multi-line text effect
// with two lines, edited on the canvas by typing. The preview shows a frame round each line; a click into the second
// line's frame and typed keys go into that line's text, Tab moves the typing to the other line (wrapping), Enter adds
// an empty line after the last and types into it. The stack is read back through a script's save each time, and the
// typed letters show as more ink on the canvas. The pictures are kept as test artefacts
// ("test-artefacts/multi_line_text_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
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
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_text.h"
#include "effects/text/multi_line_text_filter.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::cCanvasXvfbTest;
using nEffectStackXvfbTest::WriteStackFile;
using nFilterStack::cFSFMultiLineSimpleText;

constexpr int32_t kTypingClipWidth = 480;
constexpr int32_t kTypingClipHeight = 300;
constexpr uint32_t kTypingBackground = 0x304060;
// The frame of a line's editor, and of the one that is typed into or under the pointer (0xRRGGBB).
constexpr uint32_t kLineFrame = 0xff0000;
constexpr uint32_t kEditedFrame = 0xffaa00;
constexpr int32_t kTypingViewLeft = 210;
constexpr int32_t kTypingViewTop = 260;
constexpr int32_t kTypingViewRight = 1240;
constexpr int32_t kTypingViewBottom = 930;

class MultiLineTextXvfb : public cCanvasXvfbTest {
protected:
    static void FillTextStack(cFilterStack* stack) {
        auto* filter = new cFSFMultiLineSimpleText(stack);
        stack->AddFilter(filter);
        const char16_t* texts[2] = {u"AB", u"CD"};
        for (int32_t i = 0; i < 2; ++i) {
            filter->Lines()->CreateItem(nFilterStack::nFSFMultiLineSimpleTextLOCAL::cTextArray::kKindDefault);
            const nFilterStack::cTextLineParameters line = filter->Lines()->Line(i);
            line.text->SetValue(cWString(texts[i]));
            line.font->SetValue(
                nWindowingSystem::cVectorialFontInfo(cWString(u"DejaVu Sans"), nWindowingSystem::kFontCharsetAnsi, 0));
            line.size->SetValue(40);
            line.position->SetValue(nFilterStack::cPathPoint2D{60, 100.0 + 120 * i, 0});
            line.justification->SetValue(nRender8::cEnhancedText::kStart);
        }
        filter->HudEdits()->SetValue(cFSFMultiLineSimpleText::eHudEditsText);
    }

    // The texts of the panel's lines as a script saves them.
    std::vector<std::string> SavedLines(const cProgramRun& run) {
        cFilterStack reread(cWString(u"reread"));
        std::vector<std::string> lines;
        EXPECT_TRUE(StackSavedByScript(run, reread));
        auto* text = reread.FilterCount() == 1 ? dynamic_cast<cFSFMultiLineSimpleText*>(reread.FilterAt(0)) : nullptr;
        EXPECT_NE(text, nullptr);
        if (text != nullptr)
            for (int32_t i = 0; i < text->LineCount(); ++i)
                lines.push_back(Narrow(text->Lines()->Line(i).text->Value()));
        return lines;
    }

    static cBox InView(const cWindowPicture& picture, uint32_t colour, int32_t fromRow, int32_t toRow) {
        return BoxWhere(picture.width, fromRow, std::min(picture.height, toRow), [&](int32_t x, int32_t y) {
            return x >= kTypingViewLeft && x < std::min(picture.width, kTypingViewRight) && picture.At(x, y) == colour;
        });
    }
    // White ink of the lines in the view.
    static int64_t Ink(const cWindowPicture& picture) {
        return InView(picture, 0xffffff, kTypingViewTop, kTypingViewBottom).count;
    }

    // Waits until the test holds on a settled picture; the picture, kept as the artefact.
    cWindowPicture WaitForPicture(const std::function<bool(const cWindowPicture&)>& test, const char* artefact) {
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
};

TEST_F(MultiLineTextXvfb, TypingOnTheCanvasEditsTheLineItIsTypedIn) {
    const std::string project = WriteOneClipProject(mBase + "/titles.crvp", kTypingClipWidth, kTypingClipHeight,
                                                    [](int32_t, int32_t) { return kTypingBackground; });
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/titles.stk";
    ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile, FillTextStack));
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, kTypingBackground, &start);
    if (!Going())
        return;
    LoadStackByScript(*run, stackFile);

    // Two frames, one round each line; the upper one's lower edge lies above the lower one's top.
    cBox upper, lower;
    const cWindowPicture shown = WaitForPicture(
        [&](const cWindowPicture& p) {
            const cBox all = InView(p, kLineFrame, kTypingViewTop, kTypingViewBottom);
            if (all.Empty())
                return false;
            const int32_t middle = all.CentreY();
            upper = InView(p, kLineFrame, kTypingViewTop, middle);
            lower = InView(p, kLineFrame, middle, kTypingViewBottom);
            return !upper.Empty() && !lower.Empty() && upper.bottom < lower.top && Ink(p) > 200;
        },
        "multi_line_text_xvfb_shown.png");
    const int64_t inkBefore = Ink(shown);
    EXPECT_EQ(SavedLines(*run), (std::vector<std::string>{"AB", "CD"}));

    // A click into the lower frame makes that line the one typed into; End, then letters.
    Click(lower.CentreX(), lower.CentreY());
    MoveTo(1200, 1000);
    WaitForPicture(
        [&](const cWindowPicture& p) { return !InView(p, kEditedFrame, lower.top - 2, lower.bottom + 3).Empty(); },
        "multi_line_text_xvfb_clicked.png");
    PressKey(XK_End);
    TypeText("xy");
    const cWindowPicture typed = WaitForPicture([&](const cWindowPicture& p) { return Ink(p) > inkBefore + 100; },
                                                "multi_line_text_xvfb_typed.png");
    EXPECT_EQ(SavedLines(*run), (std::vector<std::string>{"AB", "CDxy"}));

    // Tab on the last line goes round to the first.
    PressKey(XK_Tab);
    PressKey(XK_End);
    TypeText("z");
    WaitForPicture([&](const cWindowPicture& p) { return Ink(p) > Ink(typed) + 50; }, "multi_line_text_xvfb_tab.png");
    EXPECT_EQ(SavedLines(*run), (std::vector<std::string>{"ABz", "CDxy"}));

    // Enter adds an empty line after the last one and types into it.
    PressKey(XK_Return);
    TypeText("new");
    WaitForPicture(
        [&](const cWindowPicture& p) {
            return InView(p, kLineFrame, kTypingViewTop, kTypingViewBottom).count +
                       InView(p, kEditedFrame, kTypingViewTop, kTypingViewBottom).count >
                   0;
        },
        "multi_line_text_xvfb_enter.png");
    std::vector<std::string> lines;
    WaitFor(
        [&] {
            lines = SavedLines(*run);
            return lines.size() == 3;
        },
        std::chrono::seconds(20));
    EXPECT_EQ(lines, (std::vector<std::string>{"ABz", "CDxy", "new"}));
}

} // namespace
