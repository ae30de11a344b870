// A Tolvex script handed to the headless first instance recolours a line drawing with the Line Colorize Enhanced
// filter: a stack file holding the filter (one colour set, one destination) is loaded into the effect-stack panel by
// cv_stackload and applied to the current frame of the line layer by cv_stackapply. The lines over the paint of the
// layer below take the tone before the paint's own, the rest of the drawing is left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/headless_script_test_support.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/line_colorize_enhanced_filter.h"
#include "effects/params/parameter_line_colorize.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

using namespace nFilterStack;

// The one test here saves a stack file with a single line-colour filter, lets a script load and
// apply it, then compares single pixels of the line layer with the tones expected. The fixture
// paints the two layers, and RunScript turns commands into a script and its printed lines into
// answers. Those lines arrive through the warning hook, which appends them to this global; it is
// emptied in SetUp and again before each script.
std::vector<std::string> gLinePrinted;

// The three tones of one red set, written as 0xAARRGGBB. Their order from dark to light matters,
// because "the tone before" means the preceding entry in the order they are added to the set.
constexpr uint32_t kInkDark = 0xFF600000u, kInkNormal = 0xFFA00000u, kInkLight = 0xFFE04040u;
constexpr uint32_t kInkOtherPaint = 0xFF2080C0u;
constexpr uint32_t kInkLine = 0xFF000000u;
constexpr uint32_t kInkBlueLine = 0xFF0000FFu; // a line colour no destination names

// Packs a pixel into the layout of the constants above, so one comparison covers colour and alpha:
// a=FF, r=A0, g=0, b=0 gives 0xFFA00000, and an empty pixel gives 0. The widening comes before
// each shift because 0xFF << 24 does not fit a signed int.
uint32_t InkPack(cRGBAPixel p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

class LineColorizeScriptTest : public cHeadlessScriptTest {
protected:
    // The current layer holds the lines: a black band across rows 50 to 52 and a blue one across rows 120 to 122. The
    // layer below holds the paint: normal red left of x 100, light red from 100 to 199, another colour beyond.
    void SetUp() override {
        // A fatal assertion only leaves the function it stands in, so the macro is needed to stop
        // here too when the base fixture fails.
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        gLinePrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gLinePrinted.push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        cLayer* ink = clip->mCurrentLayer;
        ASSERT_NE(ink, nullptr);
        ASSERT_TRUE(ink->InsertEmptyFrame(ink->mFirstFrame));
        cRGBABlock lines(clip->mWidth, clip->mHeight);
        // Both bands run the full width, so each crosses all three paint regions and one row can
        // be probed over each of them.
        for (int32_t x = 0; x < clip->mWidth; ++x)
            for (int32_t d = 0; d < 3; ++d) {
                lines.At(x, 50 + d) = ArgbPixel(kInkLine);
                lines.At(x, 120 + d) = ArgbPixel(kInkBlueLine);
            }
        ASSERT_EQ(ink->SetImage(lines, ink->mFirstFrame, nullptr), 1);
        auto* paint = new cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeSequence);
        paint->SetNameNarrow("Paint");
        // The paint layer covers just the frame that holds the lines, so that frame has paint
        // beneath it.
        paint->mFirstFrame = paint->mLastFrame = ink->mFirstFrame;
        cRGBABlock colours(clip->mWidth, clip->mHeight);
        for (int32_t y = 0; y < clip->mHeight; ++y)
            for (int32_t x = 0; x < clip->mWidth; ++x)
                colours.At(x, y) = ArgbPixel(x < 100 ? kInkNormal : x < 200 ? kInkLight : kInkOtherPaint);
        ASSERT_EQ(paint->SetImage(colours, paint->mFirstFrame, nullptr), 1);
        cMultiProject::InsertLayerAfter(clip, ink, paint);
        // The script names its target as CurrentLayer CurrentFrame, so the line layer must be the
        // current one once the paint layer is in.
        SetCurrentLayerAndFrame(ink, ink->mFirstFrame);
        ReloadCurrentImageBuffer();
    }
    void TearDown() override {
        // The hook goes before the base fixture is torn down, so warnings raised from then on no
        // longer land in gLinePrinted.
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        UninstallEffectStackLinks();
        cHeadlessScriptTest::TearDown();
    }

    // Follows each command with a print of its index and result, so command 0 becomes cv_stackopen
    // and then print "0=" result. The file is handed over as a second start would do it, and the
    // returned answers are in printing order.
    std::vector<std::string> RunScript(const std::string& name, const std::vector<std::string>& commands) {
        std::string text;
        for (size_t i = 0; i < commands.size(); ++i)
            text += commands[i] + "\nprint \"" + std::to_string(i) + "=\" result\n";
        const std::string script = mBase + "/" + name + ".tlx";
        EXPECT_TRUE(WriteTestFile(script, text));
        gLinePrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        std::vector<std::string> answers;
        // An empty result prints as "0= " and becomes "". A line without the expected prefix is
        // kept behind a "?", so an extra warning shows up in the failed comparison; it also shifts
        // the later lines, which then get a "?" as well.
        for (size_t i = 0; i < gLinePrinted.size(); ++i) {
            const std::string prefix = std::to_string(i) + "= ";
            answers.push_back(gLinePrinted[i].rfind(prefix, 0) == 0 ? gLinePrinted[i].substr(prefix.size())
                                                                    : "?" + gLinePrinted[i]);
        }
        return answers;
    }
};

TEST_F(LineColorizeScriptTest, AScriptRecoloursTheLinesFromThePaintBelow) {
    cFilterStack stored(cWString(u"stored"));
    auto* filter = new cFSFLineColorizeEnhanced(&stored);
    cLineColorizeEnhancedValue value;
    cColorSetValue reds;
    for (uint32_t tone : {kInkDark, kInkNormal, kInkLight})
        reds.AddColor(tone);
    value.AddColorSet(reds, cWString(u"Reds %d"));
    // Black lines take the tone before the one beneath them: over kInkNormal they become kInkDark,
    // over kInkLight they become kInkNormal. Blue has no destination.
    value.AddDestination(cDestinationValue(kInkLine, kLineToneBefore, 0));
    filter->Setting()->SetValue(value);
    stored.AddFilter(filter);
    EXPECT_EQ(Narrow(RegisteredFilterName(filter->ClassAUID())), "LineColorizeEnhanced");
    const std::string path = mBase + "/lines.stack";
    {
        // The inner scope ends the settings object before the script reads the file from disk.
        const cFilePath file(Wide(path));
        cConfigFile settings(file);
        ASSERT_TRUE(stored.Save(settings, cWString(u"Stack"), file));
        ASSERT_EQ(settings.Save(), 0);
    }
    // cv_stackclear comes before the load so that the stack holds exactly the one stored filter,
    // as the count below requires.
    const std::vector<std::string> answers =
        RunScript("recolour", {"cv_stackopen", "cv_stackclear", "cv_stackload \"" + path + "\"",
                               "cv_stackapply CurrentLayer CurrentFrame"});
    EXPECT_EQ(answers, (std::vector<std::string>{"", "", "", ""}));

    cFilterStack* stack = cStackGUI::Current()->Stack();
    ASSERT_EQ(stack->FilterCount(), 1);
    EXPECT_EQ(Narrow(*stack->FilterAt(0)->Name()), "LineColorizeEnhanced");

    cLayer* layer = GetCurrentProject()->mCurrentLayer;
    cRGBABlock frame(layer->mWidth, layer->mHeight);
    ASSERT_EQ(layer->GetImage(frame, layer->mFirstFrame), 1);
    // The probes touch all three rows of the black band. The zeros check that no paint was copied
    // into the empty parts of the line layer.
    const struct {
        const char* what;
        int32_t x, y;
        uint32_t want;
    } probes[] = {
        {"line over normal paint: the dark tone", 20, 51, kInkDark},
        {"line over light paint: the normal tone", 150, 50, kInkNormal},
        {"line over paint of no set", 250, 52, kInkLine},
        {"a line colour of no destination", 20, 121, kInkBlueLine},
        {"no line", 20, 80, 0u},
        {"no line over light paint", 150, 10, 0u},
    };
    for (const auto& p : probes)
        EXPECT_EQ(InkPack(frame.At(p.x, p.y)), p.want) << p.what;
}

} // namespace
