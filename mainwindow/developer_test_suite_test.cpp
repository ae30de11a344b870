#include "mainwindow/developer_test_suite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/registry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "mainwindow/diagnostics_menu.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

// What the windows showed, in order.
std::vector<std::string> gSuiteMessages;

void KeepSuiteMessage(const cWString& message, const cWString& button) {
    gSuiteMessages.push_back(Narrow(message) + (button.IsEmpty() ? "" : " [" + Narrow(button) + "]"));
}

// One step of a scripted modal session: it waits until the front modal window has the title, then acts on it.
struct cSuiteStep {
    std::string title;
    std::function<void(cAIRequester*)> act;
};

std::vector<cSuiteStep> gSuiteSteps;
size_t gSuiteNextStep = 0;
int32_t gSuiteIdleRuns = 0;
nPlatform::cHeadlessDisplay* gSuiteDisplay = nullptr;

std::string SuiteTitle(cAIRequester* window) {
    const cAIButton* title = cAIRequester::FindGadget(window, cAIRequester::kTitleGadget);
    return title != nullptr ? Narrow(title->mLabel) : std::string();
}

// Runs from the idle callbacks of the modal loops. A session left waiting long after its script ended has its front
// window deleted, so that a run that never ends fails instead of hanging.
void RunSuiteSteps(void*) {
    cAIRequester* front = FindModalRequester();
    if (front == nullptr)
        return;
    if (gSuiteNextStep < gSuiteSteps.size() && SuiteTitle(front) == gSuiteSteps[gSuiteNextStep].title) {
        gSuiteSteps[gSuiteNextStep++].act(front);
        return;
    }
    if (++gSuiteIdleRuns > 20000)
        cAIRequester::Delete(front);
}

// A click on a button: the left button pressed and released over its middle, queued for the modal loop to route.
cSuiteStep Click(const std::string& window, int32_t id) {
    return {window, [id](cAIRequester* front) {
                int32_t width = 0;
                int32_t height = 0;
                ASSERT_EQ(cAIRequester::GetGadgetSize(front, id, &width, &height), 1) << id;
                int32_t x = 0;
                int32_t y = 0;
                ASSERT_EQ(front->GadgetToScreen(id, width / 2, height / 2, &x, &y), 1) << id;
                gSuiteDisplay->PushMotion(x, y);
                gSuiteDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
                gSuiteDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
            }};
}
// Text typed into the text request with that title, then Return.
cSuiteStep Type(const std::string& title, const std::string& text) {
    return {title, [text](cAIRequester*) {
                QueueFieldText(*gSuiteDisplay, text);
                QueueKey(*gSuiteDisplay, nPlatform::kKeyReturn, "\r");
            }};
}
// Escape twice: the first reverts the field, the second cancels the request.
cSuiteStep Cancel(const std::string& title, const std::string& typed) {
    return {title, [typed](cAIRequester*) {
                QueueFieldText(*gSuiteDisplay, typed);
                QueueKey(*gSuiteDisplay, nPlatform::kKeyEscape, "\x1b");
                QueueKey(*gSuiteDisplay, nPlatform::kKeyEscape, "\x1b");
            }};
}

const std::string kLauncher = "Test Suite Launcher";
const std::string kPreferences = "Crashing the preferences :)";
const std::string kJokeShown =
    "You don't want to know...\nYou didn't even see it !\n\nNow your eyelids get heavy...\nyour eyelids get "
    "heavy...\nget heavy...\n\nNow you fall asleep....\n\nWhen you'll wake up you won't remember anything you saw in "
    "this window...\n\n3...\n\n2...\n\n1...\n\n [Wake up !]";
constexpr int32_t kSuiteCuch = FourCC("cuch");
constexpr int32_t kSuiteAuch = FourCC("auch");

int32_t gSuiteCalls = 0;
bool SuitePasses() {
    ++gSuiteCalls;
    return true;
}
bool SuiteFails() {
    ++gSuiteCalls;
    return false;
}

class DeveloperTestSuite : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        ResetTestRegistry();
        gSuiteDisplay = mDisplay;
        gSuiteMessages.clear();
        gSuiteSteps.clear();
        gSuiteNextStep = 0;
        gSuiteIdleRuns = 0;
        gSuiteCalls = 0;
        nBase::nUserInteraction::SetWarningHook(KeepSuiteMessage);
        WriteTestFile(mBase + "/machine.ini", "[Software\\Corvana Ateliers\\test]\nshared=machine\n");
        const cFilePath machine = PathOf(mBase + "/machine.ini");
        const cFilePath user = PathOf(mBase + "/user.ini");
        SetRegistryFiles(&machine, &user);
        AddIdleCallback(cCallbackFunctor{RunSuiteSteps, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunSuiteSteps, nullptr, nullptr});
        SetRegistryFiles(nullptr, nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ResetTestRegistry();
        ResetInputQueue();
        gSuiteDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // Runs the session with the steps; every step must have run and no window may be left.
    void Session(const std::function<void()>& open, std::vector<cSuiteStep> steps) {
        gSuiteSteps = std::move(steps);
        gSuiteNextStep = 0;
        gSuiteIdleRuns = 0;
        open();
        EXPECT_EQ(gSuiteNextStep, gSuiteSteps.size()) << "steps left";
        EXPECT_LT(gSuiteIdleRuns, 20000) << "the window did not close";
        EXPECT_EQ(FindModalRequester(), nullptr);
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
};

// The registry lists categories in order of first registration and tests in registration order; names match
// exactly; a test without a function is not registered; the first of two equal names runs.
TEST_F(DeveloperTestSuite, RegistryListsAndRunsTests) {
    RegisterTest(cWString(u"nPaint"), cWString(u"Dabs"), false, SuitePasses);
    RegisterTest(cWString(u"nImage"), cWString(u"Scale"), false, SuiteFails);
    RegisterTest(cWString(u"nPaint"), cWString(u"Strokes"), true, SuiteFails);
    RegisterTest(cWString(u"nPaint"), cWString(u"Nothing"), false, nullptr);
    RegisterTest(cWString(u"nImage"), cWString(u"Scale"), false, SuitePasses);

    const auto names = [](const cWStringList& list) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.Count(); ++i)
            out.push_back(Narrow(list[i]));
        return out;
    };
    EXPECT_EQ(names(ListTestCategories()), (std::vector<std::string>{"nBase.nPreferences", "nPaint", "nImage"}));
    EXPECT_EQ(names(ListTests(cWString(u"nPaint"))), (std::vector<std::string>{"Dabs", "Strokes"}));
    EXPECT_EQ(names(ListTests(cWString(u"nImage"))), (std::vector<std::string>{"Scale", "Scale"}));
    EXPECT_EQ(names(ListTests(cWString(u"npaint"))), std::vector<std::string>{});

    const struct {
        const char16_t* category;
        const char16_t* name;
        bool interactive;
        bool result;
        int32_t calls;
    } cases[] = {
        {u"nPaint", u"Dabs", false, true, 1},     {u"nPaint", u"Strokes", true, false, 1},
        {u"nImage", u"Scale", false, false, 1}, // the first of the two
        {u"nPaint", u"Nothing", false, false, 0}, {u"nPaint", u"dabs", false, false, 0},
        {u"nPaint ", u"Dabs", false, false, 0},   {u"", u"", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.category)) + "/" + Narrow(cWString(c.name)));
        gSuiteCalls = 0;
        EXPECT_EQ(IsTestInteractive(cWString(c.category), cWString(c.name)), c.interactive);
        EXPECT_EQ(RunTest(cWString(c.category), cWString(c.name)), c.result);
        EXPECT_EQ(gSuiteCalls, c.calls);
    }
    EXPECT_TRUE(IsTestInteractive(cWString(u"nBase.nPreferences"), cWString(u"Test001")));
}

// The launcher's buttons from the top: its own four gadgets, then per category a separator and a button per test
// with consecutive identifiers in the category's block of 1000. "What's this ?!?!" shows the joke and closes it.
TEST_F(DeveloperTestSuite, LauncherShowsItsButtonsAndWhatsThisClosesIt) {
    RegisterTest(cWString(u"nImage"), cWString(u"Scale"), false, SuitePasses);
    RegisterTest(cWString(u"nImage"), cWString(u"Rotate"), false, SuitePasses);
    std::vector<std::pair<int32_t, std::string>> buttons;
    Session(OpenTestSuiteLauncher, {{kLauncher,
                                     [&](cAIRequester* window) {
                                         for (int32_t i = 0; i < window->mGadgets.Count(); ++i) {
                                             const auto* gadget = static_cast<const cAIButton*>(window->mGadgets[i]);
                                             if (gadget->mId > 0)
                                                 buttons.emplace_back(gadget->mId, Narrow(gadget->mLabel));
                                         }
                                     }},
                                    Click(kLauncher, 1000)});
    EXPECT_EQ(buttons, (std::vector<std::pair<int32_t, std::string>>{{1000, "What's this ?!?!"},
                                                                     {1001, ""},
                                                                     {1002, "Save OpenGL Capabilities"},
                                                                     {1003, "Run All Selfcontained Tests"},
                                                                     {2001, ""},
                                                                     {1000000, "nBase.nPreferences/Test001"},
                                                                     {2002, ""},
                                                                     {1001000, "nImage/Scale"},
                                                                     {1001001, "nImage/Rotate"}}));
    EXPECT_EQ(gSuiteMessages, std::vector<std::string>{kJokeShown});
}

// "Run All Selfcontained Tests" leaves the interactive tests out, names each failure at once and sums up; a test's
// own button runs it and tells how it went; "Save OpenGL Capabilities" says it is not there.
TEST_F(DeveloperTestSuite, LauncherRunsTheTests) {
    Session(OpenTestSuiteLauncher, {Click(kLauncher, 1003), Click(kLauncher, 1000)});
    EXPECT_EQ(gSuiteMessages, (std::vector<std::string>{"Ran 0 tests.\n\n0 successful\n\n0 **FAILED**", kJokeShown}));

    RegisterTest(cWString(u"nImage"), cWString(u"Scale"), false, SuitePasses);
    RegisterTest(cWString(u"nImage"), cWString(u"Rotate"), false, SuiteFails);
    RegisterTest(cWString(u"nPaint"), cWString(u"ByHand"), true, SuiteFails);
    gSuiteMessages.clear();
    Session(OpenTestSuiteLauncher, {Click(kLauncher, 1003), Click(kLauncher, 1001000), Click(kLauncher, 1001001),
                                    Click(kLauncher, 1002), Click(kLauncher, 1000)});
    EXPECT_EQ(gSuiteMessages,
              (std::vector<std::string>{"*** TEST nImage/Rotate FAILED ***",
                                        "Ran 2 tests.\n\n1 successful\n\n1 **FAILED**", "Test ran successfuly",
                                        "*** TEST FAILED ***", "OpenGL not implemented", kJokeShown}));
    EXPECT_EQ(gSuiteCalls, 4);
}

// The program's own test opens the preferences window from the launcher: a value written through the requests reads
// back, and when the window is closed the launcher tells the test ran.
TEST_F(DeveloperTestSuite, PreferencesTestWritesAndReadsBackAValue) {
    Session(OpenTestSuiteLauncher, {Click(kLauncher, 1000000), Click(kPreferences, 1003), Type("Key : ", "colour"),
                                    Type("Value : ", "deep blue"), Click(kPreferences, 1004), Type("Key : ", "colour"),
                                    Click(kPreferences, 1000), Click(kLauncher, 1000)});
    EXPECT_EQ(gSuiteMessages, (std::vector<std::string>{"Value read back >deep blue<", kJokeShown,
                                                        "Test ran successfuly", kJokeShown}));
    EXPECT_EQ(Narrow(GetRegistryString(kSuiteCuch, "test", "colour", cWString(u"-"))), "deep blue");
}

// Each button of the preferences window with what it writes or reads: the hive it uses, cancelled requests, an empty
// key, the placeholder value, and the buttons that do nothing.
TEST_F(DeveloperTestSuite, PreferencesButtonsWriteAndReadByTheirHives) {
    const struct {
        const char* name;
        std::vector<cSuiteStep> steps;
        std::vector<std::string> messages;
        std::function<void()> check;
    } cases[] = {
        {"a preference written and read",
         {Click(kPreferences, 1001), Type("Key : ", "size"), Type("Value : ", "12"), Click(kPreferences, 1002),
          Type("Key : ", "size")},
         {"Value read back >12<"},
         [] { EXPECT_EQ(Narrow(GetRegistryString(kSuiteCuch, "test", "size", cWString(u"-"))), "12"); }},
        {"the machine's value comes first for 'auch', the user's only for 'cuch'",
         {Click(kPreferences, 1008), Type("Key : ", "shared"), Click(kPreferences, 1004), Type("Key : ", "shared")},
         {"Value read back >machine<", "Key not found"},
         [] {}},
        {"'auch' writes land in the user's file",
         {Click(kPreferences, 1007), Type("Key : ", "mine"), Type("Value : ", "yes"), Click(kPreferences, 1004),
          Type("Key : ", "mine")},
         {"Value read back >yes<"},
         [] { EXPECT_EQ(Narrow(GetRegistryString(kSuiteAuch, "test", "mine", cWString(u"-"))), "yes"); }},
        {"cancelled requests still write what was there: an empty key and value",
         {Click(kPreferences, 1003), Cancel("Key : ", "lost"), Cancel("Value : ", "lost too"),
          Click(kPreferences, 1004), Type("Key : ", "")},
         {"Value read back ><"},
         [] { EXPECT_EQ(Narrow(GetRegistryString(kSuiteCuch, "test", "", cWString(u"-"))), ""); }},
        {"the placeholder reads as not found",
         {Click(kPreferences, 1003), Type("Key : ", "odd"), Type("Value : ", "**********"), Click(kPreferences, 1004),
          Type("Key : ", "odd"), Click(kPreferences, 1002), Type("Key : ", "never")},
         {"Key not found", "Key not found"},
         [] {}},
        {"Current/Any and Any/Any do nothing",
         {Click(kPreferences, 1005), Click(kPreferences, 1006), Click(kPreferences, 1009), Click(kPreferences, 1010)},
         {},
         [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gSuiteMessages.clear();
        std::vector<cSuiteStep> steps = c.steps;
        steps.push_back(Click(kPreferences, 1000));
        Session(OpenPreferencesTestWindow, steps);
        std::vector<std::string> expected = c.messages;
        expected.push_back(kJokeShown);
        EXPECT_EQ(gSuiteMessages, expected);
        c.check();
        ResetInputQueue();
    }
}

// The event callback by itself: every event but a released gadget is ignored, and it always answers 1.
TEST_F(DeveloperTestSuite, PreferencesEventsOtherThanAReleaseAreIgnored) {
    cAIPointerEvent event;
    event.gadget = 1000;
    for (const uint32_t code : {200u, 202u, 101u, 230u})
        EXPECT_EQ(PreferencesTestWindowEvent(nullptr, code, &event), 1) << code;
    event.gadget = 1005;
    EXPECT_EQ(PreferencesTestWindowEvent(nullptr, 201, &event), 1);
    EXPECT_EQ(PreferencesTestWindowEvent(nullptr, 201, nullptr), 1);
    EXPECT_TRUE(gSuiteMessages.empty());
}

// The hidden diagnostics menu opens the launcher by its selector.
TEST_F(DeveloperTestSuite, DiagnosticsSelectorOpensTheLauncher) {
    Session([] { RunMagicNumber(cWString(u"38")); }, {Click(kLauncher, 1003), Click(kLauncher, 1000)});
    EXPECT_EQ(gSuiteMessages, (std::vector<std::string>{"Ran 0 tests.\n\n0 successful\n\n0 **FAILED**", kJokeShown}));
    ResetDiagnostics();
}

} // namespace
