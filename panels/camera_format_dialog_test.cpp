// The camera format dialog run modally on the headless display: typed values are held to their limits, the width
// and height keep their proportions when asked, accepting writes the format back and cancelling leaves the document
// as it was; an unattended run cancels.
#include "panels/camera_format_dialog.h"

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
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "shell/input_queue.h"
#include "shell/unattended_run.h"

namespace {

using tFormatStep = tRequesterStep;
// It lives at file level because the idle callback is a plain function with no captured state;
// each run of the fixture refills it.
cRequesterScript gFormatScript;
// The display the steps send their input to; set by SetUp and null between tests.
nPlatform::cHeadlessDisplay* gFormatDisplay = nullptr;

// The dialog blocks its caller until it closes, so the steps have to run from inside its modal
// loop, and they act on whichever requester is in front at that moment.
void RunFormatSteps(void*) {
    gFormatScript.Run(GetFrontRequester());
}

// Clicks the field, empties it, types the text and ends the entry with Return.
std::vector<tFormatStep> TypeInto(int32_t field, const std::string& text) {
    // The click and the typing are two separate steps, so the click is queued before any of the
    // text is.
    return {[field](cAIRequester* window) { QueueGadgetClick(*gFormatDisplay, window, field); },
            [text](cAIRequester*) {
                QueueFieldText(*gFormatDisplay, text);
                QueueKey(*gFormatDisplay, nPlatform::kKeyReturn, "\r");
            }};
}
tFormatStep ClickFormatGadget(int32_t id) {
    return [id](cAIRequester* window) { QueueGadgetClick(*gFormatDisplay, window, id); };
}
// The text a field shows, read when the step runs.
tFormatStep ReadField(int32_t id, std::string* into) {
    // The text is copied when the step runs, not when the list is built, so the string must
    // outlive the run.
    return [id, into](cAIRequester* window) { *into = Narrow(cAIRequester::GetGadgetText(window, id)); };
}

// Gives each test a current clip in a document whose camera has known values, and a script driven
// by the idle callback.
class CameraFormatDialog : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        BeginScriptedRun(gFormatScript, mDisplay);
        gFormatDisplay = mDisplay;
        // Registered once for the whole test; a test may call Run several times on the same
        // callback.
        AddIdleCallback(cCallbackFunctor{RunFormatSteps, nullptr, nullptr}, true);
        mDocument = std::make_unique<cStoryboard>(1920, 1080, 25.0, 1.0, 0, 0);
        mClip = new cMultiProject(1920, 1080, cWString(u"clip"), 25.0, 1.0, 0, 0, mDocument.get());
        // The dialog edits the format of the current document, so without a current clip it would
        // not open at all.
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        cStoryboardCamera& camera = mDocument->GetCamera();
        camera.width = 1920;
        camera.height = 1080;
        camera.frameRate = 25.0;
        // The stored form is the reciprocal of the ratio shown: 1 / 0.9372 is about 1.067, which
        // the field shows as 1.07.
        camera.pixelAspectRatio = 0.9372071227741331;
        // The dialog has no gadget for this value; 3 differs from the default of 1, so losing it
        // on the way through the record would show.
        camera.antialiasing = 3;
        // The switch outlives the dialog, so its value is remembered here and put back in TearDown
        // to keep the tests independent.
        mKeep = GetCameraKeepProportions();
    }
    void TearDown() override {
        // Names the same function and null pointers that SetUp registered.
        RemoveIdleCallback(cCallbackFunctor{RunFormatSteps, nullptr, nullptr});
        SetUnattendedRun(false);
        SetCameraKeepProportions(mKeep);
        // The clip was created inside the document, so it is closed before the document goes.
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        ResetInputQueue();
        gFormatDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // Runs the dialog with the steps; every step must have run and no window may be left.
    bool Run(std::vector<tFormatStep> steps) {
        // The script must be loaded before the call below, which returns only when the dialog has
        // ended.
        gFormatScript.Start(std::move(steps));
        const bool accepted = RunCameraFormatDialog();
        ExpectScriptedRunFinished(gFormatScript);
        // Drops input that is still queued, so it cannot reach the next dialog.
        ResetInputQueue();
        return accepted;
    }

    static std::vector<tFormatStep> Join(std::initializer_list<std::vector<tFormatStep>> parts) {
        std::vector<tFormatStep> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    // The whole camera goes into one string, so one comparison also catches a field that changed
    // by mistake. The ratio is cut to four decimals, which keeps rounding in the reciprocal from
    // mattering.
    std::string Camera() const {
        const cStoryboardCamera& c = mDocument->GetCamera();
        char text[160];
        std::snprintf(text, sizeof(text), "%dx%d field %d rate %g ratio %.4f aa %d border %d safe %d %g %g", c.width,
                      c.height, c.fieldOrder, c.frameRate, c.pixelAspectRatio, c.antialiasing, c.show43Border,
                      c.safeArea, c.safeAreaBorderOut, c.safeAreaBorderIn);
        return text;
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    bool mKeep = true;
};

TEST_F(CameraFormatDialog, TypedValuesAreHeldToTheirLimitsAndWrittenBackWhenAccepted) {
    struct cCase {
        const char* name;
        bool keep;
        std::vector<tFormatStep> steps;
        const char* camera;
    };
    const char* const kUntouched = "1920x1080 field 0 rate 25 ratio 0.9372 aa 3 border 0 safe 0 0.05 0.1";
    std::vector<cCase> cases;
    // Zero is raised to the lower limit of 1, and with the proportions off the height stays.
    cases.push_back({"width 0 gives 1", false, TypeInto(kCameraFormatWidth, "0"),
                     "1x1080 field 0 rate 25 ratio 0.9372 aa 3 border 0 safe 0 0.05 0.1"});
    // 1000 * 1080 / 1920 is 562.5, which rounds up to 563.
    cases.push_back({"width 1000 keeps the proportions", true, TypeInto(kCameraFormatWidth, "1000"),
                     "1000x563 field 0 rate 25 ratio 0.9372 aa 3 border 0 safe 0 0.05 0.1"});
    // The same the other way round: 540 * 1920 / 1080 is 960.
    cases.push_back({"height 540 keeps the proportions", true, TypeInto(kCameraFormatHeight, "540"),
                     "960x540 field 0 rate 25 ratio 0.9372 aa 3 border 0 safe 0 0.05 0.1"});
    // The margins are typed in per cent and stored as fractions: 75 is held to 49, stored as 0.49,
    // and 0 is raised to 1, stored as 0.01.
    cases.push_back({"margins clamped", false,
                     Join({TypeInto(kCameraFormatOuter, "75"), TypeInto(kCameraFormatInner, "0")}),
                     "1920x1080 field 0 rate 25 ratio 0.9372 aa 3 border 0 safe 0 0.49 0.01"});
    // 500 is held to 100 frames per second; a ratio of 2 is stored as 1 / 2.
    cases.push_back({"rate clamped, aspect stored as its reciprocal", false,
                     Join({TypeInto(kCameraFormatRate, "500"), TypeInto(kCameraFormatAspect, "2")}),
                     "1920x1080 field 0 rate 100 ratio 0.5000 aa 3 border 0 safe 0 0.05 0.1"});
    cases.push_back({"both aids on",
                     false,
                     {ClickFormatGadget(kCameraFormatBorder), ClickFormatGadget(kCameraFormatSafeArea)},
                     "1920x1080 field 0 rate 25 ratio 0.9372 aa 3 border 1 safe 1 0.05 0.1"});
    for (cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before was accepted and so changed the camera; each case starts again from the
        // same values.
        mDocument->GetCamera() = cStoryboardCamera{};
        mDocument->GetCamera().width = 1920;
        mDocument->GetCamera().height = 1080;
        mDocument->GetCamera().frameRate = 25.0;
        mDocument->GetCamera().pixelAspectRatio = 0.9372071227741331;
        mDocument->GetCamera().antialiasing = 3;
        ASSERT_EQ(Camera(), kUntouched);
        SetCameraKeepProportions(c.keep);
        c.steps.push_back(ClickFormatGadget(kCameraFormatAccept));
        EXPECT_TRUE(Run(c.steps));
        EXPECT_EQ(Camera(), c.camera);
    }
}

TEST_F(CameraFormatDialog, FieldsShowTheFormatAndCancelLeavesTheDocument) {
    const std::string before = Camera();
    std::string aspect;
    std::string margin;
    std::string height;
    SetCameraKeepProportions(true);
    // The height is read after the width was typed and before the cancel, so it shows the
    // recomputed value while the document is still untouched.
    EXPECT_FALSE(Run(Join({{ReadField(kCameraFormatAspect, &aspect), ReadField(kCameraFormatOuter, &margin)},
                           TypeInto(kCameraFormatWidth, "1000"),
                           {ReadField(kCameraFormatHeight, &height), ClickFormatGadget(kCameraFormatCancel)}})));
    // The stored ratio is shown as the ratio of the pixel; the margin in whole per cent.
    EXPECT_EQ(aspect, "1.07");
    EXPECT_EQ(margin, "5");
    // The recomputed height is shown at once.
    EXPECT_EQ(height, "563");
    EXPECT_EQ(Camera(), before);
    // The keep-proportions switch flips and stays so for the next opening.
    EXPECT_FALSE(Run({ClickFormatGadget(kCameraFormatKeep), ClickFormatGadget(kCameraFormatCancel)}));
    // It was switched on above and flipped once; cancelling drops the edited format but not this
    // switch.
    EXPECT_FALSE(GetCameraKeepProportions());
}

TEST_F(CameraFormatDialog, AnUnattendedRunCancels) {
    SetUnattendedRun(true);
    const std::string before = Camera();
    // The script is empty and nothing presses a button, so the refusal comes from the unattended
    // mode itself.
    EXPECT_FALSE(Run({}));
    EXPECT_EQ(Camera(), before);
}

} // namespace
