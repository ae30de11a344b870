/*
 * Checks the shortcut table at three depths. The KeyNames tests call MakeKeyName alone; the
 * KeyBindings fixture works on the global table with its defaults; ShortcutKeys types keys into a
 * headless display, with HandleShortcutKey installed as the toolkit's handler, and watches what
 * the actions do. KeyboardSettings loads and saves the "Keyboard" section in a temporary folder.
 * Table, hooks, seams and configuration are shared by the whole process, so each fixture frees or
 * resets what it set up before the next test runs.
 */
#include "mainwindow/key_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/undo_log_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/event_routing.h"
#include "gui/input_modes.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "mainwindow/action_table.h"
#include "platform/display.h"
#include "platform/display_headless.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

namespace {

// Narrows a name to one byte per character so that it compares with plain literals: U+00A3 becomes
// "\xa3", and anything from 256 up becomes "?".
std::string Latin1(const cWString& text) {
    std::string narrow;
    for (int32_t i = 0; i < text.Length(); ++i)
        narrow += text[i] < 256 ? char(text[i]) : '?';
    return narrow;
}

// Gives a key without a row and a row without a list different texts, because HandleShortcutKey
// treats them differently: the first goes to the windows, the second does nothing.
std::string BindingOf(const char* keyName) {
    const cKeyBinding* row = FindKeyBinding(keyName);
    if (row == nullptr)
        return "<no row>";
    return row->actionList != nullptr ? row->actionList : "<unbound>";
}

TEST(KeyNames, EveryModifierCombinationIsNamedInOrder) {
    // Ctrl types a control character; the name of S is the same however it came.
    const char* const prefixes[16] = {"",         "shift ",         "ctrl ",         "ctrl shift ",
                                      "alt ",     "shift alt ",     "ctrl alt ",     "ctrl shift alt ",
                                      "cmd ",     "cmd shift ",     "cmd ctrl ",     "cmd ctrl shift ",
                                      "cmd alt ", "cmd shift alt ", "cmd ctrl alt ", "cmd ctrl shift alt "};
    for (uint32_t combination = 0; combination < 16; ++combination) {
        // The modifier bits start at 0x02, so shifting a counter from 0 to 15 by one covers every
        // set. Counter 3 gives 0x06, Shift and Ctrl, and prefixes[3] is "ctrl shift "; counter 13
        // gives 0x1A, Cmd, Alt and Shift.
        const uint32_t modifiers = combination << 1;
        SCOPED_TRACE(modifiers);
        const std::string prefix = prefixes[combination];
        // Character 0x13 is 19, and 19 + 96 is 115, the letter s.
        EXPECT_EQ(Latin1(MakeKeyName(kKeyCodeCharacter, cWString(u"\x13"), modifiers)), prefix + "s");
        EXPECT_EQ(Latin1(MakeKeyName(38, cWString(), modifiers)), prefix + "up");
        // With the release bit the code is 131110 and no longer 38, so no key name follows the
        // prefixes.
        EXPECT_EQ(Latin1(MakeKeyName(38 | kKeyCodeReleased, cWString(), modifiers)), "keyup " + prefix)
            << "a release is named by its whole code, which names no key";
        // Without text, 100 - 96 gives the pad digit 4.
        EXPECT_EQ(Latin1(MakeKeyName(100, cWString(), modifiers)), prefix + "Pad 4");
        EXPECT_EQ(Latin1(MakeKeyName(123, cWString(), modifiers)), prefix + "F12");
        // Punctuation is named alone, whatever is held.
        EXPECT_EQ(Latin1(MakeKeyName(kKeyCodeCharacter, cWString(u"+"), modifiers)), "+");
    }
}

// Walks the branches of MakeKeyName one by one. Code 9 is named by its code with or without text,
// while 46 is named only when the character 0x7f comes with it. Code 200 without text shows that
// just the prefixes remain. The accented letter is tested with no modifier held, so it gets the
// same name whether or not the C library's locale counts it as a letter.
TEST(KeyNames, KeysByCodeAndByCharacter) {
    const struct {
        int32_t code;
        const char16_t* text;
        uint32_t modifiers;
        const char* name;
    } cases[] = {
        {9, u"", 0, "tab"},
        {9, u"\t", kKeyModifierShift, "shift tab"},
        {33, u"", 0, "Page Up"},
        {34, u"", kKeyModifierShift, "shift Page Down"},
        {35, u"", 0, "end"},
        {36, u"", kKeyModifierCtrl, "ctrl home"},
        {37, u"", 0, "left"},
        {39, u"", 0, "right"},
        {40, u"", 0, "down"},
        {45, u"", 0, "insert"},
        {46, u"\x7f", 0, "del"},
        {46, u"", 0, ""},
        {112, u"", 0, "F1"},
        {121, u"", 0, "F10"},
        {122, u"", 0, "F11"},
        {96, u"", kKeyModifierCtrl, "ctrl Pad 0"},
        {105, u"", 0, "Pad 9"},
        {1260, u"", 0, "Middle button"},
        {3329, u"", kKeyModifierCtrl, "ctrl Wheel Up"},
        {3330, u"", 0, "Wheel Down"},
        {3330 | kKeyCodeReleased, u"", 0, "keyup "},
        {200, u"", kKeyModifierShift, "shift "},
        {kKeyCodeCharacter, u"\x1b", 0, "escape"},
        {kKeyCodeCharacter, u"\r", kKeyModifierShift, "shift enter"},
        {kKeyCodeCharacter, u"\b", 0, "backspace"},
        {kKeyCodeCharacter, u" ", kKeyModifierCtrl, "ctrl space"},
        {kKeyCodeCharacter, u"\x01", kKeyModifierCtrl, "ctrl a"},
        {kKeyCodeCharacter, u"c", kKeyModifierCtrl, "ctrl c"},
        {kKeyCodeCharacter, u"A", kKeyModifierShift, "shift A"},
        {kKeyCodeCharacter, u"7", 0, "7"},
        {kKeyCodeCharacter, u"\u00e9", 0, "\xe9"},
        {kKeyCodeCharacter, u"\u00a3", kKeyModifierShift, "\xa3"},
        {kKeyCodeCharacter, u"[", kKeyModifierCtrl | kKeyModifierAlt, "["},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Latin1(MakeKeyName(c.code, cWString(c.text), c.modifiers)), c.name) << c.code;
}

// Binds the defaults afresh for each test, and frees them afterwards because KeyTable outlives the
// fixture: a list left on "G" would still be there in the next test, as applying the defaults does
// not clear it.
class KeyBindings : public ::testing::Test {
protected:
    void SetUp() override { ApplyDefaultKeyBindings(); }
    void TearDown() override { FreeKeyBindings(); }
};

TEST_F(KeyBindings, TheTableAndItsDefaults) {
    // The array's size is fixed by kKeyTableCount, so too many rows would not compile, but too few
    // would leave null rows at the end without an error. Counting up to the first null name
    // catches that.
    int32_t rows = 0;
    while (KeyTable[rows].keyName != nullptr)
        ++rows;
    EXPECT_EQ(rows, kKeyTableCount);
    // Every built-in binding names a row, and the row took the list.
    for (const cDefaultKeyBinding* pair = DefaultKeyBindings; pair->keyName != nullptr; ++pair) {
        if (pair->actionList == nullptr)
            continue;
        // SetKeyBinding ignores a name without a row, so a misspelt default would go unnoticed at
        // run time; it shows up here. The check is an ASSERT because the row is dereferenced next.
        const cKeyBinding* row = FindKeyBinding(pair->keyName);
        ASSERT_NE(row, nullptr) << pair->keyName;
        // "Insert" and "shift home" share ZoomRotateReset; "Clear" and "MultiRedo" are bound twice too.
        EXPECT_NE(row->actionList, nullptr) << pair->keyName;
    }
    // The keys are spelled in another case than the table's in places, as in "ctrl z", to cover
    // the lookup as well. "g" has a row but no default, while F10, Ctrl H and "Ctrl +" have no row
    // at all.
    const struct {
        const char* key;
        const char* list;
    } cases[] = {
        {"U", "Undo"},
        {"ctrl z", "Undo"},
        {"Ctrl Shift S", "SaveAsProject"},
        {"+", "IncreaseToolsSize"},
        {"Ctrl Shift End", "MagicNumber"},
        {"ctrl n", "ca31b5da-336f-5f4b-9b04-cd9003c43868"},
        {"Del", "SelectDel"},
        {"ctrl c", "Copy"},
        {"ctrl x", "Cut"},
        {"ctrl v", "Paste"},
        {"ctrl a", "SelectAll"},
        {"Ctrl Up", "LayerMoveUp"},
        {"g", "<unbound>"},
        {"F10", "<no row>"},
        {"Ctrl H", "<no row>"},
        {"Ctrl +", "<no row>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BindingOf(c.key), c.list) << c.key;
    // The Windows-1252 characters are single bytes.
    EXPECT_NE(FindKeyBinding("\xa3"), nullptr);
    EXPECT_NE(FindKeyBinding("\xb2"), nullptr);
}

// Follows one key through binding, replacing and unbinding, and mixes "g" and "G" on purpose,
// since both mean the same row.
TEST_F(KeyBindings, SetKeyBindingCopiesReplacesAndUnbinds) {
    std::string list = "Undo,Redo";
    SetKeyBinding("g", list.c_str());
    // Changes the caller's text after the call; a row that had kept the pointer would now read
    // "Xndo,Redo".
    list[0] = 'X';
    EXPECT_EQ(BindingOf("G"), "Undo,Redo") << "the row keeps its own copy";
    SetKeyBinding("G", "Copy");
    EXPECT_EQ(BindingOf("g"), "Copy");
    SetKeyBinding("g", nullptr);
    EXPECT_EQ(BindingOf("g"), "<unbound>");
    // Binding a key without a row must not add one.
    SetKeyBinding("F10", "Copy");
    EXPECT_EQ(BindingOf("F10"), "<no row>");
}

// The handlers and hooks below are lambdas without captures, so they reach the running test's list
// through this pointer. ShortcutKeys sets it in SetUp and clears it in TearDown; while it is null,
// Record drops the call.
std::vector<std::string>* gKeyTableCalls = nullptr;

void Record(const char* what) {
    if (gKeyTableCalls != nullptr)
        gKeyTableCalls->push_back(what);
}

// A real document, the headless display with the main window, the default bindings, and the key table as the
// toolkit's shortcut handler: keys typed into the display run their bound actions.
class ShortcutKeys : public cClipTest {
protected:
    void SetUp() override {
        // A failed ASSERT inside the helper only leaves the helper; the wrapper stops SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 16, u"clip"));
        auto display = std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{});
        // The plain pointer is taken before the display is moved into the backend, because the
        // local unique_ptr is empty afterwards.
        mDisplay = display.get();
        SetDisplayBackend(std::move(display));
        ASSERT_NE(CreateMainWindow(), nullptr);
        ResetInputQueue();
        SetKeyHook(nullptr);
        gUndoLog.clear();
        gKeyTableCalls = &mCalls;
        nBase::nUserInteraction::SetLocalizedTextHook(UndoLogNumberText);
        // The same first two steps as InitActionTableAndKeys, but without reading a configuration,
        // so these tests see the built-in bindings alone.
        RebuildActionTable();
        ApplyDefaultKeyBindings();
        cToolkitSeams seams;
        // Puts the function under test where the toolkit's key routing calls it, so a typed key
        // takes the whole way from the display to the action.
        seams.handleShortcutKey = HandleShortcutKey;
        SetToolkitSeams(seams);
    }
    // Takes things down from the outside in: the shortcut handler is unhooked before the bindings
    // and the action table are freed, and the main window goes before the display it was made on.
    // mMode is still null here in tests that began no mode.
    void TearDown() override {
        ReleaseInputMode(mMode);
        ResetToolkitSeams();
        FreeKeyBindings();
        FreeActionTable();
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        gKeyTableCalls = nullptr;
        ResetInputQueue();
        DestroyMainWindow(GetMainDisplay());
        SetDisplayBackend(nullptr);
        cClipTest::TearDown();
    }

    // An input mode whose edit handlers record their calls, as a selection's do.
    void BeginRecordingMode() {
        // The mode of the previous round is released first, as the tests call this once per case.
        ReleaseInputMode(mMode);
        mMode = BeginInputMode(1);
        mMode->mCopyHandler = [](cInputMode*) { Record("copy"); };
        mMode->mDeleteHandler = [](cInputMode*) { Record("delete"); };
        mMode->mSelectAllHandler = [](cInputMode*) { Record("all"); };
    }

    // Key symbol and text are passed separately, so a test can give Ctrl+C both as the control
    // character 3 and as the plain letter. The key is pressed and released, so a handler that ran
    // on both would show twice.
    void Type(uint32_t keySym, const std::string& text, uint32_t modifiers) {
        TypeKey(*mDisplay, keySym, text, modifiers);
    }

    // Lists the layers from first to last, so that two snapshots can be compared position by
    // position.
    std::vector<cLayer*> Layers() const {
        std::vector<cLayer*> layers;
        for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer))
            layers.push_back(layer);
        return layers;
    }

    // Not owned: the display belongs to the backend, which SetDisplayBackend(nullptr) drops in
    // TearDown.
    nPlatform::cHeadlessDisplay* mDisplay = nullptr;
    cInputMode* mMode = nullptr;
    std::vector<std::string> mCalls;
};

// Reaches the same action by two names: the letter "u", and character 26, which becomes 122, "z",
// behind "ctrl ". The log must hold exactly one entry, so neither case may undo twice.
TEST_F(ShortcutKeys, TheUndoKeysUndoARecordedChange) {
    const struct {
        const char* name;
        uint32_t keySym;
        std::string text;
        uint32_t modifiers;
    } cases[] = {
        {"U", 'u', "u", 0},
        {"Ctrl+Z", 'z', "\x1a", nPlatform::kModifierControl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gUndoLog.clear();
        Change("a");
        Type(c.keySym, c.text, c.modifiers);
        EXPECT_EQ(gUndoLog, std::vector<std::string>{"ua"});
    }
}

// With two layers the current one can move only one way, so the test first finds where it stands
// and then picks the key. The two snapshots must be swapped while the current layer stays the same
// object.
TEST_F(ShortcutKeys, TheLayerMoveKeysMoveTheCurrentLayer) {
    RunActionList("LayerDuplicate");
    ASSERT_EQ(mClip->mLayerCount, 2);
    const std::vector<cLayer*> before = Layers();
    cLayer* current = mClip->mCurrentLayer;
    const bool currentIsFirst = before.front() == current;
    // Ctrl+Down moves the current layer towards the last, Ctrl+Up towards the first: whichever way is open.
    Type(currentIsFirst ? 0xFF54 : 0xFF52, {}, nPlatform::kModifierControl);
    const std::vector<cLayer*> after = Layers();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(mClip->mCurrentLayer, current);
}

TEST_F(ShortcutKeys, TheEditKeysReachTheCurrentInputMode) {
    using nPlatform::kModifierControl;
    using nPlatform::kModifierShift;
    // Each case lists the handlers that must run, in order. Ctrl+C is given both as character 3
    // and as the letter, and both must be named "ctrl c". Ctrl+Shift+C has a row without a list,
    // and C alone is bound to RotateBrush, which calls none of the recorded handlers.
    const struct {
        const char* name;
        uint32_t keySym;
        std::string text;
        uint32_t modifiers;
        std::vector<std::string> calls;
    } cases[] = {
        {"Ctrl+C", 'c', "\x03", kModifierControl, {"copy"}},
        {"Ctrl+X copies, then deletes", 'x', "\x18", kModifierControl, {"copy", "delete"}},
        {"Ctrl+A", 'a', "\x01", kModifierControl, {"all"}},
        {"Delete", 0xFFFF, "\x7f", 0, {"delete"}},
        {"Ctrl+C typed as the letter", 'c', "c", kModifierControl, {"copy"}},
        {"Ctrl+Shift+C is another key", 'C', "\x03", kModifierControl | kModifierShift, {}},
        {"C alone", 'c', "c", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh mode for each case, so that what one action did to the mode cannot affect the
        // next.
        BeginRecordingMode();
        mCalls.clear();
        Type(c.keySym, c.text, c.modifiers);
        EXPECT_EQ(mCalls, c.calls);
    }
}

TEST_F(ShortcutKeys, WithoutAModeCopyAndCutTakeTheCurrentFrameAndTheOtherEditKeysDoNothing) {
    using nPlatform::kModifierControl;
    // TearDown does not reset this hook, so the test does so itself on its last line; the checks
    // in between are EXPECTs, which do not return early.
    SetSelectCurrentFrameHook([] { Record("frame"); });
    const struct {
        const char* name;
        uint32_t keySym;
        std::string text;
        std::vector<std::string> calls;
    } cases[] = {
        {"Ctrl+C", 'c', "\x03", {"frame"}},
        {"Ctrl+X", 'x', "\x18", {"frame"}},
        {"Ctrl+A", 'a', "\x01", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mCalls.clear();
        Type(c.keySym, c.text, kModifierControl);
        EXPECT_EQ(mCalls, c.calls);
    }
    mCalls.clear();
    // Delete stands apart from the loop because the loop holds Control for every case.
    Type(0xFFFF, "\x7f", 0);
    EXPECT_TRUE(mCalls.empty());
    SetSelectCurrentFrameHook(nullptr);
}

// Each step clears or checks the record before the next one, since all of them share mCalls and
// the same input mode.
TEST_F(ShortcutKeys, AHeldButtonAKeyHookOrAnUnboundKeyRunNothingAndRebindingTakesEffect) {
    BeginRecordingMode();
    // The button stays down while Ctrl+C is typed, so HandleShortcutKey receives a non-zero
    // buttonHeld and returns before the lookup.
    mDisplay->PushButton(nPlatform::kButtonLeft, true, 5, 5);
    Type('c', "\x03", nPlatform::kModifierControl);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, 5, 5);
    EXPECT_TRUE(mCalls.empty()) << "a drag in progress runs no shortcut";

    // While the hook is set it gets the press and the release, and the Delete binding must not run
    // beside it. It is taken off again before the check, as the later steps need the shortcuts.
    SetKeyHook([](int32_t, const cWString&, uint32_t, int32_t) { Record("hook"); });
    Type(0xFFFF, "\x7f", 0);
    SetKeyHook(nullptr);
    EXPECT_EQ(mCalls, (std::vector<std::string>{"hook", "hook"})) << "the press and the release, and no delete";

    mCalls.clear();
    SetKeyBinding("del", nullptr);
    Type(0xFFFF, "\x7f", 0);
    EXPECT_TRUE(mCalls.empty());
    // The actions of a list run from left to right: select all, then copy.
    SetKeyBinding("g", "SelectAll,Copy");
    Type('g', "g", 0);
    EXPECT_EQ(mCalls, (std::vector<std::string>{"all", "copy"}));

    // Punctuation typed with Shift runs the row of the character alone.
    mCalls.clear();
    // Replaces the built-in IncreaseToolsSize by an action the mode records, so the run can be
    // seen.
    SetKeyBinding("+", "SelectAll");
    Type('+', "+", nPlatform::kModifierShift);
    EXPECT_EQ(mCalls, std::vector<std::string>{"all"});
}

// A configuration set under a private $XDG_CONFIG_HOME whose "Keyboard" section holds the given lines.
class KeyboardSettings : public ::testing::Test {
protected:
    // Writes a configuration template into a private install folder and starts the configuration
    // manager on it. The first check matters because every path begins with mBase: with an empty
    // base the files would land directly under the root folder.
    void Start(const std::string& keyboard) {
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n[Keyboard]\n" + keyboard);
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(UndoLogNumberText);
    }
    // The manager is destroyed so that the next test can start it on its own folder; the bindings
    // and the action table are global and freed here too.
    void TearDown() override {
        FreeKeyBindings();
        FreeActionTable();
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        cConfigManager::Destroy();
    }

    // The fallback "<missing>" tells an entry that was not written from one written as "none".
    static std::string Saved(const char16_t* key) {
        return Latin1(GetConfigString(u"Keyboard", cWString(key), cWString(u"<missing>")));
    }

    // The order of these three members matters: they are initialised from top to bottom, mBase
    // from the folder and the variable from mBase, and destroyed in reverse.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(KeyboardSettings, TheSavedSectionOverridesTheDefaultsKeyByKey) {
    // The lines cover an unbound default, the two renamed keys, a key without a default, and an
    // entry left empty.
    ASSERT_NO_FATAL_FAILURE(Start("Ctrl S=NONE\nequal=Undo\nbraquet=Copy,Paste\ng=SelectAll\nu=\n"));
    InitActionTableAndKeys();
    const struct {
        const char* key;
        const char* list;
    } cases[] = {
        {"ctrl s", "<unbound>"}, // "none" in any case unbinds a default
        {"=", "Undo"},           // written as "equal"
        {"[", "Copy,Paste"},     // written as "braquet"
        {"g", "SelectAll"},      // an unbound key takes its saved list
        {"u", "Undo"},           // an empty entry keeps the default
        {"ctrl z", "Undo"},      // so does a missing one
        {"ctrl shift s", "SaveAsProject"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BindingOf(c.key), c.list) << c.key;
    // Shows that InitActionTableAndKeys built the action table as well as the bindings.
    EXPECT_GT(GetActionCount(), 0);
}

// A full round trip: load, change one key, save, compare the written entries, then load again.
TEST_F(KeyboardSettings, SavingWritesEveryKeyAndReadingThemAgainGivesTheSameBindings) {
    ASSERT_NO_FATAL_FAILURE(Start("Ctrl S=none\ng=SelectAll,Copy\n"));
    InitActionTableAndKeys();
    SetKeyBinding("=", "Paste");
    SaveKeyboardSettings();
    EXPECT_EQ(BindingOf("u"), "<unbound>") << "saving frees the bindings";

    // Covers a key unbound by the user, keys holding a saved, a changed or a built-in list, and
    // keys that had none. The last case shows that "=" is not also written under its own character
    // beside "equal".
    const struct {
        const char16_t* entry;
        const char* value;
    } cases[] = {
        {u"Ctrl S", "none"},
        {u"g", "SelectAll,Copy"},
        {u"equal", "Paste"},
        {u"braquet", "ZoomFlipX"},
        {u"U", "Undo"},
        {u"H", "none"},
        {u"\u00a3", "none"},
        {u"Ctrl Shift Page Down", "none"},
        {u"w", "f38b4697-9590-4308-b6f5-d616c609894f"},
        {u"=", "<missing>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Saved(c.entry), c.value) << Latin1(cWString(c.entry));

    // Saving emptied the table, so what is found now comes from the defaults and the saved
    // section. "ctrl s" is the telling case: the defaults bind it to SaveProject again and only
    // the saved "none" takes it off.
    InitActionTableAndKeys();
    EXPECT_EQ(BindingOf("ctrl s"), "<unbound>");
    EXPECT_EQ(BindingOf("G"), "SelectAll,Copy");
    EXPECT_EQ(BindingOf("="), "Paste");
    EXPECT_EQ(BindingOf("["), "ZoomFlipX");
}

TEST_F(ShortcutKeys, OnlyKeysWithoutARowGoToTheWindows) {
    // The handler as the key routing calls it, with one window whose key callback records what it is offered.
    cAIRequester* window = CreateRequesterEx(90, 40, 0, 0, 0, cWString(u"T"), nullptr, 0, 0);
    // Records what is offered to the window, and marks the code 121 apart from all others, so an
    // event that should have stopped earlier would show as "other" or as a second "F10".
    window->mTextHandler = [](const cWString&, int32_t, cAIRequester*, int32_t keyCode, int32_t) {
        Record(keyCode == 121 ? "F10" : "other");
        return int32_t(0);
    };
    HandleShortcutKey(121, cWString(), 0, 0);                    // F10: no row
    HandleShortcutKey(121 | kKeyCodeReleased, cWString(), 0, 0); // a release
    HandleShortcutKey(kKeyCodeCharacter, cWString(u"g"), 0, 0);  // a row without list
    HandleShortcutKey(kKeyCodeCharacter, cWString(u"u"), 0, 0);  // a bound row
    // The same key as the first call, differing only in the held button, so the button alone must
    // stop it.
    HandleShortcutKey(121, cWString(), 0, 1);                    // a mouse button held
    delete window;
    EXPECT_EQ(mCalls, std::vector<std::string>{"F10"});
}

std::vector<std::string>* gNotices = nullptr;

// A window receives other events too, so only the binding event is recorded. The texts are joined
// into a new string at once, because the old list is freed when the broadcast returns. A list
// going reads "=Undo", one coming "U=Redo".
int64_t RecordNotice(cAIRequester*, uint32_t code, void* data) {
    if (gNotices != nullptr && code == kKeyBindingChangedEvent) {
        const auto* notice = static_cast<const cKeyBindingNotice*>(data);
        gNotices->push_back(std::string(notice->keyName) + "=" + notice->actionList);
    }
    return 1;
}

TEST_F(ShortcutKeys, EveryWindowIsToldOfAChangedBinding) {
    std::vector<std::string> notices;
    gNotices = &notices;
    cAIRequester* window = CreateRequesterEx(90, 40, 0, 0, 0, cWString(u"T"), RecordNotice, 0, 0);
    // The cases build on each other, as the table keeps its state between them: U goes from Undo
    // to Redo, stays when only the case differs, is unbound, and then has nothing left to
    // announce. Binding "g" is reported as "G", the spelling of the row.
    const struct {
        const char* key;
        const char* list;
        std::vector<std::string> notices;
    } cases[] = {
        {"U", "Redo", {"=Undo", "U=Redo"}}, {"u", "REDO", {}}, // the same list, case ignored
        {"u", nullptr, {"=Redo"}},          {"u", nullptr, {}},
        {"g", "Copy", {"G=Copy"}}, // the row's own name          {"F10", "Copy", {}}, // no row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        notices.clear();
        SetKeyBinding(c.key, c.list);
        EXPECT_EQ(notices, c.notices);
    }
    delete window;
    // Cleared after the window is deleted, because the vector it points to is local to this test
    // and ends with it.
    gNotices = nullptr;
}

} // namespace
