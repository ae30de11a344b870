// The gradient parameters of the effect filters follow the program's pens: a pen colour set by a script command or by
// the colour panel goes through the tool framework's change notice to every live gradient parameter, whose stops bound
// to a pen take the new colour and whose editor hears of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/colour_panel_link_test_support.h"
#include "app/pen_colors.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_gradient.h"
#include "effects/values/gradient.h"
#include "foundation/internal/text_test_support.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "panels/colour/color_panel.h"
#include "script/command_dispatcher.h"

namespace {

class GradientParameterPens : public cColourPanelLinkTest {
protected:
    void SetUp() override {
        cColourPanelLinkTest::SetUp();
        InstallGradientPenColors();
    }
    void ResetPanelSettings() override { nGradient::InstallHooks(nullptr); }
};

// The colour word a gradient stop holds for an opaque pen colour.
uint32_t StopWord(int32_t r, int32_t g, int32_t b) {
    return 0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

TEST_F(GradientParameterPens, APenColourSetByAScriptRebindsTheLiveGradientParameters) {
    nParameterTest::cTestFilter shown;
    nParameterTest::cTestFilter notShown;
    auto* first =
        new nFilterStack::cParameterGradient(&shown, cWString(u"ramp"), cGradient(0), true, 0, 0, cWString(u"Ramp"));
    shown.AddParameter(first);
    auto* second = new nFilterStack::cParameterGradient(&notShown, cWString(u"glow"), cGradient(0), false, 0, 0,
                                                        cWString(u"Glow"));
    notShown.AddParameter(second);
    std::vector<std::string> heard;
    for (auto* parameter : {first, second}) {
        const std::string name = Narrow(parameter->Name());
        parameter->SetChangeCallback(
            [&heard, name](int32_t argument) { heard.push_back(name + ":" + std::to_string(argument)); });
    }

    RunCommandToString(cWString(u"cv_setapen 11 22 33"));
    EXPECT_EQ(GetAPenColor(), Pen(11, 22, 33));
    EXPECT_EQ(heard, (std::vector<std::string>{"ramp:0", "glow:0"}));
    for (auto* parameter : {first, second}) {
        SCOPED_TRACE(Narrow(parameter->Name()));
        const cGradient value = parameter->Value();
        EXPECT_EQ(value.GetColorStop(0).color, StopWord(11, 22, 33));
        EXPECT_EQ(value.GetColorStop(value.ColorStopCount() - 1).color, StopWord(200, 100, 50));
    }

    heard.clear();
    RunCommandToString(cWString(u"cv_setbpen 44 55 66"));
    EXPECT_EQ(heard, (std::vector<std::string>{"ramp:0", "glow:0"}));
    for (auto* parameter : {first, second}) {
        SCOPED_TRACE(Narrow(parameter->Name()));
        const cGradient value = parameter->Value();
        EXPECT_EQ(value.GetColorStop(0).color, StopWord(11, 22, 33));
        EXPECT_EQ(value.GetColorStop(value.ColorStopCount() - 1).color, StopWord(44, 55, 66));
    }

    // The colour panel's swap button swaps the pens: the gradients follow.
    RunActionList("OpenPalettePanel");
    ASSERT_NE(GetColorPickerPanel(), nullptr);
    heard.clear();
    cAIPointerEvent pointer;
    pointer.gadget = kColorPanelSwapButton;
    pointer.buttons = 1;
    GetColorPickerPanel()->SendEvent(201, &pointer);
    EXPECT_EQ(GetAPenColor(), Pen(44, 55, 66));
    EXPECT_FALSE(heard.empty());
    for (auto* parameter : {first, second}) {
        SCOPED_TRACE(Narrow(parameter->Name()));
        const cGradient value = parameter->Value();
        EXPECT_EQ(value.GetColorStop(0).color, StopWord(44, 55, 66));
        EXPECT_EQ(value.GetColorStop(value.ColorStopCount() - 1).color, StopWord(11, 22, 33));
    }
}

} // namespace
