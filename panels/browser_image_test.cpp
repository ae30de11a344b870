// The image source chooser, run modally on the headless screen with scripted clicks: the two-source variant starts on
// the file (the library of images is not there yet), the browse button takes the chooser's file, the alpha field's
// menu changes the mode, confirming returns the file; switching to the library shows the notice in the grid's place
// at the library's height; closing leaves nothing chosen and the caller's identifier as it was.
#include "panels/browser_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/localisation.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "shell/input_queue.h"
#include "shell/unattended_run.h"

namespace {

cRequesterScript gBiScript;
nPlatform::cHeadlessDisplay* gBiDisplay = nullptr;
int32_t gBiLastSerial = -1;
std::vector<std::string> gBiSeen;

void RunBiSteps(void*) {
    gBiScript.Run(GetFrontRequester());
}

tRequesterStep ClickBi(int32_t id) {
    return [id](cAIRequester* window) { QueueGadgetClick(*gBiDisplay, window, id); };
}

// Notes which of the file row and the notice the window shows, and its height in units.
tRequesterStep ReadBi() {
    return [](cAIRequester* window) {
        std::string seen = window->HasGadget(kBrowserImagePath) ? "file" : "";
        if (const cAIButton* notice = cAIRequester::FindGadget(window, kBrowserImageLibraryNotice))
            seen += "notice:" + Narrow(notice->mLabel);
        seen += " " + std::to_string(window->mInnerHeight / UiScale(1));
        gBiSeen.push_back(seen);
    };
}

class BrowserImageTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        BeginScriptedRun(gBiScript, mDisplay);
        gBiDisplay = mDisplay;
        gBiScript.takesStepAtOnce = [](cAIRequester* front) {
            if (front->mSerial == gBiLastSerial)
                return false;
            gBiLastSerial = front->mSerial;
            return true;
        };
        AddIdleCallback(cCallbackFunctor{RunBiSteps, nullptr, nullptr}, true);
        SetLocalizedText(nullptr, 11070115, "no library", 0, Wide("no library"));
        nBrowserImage::SetFileChooser([](cFilePath& path) {
            path = cFilePath(u"/pictures/chosen.png");
            return true;
        });
        nBrowserImage::SetAlphaMenu([](int32_t) { return 1; });
    }
    void TearDown() override {
        nBrowserImage::SetFileChooser(nullptr);
        nBrowserImage::SetAlphaMenu(nullptr);
        RemoveIdleCallback(cCallbackFunctor{RunBiSteps, nullptr, nullptr});
        SetUnattendedRun(false);
        FreeAllLocalizedTextTables();
        ResetInputQueue();
        gBiDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }
    void Run(cPanelBrowserImage& chooser, std::vector<tRequesterStep> steps) {
        gBiScript.Start(std::move(steps));
        gBiLastSerial = -1;
        gBiSeen.clear();
        chooser.Run();
        ExpectScriptedRunFinished(gBiScript);
        ResetInputQueue();
    }
};

TEST_F(BrowserImageTest, TheFileIsChosenWithItsAlphaModeAndTheLibrarySaysItIsNotThereYet) {
    cGUID image;
    image.FromString(u"01234567-89ab-cdef-0123-456789abcdef");
    cPanelBrowserImage chooser(image, cFilePath(u"/pictures/last.png"), 2);
    Run(chooser,
        {ReadBi(), ClickBi(kBrowserImageBrowse), ClickBi(kBrowserImageAlphaMode), ClickBi(kBrowserImageConfirm)});
    EXPECT_EQ(chooser.GetResult(), cPanelBrowserImage::kFile);
    EXPECT_EQ(Narrow(chooser.GetPath().GetText()), "/pictures/chosen.png");
    EXPECT_EQ(chooser.GetAlphaLoadMode(), 1);
    EXPECT_EQ(gBiSeen, (std::vector<std::string>{"file 68"}));

    // The library item: the notice where the thumbnails would be, at the library's height; closed, nothing chosen.
    cPanelBrowserImage both(image, cFilePath(u"/pictures/last.png"), 2);
    Run(both, {[](cAIRequester*) {
                   auto* dialog = static_cast<cPanelBrowserImage*>(cAIRequester::GetUserData(GetFrontRequester()));
                   dialog->SetSourceMode(0);
               },
               ReadBi(), [](cAIRequester* window) { cAIRequester::Delete(window); }});
    EXPECT_EQ(both.GetResult(), cPanelBrowserImage::kNothing);
    EXPECT_EQ(*both.GetSelectedImage(), image);
    EXPECT_EQ(gBiSeen, (std::vector<std::string>{"notice:no library 526"}));

    // The library-only variant offers only the notice.
    cPanelBrowserImage library(image);
    Run(library, {ReadBi(), [](cAIRequester* window) { cAIRequester::Delete(window); }});
    EXPECT_EQ(library.GetResult(), cPanelBrowserImage::kNothing);
    EXPECT_EQ(gBiSeen, (std::vector<std::string>{"notice:no library 503"}));
}

} // namespace
