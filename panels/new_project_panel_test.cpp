/*
 * Checks the panel against a real window on a headless display, with its settings and templates in
 * a temporary folder. Some tests hold a panel object, open its window and hand it toolkit events
 * directly, so they can read its fields after each one. The others call RunNewProjectPanel, which
 * does not return until the window closes; they queue steps beforehand, and an idle callback plays
 * these into the waiting loop. Those steps get just the window, so they act through the toolkit
 * callback and read what the gadgets show. The queue and the answer to the field-order question
 * are globals, which the fixture resets before each test.
 */
#include "panels/new_project_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "config/project_templates.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "panels/internal/menu_click_test_support.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"

namespace {

namespace nUI = nBase::nUserInteraction;

// The answer the field-order question gets, and how often it was asked with its text.
struct sNewProjectQuestion {
    // Declines unless a test sets it, so a question that no test expects makes no project.
    bool answer = false;
    int32_t asked = 0;
    cWString message;
};
// Global because the hook is a plain function with no argument through which a test could pass its
// own state.
sNewProjectQuestion gNewProjectQuestion;

// Stands in for the yes/no dialog and answers at once, so no second window opens over the panel.
// The count and the text let a test tell a question answered with no from one that was not put.
bool NewProjectAnswer(const cWString& message, const cWString&, const cWString&) {
    ++gNewProjectQuestion.asked;
    gNewProjectQuestion.message = message;
    return gNewProjectQuestion.answer;
}

// Steps run once each, in order, on idle calls while the panel's modal loop waits; the panel is deleted if it is
// still open long after them.
std::vector<std::function<void(cAIRequester*)>> gNewProjectSteps;
// Index of the next step, and so also the number of steps started; tests compare it with the
// number they queued to prove that the loop reached them.
size_t gNewProjectNext = 0;
// Counts idle calls made after the last step while the panel is still open. It bounds the wait, so
// a panel that fails to close ends in failed checks and not in a hang.
int32_t gNewProjectIdle = 0;

// Looks the window up anew on each call, since a step may have closed it. With no modal window it
// returns without using up a step, so steps queued before RunNewProjectPanel wait until the panel
// is up.
void RunNewProjectStep(void*) {
    cAIRequester* window = FindModalRequester();
    if (window == nullptr)
        return;
    // The index moves on before the step runs, so an idle call made from inside a step would start
    // the next one and not the same one again.
    if (gNewProjectNext < gNewProjectSteps.size())
        gNewProjectSteps[gNewProjectNext++](window);
    else if (++gNewProjectIdle > 20000)
        cAIRequester::Delete(window);
}

// Gives each test an empty configuration, a current document and the idle callback that plays the
// steps. The order of its data members matters, as some are built from others.
class NewProjectPanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        // The installation's config.ini has to be on disk before Initialise is given that folder.
        // It holds an empty section, so every "Config" key starts out absent.
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        SetTemplateName(u"");
        // FindPresetName returns text 1072 when no preset matches. Giving it a known wording lets
        // a test compare the result with "Custom".
        SetLocalizedText(nullptr, 1072, "Custom", 0, cWString(u"Custom"));
        SetLocalizedText(nullptr, 10022415, "Fields?", 0, cWString(u"Fields?"));
        nUI::SetYesNoHook(&NewProjectAnswer);
        gNewProjectQuestion = sNewProjectQuestion{};
        gNewProjectSteps.clear();
        gNewProjectNext = 0;
        gNewProjectIdle = 0;
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        // TearDown removes this callback with a functor of the same three values, so the two must
        // be kept alike.
        AddIdleCallback(cCallbackFunctor{RunNewProjectStep, nullptr, nullptr}, true);
        // The project the new one takes its start frame from.
        mCurrent = new cStoryboard(32, 16, 24.0, 1.0, 0, 7, false);
        // The start frame 7 is unlike a default, so finding it in a new project proves that it was
        // taken over from this document. The 32 x 16 size at 24 frames per second is what the
        // preset test looks up.
        mCurrent->Activate();
    }
    // The callback and the hook go first, so that closing documents can reach neither. Documents
    // are closed while the configuration still exists, and the base class comes last because SetUp
    // ran it first.
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunNewProjectStep, nullptr, nullptr});
        nUI::SetYesNoHook(nullptr);
        SetTemplateName(u"");
        // Closes mCurrent along with any project a test made, so tests do not delete documents
        // themselves.
        CloseDocumentsOpenedSince(mDocumentsBefore);
        cConfigManager::Destroy();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // The panel's window made with no settings stored, in the mode given.
    void Open(cPanelNewProject& panel, int32_t mode) {
        // Set before Build, which loads the settings: with no "CameraCurrentMode" stored, the
        // value given here stays. A stored mode would replace it.
        panel.mode = mode;
        panel.Build(true);
        ASSERT_NE(panel.window, nullptr);
    }
    // A text typed into a field and committed.
    static void Commit(cPanelNewProject& panel, int32_t gadget, const char16_t* text) {
        // Canvas and multiplier fields exist in mode 1 and not in mode 0, so a panel opened in the
        // wrong mode fails here. The assertion leaves just this helper; the calling test goes on.
        ASSERT_TRUE(panel.window->HasGadget(gadget)) << gadget;
        // The text goes in before the event, because the handler takes the committed value from
        // the gadget.
        cAIRequester::SetStringGadgetText(panel.window, gadget, cWString(text));
        cAIPointerEvent event;
        event.gadget = gadget;
        panel.HandleEvent(panel.window, kEventReleasedForTest, &event);
    }
    // Event 212 carries the distance in its value: pixels for a size, percentage points for a
    // multiplier, so 50 adds 0.5 to the factor.
    static void Step(cPanelNewProject& panel, int32_t gadget, int32_t amount) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = amount;
        panel.HandleEvent(panel.window, 212, &event);
    }
    // Goes through the callback because a step has the window but not the panel object; the
    // callback finds the state attached to the window. Character 13 confirms and 27 cancels.
    static void Key(cAIRequester* window, char16_t key) {
        cAITypedText typed;
        typed.text = cWString(std::u16string(1, key).c_str());
        NewProjectPanelCallback(window, 230, &typed);
    }
    // A button without a text object shows its label, as the template chooser and the fixed canvas
    // values may; for other gadgets the text is read from the window.
    static std::string Shown(cAIRequester* window, int32_t gadget) {
        if (cAIButton* found = cAIRequester::FindGadget(window, gadget); found != nullptr && found->mText == nullptr)
            return Narrow(found->mLabel);
        return Narrow(cAIRequester::GetGadgetText(window, gadget));
    }
    // The fallback is a text the panel does not store, so a key that was never written differs
    // from one written as empty or zero.
    static std::string Setting(const char16_t* key) {
        return Narrow(GetConfigString(u"Config", cWString(key), u"<absent>"));
    }

    static constexpr uint32_t kEventReleasedForTest = 201;
    cTempFolder mFolder;
    // Built from mFolder, and mConfigHome is built from this in turn, so the three must stay
    // declared in this order.
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cScopedDiskMap mDiskMap;
    // Counted while the fixture is constructed, before SetUp opens mCurrent; that is why TearDown
    // closes mCurrent too.
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cStoryboard* mCurrent = nullptr;
};

TEST_F(NewProjectPanel, WithoutSettingsTheCameraIsFullHdAndTheCanvasTwiceItsSize) {
    cPanelNewProject panel;
    Open(panel, 0);
    EXPECT_EQ(panel.cameraWidth, 1920);
    EXPECT_EQ(panel.cameraHeight, 1080);
    EXPECT_EQ(panel.cameraRate, 24.0);
    EXPECT_EQ(panel.cameraAspect, 1.0);
    EXPECT_EQ(panel.cameraFieldOrder, 0);
    EXPECT_EQ(panel.mode, 0);
    // The canvas is derived in mode 0 as well, 1920 x 2.0 = 3840, although the window then shows
    // the camera's size in its place. Switching to mode 1 thus has its values ready.
    EXPECT_EQ(panel.canvasWidth, 3840);
    EXPECT_EQ(panel.canvasHeight, 2160);
    // Mode 0: the canvas column repeats the camera and the multipliers show 100 percent.
    EXPECT_EQ(Shown(panel.window, kNewProjectCameraWidth), "1920");
    EXPECT_EQ(Shown(panel.window, kNewProjectCameraRate), "24.000");
    EXPECT_EQ(Shown(panel.window, kNewProjectCameraAspect), "1.000");
    EXPECT_EQ(Shown(panel.window, kNewProjectFixedWidthMultiplier), "100.00%");
    EXPECT_EQ(Shown(panel.window, kNewProjectFixedCanvasWidth), "1920");
    EXPECT_FALSE(panel.window->HasGadget(kNewProjectCanvasWidth));
    EXPECT_FALSE(panel.window->IsGadgetEnabled(kNewProjectFixedCanvasWidth));
    // Choosing the larger canvas rebuilds the window with the multipliers and the canvas fields.
    struct {
        // The handler receives this through a void pointer, so the order and types of the two
        // fields must match what it reads for event 215.
        int32_t gadget;
        int32_t index;
    } choice{kNewProjectMode, 1};
    panel.HandleEvent(panel.window, 215, &choice);
    EXPECT_EQ(panel.mode, 1);
    EXPECT_EQ(Shown(panel.window, kNewProjectWidthMultiplier), "200.00");
    EXPECT_EQ(Shown(panel.window, kNewProjectCanvasWidth), "3840");
    EXPECT_EQ(Shown(panel.window, kNewProjectCanvasHeight), "2160");
    EXPECT_FALSE(panel.window->HasGadget(kNewProjectFixedCanvasWidth));
    EXPECT_TRUE(panel.window->HasGadget(kNewProjectMode));
}

TEST_F(NewProjectPanel, TypedValuesAreHeldInTheirRanges) {
    struct {
        // The gadget looked at is often not the one typed into: it shows either a value that has
        // to follow the typed one or one that has to stay as it was.
        int32_t gadget;
        const char16_t* text;
        std::function<void(const cPanelNewProject&)> check;
        int32_t shownGadget;
        const char* shown;
    } const cases[] = {
        {kNewProjectCameraWidth, u"40000",
         [](const cPanelNewProject& p) {
             // The camera is cut to 32000 and the canvas is then twice that. A derived canvas may
             // therefore exceed 32000, while a size typed into the canvas field is cut to it, as
             // the 50000 case shows.
             EXPECT_EQ(p.cameraWidth, 32000);
             EXPECT_EQ(p.canvasWidth, 64000);
         },
         kNewProjectCameraWidth, "32000"},
        {kNewProjectCameraHeight, u"0", [](const cPanelNewProject& p) { EXPECT_EQ(p.cameraHeight, 1); },
         kNewProjectCanvasHeight, "2"},
        {kNewProjectCameraRate, u"500",
         [](const cPanelNewProject& p) {
             // The camera's rate is passed on to the canvas. It does not work the other way: the
             // case that types a canvas rate of 0 leaves the camera at 24.
             EXPECT_EQ(p.cameraRate, 200.0);
             EXPECT_EQ(p.canvasRate, 200.0);
         },
         kNewProjectCameraRate, "200.000"},
        {kNewProjectCameraRate, u"fast", [](const cPanelNewProject& p) { EXPECT_EQ(p.cameraRate, 0.01); },
         kNewProjectCanvasRate, "0.010"},
        {kNewProjectCameraAspect, u"0.9",
         [](const cPanelNewProject& p) {
             // The field holds the shown value and the panel its inverse: 1 / 0.9 = 1.1111. The
             // limits 0.25 and 4 apply to the inverse, so a typed 10 becomes 0.1, is raised to
             // 0.25 and shows as 4.000.
             EXPECT_NEAR(p.cameraAspect, 1.1111, 0.0001);
             EXPECT_EQ(p.canvasAspect, p.cameraAspect);
         },
         kNewProjectCameraAspect, "0.900"},
        {kNewProjectCameraAspect, u"10", [](const cPanelNewProject& p) { EXPECT_EQ(p.cameraAspect, 0.25); },
         kNewProjectCameraAspect, "4.000"},
        {kNewProjectWidthMultiplier, u"1000",
         [](const cPanelNewProject& p) {
             // Multipliers are typed in percent and kept as factors: 1000 becomes 10.0, and 1920 x
             // 10 = 19200.
             EXPECT_EQ(p.widthMultiplier, 10.0);
             EXPECT_EQ(p.canvasWidth, 19200);
         },
         kNewProjectCanvasWidth, "19200"},
        // 1920 x 0.01 is 19.2: the canvas takes the next whole pixel.
        {kNewProjectWidthMultiplier, u"0", [](const cPanelNewProject& p) { EXPECT_EQ(p.canvasWidth, 20); },
         kNewProjectWidthMultiplier, "1.00"},
        // A typed canvas size sets the multiplier, even below what typing it allows.
        {kNewProjectCanvasWidth, u"100",
         [](const cPanelNewProject& p) { EXPECT_NEAR(p.widthMultiplier, 0.052, 0.001); }, kNewProjectWidthMultiplier,
         "5.21"},
        {kNewProjectCanvasHeight, u"50000", [](const cPanelNewProject& p) { EXPECT_EQ(p.canvasHeight, 32000); },
         kNewProjectHeightMultiplier, "2962.96"},
        {kNewProjectCanvasRate, u"0", [](const cPanelNewProject& p) { EXPECT_EQ(p.canvasRate, 0.01); },
         kNewProjectCameraRate, "24.000"},
        {kNewProjectCanvasAspect, u"0.1", [](const cPanelNewProject& p) { EXPECT_EQ(p.canvasAspect, 4.0); },
         kNewProjectCameraAspect, "1.000"},
    };
    // A new panel per case, so each starts from 1920 x 1080 and factors of 2.0. Typed canvas sizes
    // work back from there: 100 / 1920 = 0.0521 shows as 5.21, and 32000 / 1080 = 29.6296 shows as
    // 2962.96.
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.text)) + " into " + std::to_string(c.gadget));
        cPanelNewProject panel;
        Open(panel, 1);
        Commit(panel, c.gadget, c.text);
        c.check(panel);
        EXPECT_EQ(Shown(panel.window, c.shownGadget), c.shown);
        cAIRequester::Delete(panel.window);
        // Deleting the window must also clear the panel's pointer, or the panel would keep one to
        // a window that is gone.
        EXPECT_EQ(panel.window, nullptr);
    }
}

TEST_F(NewProjectPanel, StepHandlesMoveTheirValueWithinItsRange) {
    cPanelNewProject panel;
    Open(panel, 1);
    // The steps build on one another, so their order matters: 1920 + 5 = 1925 here is the width
    // that the later canvas values are worked out from.
    Step(panel, kNewProjectCameraWidthStep, 5);
    EXPECT_EQ(panel.cameraWidth, 1925);
    EXPECT_EQ(panel.canvasWidth, 3850);
    Step(panel, kNewProjectCameraHeightStep, -5000);
    EXPECT_EQ(panel.cameraHeight, 1);
    Step(panel, kNewProjectWidthMultiplierStep, 50);
    EXPECT_DOUBLE_EQ(panel.widthMultiplier, 2.5);
    EXPECT_EQ(panel.canvasWidth, 4813); // 1925 x 2.5 = 4812.5
    // Takes 1000 percentage points from 200, which is held at the lower limit of 1 percent, a
    // factor of 0.01.
    Step(panel, kNewProjectHeightMultiplierStep, -1000);
    EXPECT_DOUBLE_EQ(panel.heightMultiplier, 0.01);
    // 4813 + 1887 = 6700. The camera stays at 1925 and the multiplier gives way, to 6700 / 1925,
    // about 3.48.
    Step(panel, kNewProjectCanvasWidthStep, 1887);
    EXPECT_EQ(panel.canvasWidth, 6700);
    EXPECT_DOUBLE_EQ(panel.widthMultiplier, 6700.0 / 1925);
    EXPECT_EQ(Shown(panel.window, kNewProjectCanvasWidth), "6700");
}

TEST_F(NewProjectPanel, FieldsKeepOnlyTheCharactersOfTheirNumbers) {
    cPanelNewProject panel;
    Open(panel, 1);
    // Sizes keep digits alone; rates and multipliers also keep the decimal point. Signs, commas
    // and exponents are dropped, so "1e2.5" becomes 12.5 and not a power of ten.
    struct {
        int32_t gadget;
        const char16_t* typed;
        const char* kept;
    } const cases[] = {{kNewProjectCameraWidth, u"1-2.x3", "123"},
                       {kNewProjectCameraRate, u"-2,5.0a", "25.0"},
                       {kNewProjectHeightMultiplier, u"1e2.5", "12.5"}};
    for (const auto& c : cases) {
        cStringChangeRecord change;
        change.gadget = c.gadget;
        change.text = cWString(c.typed);
        // The handler filters the text inside the record it is given, so the result is read from
        // there and not from the gadget.
        panel.HandleEvent(panel.window, 106, &change);
        EXPECT_EQ(Narrow(change.text), c.kept) << c.gadget;
    }
}

// A field typed and committed inside the running panel, as the toolkit reports it.
void TypeIntoNewProjectPanel(cAIRequester* window, int32_t gadget, const char16_t* text) {
    cAIRequester::SetStringGadgetText(window, gadget, cWString(text));
    cAIPointerEvent event;
    event.gadget = gadget;
    NewProjectPanelCallback(window, 201, &event);
}

TEST_F(NewProjectPanel, ConfirmingMakesTheProjectAppliesTheTemplateAndKeepsTheValues) {
    WriteTestFile(mBase + "/root/default/templates/two layers",
                  "[project]\nname=Two\nwidth=999\nlayercount=2\ncurrentlayer=1\n[layer0]\nname=Ink\n"
                  "[layer1]\nname=Paper\ntype=2\n");
    // The template is known by its file name, while the panel shows the name written inside the
    // file, here "Two".
    SetTemplateName(u"two layers");
    gNewProjectSteps = {[](cAIRequester* window) {
        EXPECT_EQ(Shown(window, kNewProjectTemplate), "Two");
        TypeIntoNewProjectPanel(window, kNewProjectCameraWidth, u"48");
        TypeIntoNewProjectPanel(window, kNewProjectCameraHeight, u"40");
        TypeIntoNewProjectPanel(window, kNewProjectCameraRate, u"25");
        Key(window, 13);
    }};
    RunNewProjectPanel();
    // Proves that the step ran. That the panel was confirmed, and not just closed, follows from
    // the new current document below.
    ASSERT_EQ(gNewProjectNext, 1u);
    EXPECT_EQ(gNewProjectQuestion.asked, 0);
    cStoryboard* made = GetCurrentStoryboard();
    ASSERT_NE(made, mCurrent);
    ASSERT_NE(made, nullptr);
    // A new project holds its clip as the first drawing of the first shot.
    cMultiProject* clip = made->GetShot(0)->GetDrawing(0)->GetContent();
    EXPECT_EQ(clip, GetCurrentProject());
    EXPECT_EQ(clip->mWidth, 48);
    EXPECT_EQ(clip->mHeight, 40);
    EXPECT_EQ(made->GetFrameRate(), 25.0);
    EXPECT_EQ(made->GetStartFrame(), 7);
    EXPECT_EQ(made->GetCamera().width, 48);
    EXPECT_EQ(made->GetCamera().frameRate, 25.0);
    // The template's layers in place of the clip's own; its size is not taken unless the template is chosen.
    ASSERT_EQ(clip->mLayerCount, 2);
    EXPECT_EQ(Narrow(cMultiProject::GetLayerAt(clip, 0)->mName), "Ink");
    // Layers are counted from 0 in the template, so currentlayer=1 means [layer1].
    EXPECT_EQ(Narrow(clip->mCurrentLayer->mName), "Paper");
    EXPECT_EQ(clip->mCurrentLayer->mType, cLayer::kTypeSequence);
    // Numbers with a fraction are stored with three decimals. The multipliers are stored even in
    // mode 0, where they have no effect on the clip made.
    const std::pair<const char16_t*, const char*> stored[] = {{u"Template", "two layers"},
                                                              {u"CameraWidth", "48"},
                                                              {u"CameraHeight", "40"},
                                                              {u"CameraFrameRate", "25.000"},
                                                              {u"CameraPixelAspectRatio", "1.000"},
                                                              {u"CameraFieldOrder", "0"},
                                                              {u"CameraMultiplierWidth", "2.000"},
                                                              {u"CameraMultiplierHeight", "2.000"},
                                                              {u"CameraCurrentMode", "0"}};
    for (const auto& [key, value] : stored)
        EXPECT_EQ(Setting(key), value) << Narrow(cWString(key));
}

TEST_F(NewProjectPanel, EscapeMakesNothingAndKeepsTheSettings) {
    gNewProjectSteps = {[](cAIRequester* window) {
        TypeIntoNewProjectPanel(window, kNewProjectCameraWidth, u"48");
        Key(window, 27);
    }};
    const int32_t open = CountOpenDocuments();
    RunNewProjectPanel();
    EXPECT_EQ(gNewProjectNext, 1u);
    EXPECT_EQ(CountOpenDocuments(), open);
    EXPECT_EQ(GetCurrentStoryboard(), mCurrent);
    // The typed 48 never reaches the settings, because they are written on confirming and not as
    // fields are committed.
    EXPECT_EQ(Setting(u"CameraWidth"), "<absent>");
    EXPECT_EQ(FindModalRequester(), nullptr);
}

TEST_F(NewProjectPanel, AFieldOrderIsMadeOnlyOnceTheUserAgrees) {
    // Mode 1 asks about the canvas's field order, mode 0 about the camera's.
    SetConfigString(u"Config", u"CameraFieldOrder", u"2");
    SetConfigString(u"Config", u"CameraCurrentMode", u"0");
    SetConfigString(u"Config", u"CameraWidth", u"40");
    SetConfigString(u"Config", u"CameraHeight", u"30");
    // The first step is declined, since the answer starts as false. The second can run just
    // because the panel is still open and the loop goes on calling idle callbacks.
    gNewProjectSteps = {[](cAIRequester* window) { Key(window, 13); },
                        [](cAIRequester* window) {
                            // Declined: the panel stays open with its values; then agreed.
                            EXPECT_EQ(gNewProjectQuestion.asked, 1);
                            EXPECT_EQ(Shown(window, kNewProjectCameraWidth), "40");
                            gNewProjectQuestion.answer = true;
                            // Confirms with the button this time, where the first step used the
                            // key, so both ways are shown to ask the question.
                            cAIPointerEvent create;
                            create.gadget = kNewProjectCreate;
                            NewProjectPanelCallback(window, 201, &create);
                        }};
    RunNewProjectPanel();
    EXPECT_EQ(gNewProjectNext, 2u);
    EXPECT_EQ(gNewProjectQuestion.asked, 2);
    EXPECT_EQ(Narrow(gNewProjectQuestion.message), "Fields?");
    ASSERT_NE(GetCurrentStoryboard(), mCurrent);
    // In mode 0 the canvas is the camera, so the one field order goes to the clip and to the
    // camera alike.
    EXPECT_EQ(GetCurrentProject()->mFieldOrder, 2);
    EXPECT_EQ(GetCurrentStoryboard()->GetCamera().fieldOrder, 2);
}

TEST_F(NewProjectPanel, ALargerCanvasGivesTheClipTheCanvasAndTheCameraItsOwnSize) {
    SetConfigString(u"Config", u"CameraCurrentMode", u"1");
    SetConfigString(u"Config", u"CameraWidth", u"40");
    SetConfigString(u"Config", u"CameraHeight", u"30");
    // The height multiplier is not stored and keeps its 2.0, so both canvas sides come to 60: 40 x
    // 1.5 and 30 x 2.0.
    SetConfigString(u"Config", u"CameraMultiplierWidth", u"1.5");
    gNewProjectSteps = {[](cAIRequester* window) {
        EXPECT_EQ(Shown(window, kNewProjectCanvasWidth), "60");
        EXPECT_EQ(Shown(window, kNewProjectCanvasHeight), "60");
        // In mode 1 the canvas rate becomes the document's frame rate, while the camera keeps its
        // own 24.
        TypeIntoNewProjectPanel(window, kNewProjectCanvasRate, u"12");
        Key(window, 13);
    }};
    RunNewProjectPanel();
    ASSERT_NE(GetCurrentStoryboard(), mCurrent);
    EXPECT_EQ(GetCurrentProject()->mWidth, 60);
    EXPECT_EQ(GetCurrentProject()->mHeight, 60);
    EXPECT_EQ(GetCurrentStoryboard()->GetFrameRate(), 12.0);
    EXPECT_EQ(GetCurrentStoryboard()->GetCamera().width, 40);
    EXPECT_EQ(GetCurrentStoryboard()->GetCamera().height, 30);
    EXPECT_EQ(GetCurrentStoryboard()->GetCamera().frameRate, 24.0);
    EXPECT_EQ(Setting(u"CameraMultiplierWidth"), "1.500");
    EXPECT_EQ(Setting(u"CameraCurrentMode"), "1");
}

TEST_F(NewProjectPanel, PresetNamesAreFoundByAllFiveValues) {
    // The project's own entry matches the current clip: 32 x 16 at 24 frames per second.
    const cWString current = FindPresetName(32, 16, 24.0, mCurrent->GetDrawingAt(0)->GetContent()->mPixelAspect, 0);
    EXPECT_NE(Narrow(current), "Custom");
    EXPECT_EQ(Narrow(FindPresetName(32, 16, 25.0, 1.0, 0)), "Custom");
    EXPECT_EQ(Narrow(FindPresetName(31, 16, 24.0, 1.0, 0)), "Custom");
}

TEST_F(NewProjectPanel, WithoutATemplatesFolderTheTemplateMenuStaysShut) {
    cPanelNewProject panel;
    Open(panel, 0);
    // No file has this name; it is there to show that the call leaves the current name alone.
    SetTemplateName(u"kept");
    panel.ChooseTemplate(); // would wait for a choice if a menu opened
    EXPECT_EQ(Narrow(GetTemplateName()), "kept");
    EXPECT_EQ(panel.cameraWidth, 1920);
}

// The rows to click in the next popup menus; the panel's own window is never taken for a menu.
nMenuClickTest::cMenuRowClicks gNewProjectMenu;

void ClickNewProjectMenuRow(void*) {
    nMenuClickTest::ClickNextMenuRow(gNewProjectMenu);
}

TEST_F(NewProjectPanel, ChoosingATemplateTakesItsCameraAndNoTemplateKeepsTheCamera) {
    WriteTestFile(mBase + "/root/default/templates/hd",
                  "[project]\nname=HD/Film\nwidth=1280\nheight=720\nframerate=25\naspectratio=1.25\nfieldorder=1\n");
    cPanelNewProject panel;
    Open(panel, 1);
    // Set to something other than 0 so that the check below can see the template clearing it.
    panel.canvasFieldOrder = 2;
    // One row per menu, in order: row 2 is the template file in the first menu, row 0 is no
    // template in the second.
    gNewProjectMenu = nMenuClickTest::cMenuRowClicks{panel.window, mDisplay, {2, 0}, {}};
    // Must be added before the press, because the handler waits inside the menu until a row is
    // clicked.
    AddIdleCallback(cCallbackFunctor{ClickNewProjectMenuRow, nullptr, nullptr}, true);
    // The menu opens below the chooser, with the pointer on it: no template, a separator, then the one file.
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_EQ(panel.window->GadgetToScreen(kNewProjectTemplate, 20, 8, &x, &y), 1);
    GetInputState().windowX = x;
    GetInputState().windowY = y;
    cAIPointerEvent press;
    press.gadget = kNewProjectTemplate;
    panel.HandleEvent(panel.window, 200, &press);
    EXPECT_EQ(Narrow(GetTemplateName()), "hd");
    EXPECT_EQ(panel.cameraWidth, 1280);
    EXPECT_EQ(panel.cameraHeight, 720);
    EXPECT_EQ(panel.cameraRate, 25.0);
    // A template already holds the internal form, so 1.25 is taken as it stands and shown as 1 /
    // 1.25 = 0.800.
    EXPECT_EQ(panel.cameraAspect, 1.25);
    EXPECT_EQ(panel.cameraFieldOrder, 1);
    EXPECT_EQ(panel.canvasWidth, 2560);
    EXPECT_EQ(panel.canvasRate, 25.0);
    EXPECT_EQ(panel.canvasAspect, 1.25);
    EXPECT_EQ(panel.canvasFieldOrder, 0);
    EXPECT_EQ(Shown(panel.window, kNewProjectTemplate), "HD/Film");
    EXPECT_EQ(Shown(panel.window, kNewProjectCameraAspect), "0.800");
    // Choosing no template leaves the camera as it is.
    panel.HandleEvent(panel.window, 200, &press);
    RemoveIdleCallback(cCallbackFunctor{ClickNewProjectMenuRow, nullptr, nullptr});
    // Both clicks were used, so the second press opened a menu too and the unchanged camera is not
    // due to a menu that stayed shut.
    EXPECT_TRUE(gNewProjectMenu.rows.empty());
    EXPECT_EQ(Narrow(GetTemplateName()), "");
    EXPECT_EQ(panel.cameraWidth, 1280);
}

// A template's camera is held as typed values are: a size of -100 or 0 made the panel create nothing ("Not enough
// memory") and store the values for the next time it opened.
TEST_F(NewProjectPanel, ATemplatesCameraIsHeldAsTypedValuesAreAndSoIsWhatIsStored) {
    // A rate that is not a number is ignored, while an infinite one goes to the nearer limit, 200
    // or 0.01. An aspect that is negative, infinite or not a number becomes 1.0, and other values
    // are held between 0.25 and 4. Field orders other than 0, 1 and 2 become 0.
    struct {
        const char* keys;
        int32_t width, height;
        double rate, aspect;
        int32_t fieldOrder;
    } const cases[] = {
        // A rate that is not a number keeps the present one, here the one of no settings.
        {"width=1\nheight=1\nframerate=nan\naspectratio=nan\nfieldorder=2\n", 1, 1, 24.0, 1.0, 2},
        {"width=-100\nheight=0\nframerate=-5\nfieldorder=0\n", 1, 1, 0.01, 1.0, 0},
        {"width=2147483647\nheight=-2147483648\nframerate=1e308\naspectratio=1e-300\nfieldorder=3\n", 32000, 1, 200.0,
         0.25, 0},
        {"width=32001\nheight=32000\nframerate=inf\naspectratio=inf\nfieldorder=-1\n", 32000, 32000, 200.0, 1.0, 0},
        {"width=640\nheight=480\nframerate=-inf\naspectratio=-4\nfieldorder=2147483647\n", 640, 480, 0.01, 1.0, 0},
        {"width=64\nheight=48\nframerate=0\naspectratio=5\n", 64, 48, 0.01, 4.0, 0},
    };
    // Each case saves its values at the end and the next panel loads them on opening, so just the
    // first case starts without settings; reordering the cases changes what they start from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        WriteTestFile(mBase + "/root/default/templates/odd", std::string("[project]\nname=Odd\n") + c.keys);
        cPanelNewProject panel;
        Open(panel, 1);
        gNewProjectMenu = nMenuClickTest::cMenuRowClicks{panel.window, mDisplay, {2}, {}};
        AddIdleCallback(cCallbackFunctor{ClickNewProjectMenuRow, nullptr, nullptr}, true);
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(panel.window->GadgetToScreen(kNewProjectTemplate, 20, 8, &x, &y), 1);
        GetInputState().windowX = x;
        GetInputState().windowY = y;
        cAIPointerEvent press;
        press.gadget = kNewProjectTemplate;
        panel.HandleEvent(panel.window, 200, &press);
        // Removed in every round, before the assertion that could leave the test, so no callback
        // is left over or added twice.
        RemoveIdleCallback(cCallbackFunctor{ClickNewProjectMenuRow, nullptr, nullptr});
        ASSERT_EQ(Narrow(GetTemplateName()), "odd");
        EXPECT_EQ(panel.cameraWidth, c.width);
        EXPECT_EQ(panel.cameraHeight, c.height);
        EXPECT_EQ(panel.cameraRate, c.rate);
        EXPECT_EQ(panel.cameraAspect, c.aspect);
        EXPECT_EQ(panel.cameraFieldOrder, c.fieldOrder);
        EXPECT_EQ(panel.canvasWidth, std::min(2 * c.width, 64000));
        // What is stored reads back as it was held.
        panel.SaveSettings();
        // A second panel without a window: loading the settings needs none, and its fields start
        // at the defaults, so the values must come from what was stored.
        cPanelNewProject next;
        next.LoadSettings();
        EXPECT_EQ(next.cameraWidth, c.width);
        EXPECT_EQ(next.cameraHeight, c.height);
        EXPECT_EQ(next.cameraRate, c.rate);
        EXPECT_EQ(next.cameraFieldOrder, c.fieldOrder);
        cAIRequester::Delete(panel.window);
    }
}

// Settings stored by hand (or by an older run that took a template as it stood) are held as typed values are.
TEST_F(NewProjectPanel, StoredSettingsAreHeldAsTypedValuesAre) {
    const std::pair<const char16_t*, const char16_t*> stored[] = {
        {u"CameraWidth", u"-100"},          {u"CameraHeight", u"0"},
        {u"CameraFrameRate", u"-5"},        {u"CameraPixelAspectRatio", u"-1"},
        {u"CameraFieldOrder", u"7"},        {u"CameraMultiplierWidth", u"1e308"},
        {u"CameraMultiplierHeight", u"-3"}, {u"CameraCurrentMode", u"-2147483648"}};
    for (const auto& [key, value] : stored)
        SetConfigString(u"Config", cWString(key), cWString(value));
    cPanelNewProject panel;
    panel.LoadSettings();
    EXPECT_EQ(panel.cameraWidth, 1);
    EXPECT_EQ(panel.cameraHeight, 1);
    EXPECT_EQ(panel.cameraRate, 0.01);
    EXPECT_EQ(panel.cameraAspect, 1.0);
    EXPECT_EQ(panel.cameraFieldOrder, 0);
    // The stored factor is cut to 100, and the camera width of -100 was raised to 1, which gives
    // the canvas width of 1 x 100 = 100 checked below.
    EXPECT_EQ(panel.widthMultiplier, 100.0);
    EXPECT_EQ(panel.heightMultiplier, 0.01);
    EXPECT_EQ(panel.mode, 0);
    EXPECT_EQ(panel.canvasWidth, 100);
}

} // namespace
