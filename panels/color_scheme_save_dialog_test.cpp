// The colour scheme save dialog, run modally on the headless screen with scripted steps: a typed path gets the
// extension "ini" (added, or put in place of another), the save button returns with the result set and the name and
// path entered, and a window closed any other way returns with the result false.
#include "panels/color_scheme_save_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "panels/internal/panel_window.h"
#include "shell/input_queue.h"

namespace {

cRequesterScript gCsScript;
nPlatform::cHeadlessDisplay* gCsDisplay = nullptr;
cPanelColorSchemeSave* gCsDialog = nullptr;
std::vector<std::string> gCsShown;

void RunCsSteps(void*) {
    gCsScript.Run(GetFrontRequester());
}

// Types the text into a field and ends the edit there, as the field reports it.
tRequesterStep CsType(int32_t id, const char* text) {
    return [id, text](cAIRequester* window) {
        cAIRequester::SetStringGadgetText(window, id, Wide(text));
        cAIPointerEvent released;
        released.gadget = id;
        gCsDialog->HandleEvent(window, kEventReleased, &released);
        gCsShown.push_back(Narrow(cAIRequester::GetGadgetText(window, id)));
    };
}

tRequesterStep CsClick(int32_t id) {
    return [id](cAIRequester* window) { QueueGadgetClick(*gCsDisplay, window, id); };
}

class ColorSchemeSaveDialog : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        BeginScriptedRun(gCsScript, mDisplay);
        gCsDisplay = mDisplay;
        gCsShown.clear();
        AddIdleCallback(cCallbackFunctor{RunCsSteps, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunCsSteps, nullptr, nullptr});
        ResetInputQueue();
        gCsDialog = nullptr;
        gCsDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }
    void Run(cPanelColorSchemeSave& dialog, std::vector<tRequesterStep> steps) {
        gCsDialog = &dialog;
        gCsScript.Start(std::move(steps));
        dialog.Run();
        ExpectScriptedRunFinished(gCsScript);
    }
};

TEST_F(ColorSchemeSaveDialog, TypedPathsTakeTheIniExtensionAndSaveReturnsTheEntries) {
    cPanelColorSchemeSave dialog(cWString(u"Dusk"));
    EXPECT_EQ(Narrow(dialog.path.GetExtensionName()), "ini");
    Run(dialog, {CsType(4, "/schemes/night"), CsType(4, "/schemes/night.png"), CsType(2, "Night"), CsClick(7)});
    EXPECT_EQ(gCsShown, (std::vector<std::string>{"/schemes/night.ini", "/schemes/night.ini", "Night"}));
    EXPECT_TRUE(dialog.result);
    EXPECT_EQ(Narrow(dialog.name), "Night");
    EXPECT_EQ(Narrow(dialog.path.GetText()), "/schemes/night.ini");
    EXPECT_EQ(dialog.window, nullptr);
}

TEST_F(ColorSchemeSaveDialog, ClosingOtherwiseThanBySaveLeavesTheResultFalse) {
    const struct {
        const char* how;
        bool byCancel;
    } cases[] = {{"cancel button", true}, {"window deleted", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        cPanelColorSchemeSave dialog(cWString(u"Dusk"));
        const tRequesterStep close =
            c.byCancel ? CsClick(8) : [](cAIRequester* window) { cAIRequester::Delete(window); };
        Run(dialog, {CsType(2, "Other"), close});
        EXPECT_FALSE(dialog.result);
    }
}

} // namespace
