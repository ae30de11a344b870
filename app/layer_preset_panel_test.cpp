/*
 * Drives the new-layer preset panel through its real callback and checks the preset list, the
 * current preset and the gadgets. A test queues steps in a global script and then opens the panel;
 * an idle callback runs the steps while the open call is still in progress, so the last step has
 * to close the panel or the call would not return. What happens inside is checked in the steps,
 * what survives closing after the call. The list and the current preset are global state, so the
 * fixture rebuilds them around each test.
 */
#include "app/layer_preset_panel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/internal/window_script_test_support.h"
#include "config/localisation.h"
#include "document/internal/text_test_support.h"
#include "document/layers/layer_presets.h"
#include "document/neighbours.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/blending_modes.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

namespace nUI = nBase::nUserInteraction;

// Declared ahead because the script's constructor stores it, while its body comes later.
bool IsPanel(cAIRequester* requester);

using cLayerPresetPanelStep = cWindowScriptStep;
// The script, which knows the window under test.
struct cLayerPresetPanelScript : cWindowScript {
    cLayerPresetPanelScript() { isWindow = IsPanel; }
};
// Global because the idle callback is registered with a null argument and has to find the script
// by itself. It is replaced as a whole between runs, which also clears the display pointer, so
// that has to be set again each time.
cLayerPresetPanelScript gLayerPresetPanelScript;

// Recognises the panel by two gadgets it must have together, the shortcut label (48) and Cancel
// (51).
bool IsPanel(cAIRequester* requester) {
    return requester->HasGadget(48) && requester->HasGadget(51);
}

void LayerPresetPanelRunScript(void*) {
    gLayerPresetPanelScript.Run();
}

// Calls the panel's callback directly with the release event (201), so the result does not depend
// on gadget positions or the input queue. Gadget 50 is OK and 51 is Cancel; both end the panel.
void LayerPresetPanelRelease(cAIRequester* window, int32_t gadget) {
    cAIPointerEvent event;
    event.gadget = gadget;
    NewLayerPresetPanelCallback(window, 201, &event);
}

// A click on a gadget of the panel through the input.
void Click(cAIRequester* window, int32_t id) {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The fatal assertions leave this helper before any input is pushed, so a missing gadget
    // cannot turn into a click at 0, 0.
    ASSERT_EQ(cAIRequester::GetGadgetSize(window, id, &width, &height), 1);
    // Aims at the middle of the gadget: one of 80 by 20 is hit at 40, 10, converted to screen
    // coordinates.
    ASSERT_EQ(window->GadgetToScreen(id, width / 2, height / 2, &x, &y), 1);
    gLayerPresetPanelScript.display->PushMotion(x, y);
    gLayerPresetPanelScript.display->PushButton(nPlatform::kButtonLeft, true, x, y);
    gLayerPresetPanelScript.display->PushButton(nPlatform::kButtonLeft, false, x, y);
}

// Hands the panel a typed-text event (230) of one character; 13 stands for Return and 27 for
// Escape.
void TypePresetKey(cAIRequester* window, char16_t key) {
    cAITypedText typed;
    typed.text = cWString(std::u16string(1, key).c_str());
    NewLayerPresetPanelCallback(window, 230, &typed);
}

// The label a gadget shows and its custom text colour (0 without one).
std::u16string LabelOf(cAIRequester* window, int32_t id) {
    const cAIButton* gadget = cAIRequester::FindGadget(window, id);
    // The placeholder keeps a missing gadget apart from one whose label is empty, which some tests
    // expect.
    return gadget != nullptr ? Str(gadget->mLabel) : u"(none)";
}
uint32_t CustomColorOf(cAIRequester* window, int32_t id) {
    const cAIButton* gadget = cAIRequester::FindGadget(window, id);
    // The stored colour counts only while its flag is set, so a colour left in the field after the
    // flag is cleared still reads as 0.
    return gadget != nullptr && (gadget->mLabelFlags & cAIButton::kLabelTextColor) != 0 ? gadget->mTextColor : 0;
}

// The text lookup below captures nothing and reaches the table through this pointer, which is set
// only while the modes are being registered.
cLocalizedTextTable* gShippedTexts = nullptr;

// The binding the stub below reports for whatever action it is asked about; a test can change it
// while the panel is open.
cWString gShortcut;
cWString Shortcut(const cWString&) {
    return gShortcut;
}

class LayerPresetPanelTest : public cRequesterScreenTest {
protected:
    // The blending-mode registry fills its display names once: it takes them from the shipped texts here, as the
    // program does at start, so that the panel's mode names do not depend on which test registers first.
    static void SetUpTestSuite() {
        const std::filesystem::path english =
            std::filesystem::path(CORVANA_SOURCE_DIR) / "data" / "data" / "english.corvana.loc";
        gShippedTexts = ParseLocalizedTextFile(PathOf(english.string()), nullptr, false);
        SetBlendingModeTextLookup(
            [](uint32_t id) { return MultiByteToWString(GetLocalizedTextFromTable(gShippedTexts, id), 1); });
        RegisterBlendingModes();
        // The lookup goes before the table is freed, since it would otherwise read freed texts.
        SetBlendingModeTextLookup(nullptr);
        FreeLocalizedTextTable(gShippedTexts);
        gShippedTexts = nullptr;
    }

    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        // Texts now appear as their number, such as "#11030043", so labels can be checked without
        // a language file. The blending-mode names were registered earlier and keep their shipped
        // wording.
        nUI::SetLocalizedTextHook(&HashNumberText);
        gLayerPresetPanelScript = cLayerPresetPanelScript{};
        gLayerPresetPanelScript.display = mDisplay;
        mDisplay->UseManualClock(100000);
        gShortcut = cWString();
        // Opening the panel blocks the test, so the steps have to run from the idle callback.
        AddIdleCallback(cCallbackFunctor{LayerPresetPanelRunScript, nullptr, nullptr}, true);
        cNewLayerPresetList& list = GetNewLayerPresets();
        list.Clear();
        // Added out of alphabetical order on purpose of the checks: the list sorts by name, so
        // Anim (type 0) ends up at index 0 and Ink (type 1) at index 1.
        for (const auto& [name, type] : std::vector<std::pair<const char16_t*, int32_t>>{{u"Ink", 1}, {u"Anim", 0}}) {
            auto* preset = new cNewLayerPreset();
            preset->SetName(cWString(name));
            preset->SetType(type);
            AddPreset(list, preset);
        }
        // With no current preset, the panel has to choose one itself when it opens.
        SetCurrentNewLayerPreset(nullptr);
    }
    void TearDown() override {
        // Has to name the same function and null arguments as the registration in SetUp to match
        // it.
        RemoveIdleCallback(cCallbackFunctor{LayerPresetPanelRunScript, nullptr, nullptr});
        GetNewLayerPresets().Clear();
        // Ends an edit that a failed test may have left open, so its backup does not reach the
        // next test.
        EndPresetEdit(GetNewLayerPresets(), false);
        SetCurrentNewLayerPreset(nullptr);
        nUI::SetLocalizedTextHook(nullptr);
        // The queued steps hold references to locals of the finished test, so they must not
        // outlive it.
        gLayerPresetPanelScript = cLayerPresetPanelScript{};
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
    // Steps run in the order they are queued and must all be queued before the panel is opened.
    static void Step(std::function<void(cAIRequester*)> run) {
        gLayerPresetPanelScript.steps.push_back({false, std::move(run)});
    }
    // Rows count from 0 and separators count too, both in the row and in the total.
    static void ClickRow(int32_t row, int32_t count) { gLayerPresetPanelScript.ClickMenuRow(row, count); }
};

TEST_F(LayerPresetPanelTest, FieldsFollowTheCurrentPresetAndItsType) {
    cNewLayerPresetList& list = GetNewLayerPresets();
    Step([&](cAIRequester* window) {
        // The first animation preset is current.
        EXPECT_EQ(Str(GetCurrentNewLayerPreset()->GetName()), u"Anim");
        EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 14)), u"Anim");
        EXPECT_EQ(LabelOf(window, 10), u"Anim");
        EXPECT_EQ(LabelOf(window, 16), u"#11030043"); // type: animation
        EXPECT_EQ(LabelOf(window, 23), u"#11030076"); // structure start: current frame
        EXPECT_EQ(LabelOf(window, 36), u"#11030060"); // post-behaviour: hold
        EXPECT_EQ(LabelOf(window, 32), Str(GetBlendingModeDisplayName(0)));
        EXPECT_NE(LabelOf(window, 32), u"");
        EXPECT_TRUE(window->IsGadgetEnabled(34));
        EXPECT_TRUE(window->IsGadgetEnabled(36));
        EXPECT_FALSE(window->IsGadgetEnabled(18));
        EXPECT_TRUE(window->IsGadgetSelected(44)); // auto-stretch is on by default
        EXPECT_FALSE(window->IsGadgetSelected(40));
        // While the panel is open, the list holds a backup of both presets for Cancel to restore.
        EXPECT_EQ(list.BackupCount(), 2);

        SetCurrentNewLayerPreset(list.At(1)); // Ink, a Scribbles preset
        // Changing the current preset from code does not go through the panel, so the gadgets
        // follow only after this refresh.
        RefreshNewLayerPresetPanel(window);
        EXPECT_FALSE(window->IsGadgetEnabled(34));
        EXPECT_FALSE(window->IsGadgetEnabled(36));
        EXPECT_TRUE(window->IsGadgetEnabled(18));
        GetCurrentNewLayerPreset()->SetType(0);
        RefreshNewLayerPresetPanel(window);
        EXPECT_TRUE(window->IsGadgetEnabled(34));
        EXPECT_FALSE(window->IsGadgetEnabled(18));
        LayerPresetPanelRelease(window, 50);
    });
    OpenNewLayerPresetPanel();
    // Proves that the whole script ran; checks in a step that was never reached would otherwise go
    // unnoticed.
    EXPECT_EQ(gLayerPresetPanelScript.next, gLayerPresetPanelScript.steps.size());
    EXPECT_EQ(list.BackupCount(), 0);
    EXPECT_EQ(list.At(1)->GetType(), 0); // OK keeps the edit
}

TEST_F(LayerPresetPanelTest, CheckBoxesToggleAndRenamingResorts) {
    cNewLayerPresetList& list = GetNewLayerPresets();
    Step([&](cAIRequester* window) {
        LayerPresetPanelRelease(window, 40);
        EXPECT_TRUE(GetCurrentNewLayerPreset()->GetLockPosition());
        EXPECT_TRUE(window->IsGadgetSelected(40));
        LayerPresetPanelRelease(window, 40);
        EXPECT_FALSE(GetCurrentNewLayerPreset()->GetLockPosition());
        // Auto-stretch starts switched on, so a single release turns it off.
        LayerPresetPanelRelease(window, 44);
        EXPECT_FALSE(GetCurrentNewLayerPreset()->GetAutoStretchLayer());

        // "Anim" becomes "Zebra" and moves behind "Ink"; it stays current.
        cAIRequester::SetStringGadgetText(window, 14, cWString(u"Zebra"));
        // Setting the text only fills the gadget; the release is what makes the panel take the
        // name over and sort the list again.
        LayerPresetPanelRelease(window, 14);
        EXPECT_EQ(Str(list.At(1)->GetName()), u"Zebra");
        EXPECT_EQ(GetCurrentNewLayerPreset(), list.At(1));
        cAIRequester::SetStringGadgetText(window, 38, cWString(u"Z %i"));
        LayerPresetPanelRelease(window, 38);
        EXPECT_EQ(Str(GetCurrentNewLayerPreset()->GetPattern()), u"Z %i");
        LayerPresetPanelRelease(window, 50);
    });
    OpenNewLayerPresetPanel();
    EXPECT_EQ(gLayerPresetPanelScript.next, gLayerPresetPanelScript.steps.size());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Str(list.At(1)->GetName()), u"Zebra");
}

TEST_F(LayerPresetPanelTest, CancelAndEscapeRestoreTheListAndTheCurrentPreset) {
    cNewLayerPresetList& list = GetNewLayerPresets();
    // Copied before the edits, so the restored preset can be recognised by identity rather than by
    // its address.
    const cGUID anim = list.At(0)->GetIdentity();
    for (const bool escape : {false, true}) {
        // A fresh script for each pass: the finished one has its position at the end and still
        // holds the old step.
        gLayerPresetPanelScript = cLayerPresetPanelScript{};
        gLayerPresetPanelScript.display = mDisplay;
        Step([&](cAIRequester* window) {
            // The three edits cover a changed, a removed and an added preset, so restoring only
            // the count or only the names would not pass.
            GetCurrentNewLayerPreset()->SetName(cWString(u"Renamed"));
            RemovePresetAt(list, 1); // Ink goes
            AddPreset(list, new cNewLayerPreset());
            if (escape)
                TypePresetKey(window, 27);
            else
                LayerPresetPanelRelease(window, 51);
        });
        OpenNewLayerPresetPanel();
        EXPECT_EQ(gLayerPresetPanelScript.next, gLayerPresetPanelScript.steps.size());
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(Str(list.At(0)->GetName()), u"Anim");
        EXPECT_EQ(Str(list.At(1)->GetName()), u"Ink");
        ASSERT_NE(GetCurrentNewLayerPreset(), nullptr);
        // The current preset must point into the restored list, not at an object the edit used.
        EXPECT_EQ(GetCurrentNewLayerPreset(), list.At(0));
        EXPECT_EQ(GetCurrentNewLayerPreset()->GetIdentity(), anim);
        EXPECT_EQ(list.BackupCount(), 0);
    }
}

TEST_F(LayerPresetPanelTest, ReturnAndTheCloseGadgetKeepTheEdits) {
    cNewLayerPresetList& list = GetNewLayerPresets();
    for (const uint32_t how : {13u, 104u}) {
        gLayerPresetPanelScript = cLayerPresetPanelScript{};
        gLayerPresetPanelScript.display = mDisplay;
        Step([&](cAIRequester* window) {
            // The text differs per pass, "kept 13" and then "kept 104", so the second pass cannot
            // succeed on what the first one stored.
            GetCurrentNewLayerPreset()->SetPattern(cWString::Format(u"kept %u", how));
            if (how == 13) {
                TypePresetKey(window, 13);
            } else {
                // The close gadget arrives as a window event (104) that carries a geometry, not as
                // a gadget release.
                cAIWindowGeometry geometry;
                NewLayerPresetPanelCallback(window, 104, &geometry);
            }
        });
        OpenNewLayerPresetPanel();
        EXPECT_EQ(gLayerPresetPanelScript.next, gLayerPresetPanelScript.steps.size());
        EXPECT_EQ(Str(list.At(0)->GetPattern()), Str(cWString::Format(u"kept %u", how)));
        EXPECT_EQ(list.BackupCount(), 0);
    }
}

TEST_F(LayerPresetPanelTest, FieldMenusStoreTheChoiceAndThePresetMenuMakesPresets) {
    cNewLayerPresetList& list = GetNewLayerPresets();
    Step([](cAIRequester* window) { Click(window, 21); }); // position: 0, 1, separator, 2, 3, separator, 4, 5
    // Row 3 of 8 is position 2, because the separator after positions 0 and 1 takes row 2.
    ClickRow(3, 8);
    Step([](cAIRequester* window) {
        EXPECT_EQ(GetCurrentNewLayerPreset()->GetPosition(), 2);
        EXPECT_EQ(LabelOf(window, 21), u"#11030046");
        // The preset menu: new, separator, two presets, separator, the delete submenu, separator, three items.
        Click(window, 10);
    });
    // Row 0 makes a new preset. The 10 rows are new, a separator, two presets, a separator, the
    // delete submenu, a separator and three items.
    ClickRow(0, 10);
    Step([&](cAIRequester* window) {
        ASSERT_EQ(list.Count(), 3);
        // The new preset takes its name from a localised text, which the hook turns into its
        // number.
        EXPECT_EQ(Str(GetCurrentNewLayerPreset()->GetName()), u"#11030040");
        EXPECT_EQ(LabelOf(window, 10), u"#11030040");
        Click(window, 10);
    });
    // The added preset makes it 11 rows. Its name starts with "#" and sorts before the letters, so
    // it has row 2, Anim row 3 and Ink row 4.
    ClickRow(4, 11); // new, separator, then the sorted presets #11030040, Anim, Ink
    Step([&](cAIRequester* window) {
        EXPECT_EQ(Str(GetCurrentNewLayerPreset()->GetName()), u"Ink");
        LayerPresetPanelRelease(window, 50);
    });
    OpenNewLayerPresetPanel();
    EXPECT_EQ(gLayerPresetPanelScript.next, gLayerPresetPanelScript.steps.size());
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(LayerPresetPanelTest, ShortcutShowsTheBindingOrARedNoShortcutText) {
    // Starts from the installed seams and replaces one entry, so the panel keeps the others it
    // relies on.
    cToolkitSeams seams = ToolkitSeams();
    seams.getActionShortcuts = Shortcut;
    SetToolkitSeams(seams);
    Step([&](cAIRequester* window) {
        EXPECT_EQ(LabelOf(window, 48), u"#11030155");
        EXPECT_EQ(CustomColorOf(window, 48), 0xFFFF0000u);
        gShortcut = cWString(u"ctrl N");
        // The binding is asked for again on refresh, so a shortcut assigned while the panel is
        // open replaces the red text and clears its colour.
        RefreshNewLayerPresetPanel(window);
        EXPECT_EQ(LabelOf(window, 48), u"[ctrl N]");
        EXPECT_EQ(CustomColorOf(window, 48), 0u);
        LayerPresetPanelRelease(window, 50);
    });
    OpenNewLayerPresetPanel();
    EXPECT_EQ(gLayerPresetPanelScript.next, gLayerPresetPanelScript.steps.size());
}

TEST_F(LayerPresetPanelTest, WithoutPresetsEveryFieldIsEmptyAndFieldActionsDoNothing) {
    GetNewLayerPresets().Clear();
    Step([&](cAIRequester* window) {
        EXPECT_EQ(GetCurrentNewLayerPreset(), nullptr);
        EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 14)), u"");
        EXPECT_EQ(LabelOf(window, 48), u"");
        EXPECT_EQ(LabelOf(window, 16), u"");
        EXPECT_EQ(LabelOf(window, 10), u"");
        // Gadget 18 is disabled for a preset of type 0, but with no preset at all it stays
        // enabled.
        EXPECT_TRUE(window->IsGadgetEnabled(18));
        // Releases on a check box and on another gadget must cope with a null current preset; OK
        // then still closes the panel.
        LayerPresetPanelRelease(window, 40);
        LayerPresetPanelRelease(window, 11);
        LayerPresetPanelRelease(window, 50);
    });
    OpenNewLayerPresetPanel();
    EXPECT_EQ(gLayerPresetPanelScript.next, gLayerPresetPanelScript.steps.size());
}

} // namespace
