// A Tolvex script runs the Auto paint filter on the current frame through the effect-stack panel: a one-filter stack
// file holding a keyed path is loaded and executed, and the airbrush (the current tool) paints the path into the
// frame; the picture beyond the brush's reach of the path stays as it was drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/airbrush_script_test_support.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/auto_paint_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"

namespace {

// Drives stack commands through script files and judges them by two things: the lines the scripts
// print and the pixels left in the layer. SetUp fills the frame with one flat colour and routes
// warnings into a shared list. The test then writes a stack file, runs one script that loads it
// and a second that executes it, and reads the frame back. The printed list is emptied before each
// script, so its entries line up with that script's commands.
constexpr const char* kAutoPaintScriptCommands[] = {"cv_stackopen", "cv_stackclear", "cv_stackload",
                                                    "cv_stackexecute"};
constexpr cRGBAPixel kAutoPaintGround{90, 160, 30, 255};

// Kept at namespace scope because the warning hook is a lambda without captures and can reach no
// fixture member.
std::vector<std::string> gAutoPaintPrinted;

class AutoPaintScriptTest : public cAirbrushScriptTest {
protected:
    void SetUp() override {
        // The base set-up comes first and a fatal failure there ends this one, since the steps
        // below use the current project without checking it.
        ASSERT_NO_FATAL_FAILURE(cAirbrushScriptTest::SetUp());
        InstallEffectStackLinks();
        gAutoPaintPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gAutoPaintPrinted.push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        // With a single colour everywhere, a pixel that later differs from the ground must have
        // been changed after this point.
        mDrawn = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        for (int32_t y = 0; y < clip->mHeight; ++y)
            for (int32_t x = 0; x < clip->mWidth; ++x)
                mDrawn->At(x, y) = kAutoPaintGround;
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->SetImage(*mDrawn, layer->mFirstFrame, nullptr), 1);
        SetCurrentLayerAndFrame(layer, layer->mFirstFrame);
        ReloadCurrentImageBuffer();
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        UninstallEffectStackLinks();
        TearDownDrawing(kAutoPaintScriptCommands);
    }

    // A stack of one Auto paint filter painting its whole path, a straight line across the middle of the clip.
    std::string WriteAutoPaintStack() {
        cFilterStack stack(cWString(u"stack"));
        auto* filter = new nFilterStack::cFSFAutoPaint(&stack);
        stack.AddFilter(filter);
        filter->Mode()->SetValue(2);
        cKeyList* keys = filter->KeyList();
        keys->SetTime(0, false);
        filter->Position()->SetValue(nFilterStack::cPathPoint2D{40.0, 100.0, 0});
        // The toggle makes the position keyed at time 0. At time 10 setting the value is enough to
        // add the second key, which the count of 2 confirms.
        filter->Position()->ToggleKey();
        keys->SetTime(10, false);
        filter->Position()->SetValue(nFilterStack::cPathPoint2D{280.0, 100.0, 0});
        EXPECT_EQ(filter->Position()->KeyCount(), 2);
        const std::string path = mBase + "/AutoPaint.stack";
        const cFilePath file(Wide(path));
        cConfigFile settings(file);
        EXPECT_TRUE(stack.Save(settings, cWString(u"Stack"), file));
        EXPECT_EQ(settings.Save(), 0);
        return path;
    }

    // Follows each command with a print of its index and result, so two commands A and B give: A,
    // print "0=" result, B, print "1=" result. The entry expected for the first is "0= " with
    // nothing after the space, so a command that leaves any result text fails.
    void RunAutoPaintScript(const std::string& name, const std::vector<std::string>& commands) {
        std::string text;
        for (size_t i = 0; i < commands.size(); ++i)
            text += commands[i] + "\nprint \"" + std::to_string(i) + "=\" result\n";
        const std::string script = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        gAutoPaintPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        // The count must match before the loop indexes the list; an extra warning raised by a
        // command would also break it.
        ASSERT_EQ(gAutoPaintPrinted.size(), commands.size()) << text;
        for (size_t i = 0; i < commands.size(); ++i)
            EXPECT_EQ(gAutoPaintPrinted[i], std::to_string(i) + "= ") << commands[i];
    }

    std::unique_ptr<cRGBABlock> mDrawn;
};

TEST_F(AutoPaintScriptTest, TheStackFilePaintsThePathIntoTheFrame) {
    const std::string path = WriteAutoPaintStack();
    const std::string quoted = "\"" + path + "\"";
    ASSERT_NO_FATAL_FAILURE(
        RunAutoPaintScript("load", {"cv_stackopen", "cv_stackclear", "cv_stackload " + quoted}));
    cFilterStack* panelStack = nFilterStack::cStackGUI::Current()->Stack();
    ASSERT_EQ(panelStack->FilterCount(), 1);
    EXPECT_EQ(*panelStack->FilterAt(0)->Name(), cWString(u"AutoPaint"));
    // Clearing first removes the filter the load script left in the panel, so the painting comes
    // from the file named in the execute command.
    ASSERT_NO_FATAL_FAILURE(RunAutoPaintScript("run", {"cv_stackclear", "cv_stackexecute " + quoted}));

    cLayer* layer = GetCurrentProject()->mCurrentLayer;
    cRGBABlock frame(layer->mWidth, layer->mHeight);
    ASSERT_EQ(layer->GetImage(frame, layer->mFirstFrame), 1);
    // The keyed line runs from x 40 to x 280 at y 100, so 44 and 276 lie 4 pixels inside its ends.
    for (const int32_t x : {44, 100, 160, 220, 276}) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(frame.At(x, 100) == kAutoPaintGround) << "on the path";
    }
    // These are the four corners of a 320 by 200 picture and two points 96 pixels above and below
    // the line's middle.
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {319, 0}, {0, 199}, {319, 199}, {160, 4}, {160, 196}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const cRGBAPixel got = frame.At(x, y);
        EXPECT_TRUE(got == kAutoPaintGround) << "away from the path: " << int(got.b) << " " << int(got.g) << " "
                                             << int(got.r) << " " << int(got.a);
    }
}

} // namespace
