#include "panels/frame_number_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/time_code.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "shell/input_queue.h"
#include "shell/unattended_run.h"

namespace {

using tFrameStep = tRequesterStep;
cRequesterScript gFrameScript;
nPlatform::cHeadlessDisplay* gFrameDisplay = nullptr;
int32_t gFrameLastSerial = -1;
// The field's text as each step found it.
std::vector<std::string> gFrameFieldTexts;

constexpr int32_t kFrameFieldId = 200;
constexpr int32_t kFrameModeId = 201;
constexpr int32_t kFrameOkId = 202;
constexpr int32_t kFrameCancelId = 203;

void RunFrameSteps(void*) {
    gFrameScript.Run(GetFrontRequester());
}

tFrameStep TypeFrame(const std::string& text) {
    return [text](cAIRequester*) { QueueFieldText(*gFrameDisplay, text); };
}
tFrameStep PressFrameKey(uint32_t keySym, const char* text) {
    return [keySym, text](cAIRequester*) { QueueKey(*gFrameDisplay, keySym, text); };
}
tFrameStep ClickFrameGadget(int32_t id) {
    return [id](cAIRequester* window) { QueueGadgetClick(*gFrameDisplay, window, id); };
}
// Clicks the second row of the popup menu in front (a menu at scale 1; it takes clicks from its fourth pass on).
tFrameStep ClickSecondMenuRow() {
    return [](cAIRequester* menu) {
        const int32_t x = menu->mX + 24;
        const int32_t y = menu->mY + 4 + 17 + 8;
        gFrameDisplay->PushMotion(x, y);
        for (int32_t i = 0; i < 3; ++i)
            QueueKey(*gFrameDisplay, 'x', "x");
        gFrameDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        gFrameDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    };
}

class FrameNumberDialog : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        BeginScriptedRun(gFrameScript, mDisplay);
        gFrameDisplay = mDisplay;
        // A window new in front takes its first step at once (a popup menu waits for input without idle passes).
        gFrameScript.takesStepAtOnce = [](cAIRequester* front) {
            if (front->mSerial == gFrameLastSerial)
                return false;
            gFrameLastSerial = front->mSerial;
            return true;
        };
        gFrameScript.beforeStep = [](cAIRequester* front) {
            if (cAIRequester::FindGadget(front, kFrameFieldId) != nullptr)
                gFrameFieldTexts.push_back(Narrow(cAIRequester::GetGadgetText(front, kFrameFieldId)));
        };
        AddIdleCallback(cCallbackFunctor{RunFrameSteps, nullptr, nullptr}, true);
        for (const auto& [id, text] : {std::pair<uint32_t, const char*>{22830, "Frame Numbers"}, {22831, "Time Code"}})
            SetLocalizedText(nullptr, id, text, 0, Wide(text));
        mSavedMode = GetFrameDisplayMode();
        mDocument = std::make_unique<cStoryboard>(32, 16, 25.0, 1.0, 0, 0);
        mClip = new cMultiProject(32, 16, cWString(u"clip"), 25.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunFrameSteps, nullptr, nullptr});
        SetUnattendedRun(false);
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        SetFrameDisplayMode(mSavedMode);
        FreeAllLocalizedTextTables();
        ResetInputQueue();
        gFrameDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // Asks with the steps; every step must have run and no window may be left.
    bool Ask(int32_t& frame, std::vector<tFrameStep> steps) {
        gFrameScript.Start(std::move(steps));
        gFrameLastSerial = -1;
        gFrameFieldTexts.clear();
        const bool accepted = AskFrameNumber(cWString(u"Go to image"), frame);
        ExpectScriptedRunFinished(gFrameScript);
        ResetInputQueue();
        return accepted;
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    int32_t mSavedMode = 0;
};

// The field shows the frame in the program's display mode (a time code counts at the clip's 25 frames a second) and
// keeps only what that mode reads; Return takes the field, Escape while editing leaves the frame.
TEST_F(FrameNumberDialog, TheFieldFollowsTheDisplayModeAndReturnOrEscapeEndsIt) {
    struct cCase {
        const char* name;
        int32_t mode;
        const char* typed;
        uint32_t endKey;
        std::string shown;
        std::string kept;
        bool accepted;
        int32_t frame;
    };
    const cCase cases[] = {
        {"time code, letters dropped, Escape", 1, "a1:b2x", nPlatform::kKeyEscape, "00:02:00", "1:2", false, 50},
        {"time code taken", 1, "0:3:5", nPlatform::kKeyReturn, "00:02:00", "0:3:5", true, 80},
        {"frame number, letters dropped", 0, "-1a2", nPlatform::kKeyReturn, "50", "-12", true, -12},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetFrameDisplayMode(c.mode);
        int32_t frame = 50;
        const char* keyText = c.endKey == nPlatform::kKeyEscape ? "\x1b" : "\r";
        EXPECT_EQ(Ask(frame, {TypeFrame(c.typed), PressFrameKey(c.endKey, keyText)}), c.accepted);
        EXPECT_EQ(frame, c.frame);
        ASSERT_EQ(gFrameFieldTexts.size(), 2u);
        EXPECT_EQ(gFrameFieldTexts[0], c.shown);
        EXPECT_EQ(gFrameFieldTexts[1], c.kept);
    }
}

// OK answers the value the field last committed (clicking OK commits what was typed); Cancel leaves the frame.
TEST_F(FrameNumberDialog, OkTakesTheCommittedValueAndCancelLeavesTheFrame) {
    SetFrameDisplayMode(0);
    int32_t frame = 7;
    EXPECT_TRUE(Ask(frame, {TypeFrame("12"), ClickFrameGadget(kFrameOkId)}));
    EXPECT_EQ(frame, 12);
    EXPECT_FALSE(Ask(frame, {TypeFrame("30"), ClickFrameGadget(kFrameCancelId)}));
    EXPECT_EQ(frame, 12);
}

// The small button switches the field to time codes; Enter typed outside the field then also makes the value the
// clip's start frame and time codes the program's display mode.
TEST_F(FrameNumberDialog, TheModeSwitchAndEnterOutsideTheFieldSetTheStartFrameAndDisplayMode) {
    SetFrameDisplayMode(0);
    int32_t frame = 50;
    EXPECT_TRUE(
        Ask(frame, {ClickFrameGadget(kFrameModeId), ClickSecondMenuRow(), PressFrameKey(nPlatform::kKeyReturn, "\r")}));
    EXPECT_EQ(frame, 50);
    ASSERT_EQ(gFrameFieldTexts.size(), 2u);
    EXPECT_EQ(gFrameFieldTexts[0], "50");
    EXPECT_EQ(gFrameFieldTexts[1], "00:02:00");
    EXPECT_EQ(mClip->GetStartFrame(), 50);
    EXPECT_EQ(GetFrameDisplayMode(), 1);
}

// A run that nobody watches is not held up: the question is cancelled.
TEST_F(FrameNumberDialog, AnUnattendedRunCancels) {
    SetUnattendedRun(true);
    int32_t frame = 9;
    EXPECT_FALSE(Ask(frame, {}));
    EXPECT_EQ(frame, 9);
}

} // namespace
