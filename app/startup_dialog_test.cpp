/*
 * Runs the start-up dialog on a headless screen and checks its entries, menus, banner,
 * configuration sets and the project it starts. A test hands a list of steps to the fixture's Run,
 * which opens the modal dialog; an idle callback inside the dialog's loop then performs one step
 * per pass, and answers a text requester first when one is in front. Steps act through events,
 * headless clicks or the stored start-up values, and copy what the dialog shows into the test's
 * own variables for checking after Run returns. The step list, its position, the typed name, the
 * yes/no answer and the warnings are globals shared by driver, hooks and tests, so SetUp and Run
 * reset what the next run depends on. A run's last step has to end the dialog, by Quit, Start,
 * Enter, Escape or a pending close.
 */
#include "app/startup_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/application_run.h"
#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/project_templates.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "formats/deep_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"
#include "platform/display_headless.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using tStartupStep = std::function<void(cAIRequester* dialog)>;

// What the running dialog is given, one step per idle pass; a name the text requester is answered with, the answer to
// yes/no questions, and the warnings shown. A dialog still open long after its steps is deleted, so that a run that
// never ends fails instead of hanging.
std::vector<tStartupStep> gStartupSteps;
// Index of the step to run next. The driver moves it on before it calls the step, and WaitUntil
// relies on that to put it back.
size_t gStartupNext = 0;
// Counts the idle passes that find the dialog open with no steps left; passes that run a step or
// answer a requester are not counted.
int32_t gStartupIdleRuns = 0;
cWString gStartupTypedName;
bool gStartupYes = true;
std::vector<std::string> gStartupWarnings;

// Every text reads "[<id>]".
const cWString& StartupBracketText(uint32_t identifier) {
    // The hook returns a reference, so the texts must outlive the call. A std::map does not move
    // its entries when others are added, so references handed out earlier stay valid.
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end())
        found = texts.emplace(identifier, cWString::Format(u"[%u]", identifier)).first;
    return found->second;
}

void StartupWarning(const cWString& message, const cWString&) {
    // Kept as narrow text in the order shown: tests compare positions, and WaitUntil conditions
    // use the count as the sign that a failure was reported.
    gStartupWarnings.push_back(Narrow(message));
}

bool StartupYesNo(const cWString&, const cWString&, const cWString&) {
    return gStartupYes;
}

// The text requester in front of the dialog gets the name typed and Enter.
void AnswerStartupTextRequester(cAIRequester* requester) {
    // The first gadget with a text buffer is taken to be the name entry and the rest are left
    // alone, so this suits requesters with a single entry.
    for (int32_t i = 0; i < requester->mGadgets.Count(); ++i) {
        const auto* gadget = static_cast<const cAIButton*>(requester->mGadgets[i]);
        if (gadget->mText != nullptr) {
            cAIRequester::SetStringGadgetText(requester, gadget->mId, gStartupTypedName);
            break;
        }
    }
    cAITypedText enter;
    enter.text = cWString(u"\r");
    // Enter goes in as typed text after the name is in place, since the requester reads its entry
    // when it is confirmed.
    requester->SendEvent(230, &enter);
}

// Called on every idle pass, also those of loops nested in the dialog's. The order of the checks
// matters: no dialog, then a window in front, then the next step, then the idle limit.
void StartupDialogDriver(void*) {
    cAIRequester* dialog = GetStartupDialogWindow();
    // Until the dialog's own modal loop runs nothing is done and no step is used up, so the first
    // step finds a window that is already taking events.
    if (dialog == nullptr || dialog->mModalRunning == 0)
        return;
    const cPointerArray& registry = GetRequesterRegistry();
    for (int32_t i = 0; i < registry.Count(); ++i) {
        auto* other = static_cast<cAIRequester*>(registry[i]);
        // Another window with a running modal loop means that the dialog has asked for something.
        // It is answered before any further step, so the step list needs no entry for it.
        if (other != dialog && other->mModalRunning > 0) {
            AnswerStartupTextRequester(other);
            return;
        }
    }
    if (gStartupNext < gStartupSteps.size()) {
        // The index is already one further when the step's body runs. A step that leads to more
        // idle passes therefore does not start itself again.
        gStartupSteps[gStartupNext++](dialog);
        return;
    }
    // Run expects fewer than 20000 such passes, so a dialog deleted here is also reported as a
    // failure there.
    if (++gStartupIdleRuns > 20000)
        cAIRequester::Delete(dialog);
}

// Gadget actions as the toolkit delivers them.
void StartupRelease(cAIRequester* dialog, int32_t gadget) {
    cAIPointerEvent event;
    event.gadget = gadget;
    dialog->SendEvent(201, &event);
}

// Text typed into an entry, then confirmed.
tStartupStep EnterStep(int32_t gadget, const char16_t* text) {
    return [gadget, text](cAIRequester* dialog) {
        // Setting the text alone does not confirm it; the release that follows makes the dialog
        // read the entry, hold it to its range and write it back.
        cAIRequester::SetStringGadgetText(dialog, gadget, cWString(text));
        StartupRelease(dialog, gadget);
    };
}

// A click on the gadget through the headless screen's input, for the buttons that ask something in a window of its
// own: the dialog's loop takes the click, and the question's own loop runs the idle passes that answer it.
nPlatform::cHeadlessDisplay* gStartupScreen = nullptr;

tStartupStep ClickStep(int32_t gadget) {
    return [gadget](cAIRequester* dialog) {
        int32_t x = 0, y = 0, width = 0, height = 0;
        // The assertion returns from this step alone, not from the test: with no geometry no click
        // is queued, and the run goes on to the next step with the failure recorded.
        ASSERT_NE(dialog->GetGadgetGeometry(gadget, &x, &y, &width, &height, true), 0);
        // The geometry is relative to the dialog, so its own position is added. A gadget at x 10
        // and 40 wide in a dialog at 100 is clicked at 100 + 10 + 20 = 130.
        const int32_t screenX = dialog->mX + x + width / 2;
        const int32_t screenY = dialog->mY + y + height / 2;
        // Press and release are both queued in one step and handled after it returns. A following
        // step that needs the result has to wait with WaitUntil.
        gStartupScreen->PushButton(1, true, screenX, screenY);
        gStartupScreen->PushButton(1, false, screenX, screenY);
    };
}

// Holds the steps until the condition holds (a click is taken a few passes later).
tStartupStep WaitUntil(std::function<bool()> condition) {
    return [condition](cAIRequester*) {
        // Puts the index back on this very step. As step 3 runs the index is already 4; a
        // condition that fails makes it 3 again, so the next idle pass asks once more.
        if (!condition())
            --gStartupNext;
    };
}

tStartupStep ReleaseStep(int32_t gadget) {
    return [gadget](cAIRequester* dialog) { StartupRelease(dialog, gadget); };
}

tStartupStep TypedStep(const char16_t* text) {
    return [text](cAIRequester* dialog) {
        cAITypedText typed;
        typed.text = cWString(text);
        dialog->SendEvent(230, &typed);
    };
}

std::string StartupEntryOf(cAIRequester* dialog, int32_t gadget) {
    return Narrow(cAIRequester::GetGadgetText(dialog, gadget));
}

std::string StartupLabelOf(cAIRequester* dialog, int32_t gadget) {
    const cAIButton* button = cAIRequester::FindGadget(dialog, gadget);
    return button != nullptr ? Narrow(button->mLabel) : "<none>";
}

// The dialog on the headless screen with a configuration set of its own, an installation with two page-size presets,
// and a start document current.
class StartupDialogTest : public cRequesterScreenTest {
protected:
    // Prepares the hooks and the installation first, then hands the folders to the manager, then
    // clears the state left outside the fixture, and makes the start document last.
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        // Set before any dialog is opened, so that labels can be checked by text number, such as
        // "[23002]", whatever the language.
        nBase::nUserInteraction::SetLocalizedTextHook(&StartupBracketText);
        nBase::nUserInteraction::SetWarningHook(&StartupWarning);
        nBase::nUserInteraction::SetYesNoHook(&StartupYesNo);
        fs::create_directories(mFolder / "install/Default Config");
        // The installed defaults hold no page values, so a set made from them shows the dialog's
        // built-in ones, such as the width 1920.
        std::ofstream(mFolder / "install/Default Config/config.ini") << "[Main]\n";
        fs::create_directories(mFolder / "install/data");
        // Each preset gives a name, then width, height, frame rate, ratio and field order. The
        // first line is 720 x 576 at 25 frames, ratio 1.067, field order 2, which the preset tests
        // compare against.
        std::ofstream(mFolder / "install/data/pagesize.conf")
            << "[PageSize]\nConfig = \"Video/PAL DV\" 720 576 25 1.067 2\nConfig = \"HD\" 1280 720 25 1 0\n";
        fs::create_directories(mFolder / "root");
        cConfigManager::Get()->Initialise(PathOf(mFolder / "install"), Wide(mFolder / "root"));
        // The template name and the quit request live outside the fixture and would otherwise
        // carry over from the test before.
        SetTemplateName(cWString());
        SetQuitRequested(0);
        gStartupSteps.clear();
        gStartupNext = 0;
        gStartupIdleRuns = 0;
        gStartupYes = true;
        gStartupWarnings.clear();
        AddIdleCallback(cCallbackFunctor{StartupDialogDriver, nullptr, nullptr}, true);
        // Borrowed from the base fixture for ClickStep, which has no access to the fixture's
        // members.
        gStartupScreen = mDisplay;
        mStart = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
        mStart->Activate();
    }
    void TearDown() override {
        // Built from the same function and null pointers as the callback added in SetUp, so that
        // it names the same one.
        RemoveIdleCallback(cCallbackFunctor{StartupDialogDriver, nullptr, nullptr});
        SetQuitRequested(0);
        // Deleting a document shortens the list, so index 0 is a new one each time. This covers
        // the start document as well as a project made in its place, so mStart must not be deleted
        // separately.
        while (CountOpenDocuments() > mDocumentsBefore)
            delete GetOpenDocument(0);
        FreeAllUndoRecords();
        cConfigManager::Destroy();
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // Runs the dialog through the steps; whether it answered that the program goes on.
    bool Run(std::vector<tStartupStep> steps) {
        // Position and idle count start afresh, so a test may call Run several times. The quit
        // request is not reset here: a test that runs again after Quit or Escape clears it itself.
        gStartupSteps = std::move(steps);
        gStartupNext = 0;
        gStartupIdleRuns = 0;
        const bool result = OpenStartupDialog();
        // A dialog removed by the driver's idle limit also makes OpenStartupDialog return, so the
        // count is what tells it from a proper end.
        EXPECT_LT(gStartupIdleRuns, 20000) << "the dialog did not end";
        EXPECT_EQ(GetStartupDialogWindow(), nullptr);
        return result;
    }

    static std::string StartupSetting(const char16_t* key) {
        // The fallback text lets a key that was never written be told from one stored empty.
        return Narrow(GetConfigString(u"Config", key, u"<absent>"));
    }

    // Taken when the fixture is constructed, before SetUp makes the start document. One open
    // document more than this is thus the normal state, both before and after Start.
    const int32_t mDocumentsBefore = CountOpenDocuments();
    // Declared before mConfigHome, whose value is built from this folder: members are initialised
    // in the order of declaration and destroyed in reverse.
    cTempFolder mFolder;
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mFolder / "xdg"};
    cScopedDiskMap mDiskMap;
    // Not owned through this pointer. Once Start has replaced the document, it serves for
    // comparing addresses and must not be followed.
    cStoryboard* mStart = nullptr;
};

// The banner's frame after every tick of the dialog's run, seen through a callback wrapped around the dialog's own.
tAIEventCallback gStartupOwnCallback = nullptr;
// How a test reads the frame from the window. It must be set before RecordBannerTicks is
// installed, as an empty function would throw when called.
std::function<int32_t(cAIRequester*)> gBannerShownFrame;
std::vector<int32_t> gBannerTicks;

// Stands in for the dialog's own callback and hands every event on to it first, so the frame
// recorded is the one shown after the tick was handled.
int64_t RecordBannerTicks(cAIRequester* window, uint32_t code, void* data) {
    const int64_t answer = gStartupOwnCallback(window, code, data);
    // The dialog's callback may have closed the window during the event, so the window is checked
    // before its picture is read.
    if (code == 211 && IsRequesterValid(window))
        gBannerTicks.push_back(gBannerShownFrame(window));
    return answer;
}

// The banner: the window follows its size, and it plays its frames in order, one per tick and none skipped, stops on
// the last and starts again when released.
TEST_F(StartupDialogTest, TheBannerSetsTheSizeAndPlaysItsFramesAndARestart) {
    struct cCase {
        const char* name;
        int32_t width;
        int32_t height;
        int32_t unitsWide;
        int32_t unitsHigh;
    };
    const cCase cases[] = {
        {"none", 0, 0, 382, 191},
        {"wider", 500, 100, 500, 100},
        // Narrower banners keep the standard width, in their own proportions: 382 x 50 / 200 rounds to 96.
        {"narrower", 200, 50, 382, 96},
    };
    const cRGBAPixel colours[] = {{200, 10, 10, 255}, {10, 200, 10, 255}, {10, 10, 200, 255}};
    // The colour at the middle of the banner's picture: the frame shown, or -1.
    gBannerShownFrame = [&colours](cAIRequester* dialog) {
        const cRGBABlock* picture = cAIRequester::GetGadgetImage(dialog, 10, false);
        if (picture == nullptr)
            return -1;
        // The frames are each of one plain colour, so a single pixel names the frame, provided
        // that it equals the colour exactly.
        const cRGBAPixel middle = picture->At(picture->Width() / 2, picture->Height() / 2);
        for (int32_t i = 0; i < 3; ++i) {
            if (middle == colours[i])
                return i;
        }
        return -1;
    };
    const fs::path bannerPath = mFolder / "install/data/english.tamsel.dip";
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's dialog ends with Quit.
        SetQuitRequested(0);
        // Removes the banner of the case before, so that each case sees its own file or none.
        fs::remove(bannerPath);
        if (c.width > 0) {
            cRGBABlock frame(c.width, c.height);
            cDeepWriter* writer = OpenDeepWriter(bannerPath.c_str(), &frame, 100.0, 24);
            ASSERT_NE(writer, nullptr);
            for (const cRGBAPixel& colour : colours) {
                for (int32_t y = 0; y < c.height; ++y) {
                    for (int32_t x = 0; x < c.width; ++x)
                        frame.At(x, y) = colour;
                }
                ASSERT_NE(WriteDeepFrame(writer, &frame), 0);
            }
            // The file has to be complete and closed before Run opens the dialog that reads it.
            ASSERT_EQ(CloseDeepWriter(writer), 1);
        }
        int32_t gadgetWidth = 0;
        int32_t gadgetHeight = 0;
        gBannerTicks.clear();
        std::vector<tStartupStep> steps;
        // The callback is wrapped from inside the run because the window does not exist earlier.
        // The references captured stay good, as Run returns before these locals go.
        steps.push_back([&](cAIRequester* dialog) {
            int32_t x = 0, y = 0;
            dialog->GetGadgetGeometry(10, &x, &y, &gadgetWidth, &gadgetHeight, false);
            gStartupOwnCallback = dialog->mEventCallback;
            dialog->mEventCallback = RecordBannerTicks;
        });
        if (c.width > 0) {
            // The first showing may have begun before the callback was wrapped, so its order is
            // not checked; it is just awaited until the last frame, number 2.
            steps.push_back(WaitUntil([] { return !gBannerTicks.empty() && gBannerTicks.back() == 2; }));
            steps.push_back([](cAIRequester* dialog) {
                StartupRelease(dialog, 10);
                // Cleared after the release, so the list holds the second showing alone, from its
                // first tick on.
                gBannerTicks.clear();
            });
            // Over 30 ticks for three frames leaves many after the last one, enough to show a
            // banner that wrongly began again.
            steps.push_back(WaitUntil([] { return gBannerTicks.size() > 30; }));
        }
        steps.push_back(ReleaseStep(kStartupQuit));
        EXPECT_FALSE(Run(steps));
        EXPECT_EQ(gadgetWidth, c.unitsWide);
        EXPECT_EQ(gadgetHeight, c.unitsHigh);
        if (c.width > 0) {
            // The frames in the order the ticks showed them, each once.
            std::vector<int32_t> frames;
            // Repeats in a row are folded: ticks 0, 1, 2, 2, 2 give 0, 1, 2, while a banner that
            // looped would give 0, 1, 2, 0 and fail.
            for (const int32_t frame : gBannerTicks) {
                if (frames.empty() || frames.back() != frame)
                    frames.push_back(frame);
            }
            EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2}));
        } else {
            EXPECT_TRUE(gBannerTicks.empty()) << "no banner, no ticks";
        }
    }
    // The function holds a reference to this test's colours and must not outlive them.
    gBannerShownFrame = nullptr;
}

// A banner cut short is treated as a missing one: no message (its reader's warning stood, modal, in front of a
// window not yet drawn). Cut in its headers it is no banner at all; cut in its frames it plays what it holds and
// stops there.
TEST_F(StartupDialogTest, ABannerCutShortShowsNoMessage) {
    const fs::path bannerPath = mFolder / "install/data/english.tamsel.dip";
    std::string whole;
    {
        cRGBABlock frame(500, 100);
        cDeepWriter* writer = OpenDeepWriter(bannerPath.c_str(), &frame, 100.0, 24);
        ASSERT_NE(writer, nullptr);
        for (int32_t i = 0; i < 3; ++i) {
            // A different noisy picture each frame, so that the frames take their room in the file.
            for (int32_t y = 0; y < 100; ++y) {
                for (int32_t x = 0; x < 500; ++x)
                    frame.At(x, y) = cRGBAPixel{uint8_t(x * 7 + y * 13 + i), uint8_t(x ^ y), uint8_t(i * 90), 255};
            }
            ASSERT_NE(WriteDeepFrame(writer, &frame), 0);
        }
        ASSERT_EQ(CloseDeepWriter(writer), 1);
        // Read back after the writer is closed; each case below writes a shortened copy of these
        // bytes over the file.
        whole = ReadTestFile(bannerPath);
    }
    const struct {
        const char* name;
        size_t kept;
        int32_t unitsWide, unitsHigh;
    } cases[] = {
        {"cut in its headers", 40, 382, 191},
        {"cut in its frames", whole.size() / 2, 500, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetQuitRequested(0);
        WriteTestFile(bannerPath, whole.substr(0, c.kept));
        gStartupWarnings.clear();
        gBannerTicks.clear();
        // The frame's number does not matter here, just the count of ticks, so each tick is
        // recorded as 0.
        gBannerShownFrame = [](cAIRequester*) { return 0; };
        int32_t gadgetWidth = 0;
        int32_t gadgetHeight = 0;
        std::vector<tStartupStep> steps;
        steps.push_back([&](cAIRequester* dialog) {
            int32_t x = 0, y = 0;
            dialog->GetGadgetGeometry(10, &x, &y, &gadgetWidth, &gadgetHeight, false);
            gStartupOwnCallback = dialog->mEventCallback;
            dialog->mEventCallback = RecordBannerTicks;
        });
        // The width 382 marks the case without a banner. It gets no ticks, so waiting for them
        // would never end; the other case ticks on past its last whole frame to show that no
        // warning comes then either.
        if (c.unitsWide != 382)
            steps.push_back(WaitUntil([] { return gBannerTicks.size() > 30; }));
        steps.push_back(ReleaseStep(kStartupQuit));
        EXPECT_FALSE(Run(steps));
        EXPECT_EQ(gadgetWidth, c.unitsWide);
        EXPECT_EQ(gadgetHeight, c.unitsHigh);
        // The text after the check is evaluated when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(gStartupWarnings.empty()) << gStartupWarnings.front();
    }
    gBannerShownFrame = nullptr;
}

TEST_F(StartupDialogTest, TypedValuesAreHeldToTheirRanges) {
    struct cCase {
        int32_t gadget;
        const char16_t* typed;
        std::string shown;
    };
    // The order counts: the rates come before the start frame, whose limit of 2073576 holds for
    // the 24 frames per second entered just before it.
    const std::vector<cCase> cases = {
        {kStartupWidth, u"0", "1"},
        {kStartupHeight, u"", "1"},
        {kStartupRatio, u"5", "4.000"},
        {kStartupRatio, u"0.1", "0.250"},
        {kStartupFrameRate, u"200", "99.000"},
        {kStartupFrameRate, u"24", "24.000"},
        // A frame number runs to the last frame of a day less one second: 24 x 86399.
        {kStartupStartFrame, u"99999999", "2073576"},
    };
    std::vector<tStartupStep> steps;
    std::vector<std::string> shown(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        steps.push_back(EnterStep(cases[i].gadget, cases[i].typed));
        // Read in a step of its own after the entry was confirmed. The index is captured by value
        // because the loop has moved on by the time the step runs.
        steps.push_back(
            [&shown, i, &cases](cAIRequester* dialog) { shown[i] = StartupEntryOf(dialog, cases[i].gadget); });
    }
    steps.push_back(ReleaseStep(kStartupQuit));
    EXPECT_FALSE(Run(steps)) << "quit";
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(shown[i], cases[i].shown) << Narrow(cWString(cases[i].typed));
    // The values themselves are checked too, not just the text shown: the typed width 0 is held as
    // 1.
    EXPECT_EQ(GetStartupValues().width, 1);
    EXPECT_EQ(GetStartupValues().startFrame, 2073576);
    EXPECT_EQ(GetCurrentStoryboard(), mStart) << "quitting makes no project";
}

TEST_F(StartupDialogTest, EntriesKeepOnlyWhatTheirValuesTake) {
    struct cCase {
        int32_t gadget;
        int32_t displayMode;
        const char16_t* typed;
        std::string kept;
    };
    // Signs and letters are dropped, and a point stays where fractions are allowed. The colon
    // depends on the mode: "-00:10" becomes "0010" in mode 0, while "-00:01:x2" becomes "00:01:2"
    // in mode 1.
    const std::vector<cCase> cases = {
        {kStartupWidth, 0, u"-12a3", "123"},        {kStartupHeight, 0, u"7.5", "75"},
        {kStartupRatio, 0, u"-1.5x", "1.5"},        {kStartupFrameRate, 0, u"2:9.97", "29.97"},
        {kStartupStartFrame, 0, u"-00:10", "0010"}, {kStartupStartFrame, 1, u"-00:01:x2", "00:01:2"},
    };
    std::vector<std::string> kept(cases.size());
    std::vector<tStartupStep> steps;
    for (size_t i = 0; i < cases.size(); ++i) {
        steps.push_back([&kept, &cases, i](cAIRequester* dialog) {
            // The display mode is the dialog's own: set through the stored value it loads.
            cStringChangeRecord change;
            change.gadget = cases[i].gadget;
            change.text = cWString(cases[i].typed);
            const_cast<sStartupValues&>(GetStartupValues()).displayMode = cases[i].displayMode;
            // The dialog filters the record's text in place, so what it kept is read back from the
            // same record.
            dialog->SendEvent(106, &change);
            kept[i] = Narrow(change.text);
        });
    }
    steps.push_back(TypedStep(u"\x1b"));
    EXPECT_FALSE(Run(steps));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(kept[i], cases[i].kept) << Narrow(cWString(cases[i].typed));
}

TEST_F(StartupDialogTest, TheFirstOfEnterAndEscapeDecides) {
    struct cCase {
        const char16_t* typed;
        bool goesOn;
    };
    // Both keys arrive in one event. In "a", Escape, Enter the letter decides nothing and Escape
    // comes first, so the later Enter must not start a project; the second case is the reverse.
    for (const cCase c : {cCase{u"a\x1b\r", false}, cCase{u"\rx\x1b", true}}) {
        SetQuitRequested(0);
        // Taken anew for each case, so that a project counts as made by this run.
        cStoryboard* before = GetCurrentStoryboard();
        EXPECT_EQ(Run({TypedStep(c.typed)}), c.goesOn);
        EXPECT_EQ(GetCurrentStoryboard() != before, c.goesOn) << "a project only when started";
    }
}

TEST_F(StartupDialogTest, ACloseOfTheMainWindowEndsTheDialogAsAQuit) {
    nApplicationRun::SetReady(false);
    // Set from within a step, so the close arrives while the dialog's loop is already running.
    EXPECT_FALSE(Run({[](cAIRequester*) { nApplicationRun::SetPendingClose(true); }}));
    // Cleared again, since it is program-wide and would reach the dialogs of later tests.
    nApplicationRun::SetPendingClose(false);
    EXPECT_EQ(GetCurrentStoryboard(), mStart);
}

TEST_F(StartupDialogTest, StartMakesTheProjectOfTheValuesAndStoresThem) {
    // Stored before Run, because the dialog loads its entries from the current set when it opens.
    SetConfigString(u"Config", u"PageWidth", u"640");
    SetConfigString(u"Config", u"PageHeight", u"360");
    SetConfigString(u"Config", u"FrameRate", u"29.970000");
    SetConfigString(u"Config", u"Ratio", u"0.900000");
    SetConfigString(u"Config", u"Field", u"2");
    SetConfigString(u"Config", u"FType", u"0");
    SetConfigString(u"Config", u"StartFrame", u"5");
    std::string frameShown;
    std::string timeCodeShown;
    std::string fieldShown;
    std::vector<tStartupStep> steps = {
        [&](cAIRequester* dialog) {
            frameShown = StartupEntryOf(dialog, kStartupStartFrame);
            fieldShown = StartupLabelOf(dialog, kStartupFieldOrder);
        },
        EnterStep(kStartupStartFrame, u"1800"),
        // The display mode's menu answers through the stored mode here: the entry follows the mode.
        [&](cAIRequester* dialog) {
            const_cast<sStartupValues&>(GetStartupValues()).displayMode = 1;
            // Confirming another entry makes the dialog write its entries again, so the start
            // frame now appears as time code.
            StartupRelease(dialog, kStartupFrameRate);
            timeCodeShown = StartupEntryOf(dialog, kStartupStartFrame);
        },
        ReleaseStep(kStartupStart)};
    ASSERT_TRUE(Run(steps));
    EXPECT_EQ(frameShown, "5");
    EXPECT_EQ(fieldShown, "[23042]");
    // 29.97 frames per second count in drop-frame time code.
    EXPECT_EQ(timeCodeShown, Narrow(FormatTimeCode(1800, 29.97)));
    // Reading the text back must give the same frame: 1800 goes to time code and returns as 1800.
    EXPECT_EQ(ParseStartFrame(Wide(timeCodeShown), 1, 29.97), 1800);
    cStoryboard* made = GetCurrentStoryboard();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, mStart);
    EXPECT_EQ(CountOpenDocuments(), mDocumentsBefore + 1) << "the start document gives way";
    EXPECT_EQ(made->GetWidth(), 640);
    EXPECT_EQ(made->GetHeight(), 360);
    EXPECT_DOUBLE_EQ(made->GetFrameRate(), 29.97);
    // The ratio setting is the inverse of the document's pixel aspect: 0.9 stored gives 1 / 0.9,
    // about 1.111.
    EXPECT_DOUBLE_EQ(made->GetPixelAspectRatio(), 1.0 / 0.9);
    EXPECT_EQ(made->GetStartFrame(), 1800);
    EXPECT_EQ(GetFrameDisplayMode(), 1);
    // The display mode is program-wide, so it is put back for the tests that follow.
    SetFrameDisplayMode(0);
    EXPECT_EQ(StartupSetting(u"PageWidth"), "640");
    EXPECT_EQ(StartupSetting(u"FrameRate"), "29.970000");
    EXPECT_EQ(StartupSetting(u"Ratio"), "0.900000");
    EXPECT_EQ(StartupSetting(u"FType"), "1");
    EXPECT_EQ(StartupSetting(u"StartFrame"), "1800");
}

TEST_F(StartupDialogTest, ATemplateGivesTheValuesItHasAndIsAppliedAtStart) {
    fs::create_directories(mFolder / "root/default/templates");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the dialog looks for it.
    std::ofstream(mFolder / "root/default/templates/wide.ini")
        << "[project]\nname=Wide screen\nwidth=1000\nframerate=12.5\nstartframe=7\n";
    std::string templateShown;
    std::string noneShown;
    // The height is typed before the template is chosen. The template has no height, so 300 must
    // survive, while its width, frame rate and start frame replace the dialog's.
    std::vector<tStartupStep> steps = {EnterStep(kStartupHeight, u"300"),
                                       [&](cAIRequester* dialog) {
                                           ChooseStartupTemplate(cWString(u"wide.ini"));
                                           templateShown = StartupLabelOf(dialog, kStartupTemplate);
                                       },
                                       ReleaseStep(kStartupStart)};
    ASSERT_TRUE(Run(steps));
    EXPECT_EQ(templateShown, "Wide screen");
    EXPECT_EQ(GetCurrentStoryboard()->GetWidth(), 1000);
    EXPECT_EQ(GetCurrentStoryboard()->GetHeight(), 300) << "a value the template lacks stays";
    EXPECT_DOUBLE_EQ(GetCurrentStoryboard()->GetFrameRate(), 12.5);
    EXPECT_EQ(GetCurrentStoryboard()->GetStartFrame(), 7) << "the template was applied to the new clip";
    EXPECT_EQ(StartupSetting(u"Template"), "wide.ini");

    // The first run stored "wide.ini"; an empty name takes the template away again. Escape ends
    // this run, hence the expected false.
    ASSERT_TRUE(Run({[&](cAIRequester* dialog) {
                         ChooseStartupTemplate(cWString());
                         noneShown = StartupLabelOf(dialog, kStartupTemplate);
                     },
                     TypedStep(u"\x1b")}) == false);
    EXPECT_EQ(noneShown, "[23002]");
    EXPECT_TRUE(GetTemplateName().IsEmpty());
}

TEST_F(StartupDialogTest, ThePresetLabelNeedsAllFiveValuesExactly) {
    struct cCase {
        const char16_t* width;
        const char16_t* ratio;
        std::string label;
    };
    // The remaining three values are set to those of the first preset beforehand, so width and
    // ratio decide. Numbers are compared, not texts: 1.0670 equals 1.067, but 1.0671 falls back to
    // "[1072]". The slash in the preset's name shows as a space.
    const std::vector<cCase> cases = {
        {u"720", u"1.067", "Video PAL DV"},
        {u"720", u"1.0670", "Video PAL DV"}, // the same number
        {u"720", u"1.0671", "[1072]"},
        {u"721", u"1.067", "[1072]"},
    };
    std::vector<std::string> labels(cases.size());
    std::vector<tStartupStep> steps = {
        EnterStep(kStartupHeight, u"576"), EnterStep(kStartupFrameRate, u"25"),
        [](cAIRequester*) { const_cast<sStartupValues&>(GetStartupValues()).fieldOrder = 2; }};
    for (size_t i = 0; i < cases.size(); ++i) {
        steps.push_back(EnterStep(kStartupWidth, cases[i].width));
        steps.push_back(EnterStep(kStartupRatio, cases[i].ratio));
        steps.push_back([&labels, i](cAIRequester* dialog) { labels[i] = StartupLabelOf(dialog, kStartupPreset); });
    }
    steps.push_back(ReleaseStep(kStartupQuit));
    EXPECT_FALSE(Run(steps));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(labels[i], cases[i].label)
            << Narrow(cWString(cases[i].width)) << " " << Narrow(cWString(cases[i].ratio));
}

// The ticked entry of a built menu (its label), "" when none is.
std::string TickedEntry(const cAIMenu& menu) {
    // Stops at the first marked entry; further marks would not be noticed.
    for (int32_t i = 0; i < menu.mCount; ++i)
        if ((menu.mItems[i].flags & kMenuItemMarked) != 0)
            return Narrow(*menu.mItems[i].label);
    return "";
}

TEST_F(StartupDialogTest, MenusTickTheCurrentValueExactlyAndTakeTheChoice) {
    // The menu functions work on these values without an open dialog, and changes they make show
    // through this reference.
    sStartupValues& values = const_cast<sStartupValues&>(GetStartupValues());
    struct cCase {
        int32_t gadget;
        double frameRate;
        double ratio;
        std::string ticked;
    };
    const std::vector<cCase> cases = {
        {kStartupFrameRateMenu, 12.5, 1.0, "12.5"},   {kStartupFrameRateMenu, 12.49, 1.0, ""},
        {kStartupFrameRateMenu, 29.97, 1.0, "29.97"}, {kStartupRatioMenu, 24.0, 1.067, "[23047]"},
        {kStartupRatioMenu, 24.0, 1.0671, ""},
    };
    for (const cCase& c : cases) {
        values.frameRate = c.frameRate;
        values.ratio = c.ratio;
        cAIMenu menu;
        int32_t current = -1;
        ASSERT_TRUE(BuildStartupMenu(c.gadget, menu, current));
        EXPECT_EQ(TickedEntry(menu), c.ticked) << c.frameRate << " " << c.ratio;
    }

    // A preset gives all five values.
    cAIMenu presets;
    int32_t current = 0;
    ASSERT_TRUE(BuildStartupMenu(kStartupPreset, presets, current));
    int32_t pal = -1;
    // The menu keeps the preset's full name with its slash, unlike the label on the dialog.
    // Entries without a label are passed over.
    for (int32_t i = 0; i < presets.mCount; ++i)
        if (presets.mItems[i].label != nullptr && *presets.mItems[i].label == u"Video/PAL DV")
            pal = presets.mItems[i].id;
    // Ids of real entries are above 0; -1 stands for not found here and for a cancelled menu
    // further down.
    ASSERT_GT(pal, 0);
    TakeStartupMenuChoice(kStartupPreset, pal);
    EXPECT_EQ(values.width, 720);
    EXPECT_EQ(values.height, 576);
    EXPECT_DOUBLE_EQ(values.frameRate, 25.0);
    EXPECT_DOUBLE_EQ(values.ratio, 1.067);
    EXPECT_EQ(values.fieldOrder, 2);
    EXPECT_EQ(Narrow(GetPresetLabel()), "Video PAL DV");
    // Entry ids count from 1 and field orders from 0, so id 1 gives order 0. One value off is
    // enough for the preset's label to go.
    TakeStartupMenuChoice(kStartupFieldOrder, 1);
    EXPECT_EQ(values.fieldOrder, 0);
    EXPECT_EQ(Narrow(GetPresetLabel()), "[1072]");
    TakeStartupMenuChoice(kStartupFrameRateMenu, -1);
    EXPECT_DOUBLE_EQ(values.frameRate, 25.0) << "a cancelled menu changes nothing";

    // Without a templates folder the template field opens no menu; with one, a name is one entry, '/' and all.
    cAIMenu none;
    EXPECT_FALSE(BuildStartupMenu(kStartupTemplate, none, current));
    fs::create_directories(mFolder / "root/default/templates");
    std::ofstream(mFolder / "root/default/templates/films.ini") << "[project]\nname=Films/Wide\nheight=500\n";
    cAIMenu templates;
    ASSERT_TRUE(BuildStartupMenu(kStartupTemplate, templates, current));
    // The first entry stands for no template and the last is the one template found, so its index
    // is 2.
    ASSERT_EQ(templates.mCount, 3);
    EXPECT_EQ(Narrow(*templates.mItems[0].label), "[23002]");
    EXPECT_NE(templates.mItems[2].flags & kMenuItemEscapeSlash, 0u);
    TakeStartupMenuChoice(kStartupTemplate, templates.mItems[2].id);
    EXPECT_EQ(Narrow(GetTemplateName()), "films.ini");
    EXPECT_EQ(values.height, 500);
    TakeStartupMenuChoice(kStartupTemplate, templates.mItems[0].id);
    EXPECT_TRUE(GetTemplateName().IsEmpty());

    // A template's values are held as typed ones; a name from the settings is read only within the folder.
    std::ofstream(mFolder / "root/default/templates/bad.ini") << "[project]\nwidth=0\nframerate=500\n";
    // The limits are those of typed entries: width 0 becomes 1 and frame rate 500 becomes 99.
    ChooseStartupTemplate(cWString(u"bad.ini"));
    EXPECT_EQ(values.width, 1);
    EXPECT_DOUBLE_EQ(values.frameRate, 99.0);
    ChooseStartupTemplate(cWString(u"../default/templates/films.ini"));
    EXPECT_EQ(values.height, 500);
    EXPECT_EQ(values.width, 1) << "nothing read";
}

TEST_F(StartupDialogTest, TheSetButtonsWorkOnRealSetsAndNameTheirFailures) {
    cConfigManager* manager = cConfigManager::Get();
    // Marks the first set: a copy of it shows 111, whereas a set from the installed defaults shows
    // 1920.
    SetConfigString(u"Config", u"PageWidth", u"111");
    std::string newShown;
    std::string copyWidth;
    std::vector<tStartupStep> steps;
    // A new set from the installed defaults becomes current, and the dialog shows it with its own values.
    steps.push_back([](cAIRequester*) { gStartupTypedName = cWString(u"work"); });
    steps.push_back(ClickStep(kStartupNewSet));
    // The click is handled some passes later, so the steps wait for its effect before they read
    // the dialog.
    steps.push_back(WaitUntil([manager] { return manager->GetSetName() == u"work"; }));
    steps.push_back([&](cAIRequester* dialog) {
        newShown = StartupLabelOf(dialog, kStartupConfigSet) + " " + StartupEntryOf(dialog, kStartupWidth);
    });
    // The same name again, and a name that cannot be a folder.
    steps.push_back(ClickStep(kStartupNewSet));
    // The typed name is still "work". A refused name leaves the current set as it is, so the count
    // of warnings is what shows that the click was handled.
    steps.push_back(WaitUntil([] { return gStartupWarnings.size() == 1; }));
    steps.push_back([](cAIRequester*) { gStartupTypedName = cWString(u"a/b"); });
    steps.push_back(ClickStep(kStartupCopySet));
    steps.push_back(WaitUntil([] { return gStartupWarnings.size() == 2; }));
    // A copy of the first set takes its values.
    steps.push_back([](cAIRequester*) {
        // The set "work" is current by now; going back to the first one makes it the source of the
        // copy.
        cConfigManager::Get()->SelectSet(cWString(u"default"));
        gStartupTypedName = cWString(u"copied");
    });
    steps.push_back(ClickStep(kStartupCopySet));
    steps.push_back(WaitUntil([manager] { return manager->GetSetName() == u"copied"; }));
    steps.push_back([&](cAIRequester* dialog) { copyWidth = StartupEntryOf(dialog, kStartupWidth); });
    // Deleting asks first: no keeps it, yes deletes it and shows the set that is current then.
    steps.push_back([](cAIRequester*) { gStartupYes = false; });
    // The yes/no hook answers without opening a window, so a plain release is enough here.
    steps.push_back(ReleaseStep(kStartupDeleteSet));
    steps.push_back([](cAIRequester*) { gStartupYes = true; });
    steps.push_back(ReleaseStep(kStartupDeleteSet));
    steps.push_back(ReleaseStep(kStartupQuit));
    EXPECT_FALSE(Run(steps));
    EXPECT_EQ(newShown, "work 1920");
    EXPECT_EQ(copyWidth, "111");
    ASSERT_EQ(gStartupWarnings.size(), 2u);
    EXPECT_NE(gStartupWarnings[0].find("A configuration set \"work\" exists already"), std::string::npos);
    EXPECT_NE(gStartupWarnings[1].find("\"a/b\" cannot be the name of a configuration set"), std::string::npos);
    EXPECT_FALSE(fs::exists(mFolder / "root/copied")) << "deleted after the yes";
    // These two also guard the refused delete: had the no deleted "copied", the second press would
    // have gone to the set current after it.
    EXPECT_TRUE(fs::exists(mFolder / "root/work/config.ini"));
    EXPECT_TRUE(fs::exists(mFolder / "root/default/config.ini"));
    EXPECT_NE(Narrow(manager->GetSetName()), "copied");
}

TEST_F(StartupDialogTest, StoredValuesTakeTheirDefaultsWhenMissing) {
    // Two keys are stored and the others left out: the field order must be taken as it is, the
    // rate 0 is raised to 1.
    SetConfigString(u"Config", u"Field", u"1");
    SetConfigString(u"Config", u"FrameRate", u"0");
    LoadStartupSettings(cConfigManager::Get()->GetSetName());
    const sStartupValues& values = GetStartupValues();
    EXPECT_EQ(values.width, 1920);
    EXPECT_EQ(values.height, 1080);
    EXPECT_DOUBLE_EQ(values.frameRate, 1.0) << "a stored rate is held as a typed one";
    EXPECT_DOUBLE_EQ(values.ratio, 1.0);
    EXPECT_EQ(values.fieldOrder, 1);
    EXPECT_EQ(ParseStartFrame(cWString(u"5"), 0, 24.0), 5);
    // The day's limit uses 24, the whole part of 24.9: 24 x 86399 = 2073576. With 24.9 itself the
    // limit would lie above 2073577 and the number would pass unchanged.
    EXPECT_EQ(ParseStartFrame(cWString(u"2073577"), 0, 24.9), 2073576) << "whole frames per second";
}

} // namespace
