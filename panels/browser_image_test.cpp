// The image source chooser, run modally on the headless screen with scripted clicks: without pictures in the library
// the two-source variant starts on the file, the browse button takes the chooser's file, the alpha field's menu
// changes the mode, confirming returns the file; with pictures it starts on the library's thumbnails at the library's
// height, and a picked thumbnail is the result; closing leaves nothing chosen and the caller's identifier as it was.
#include "panels/browser_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/internal/image_store_test_support.h"
#include "document/library_images.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "image/rgba_block.h"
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

cPanelBrowserImage* FrontBi() {
    return static_cast<cPanelBrowserImage*>(cAIRequester::GetUserData(GetFrontRequester()));
}

// Notes which of the file row and the thumbnails (with their count) the window shows, and its height in units.
tRequesterStep ReadBi() {
    return [](cAIRequester* window) {
        std::string seen = window->HasGadget(kBrowserImagePath) ? "file" : "";
        if (window->HasGadget(kBrowserImageLibrary))
            seen += "thumbnails:" + std::to_string(FrontBi()->GetContent().GetThumbnails().size());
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

TEST_F(BrowserImageTest, TheFileIsChosenWithItsAlphaModeAndAPictureFromTheLibrarysThumbnails) {
    cGUID image;
    image.FromString(u"01234567-89ab-cdef-0123-456789abcdef");
    cPanelBrowserImage chooser(nullptr, image, cFilePath(u"/pictures/last.png"), 2);
    Run(chooser,
        {ReadBi(), ClickBi(kBrowserImageBrowse), ClickBi(kBrowserImageAlphaMode), ClickBi(kBrowserImageConfirm)});
    EXPECT_EQ(chooser.GetResult(), cPanelBrowserImage::kFile);
    EXPECT_EQ(Narrow(chooser.GetPath().GetText()), "/pictures/chosen.png");
    EXPECT_EQ(chooser.GetAlphaLoadMode(), 1);
    EXPECT_EQ(gBiSeen, (std::vector<std::string>{"file 68"}));

    // A library with a picture: the dialog starts on its thumbnails; closed, nothing is chosen.
    cScopedDiskMap diskMap;
    cLibraryImages library(nullptr);
    cRGBABlock picture(8, 6);
    cGUID picked;
    ASSERT_EQ(library.AddImage(cWString(u"sky"), &picture, library.GetRoot()->mId, &picked), 0);
    cPanelBrowserImage both(&library, image, cFilePath(u"/pictures/last.png"), 2);
    Run(both, {ReadBi(), [](cAIRequester* window) { cAIRequester::Delete(window); }});
    EXPECT_EQ(both.GetResult(), cPanelBrowserImage::kNothing);
    EXPECT_EQ(*both.GetSelectedImage(), image);
    EXPECT_EQ(gBiSeen, (std::vector<std::string>{"thumbnails:1 526"}));

    // The library-only variant: a double click on the thumbnail picks it and ends the dialog.
    cPanelBrowserImage only(&library, image);
    Run(only, {ReadBi(), [](cAIRequester*) { FrontBi()->GetContent().OpenThumbnail(0); }});
    EXPECT_EQ(only.GetResult(), cPanelBrowserImage::kLibraryImage);
    EXPECT_EQ(*only.GetSelectedImage(), picked);
    EXPECT_EQ(gBiSeen, (std::vector<std::string>{"thumbnails:1 503"}));
}

} // namespace
