#include "mainwindow/layer_stretch_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "shell/unattended_run.h"

namespace {

// Steps run from the idle callbacks while the dialog's modal loop waits: each gets the open dialog. A dialog left
// open long after the script ended is deleted, so a run that never ends fails instead of hanging.
std::vector<std::function<void(cAIRequester*)>> gSteps;
size_t gNextStep = 0;
int32_t gIdleRuns = 0;

void RunStretchScript(void*) {
    cAIRequester* dialog = FindModalRequester();
    if (dialog == nullptr)
        return;
    if (gNextStep < gSteps.size()) {
        gSteps[gNextStep++](dialog);
        return;
    }
    if (++gIdleRuns > 20000)
        cAIRequester::Delete(dialog);
}

// A released gadget, a pressed one, a typed key.
std::function<void(cAIRequester*)> Release(int32_t gadget) {
    return [gadget](cAIRequester* dialog) {
        cAIPointerEvent event;
        event.gadget = gadget;
        dialog->SendEvent(201, &event);
    };
}
std::function<void(cAIRequester*)> Typed(char16_t key) {
    return [key](cAIRequester* dialog) {
        cAITypedText typed;
        typed.text = cWString(std::u16string(1, key).c_str());
        dialog->SendEvent(230, &typed);
    };
}

// A configuration set under a private folder, the headless screen and the script runner.
class LayerStretchDialog : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), PathOf(mBase + "/root").GetText());
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        gSteps.clear();
        gNextStep = 0;
        gIdleRuns = 0;
        AddIdleCallback(cCallbackFunctor{RunStretchScript, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunStretchScript, nullptr, nullptr});
        cConfigManager::Destroy();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
    static std::string Stored(const char16_t* key) {
        return Narrow(GetConfigString(u"LayerStretch", cWString(key), cWString(u"<missing>")));
    }
    static std::string Narrow(const cWString& text) {
        std::string out;
        for (int32_t i = 0; i < text.Length(); ++i)
            out += char(text.Text()[i]);
        return out;
    }
    // Runs the variant with the script; the answer.
    int32_t Run(int32_t variant, std::vector<std::function<void(cAIRequester*)>> steps) {
        gSteps = std::move(steps);
        gNextStep = 0;
        gIdleRuns = 0;
        const int32_t result = RunLayerStretchDialog(variant);
        EXPECT_LT(gIdleRuns, 20000) << "the dialog did not end";
        EXPECT_EQ(FindModalRequester(), nullptr);
        return result;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

// Each option, the interpolation toggle and the repeat kind give their mode; OK and Return answer it, Cancel and
// Escape answer -1. The first run of each case starts from the stored defaults (mode 4, repeat kind 2, blending on).
TEST_F(LayerStretchDialog, OptionsGiveTheirModesAndTheButtonsEndTheRun) {
    struct cCase {
        const char* name;
        int32_t variant;
        std::vector<std::function<void(cAIRequester*)>> steps;
        int32_t result;
    };
    const cCase cases[] = {
        {"defaults", 0, {Release(100)}, 4},
        {"stretch with blending", 0, {Release(20), Release(100)}, 0},
        {"blending off selects the stretch without it", 0, {Release(10), Release(100)}, 1},
        {"stretch without blending", 0, {Release(10), Release(40), Release(20), Typed(13)}, 1},
        {"empty images", 0, {Release(50), Release(100)}, 5},
        {"one new drawing", 0, {Release(51), Typed(13)}, 8},
        {"repeat", 0, {Release(50), Release(40), Release(100)}, 4},
        {"cancel", 0, {Release(50), Release(110)}, -1},
        {"escape", 0, {Release(51), Typed(27)}, -1},
        {"shorter: defaults", 1, {Release(100)}, 0},
        {"shorter: cut", 1, {Release(60), Release(100)}, 6},
        {"shorter: blending off", 1, {Release(10), Typed(13)}, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetConfigString(u"LayerStretch", u"Mode0", u"4");
        SetConfigString(u"LayerStretch", u"Repeat", u"2");
        SetConfigString(u"LayerStretch", u"Inter0", u"1");
        SetConfigString(u"LayerStretch", u"Mode1", u"0");
        SetConfigString(u"LayerStretch", u"Inter1", u"1");
        EXPECT_EQ(Run(c.variant, c.steps), c.result);
    }
}

TEST_F(LayerStretchDialog, SettingsAreKeptAfterOkAndCancelPerVariant) {
    // Nothing stored yet: the defaults, and the run stores what it showed.
    EXPECT_EQ(Run(0, {Release(110)}), -1);
    EXPECT_EQ(Stored(u"Mode0"), "4");
    EXPECT_EQ(Stored(u"Repeat"), "2");
    EXPECT_EQ(Stored(u"Inter0"), "1");
    EXPECT_EQ(Stored(u"Mode1"), "<missing>");
    // A cancelled run still stores the choice it showed.
    EXPECT_EQ(Run(0, {Release(10), Release(51), Release(110)}), -1);
    EXPECT_EQ(Stored(u"Mode0"), "8");
    EXPECT_EQ(Stored(u"Inter0"), "0");
    EXPECT_EQ(Run(0, {Release(100)}), 8);
    // The repeat option follows the stored kind: kind 3 holds the end image (mode 7).
    SetConfigString(u"LayerStretch", u"Repeat", u"3");
    EXPECT_EQ(Run(0, {Release(40), Release(100)}), 7);
    // The shorter variant keeps its own keys; a stored mode of the longer variant comes back unchanged.
    SetConfigString(u"LayerStretch", u"Mode1", u"4");
    EXPECT_EQ(Run(1, {Release(100)}), 4);
    EXPECT_EQ(Run(1, {Release(10), Release(110)}), -1);
    EXPECT_EQ(Stored(u"Inter1"), "0");
    EXPECT_EQ(Stored(u"Mode1"), "1");
    EXPECT_EQ(Stored(u"Mode0"), "7");
    // Another variant shows nothing and stores nothing.
    EXPECT_EQ(Run(2, {}), -1);
    EXPECT_EQ(Stored(u"Mode2"), "<missing>");
}

// The shown option follows the mode, the repeat button names the kind, and each variant has its own rows.
TEST_F(LayerStretchDialog, TheWindowShowsTheVariantsRowsAndTheChosenOption) {
    std::vector<int32_t> present;
    std::vector<int32_t> selected;
    auto look = [&](cAIRequester* dialog) {
        present.clear();
        selected.clear();
        for (const int32_t id : {10, 20, 30, 40, 50, 51, 60, 100, 110}) {
            if (dialog->HasGadget(id))
                present.push_back(id);
            if (dialog->HasGadget(id) && dialog->IsGadgetSelected(id))
                selected.push_back(id);
        }
    };
    SetConfigString(u"LayerStretch", u"Mode0", u"5");
    Run(0, {look, Release(110)});
    EXPECT_EQ(present, (std::vector<int32_t>{10, 20, 30, 40, 50, 51, 100, 110}));
    EXPECT_EQ(selected, (std::vector<int32_t>{10, 50}));
    Run(0, {Release(10), look, Release(110)});
    EXPECT_EQ(selected, (std::vector<int32_t>{20}));
    Run(1, {look, Release(60), look, Release(110)});
    EXPECT_EQ(present, (std::vector<int32_t>{10, 20, 60, 100, 110}));
    EXPECT_EQ(selected, (std::vector<int32_t>{10, 60}));
    // A mode no option stands for shows none.
    SetConfigString(u"LayerStretch", u"Mode1", u"12");
    Run(1, {look, Release(100)});
    EXPECT_EQ(selected, (std::vector<int32_t>{10}));
    EXPECT_EQ(cLayerStretchDialog::RepeatLabelText(3), 25573u);
    EXPECT_EQ(cLayerStretchDialog::RepeatLabelText(0), 25570u);
}

// A run nobody watches never waits on the dialog: it answers with the choice the dialog shows, and stores it.
TEST_F(LayerStretchDialog, AnUnattendedRunTakesTheShownChoice) {
    SetUnattendedRun(true);
    EXPECT_EQ(RunLayerStretchDialog(0), 4);
    EXPECT_EQ(RunLayerStretchDialog(1), 0);
    SetConfigString(u"LayerStretch", u"Mode0", u"8");
    EXPECT_EQ(RunLayerStretchDialog(0), 8);
    SetUnattendedRun(false);
    EXPECT_EQ(FindModalRequester(), nullptr);
    EXPECT_EQ(Stored(u"Mode0"), "8");
    EXPECT_EQ(Stored(u"Mode1"), "0");
}

} // namespace
