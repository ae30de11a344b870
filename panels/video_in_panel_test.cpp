/*
 * Exercises the video input panel through its real window with a driver made of plain functions,
 * so no camera is needed. A test registers that driver, opens the panel and sends the events the
 * toolkit would send; the panel answers through the driver's callbacks and the installed hooks,
 * which record into globals that the test then compares with the panel's getters and gadget texts.
 * The fixture clears those records and the device registry before each of its tests. The panel's
 * own grab and loop settings outlive a test, so a test that changes them puts them back at its
 * end.
 */
#include "panels/video_in_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "formats/video_in_driver.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/layout_rect.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

namespace {

// A driver with two devices: "Front" offers two modes, "Back" one. Configure records whether a capture was running.
const char* DeviceName(cVideoInDriver*, int32_t index) {
    // Null for an index outside 0 to 1 is the answer that there is no such device, so the input
    // list ends after "Back".
    static const char* const kNames[] = {"Front", "Back"};
    return index >= 0 && index < 2 ? kNames[index] : nullptr;
}
int32_t DeviceFormat(cVideoInDriver*, int32_t device, int32_t format, cVideoInFormat* out) {
    // The number of formats depends on the device: 2 for "Front", 1 for "Back" and 0 for anything
    // else, so a bad device index fails the range test below for every format.
    const int32_t formats = device == 0 ? 2 : device == 1 ? 1 : 0;
    if (format < 0 || format >= formats)
        return 0;
    // The text tells the modes apart: format 0 gives "16 X 8" and format 1 gives "32 X 8". Only
    // the text is filled in; the other fields of the format are left as the caller had them.
    std::snprintf(out->text, sizeof out->text, "%d X 8", 16 * (format + 1));
    return 1;
}
// Starts minus stops. It is 1 while a single capture runs and must be back at 0 once everything
// that held one has let go; a value of 2 would show a second capture beside the first.
int gCaptures = 0;
std::vector<int> gCapturesAtConfigure;
cCaptureClient gClient{};
// Hands out the same client each time and drops the callback, so a capture counts as running but
// no frame arrives. Returning a non-null client is what makes the start look successful.
cCaptureClient* StartCapture(cVideoInDriver*, int32_t, int32_t, VideoInFrameCallback, void*) {
    ++gCaptures;
    return &gClient;
}
uint8_t StopCapture(cVideoInDriver*, cCaptureClient*) {
    --gCaptures;
    return 0;
}
// Notes how many captures run at the moment the settings show, which a check made after the call
// could not tell.
void Configure(cVideoInDriver*) {
    gCapturesAtConfigure.push_back(gCaptures);
}

std::vector<std::string> gWarnings;
// Keeps the first text and ignores the second. The characters are narrowed one by one, as in
// AsString, so an expected localised text must be narrowed the same way before the two are
// compared.
void RecordWarning(const cWString& message, const cWString&) {
    gWarnings.emplace_back(message.View().begin(), message.View().end());
}
std::string AsString(const cWString& text) {
    return std::string(text.View().begin(), text.View().end());
}

// The user's answer to the next list, and the lists offered.
int32_t gEntryAnswer = -1;
std::vector<std::vector<std::string>> gOfferedEntries;
// Answers at once instead of waiting for a user, and marks the current entry with " *", so one
// comparison covers both the offered texts and the selection. The answer stays in force until a
// test sets another.
int32_t ChooseEntry(const cWStringList& entries, int32_t current) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < entries.Count(); ++i)
        texts.push_back(AsString(entries[i]) + (i == current ? " *" : ""));
    gOfferedEntries.push_back(texts);
    return gEntryAnswer;
}
std::vector<bool> gOpenStates;
void RecordOpenState(bool open) {
    gOpenStates.push_back(open);
}

class VideoInPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // The registry is shared by the whole process. Emptying it first makes the order of
        // registration in a test decide the indices: the first driver registered is device 0.
        ClearVideoDevices();
        // Zeroing leaves each callback that is not set below null. The second driver gets no more
        // than a version and a name, so it is listed among the devices but has no input to offer.
        std::memset(&mDriver, 0, sizeof mDriver);
        mDriver.version = kVideoInDriverVersion;
        mDriver.name = "Two cameras";
        mDriver.GetDeviceName = &DeviceName;
        mDriver.GetFormat = &DeviceFormat;
        mDriver.StartCapture = &StartCapture;
        mDriver.StopCapture = &StopCapture;
        mDriver.Configure = &Configure;
        std::memset(&mBare, 0, sizeof mBare);
        mBare.version = kVideoInDriverVersion;
        mBare.name = "Empty";
        // The records are globals and still hold what the previous test left, so they are emptied
        // before the hooks that fill them are installed.
        gWarnings.clear();
        gOfferedEntries.clear();
        gOpenStates.clear();
        gCapturesAtConfigure.clear();
        gCaptures = 0;
        nBase::nUserInteraction::SetWarningHook(&RecordWarning);
        nVideoInPanel::SetEntryChooser(&ChooseEntry);
        nVideoInPanel::SetOpenStateHook(&RecordOpenState);
    }
    void TearDown() override {
        // The window goes first, while the driver that its preview may be capturing from is still
        // registered. The registry is cleared before the fixture ends because it was handed the
        // addresses of the fixture's own drivers.
        nVideoInPanel::DeleteVideoInPanel();
        nVideoInPanel::SetEntryChooser(nullptr);
        nVideoInPanel::SetOpenStateHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ClearVideoDevices();
        cRequesterScreenTest::TearDown();
    }
    // A press on one of the panel's buttons, as the toolkit reports it.
    static void Press(int32_t gadget, uint32_t code = 200, int32_t value = 0) {
        // The window must exist, since the pointer is used without a check; a test opens the panel
        // before it presses anything. The default code 200 is the press that the list buttons
        // react to, while the settings, grab and check box gadgets are sent 201, the release.
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        nVideoInPanel::GetVideoInPanelWindow()->SendEvent(code, &event);
    }
    // A drag on a field's arrows as the toolkit reports it: the press, one step of the count, the release.
    static void DragArrows(int32_t arrows, int32_t steps) {
        // All the steps travel in one 212 event as a signed count, so 18 steps need no loop. The
        // release matters: the rotation is taken over only when it arrives.
        Press(arrows, 200);
        Press(arrows, 212, steps);
        Press(arrows, 201);
    }
    static std::string FieldText(int32_t field) {
        return AsString(cAIRequester::GetGadgetText(nVideoInPanel::GetVideoInPanelWindow(), field));
    }
    static std::string Shown(int32_t gadget) {
        // A gadget that is missing gives a text no button shows, so the comparison fails with a
        // readable message instead of following a null pointer.
        const cAIButton* button = cAIRequester::FindGadget(nVideoInPanel::GetVideoInPanelWindow(), gadget);
        return button != nullptr ? AsString(button->mLabel) : std::string("(no gadget)");
    }

    cVideoInDriver mDriver;
    cVideoInDriver mBare;
};

// The cases form one sequence: each starts from the selection the one before it left, so their
// order matters and one failure can spread to the cases after it.
TEST_F(VideoInPanelTest, TheButtonsOfferTheDriversDevicesAndModesAndTakeTheChoice) {
    // Entry 0 of the device list is "no device", so entry 1 is this driver at index 0 and entry 2
    // is the bare one at index 1. An entry is therefore one above the device index.
    RegisterVideoDevice(&mDriver);
    RegisterVideoDevice(&mBare);
    nVideoInPanel::OpenVideoInPanel();
    ASSERT_TRUE(nVideoInPanel::IsVideoInPanelOpen());
    EXPECT_EQ(gOpenStates, std::vector<bool>{true});
    // The button is 80 units wide and the name may not fit at every font, so the expected text
    // goes through the same shortening as the label.
    EXPECT_EQ(Shown(nVideoInPanel::kDeviceButton), AsString(nVideoInPanel::ShortenTextToWidth(u"Two cameras", 80)));
    EXPECT_EQ(Shown(nVideoInPanel::kInputButton), "Front");
    EXPECT_EQ(Shown(nVideoInPanel::kModeButton), "16 X 8");
    const std::string none = AsString(GetLocalizedText(30621));
    const std::string refused = AsString(GetLocalizedText(30625));
    struct cCase {
        const char* name;
        int32_t button;
        int32_t answer;
        std::vector<std::string> offered;
        int32_t device, input, mode;
        bool warned;
    } cases[] = {
        {"second device", nVideoInPanel::kInputButton, 1, {"Front *", "Back"}, 0, 1, 0, false},
        {"its only mode", nVideoInPanel::kModeButton, 0, {"16 X 8 *"}, 0, 1, 0, false},
        {"the first device again", nVideoInPanel::kInputButton, 0, {"Front", "Back *"}, 0, 0, 0, false},
        {"second mode", nVideoInPanel::kModeButton, 1, {"16 X 8 *", "32 X 8"}, 0, 0, 1, false},
        {"a driver that offers no device",
         nVideoInPanel::kDeviceButton,
         2,
         {none, "Two cameras *", "Empty"},
         0,
         0,
         1,
         true},
        {"dismissed", nVideoInPanel::kDeviceButton, -1, {none, "Two cameras *", "Empty"}, 0, 0, 1, false},
        {"no device", nVideoInPanel::kDeviceButton, 0, {none, "Two cameras *", "Empty"}, -1, 0, 0, false},
        {"the driver again, at its first device and mode",
         nVideoInPanel::kDeviceButton,
         1,
         {none + " *", "Two cameras", "Empty"},
         0,
         0,
         0,
         false},
    };
    for (const cCase& test : cases) {
        gOfferedEntries.clear();
        gWarnings.clear();
        gEntryAnswer = test.answer;
        // The press runs the whole path: the list is built, the chooser answers, and the choice is
        // applied or refused. Exactly one list must have been offered, with the selection marked
        // as it was before the choice. The refused driver must leave even mode 1 in place, and the
        // dismissed list must give no warning.
        Press(test.button);
        ASSERT_EQ(gOfferedEntries.size(), 1u) << test.name;
        EXPECT_EQ(gOfferedEntries[0], test.offered) << test.name;
        EXPECT_EQ(GetVideoDeviceIndex(), test.device) << test.name;
        EXPECT_EQ(GetVideoInput(), test.input) << test.name;
        EXPECT_EQ(GetVideoMode(), test.mode) << test.name;
        EXPECT_EQ(gWarnings, test.warned ? std::vector<std::string>{refused} : std::vector<std::string>{}) << test.name;
    }
    EXPECT_EQ(Shown(nVideoInPanel::kDeviceButton), AsString(nVideoInPanel::ShortenTextToWidth(u"Two cameras", 80)));
    EXPECT_EQ(Shown(nVideoInPanel::kModeButton), "16 X 8");
    // Entries that name nothing are refused, whoever asks for them.
    struct cRefused {
        const char* name;
        bool (*choose)(int32_t);
        int32_t entry;
    } refusedCases[] = {
        {"a driver past the list", &nVideoInPanel::ChooseVideoDevice, 3},
        {"a negative driver entry", &nVideoInPanel::ChooseVideoDevice, -1},
        {"an input past the list", &nVideoInPanel::ChooseVideoInput, 2},
        {"a negative input", &nVideoInPanel::ChooseVideoInput, -1},
        {"a mode past the list", &nVideoInPanel::ChooseVideoMode, 2},
        {"a negative mode", &nVideoInPanel::ChooseVideoMode, -1},
    };
    // Each positive entry is the first one past its list: three device entries, two inputs, and
    // two modes for "Front". Here -1 brings the warning, while the dismissed list above did not,
    // so the panel has to sort out a dismissal before it calls these functions.
    for (const cRefused& test : refusedCases) {
        gWarnings.clear();
        EXPECT_FALSE(test.choose(test.entry)) << test.name;
        EXPECT_EQ(gWarnings, std::vector<std::string>{refused}) << test.name;
        EXPECT_EQ(GetVideoDeviceIndex(), 0) << test.name;
        EXPECT_EQ(GetVideoInput(), 0) << test.name;
        EXPECT_EQ(GetVideoMode(), 0) << test.name;
    }
    nVideoInPanel::CloseVideoInPanel();
    EXPECT_FALSE(nVideoInPanel::IsVideoInPanelOpen());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(gOpenStates, (std::vector<bool>{true, false}));
}

TEST_F(VideoInPanelTest, WithoutADeviceTheButtonsShowNoneAndTheSettingsShowNothing) {
    nVideoInPanel::OpenVideoInPanel();
    ASSERT_TRUE(nVideoInPanel::IsVideoInPanelOpen());
    const std::string none = AsString(GetLocalizedText(30621));
    EXPECT_EQ(Shown(nVideoInPanel::kDeviceButton), none);
    EXPECT_EQ(Shown(nVideoInPanel::kInputButton), none);
    gEntryAnswer = 0;
    // The list is still offered, but empty, so the answer 0 names nothing in it. The check for
    // warnings at the end also covers this press: nothing to choose from is not a refused choice.
    Press(nVideoInPanel::kInputButton);
    ASSERT_EQ(gOfferedEntries.size(), 1u);
    EXPECT_TRUE(gOfferedEntries[0].empty());
    Press(nVideoInPanel::kSettingsButton, 201);
    EXPECT_TRUE(gCapturesAtConfigure.empty());
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(VideoInPanelTest, TheSettingsButtonShowsTheDevicesSettingsWhileACaptureIsHeld) {
    RegisterVideoDevice(&mDriver);
    nVideoInPanel::OpenVideoInPanel();
    Press(nVideoInPanel::kSettingsButton, 201);
    // A count of 1 rather than 2 shows that the settings use the capture the preview already holds
    // instead of starting another.
    EXPECT_EQ(gCapturesAtConfigure, std::vector<int>{1});
    // The capture held is the live preview's, which goes on until the panel closes.
    EXPECT_TRUE(nVideoInPanel::IsPreviewCapturing());
    EXPECT_EQ(gCaptures, 1);
    nVideoInPanel::CloseVideoInPanel();
    EXPECT_FALSE(nVideoInPanel::IsPreviewCapturing());
    EXPECT_EQ(gCaptures, 0);
    // Without the panel open the settings hold a capture of their own while they show.
    nVideoInPanel::ShowSettings();
    // The second entry is 1 although the panel was closed and the count was 0 before the call, so
    // a capture was started for the settings; the count of 0 below shows it was stopped again.
    EXPECT_EQ(gCapturesAtConfigure, (std::vector<int>{1, 1}));
    EXPECT_EQ(gCaptures, 0);
}

int gPanelGrabs = 0;
void CountPanelGrab() {
    ++gPanelGrabs;
}
bool gLengthAnswered = false;
const char16_t* gLengthAnswer = u"";
// The answer is written even when the question counts as cancelled. That gives the cancelled case
// its worth: the value 40 is there to be taken, and the length must still stay 12.
bool AnswerLength(const cWString&, cWString& value) {
    value = cWString(gLengthAnswer);
    return gLengthAnswered;
}

// The grab actions step the panel's settings (only with a device) and the grab button runs the grab.
TEST_F(VideoInPanelTest, TheGrabActionsStepTheModeAndLengthWhileADeviceIsSelected) {
    nVideoInPanel::SetGrabHook(&CountPanelGrab);
    nBase::nUserInteraction::SetTextHook(&AnswerLength);
    // Starting at the last mode and the smallest length makes the first steps meet the limits:
    // mode 2 has to wrap to 0, and a decrease from 1 has to stay at 1.
    nVideoInPanel::SetGrabMode(nVideoInPanel::kGrabReplace);
    nVideoInPanel::SetGrabLength(1);
    struct cCase {
        const char* name;
        void (*action)();
        bool answered;
        const char16_t* answer;
        int32_t mode, length;
    } cases[] = {
        {"mode 2 steps to 0", &nVideoInPanel::StepGrabMode, false, u"", 0, 1},
        {"mode 0 steps to 1", &nVideoInPanel::StepGrabMode, false, u"", 1, 1},
        {"the length does not go below 1", &nVideoInPanel::DecreaseGrabLength, false, u"", 1, 1},
        {"longer", &nVideoInPanel::IncreaseGrabLength, false, u"", 1, 2},
        {"an answered length", &nVideoInPanel::AskGrabLength, true, u"12", 1, 12},
        {"a cancelled question keeps it", &nVideoInPanel::AskGrabLength, false, u"40", 1, 12},
        {"an answer past 999 is kept to 999", &nVideoInPanel::AskGrabLength, true, u"5000", 1, 999},
        {"shorter", &nVideoInPanel::DecreaseGrabLength, false, u"", 1, 998},
    };
    // Without a device every action leaves the settings as they are.
    for (const cCase& test : cases) {
        gLengthAnswered = test.answered;
        gLengthAnswer = test.answer;
        test.action();
        EXPECT_EQ(nVideoInPanel::GetGrabMode(), nVideoInPanel::kGrabReplace) << test.name;
        EXPECT_EQ(nVideoInPanel::GetGrabLength(), 1) << test.name;
    }
    // The same cases now run with a device and build on each other: the length goes 1, 1, 2, 12,
    // 12, 999 and 998, so the last decrease also proves that 5000 was stored as 999.
    RegisterVideoDevice(&mDriver);
    nVideoInPanel::OpenVideoInPanel();
    for (const cCase& test : cases) {
        gLengthAnswered = test.answered;
        gLengthAnswer = test.answer;
        test.action();
        EXPECT_EQ(nVideoInPanel::GetGrabMode(), test.mode) << test.name;
        EXPECT_EQ(nVideoInPanel::GetGrabLength(), test.length) << test.name;
    }
    // The open panel shows what the actions set.
    EXPECT_EQ(Shown(nVideoInPanel::kGrabModeButton), AsString(GetLocalizedText(30618)));
    EXPECT_EQ(AsString(cAIRequester::GetGadgetText(nVideoInPanel::GetVideoInPanelWindow(),
                                                  nVideoInPanel::kGrabLengthField)),
              "998");
    // The grab mode button offers the three modes; the grab button grabs.
    gEntryAnswer = 2;
    Press(nVideoInPanel::kGrabModeButton);
    EXPECT_EQ(nVideoInPanel::GetGrabMode(), nVideoInPanel::kGrabReplace);
    gPanelGrabs = 0;
    Press(nVideoInPanel::kGrabButton, 201);
    EXPECT_EQ(gPanelGrabs, 1);
    // The fixture does not reset these two hooks, so the test removes them itself, along with its
    // mode and length, before another test can meet them.
    nBase::nUserInteraction::SetTextHook(nullptr);
    nVideoInPanel::SetGrabHook(nullptr);
    nVideoInPanel::SetGrabMode(nVideoInPanel::kGrabAppend);
    nVideoInPanel::SetGrabLength(1);
}

// The arrows beside the number fields: the rotation's steps turn a separate angle 5 degrees a step, shown in quarter
// turns and taken when the arrows are let go; the grab length, the level and the loop counts step by one within
// their limits. Without a device only the loop's arrows work.
TEST_F(VideoInPanelTest, TheArrowsStepTheirFieldsWithinTheirLimits) {
    nVideoInPanel::OpenVideoInPanel();
    // These 18 steps would make 90 degrees and the next 4 a length of 5, so unchanged values show
    // that the arrows were ignored. The loop's count does move, from its 20 down to 15, which
    // relies on other tests leaving it at 20.
    DragArrows(nVideoInPanel::kRotationArrows, 18);
    DragArrows(nVideoInPanel::kGrabLengthArrows, 4);
    DragArrows(nVideoInPanel::kLoopBeforeArrows, -5);
    EXPECT_EQ(nVideoInPanel::GetGrabRotation(), 0);
    EXPECT_EQ(nVideoInPanel::GetGrabLength(), 1);
    EXPECT_EQ(nVideoInPanel::GetLoopBefore(), 15);
    nVideoInPanel::DeleteVideoInPanel();

    RegisterVideoDevice(&mDriver);
    nVideoInPanel::OpenVideoInPanel();
    // While the arrows are held the field shows the quarter turns of the angle; the rotation follows at the release.
    Press(nVideoInPanel::kRotationArrows, 200);
    // At 5 degrees a step, 17 steps make 85, which still shows as 0; the single step that follows
    // reaches 90 and the field changes, though the stored rotation waits for the release.
    Press(nVideoInPanel::kRotationArrows, 212, 17);
    EXPECT_EQ(FieldText(nVideoInPanel::kRotationField), "0");
    Press(nVideoInPanel::kRotationArrows, 212, 1);
    EXPECT_EQ(FieldText(nVideoInPanel::kRotationField), "90");
    EXPECT_EQ(nVideoInPanel::GetGrabRotation(), 0);
    Press(nVideoInPanel::kRotationArrows, 201);
    EXPECT_EQ(nVideoInPanel::GetGrabRotation(), 90);
    struct cCase {
        const char* name;
        int32_t arrows;
        int32_t steps;
        int32_t (*value)();
        int32_t expected;
    } cases[] = {
        {"a half turn more starts from the rotation", nVideoInPanel::kRotationArrows, 36, &nVideoInPanel::GetGrabRotation, 270},
        {"past a whole turn the angle wraps", nVideoInPanel::kRotationArrows, 20, &nVideoInPanel::GetGrabRotation, 0},
        {"backwards below 0 keeps the sign", nVideoInPanel::kRotationArrows, -19, &nVideoInPanel::GetGrabRotation, -90},
        {"less than a quarter turn more changes nothing", nVideoInPanel::kRotationArrows, -10, &nVideoInPanel::GetGrabRotation, -90},
        {"a longer grab", nVideoInPanel::kGrabLengthArrows, 4, &nVideoInPanel::GetGrabLength, 5},
        {"the grab length stays at least 1", nVideoInPanel::kGrabLengthArrows, -50, &nVideoInPanel::GetGrabLength, 1},
        {"the loop's clip frames", nVideoInPanel::kLoopBeforeArrows, 3, &nVideoInPanel::GetLoopBefore, 18},
        {"at least one clip frame", nVideoInPanel::kLoopBeforeArrows, -100, &nVideoInPanel::GetLoopBefore, 1},
        {"the live ticks at most 999", nVideoInPanel::kLoopAfterArrows, 5000, &nVideoInPanel::GetLoopAfter, 999},
        {"at least one live tick", nVideoInPanel::kLoopAfterArrows, -5000, &nVideoInPanel::GetLoopAfter, 1},
    };
    // The cases go on from each other. For the rotation: 90 + 180 = 270; 270 + 100 = 370, cut to
    // 360 and so 0; 0 - 95 is cut to -90; -90 - 50 = -140 is cut to -90 again. The clip frames
    // start at the 15 left above, giving 18 and then 1, and the live ticks start at 10.
    for (const cCase& test : cases) {
        DragArrows(test.arrows, test.steps);
        EXPECT_EQ(test.value(), test.expected) << test.name;
    }
    EXPECT_EQ(FieldText(nVideoInPanel::kRotationField), "-90");
    EXPECT_EQ(FieldText(nVideoInPanel::kLoopAfterField), "1");
    // Typed counts are kept to their limits too.
    cAIRequester::SetStringGadgetText(nVideoInPanel::GetVideoInPanelWindow(), nVideoInPanel::kLoopBeforeField,
                                      cWString(u"1500"));
    // Setting the text alone does not change the count; this event tells the panel that the field
    // was edited, and 1500 is then cut to 999.
    Press(nVideoInPanel::kLoopBeforeField, 201);
    EXPECT_EQ(nVideoInPanel::GetLoopBefore(), 999);
    nVideoInPanel::SetGrabRotation(0);
    nVideoInPanel::SetGrabLength(1);
    nVideoInPanel::SetLoopBefore(20);
    nVideoInPanel::SetLoopAfter(10);
}

// A resize keeps to the smallest size, makes the gadgets again with the preview taking the new room, and the preview
// captures on.
TEST_F(VideoInPanelTest, AResizeGivesThePreviewTheNewRoom) {
    RegisterVideoDevice(&mDriver);
    nVideoInPanel::OpenVideoInPanel();
    cAIRequester* window = nVideoInPanel::GetVideoInPanelWindow();
    cAILayoutRect small(0, 0, 100, 100, 0x10);
    // The panel answers event 107 by changing the rectangle it is given, so the limits are read
    // back from the same object: 100 by 100 has to grow to the smallest size, scaled for the
    // interface.
    window->SendEvent(107, &small);
    EXPECT_EQ(small.width, UiScale(435));
    EXPECT_EQ(small.height, UiScale(336));
    int32_t width = 0, height = 0;
    cAIRequester::GetGadgetSize(window, nVideoInPanel::kPreviewArea, &width, &height);
    // Built from the window's present inner area, so the growth is exactly 100 by 60. The preview
    // is expected to take all of it, which means the other gadgets keep their sizes.
    cAILayoutRect larger(window->mX + window->mInnerLeft, window->mY + window->mInnerTop, window->mInnerWidth + 100,
                         window->mInnerHeight + 60, 0);
    window->SendEvent(105, &larger);
    ASSERT_EQ(nVideoInPanel::GetVideoInPanelWindow(), window);
    int32_t widthAfter = 0, heightAfter = 0;
    cAIRequester::GetGadgetSize(window, nVideoInPanel::kPreviewArea, &widthAfter, &heightAfter);
    EXPECT_EQ(widthAfter, width + 100);
    EXPECT_EQ(heightAfter, height + 60);
    EXPECT_NE(cAIRequester::FindGadget(window, nVideoInPanel::kGrabButton), nullptr);
    EXPECT_TRUE(nVideoInPanel::IsPreviewCapturing());
    // One capture, not two: making the gadgets again must not leave the old preview's capture
    // running beside the new one.
    EXPECT_EQ(gCaptures, 1);
}

// The loop's check box and rate button, with or without a device.
TEST_F(VideoInPanelTest, TheLoopGroupSwitchesTheLoopAndOffersItsRates) {
    nVideoInPanel::OpenVideoInPanel();
    Press(nVideoInPanel::kLoopCheck, 201);
    EXPECT_TRUE(nVideoInPanel::IsLoopOn());
    EXPECT_TRUE(cAIRequester::FindGadget(nVideoInPanel::GetVideoInPanelWindow(), nVideoInPanel::kLoopCheck)
                    ->mFlags & cAIButton::kSelected);
    gEntryAnswer = 4;
    Press(nVideoInPanel::kLoopRateButton);
    ASSERT_EQ(gOfferedEntries.size(), 1u);
    // One entry for each rate kind from 0 to 5, so the entry chosen is the kind itself; answer 4
    // selects half of the clip's frame rate.
    ASSERT_EQ(gOfferedEntries[0].size(), 6u);
    EXPECT_EQ(gOfferedEntries[0][0], AsString(GetLocalizedText(9530673)) + " *");
    EXPECT_EQ(nVideoInPanel::GetLoopRateKind(), 4);
    EXPECT_EQ(Shown(nVideoInPanel::kLoopRateButton), AsString(GetLocalizedText(9530677)));
    Press(nVideoInPanel::kLoopCheck, 201);
    EXPECT_FALSE(nVideoInPanel::IsLoopOn());
    nVideoInPanel::SetLoopRateKind(0);
}

// With 20 clip frames before and 10 live ticks after, the loop shows the clip's frames at offsets -20 to 0, then ten
// live ticks, and starts over.
TEST(VideoInPreviewLoop, ShowsTheClipFramesBeforeTheLiveTicks) {
    nVideoInPanel::cPreviewLoopCounter counter;
    counter.Restart(20);
    std::vector<int32_t> shown;
    // One round is 31 ticks, from -20 to 10 with both ends included. The two further ticks show
    // the restart at -20 and then -19.
    for (int32_t tick = 0; tick < 33; ++tick)
        shown.push_back(counter.Tick(20, 10));
    std::vector<int32_t> expected;
    for (int32_t value = -20; value <= 10; ++value)
        expected.push_back(value);
    expected.push_back(-20);
    expected.push_back(-19);
    EXPECT_EQ(shown, expected);
    // The current frame at offset 0 counts as a clip frame, so 20 frames before it make 21 ticks
    // of clip and leave 10 live ones.
    EXPECT_EQ(std::count_if(shown.begin(), shown.begin() + 31, [](int32_t v) { return v <= 0; }), 21);

    struct cRate {
        int32_t kind;
        double playback, clip, expected;
    } rates[] = {
        {0, 24.0, 30.0, 24.0}, {1, 24.0, 30.0, 12.0}, {2, 24.0, 30.0, 6.0}, {3, 24.0, 30.0, 30.0},
        {4, 24.0, 30.0, 15.0}, {5, 24.0, 30.0, 7.5},  {6, 24.0, 30.0, 25.0}, {-1, 24.0, 30.0, 25.0},
        {0, 0.0, 30.0, 25.0},
    };
    // Comparing doubles for equality is sound here because halves and quarters of these rates are
    // exact, such as 30 / 4 = 7.5. Kinds 6 and -1 and a playback rate of 0 all fall back to 25.
    for (const cRate& rate : rates)
        EXPECT_EQ(nVideoInPanel::LoopTickRate(rate.kind, rate.playback, rate.clip), rate.expected) << rate.kind;
}

// Names too wide for their button lose their middle, a few characters at a time, until they fit.
TEST_F(VideoInPanelTest, NamesAreShortenedInTheMiddleToTheirButtonsWidth) {
    // The widths come from the text renderer, so nothing below means anything unless it starts;
    // the assertion ends the test in that case.
    ASSERT_TRUE(InitTextRenderer());
    const int32_t room = UiScale(80 - 5);
    struct cCase {
        const char16_t* text;
        bool shortened;
    } cases[] = {
        {u"Front", false},
        {u"USB Video Class camera of the left stand, 1920 X 1080 30.00 YUYV", true},
        {u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", true},
    };
    for (const cCase& test : cases) {
        const std::u16string text(test.text);
        const cWString shown = nVideoInPanel::ShortenTextToWidth(cWString(test.text), 80);
        const std::u16string result(shown.Text(), size_t(shown.Length()));
        SCOPED_TRACE(AsString(shown));
        if (!test.shortened) {
            EXPECT_EQ(result, text);
            continue;
        }
        // The limit is the button's width less 5, scaled. A text of 30 characters keeps (30 - 5) /
        // 2 = 12 at each end, 27 in all; if that is still too wide, the next round keeps 11 at
        // each end, 25 in all.
        EXPECT_LE(MeasureText(result.c_str(), int32_t(result.size())), room);
        const size_t dots = result.find(u"...");
        ASSERT_NE(dots, std::u16string::npos);
        // The same number of characters of the start and of the end are kept.
        const size_t kept = result.size() - dots - 3;
        EXPECT_EQ(dots, kept);
        EXPECT_EQ(result.substr(0, dots), text.substr(0, dots));
        EXPECT_EQ(result.substr(dots + 3), text.substr(text.size() - kept));
    }
}

TEST(VideoInRotation, IsKeptToQuarterTurnsWithItsSign) {
    // The cut to quarter turns comes before the wrap: 450 stays 450 and leaves 90, and -450 leaves
    // -90, while 359 is cut to 270 rather than rounded up to a whole turn.
    const std::pair<int32_t, int32_t> cases[] = {{100, 90}, {450, 90}, {-90, -90}, {-450, -90}, {359, 270}, {720, 0}};
    for (const auto& [typed, kept] : cases) {
        nVideoInPanel::SetGrabRotation(typed);
        EXPECT_EQ(nVideoInPanel::GetGrabRotation(), kept) << typed;
    }
    nVideoInPanel::SetGrabRotation(0);
}

// The section "VideoIn": what is stored is read back with its limits, the source is applied, "Display" opens the
// panel, and writing stores every key.
TEST_F(VideoInPanelTest, TheSettingsAreReadWithTheirLimitsAndWrittenBack) {
    cTempFolder folder;
    // Points the user's configuration folder into the temporary one for the length of this test,
    // so the settings written below do not land in the real one.
    cScopedEnv home{"XDG_CONFIG_HOME", folder.Path() + "/xdg"};
    // Several values lie outside their limits on purpose: a length of 0, a rotation of 100 and a
    // height of 200. "Display" is in small letters to show that its case does not matter.
    WriteTestFile(folder.Path() + "/install/Default Config/config.ini",
                  "[VideoIn]\nVideoGrab=0\nsgVideoINGrabMode=2\nsgVideoINGrabFix=3\nsgRotation=100\n"
                  "VideoDevNum=0\nVideoDevInput=1\nVideoDevMode=0\nVideoDevOverlay=1\nDisplay=on\n"
                  "WIN_W=500\nWIN_H=200\n");
    std::filesystem::create_directories(folder.Path() + "/root");
    cConfigManager::Get()->Initialise(PathOf(folder.Path() + "/install"), Wide(folder.Path() + "/root"));
    // The driver has to be registered before the settings are read, because the stored device
    // number 0 refers to the list of registered drivers.
    RegisterVideoDevice(&mDriver);
    nVideoInPanel::ReadVideoInSettings();
    EXPECT_EQ(nVideoInPanel::GetGrabLength(), 1);
    EXPECT_EQ(nVideoInPanel::GetGrabMode(), nVideoInPanel::kGrabReplace);
    EXPECT_EQ(nVideoInPanel::GetGrabFix(), 3);
    EXPECT_EQ(nVideoInPanel::GetFieldFixMode(), 0);
    EXPECT_EQ(nVideoInPanel::GetGrabRotation(), 90);
    EXPECT_EQ(GetVideoInput(), 1);
    EXPECT_EQ(GetVideoOverlay(), 1);
    EXPECT_TRUE(nVideoInPanel::IsVideoInPanelOpen());
    EXPECT_EQ(Shown(nVideoInPanel::kInputButton), "Back");
    // The stored size, but never lower than the panel's smallest.
    const cIntRect inner = nVideoInPanel::GetVideoInPanelWindow()->GetRect(0);
    EXPECT_EQ(inner.width, 500);
    EXPECT_EQ(inner.height, 336);

    // A length that differs from the one read proves that the current value is written. Closing
    // the panel before writing turns "Display" to "OFF", yet the window still exists, so its place
    // and size are stored too.
    nVideoInPanel::SetGrabLength(7);
    nVideoInPanel::CloseVideoInPanel();
    nVideoInPanel::WriteVideoInSettings();
    // The default is a text no key holds, so a key that was not written can be told from one with
    // an empty value.
    auto stored = [](const char16_t* key) {
        return AsString(GetConfigString(u"VideoIn", cWString(key), u"<absent>"));
    };
    EXPECT_EQ(stored(u"VideoGrab"), "7");
    EXPECT_EQ(stored(u"sgVideoINGrabMode"), "2");
    EXPECT_EQ(stored(u"sgVideoINGrabFix"), "3");
    EXPECT_EQ(stored(u"sgRotation"), "90");
    EXPECT_EQ(stored(u"VideoDevInput"), "1");
    EXPECT_EQ(stored(u"Display"), "OFF");
    EXPECT_NE(stored(u"WIN_X"), "<absent>");
    EXPECT_EQ(stored(u"WIN_W"), "500");
    EXPECT_EQ(stored(u"WIN_H"), "336");
    // The configuration is dropped while its folder still exists, as the folder goes at the end of
    // this scope. The settings that the read changed, the overlay among them, are then put back
    // for the tests that follow.
    cConfigManager::Destroy();
    SetVideoOverlay(0);
    nVideoInPanel::SetGrabMode(nVideoInPanel::kGrabAppend);
    nVideoInPanel::SetGrabLength(1);
    nVideoInPanel::SetGrabFix(0);
    nVideoInPanel::SetGrabRotation(0);
}

} // namespace
