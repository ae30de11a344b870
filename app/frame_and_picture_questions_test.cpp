// The frame question and the picture chooser where the program asks them, with the program's links installed and
// the windows answered through the headless screen as a user would: "GoImage" goes to the frame typed into the frame
// question, and the colour history's swatch picked in the chooser becomes the A colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/pen_colors.h"
#include "app/settings_panels_link.h"
#include "app/timeline_link.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "mainwindow/action_table.h"
#include "shell/input_queue.h"

namespace {

cRequesterScript gQuestionScript;
nPlatform::cHeadlessDisplay* gQuestionDisplay = nullptr;
std::vector<std::string> gQuestionTitles;

// The frame question's title as the program's texts give it.
const cWString& QuestionText(uint32_t identifier) {
    static const cWString title(u"Go to image");
    static const cWString none;
    return identifier == 25167 ? title : none;
}

void RunQuestionSteps(void*) {
    gQuestionScript.Run(GetFrontRequester());
}

class FrameAndPictureQuestions : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        BeginScriptedRun(gQuestionScript, mDisplay);
        gQuestionDisplay = mDisplay;
        gQuestionScript.beforeStep = [](cAIRequester* front) {
            if (const cAIButton* title = cAIRequester::FindGadget(front, cAIRequester::kTitleGadget))
                gQuestionTitles.push_back(Narrow(title->mLabel));
        };
        AddIdleCallback(cCallbackFunctor{RunQuestionSteps, nullptr, nullptr}, true);
        nBase::nUserInteraction::SetLocalizedTextHook(&QuestionText);
        mSavedMode = GetFrameDisplayMode();
        mDocument = std::make_unique<cStoryboard>(16, 16, 25.0, 1.0, 0, 0);
        mClip = new cMultiProject(16, 16, cWString(u"clip"), 25.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mClip->mCurrentLayer->mFirstFrame = 0;
        mClip->mCurrentLayer->mLastFrame = 99;
        InstallTimelineLinks();
        InstallSettingsPanels();
        RebuildActionTable();
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunQuestionSteps, nullptr, nullptr});
        FreeActionTable();
        RemoveSettingsPanels();
        nFrameScope::InstallHooks(nullptr);
        ClearColorHistory();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        SetFrameDisplayMode(mSavedMode);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        ResetInputQueue();
        gQuestionDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // Runs the steps while `ask` runs; every step must have run and no window may be left.
    static void Answer(void (*ask)(), std::vector<tRequesterStep> steps) {
        gQuestionScript.Start(std::move(steps));
        gQuestionTitles.clear();
        ask();
        ExpectScriptedRunFinished(gQuestionScript);
        ResetInputQueue();
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    int32_t mSavedMode = 0;
};

void GoImage() {
    RunActionList("GoImage");
}

tRequesterStep QuestionKeys(const std::string& text, uint32_t endKey, const char* endText) {
    return [text, endKey, endText](cAIRequester*) {
        QueueFieldText(*gQuestionDisplay, text);
        QueueKey(*gQuestionDisplay, endKey, endText);
    };
}

// "GoImage" asks with its title; the frame typed (a time code while the program shows time codes) becomes the
// current frame, and Escape leaves the frame.
TEST_F(FrameAndPictureQuestions, GoImageGoesToTheFrameTypedIntoTheFrameQuestion) {
    SetFrameDisplayMode(0);
    mClip->mCurrentFrame = 3;
    Answer(GoImage, {QuestionKeys("12", nPlatform::kKeyReturn, "\r")});
    EXPECT_EQ(gQuestionTitles, std::vector<std::string>{"Go to image"});
    EXPECT_EQ(mClip->mCurrentFrame, 12);
    SetFrameDisplayMode(1);
    Answer(GoImage, {QuestionKeys("1:05", nPlatform::kKeyReturn, "\r")});
    EXPECT_EQ(mClip->mCurrentFrame, 30);
    Answer(GoImage, {QuestionKeys("2:00", nPlatform::kKeyEscape, "\x1b")});
    EXPECT_EQ(mClip->mCurrentFrame, 30);
}

// The colour history's swatches, newest first, in the picture chooser: the one clicked becomes the A colour.
TEST_F(FrameAndPictureQuestions, TheSwatchPickedInTheChooserBecomesTheAColour) {
    const cRGBAPixel red = {0, 0, 255, 255};
    const cRGBAPixel green = {0, 255, 0, 255};
    const cRGBAPixel blue = {255, 0, 0, 255};
    ClearColorHistory();
    AddColorToHistory(red);
    AddColorToHistory(green);
    SetAPenColor(blue);
    // Swatches: blue (the A colour, added when the popup opens), green, red, then the clearing entry.
    Answer(ShowColorHistoryPopup, {[](cAIRequester* chooser) {
               int32_t x = 0;
               int32_t y = 0;
               ASSERT_EQ(chooser->GadgetToScreen(2, 5, 5, &x, &y), 1);
               EXPECT_TRUE(chooser->HasGadget(4));
               EXPECT_FALSE(chooser->HasGadget(5));
               gQuestionDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
               gQuestionDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
           }});
    EXPECT_EQ(GetAPenColor(), green);
    Answer(ShowColorHistoryPopup, {[](cAIRequester*) { QueueKey(*gQuestionDisplay, nPlatform::kKeyEscape, "\x1b"); }});
    EXPECT_EQ(GetAPenColor(), green);
}

} // namespace
