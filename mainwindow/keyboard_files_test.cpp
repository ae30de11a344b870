/*
 * Checks the keyboard files, the key texts and the listing of ungrouped actions with GoogleTest,
 * on the program's own tables and on files in a temporary folder. The fixture hooks the localised
 * texts and the warnings, builds the action table and applies the default bindings before a test,
 * then releases them, so a test may change the running KeyTable. A working copy kept in mCopy is
 * freed by TearDown even when an assertion ends the test early. Small helpers turn tables and
 * files into strings, so that a failure prints readable values.
 */
#include "mainwindow/keyboard_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "mainwindow/key_table.h"
#include "mainwindow/key_texts.h"
#include "platform/testing/temp_folder.h"
#include "script/plugin_host.h"

namespace {

namespace nUI = nBase::nUserInteraction;

// Display texts of the key words that differ from the words, so that a test sees each replacement.
const cWString& KeyWordText(uint32_t id) {
    // Static because the hook returns a reference that must outlive the call. Ids left out on
    // purpose, such as 19958 for "tab", get the empty text and exercise the fallback to the word
    // itself.
    static std::map<uint32_t, cWString> texts = {
        {19950, cWString(u"Maj")},         {19951, cWString(u"Strg")},  {19952, cWString(u"Alt.")},
        {19972, cWString(u"Cmd.")},        {19953, cWString(u"Haut")},  {19954, cWString(u"Bas")},
        {19957, cWString(u"Espace")},      {19960, cWString(u"Fin")},   {19962, cWString(u"Bild hoch")},
        {19963, cWString(u"Bild runter")}, {19966, cWString(u"Suppr")}, {19969, cWString(u"Milieu")},
    };
    static const cWString empty;
    const auto found = texts.find(id);
    return found != texts.end() ? found->second : empty;
}

// At namespace scope because the warning hook set in SetUp is a lambda without captures.
std::vector<std::string> gKeyFileWarnings;

// Finds the row by name, ignoring case. The two markers in angle brackets keep an unbound row and
// a missing row apart from each other and from a real list.
std::string BindingInTable(const cKeyBinding* table, const char* keyName) {
    for (const cKeyBinding* row = table; row->keyName != nullptr; ++row) {
        const cWString a = KeyNameText(row->keyName);
        if (a.EqualsNoCase(KeyNameText(keyName)))
            return row->actionList != nullptr ? row->actionList : "<unbound>";
    }
    return "<no row>";
}

// Expected labels are looked up instead of spelled out, so the tests do not depend on the wording
// of a label.
std::string Label(const char* name) {
    return Narrow(FindActionLabel(name));
}

// The piece after the last terminator is kept as well: "a\nb\n" gives "a", "b" and "". A final
// empty element thus proves that the text ended with a terminator.
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    lines.push_back(text.substr(start));
    return lines;
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        nUI::SetLocalizedTextHook(KeyWordText);
        nUI::SetWarningHook(
            [](const cWString& message, const cWString&) { gKeyFileWarnings.push_back(Narrow(message)); });
        // The list outlives a single test, so warnings of an earlier one are dropped here.
        gKeyFileWarnings.clear();
        RebuildActionTable();
        ApplyDefaultKeyBindings();
    }
    void TearDown() override {
        // Null is accepted, so tests that never make a copy need nothing special.
        FreeKeyTableCopy(mCopy);
        FreeKeyBindings();
        FreeActionTable();
        // The hooks are process-wide; left in place they would also serve tests outside this
        // fixture.
        nUI::SetWarningHook(nullptr);
        nUI::SetLocalizedTextHook(nullptr);
    }

    std::string File(const std::string& name) const { return mFolder.Path() + "/" + name; }

    // GoogleTest makes a new fixture object for each test, so files of one test are not seen by
    // another.
    cTempFolder mFolder;
    cKeyBinding* mCopy = nullptr;
};

TEST_F(KeyboardTest, KeyNamesShowTheirWordsInTheLanguageAndKeepEverythingElse) {
    // Words are matched at each position and the longer names win by position: in "Page Up" the
    // token "Page Up" matches at the 'P' and all 7 characters are consumed, so "up" is never tried
    // at the 'U'. "Enter" shares only "En" with "end" and stays whole.
    const struct {
        const char16_t* name;
        const char* shown;
    } cases[] = {
        {u"ctrl shift s", "Strg Maj s"},
        {u"Ctrl Shift S", "Strg Maj S"},
        {u"Wheel Up", "Wheel Haut"},
        {u"Ctrl Shift Wheel Down", "Strg Maj Wheel Bas"},
        {u"cmd alt Middle Button", "Cmd. Alt. Milieu"},
        {u"Page Up", "Bild hoch"}, // not "Page " and the word for up
        {u"Shift Page Down", "Maj Bild runter"},
        {u"Shift Del", "Maj Suppr"},
        {u"Ctrl End", "Strg Fin"},
        {u"Enter", "Enter"}, // no word begins it
        {u"Space", "Espace"},
        {u"Tab", "Tab"}, // a word without a text stays as written
        {u"Ctrl Pad 1", "Strg Pad 1"},
        {u"F5", "F5"},
        {u"+", "+"},
        {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(FormatShortcutText(cWString(c.name))), c.shown) << Narrow(cWString(c.name));
}

TEST_F(KeyboardTest, AListShowsTheLabelsOfTheActionsItNamesAndNothingForOtherItems) {
    const std::string undo = Label("Undo");
    const std::string copy = Label("Copy");
    // With an empty label most expected texts below would be empty too, and the cases would prove
    // nothing.
    ASSERT_FALSE(undo.empty());
    // The separator depends on whether a label was already added, not on the item's position:
    // "Redo, Undo" must not begin with " + ", and "Undo, Redo" must not end with it.
    const struct {
        const char* list;
        std::string shown;
    } cases[] = {
        {"Undo", undo},
        {"undo", undo},
        {"Undo,Copy", undo + " + " + copy},
        {"Undo,   Copy", undo + " + " + copy},
        {"Undo,,Copy", undo + " + " + copy},
        {"Undo,", undo},      // a trailing comma names nothing
        {"Undo, Redo", undo}, // Redo is no action: it adds no empty label
        {"Redo, Undo", undo},
        {"Redo", ""},
        {" Undo", ""},        // blanks are skipped only after a comma
        {"Undo ,Copy", copy}, // "Undo " is no name
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(FormatActionListText(c.list)), c.shown) << c.list;
    EXPECT_TRUE(FormatActionListText(nullptr).IsEmpty());
    EXPECT_TRUE(FormatActionListText(std::string(5000, 'a').c_str()).IsEmpty());
}

TEST_F(KeyboardTest, TheShortcutOfAnActionIsTheFirstKeyBoundToExactlyIt) {
    // A list with two actions: the search compares whole lists, so "Copy" must pass over this row
    // and "Undo,Copy" must find it.
    SetKeyBinding("G", "Undo,Copy");
    // A second key for SelectAll, later in the table than "Ctrl A", to show that the first row
    // wins.
    SetKeyBinding("Ctrl Shift Z", "SelectAll");
    const struct {
        const char16_t* text;
        const char* key;
    } cases[] = {
        {u"Undo", "U"}, // before "Ctrl Z" in table order
        {u"UNDO", "U"},
        {u"LoadProject", "Shift L"}, // the shifted letters come before the Ctrl letters
        {u"SelectAll", "Ctrl A"},
        {u"Undo,Copy", "G"},
        {u"Copy", "Ctrl C"}, // not G, whose list holds more
        {u"DisplayAllLayer", "="},
        {u"ZoomFlipX", "["},
        {u"FilterReset", "Ctrl R"}, // bound although no action has that name
        {u"Redo", ""},
        {u"", ""},
    };
    // Both searches get the same input and must agree; the null of the 8-bit one is turned into an
    // empty string for that. The empty text finds nothing because rows with a null list are
    // skipped.
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(GetActionShortcuts(cWString(c.text))), c.key) << Narrow(cWString(c.text));
        const char* key = FindKeyOfActionList(Narrow(cWString(c.text)).c_str());
        EXPECT_EQ(key != nullptr ? std::string(key) : std::string(), c.key) << Narrow(cWString(c.text));
    }
}

TEST_F(KeyboardTest, AKeyEventIsDescribedByWhatItsKeyWouldRun) {
    SetKeyBinding("G", "Undo,Copy");
    // With Ctrl held, a character event carries a control character: "\x13" is 19, the place of S
    // in the alphabet, and "\x12" is 18, that of R. A release is the same code with one more flag
    // set.
    const struct {
        const char16_t* text;
        int32_t code;
        uint32_t modifiers;
        std::string shown;
    } cases[] = {
        {u"\x13", kKeyCodeCharacter, kKeyModifierCtrl | kKeyModifierShift, Label("SaveAsProject")},
        {u"\x13", kKeyCodeCharacter, kKeyModifierCtrl, Label("SaveProject")},
        {u"s", kKeyCodeCharacter, 0, Label("ShapeFreeHandDot")},
        {u"S", kKeyCodeCharacter, kKeyModifierShift, Label("SaveProject")},
        {u"+", kKeyCodeCharacter, kKeyModifierShift, Label("IncreaseToolsSize")}, // punctuation drops the modifiers
        {u"", 96, kKeyModifierCtrl, Label("ZoomOneOne")},
        {u"", 38, kKeyModifierCtrl | kKeyModifierShift, Label("BookmarkToggle")},
        {u"", 38, kKeyModifierCtrl | kKeyModifierShift | kKeyModifierAlt, ""}, // no row with Alt
        {u"", 38, kKeyModifierCmd, ""},
        {u"s", kKeyCodeCharacter | kKeyCodeReleased, 0, ""},           // a release runs nothing
        {u"", 121, 0, ""},                                             // F10 has no row
        {u"h", kKeyCodeCharacter, 0, ""},                              // an unbound row
        {u"g", kKeyCodeCharacter, 0, "Undo,Copy"},                     // no single action: the list
        {u"\x12", kKeyCodeCharacter, kKeyModifierCtrl, "FilterReset"}, // no action of that name
    };
    // The message on failure is the key name built from the event, which tells a wrong name from a
    // wrong binding.
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(DescribeKeyEvent(cWString(c.text), c.code, c.modifiers)), c.shown)
            << Narrow(MakeKeyName(c.code, cWString(c.text), c.modifiers));
}

TEST_F(KeyboardTest, AKeyboardFileGivesBackTheTableItWasSavedFrom) {
    mCopy = CopyKeyTable();
    ASSERT_NE(mCopy, nullptr);
    ASSERT_EQ(CountKeyRows(mCopy), kKeyTableCount);
    // The last row is changed so that a save or load that stops one row early is noticed.
    SetKeyRowList(mCopy[CountKeyRows(mCopy) - 1], "Undo, Copy");
    for (cKeyBinding* row = mCopy; row->keyName != nullptr; ++row) {
        // "=" needs escaping in a file and "\xA3" lies beyond ASCII, so both names must survive
        // the way out and back.
        if (std::string(row->keyName) == "=" || std::string(row->keyName) == "\xA3")
            SetKeyRowList(*row, "SelectAll");
        if (std::string(row->keyName) == "U")
            SetKeyRowList(*row, nullptr);
    }
    ASSERT_EQ(SaveKeyboardFileTo(mCopy, PathOf(File("mine"))), 0);
    const std::string text = ReadTestFile(File("mine.cfg"));
    const std::vector<std::string> lines = Lines(text, "\n");
    // Two more than the rows: the section header in front and the empty piece after the last line
    // feed.
    ASSERT_EQ(lines.size(), size_t(kKeyTableCount) + 2);
    EXPECT_EQ(lines[0], "[Keyboard]");
    EXPECT_EQ(lines[1], "A=ZoomShake");
    // The header takes index 0, so row i stands at index i + 1 and the last row at kKeyTableCount.
    EXPECT_EQ(lines[kKeyTableCount], "Ctrl Shift Page Down=Undo, Copy");
    EXPECT_EQ(lines.back(), "");
    // The line feeds on both sides make the search match a whole line and not the tail of another
    // entry.
    EXPECT_NE(text.find("\nequal=SelectAll\n"), std::string::npos);
    EXPECT_NE(text.find("\nbraquet=ZoomFlipX\n"), std::string::npos);
    // The single byte A3 of the key name is written as its two-byte UTF-8 form.
    EXPECT_NE(text.find("\n\xC2\xA3=SelectAll\n"), std::string::npos);
    EXPECT_NE(text.find("\nU=none\n"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // Another extension is replaced.
    ASSERT_EQ(SaveKeyboardFileTo(mCopy, PathOf(File("other.txt"))), 0);
    EXPECT_EQ(ReadTestFile(File("other.cfg")), text);

    cKeyBinding* loaded = CopyKeyTable();
    ASSERT_NE(loaded, nullptr);
    // The defaults differ from the saved table in the edited rows, for example U is bound in them,
    // so equality below can only come from the file.
    ResetKeyTableToDefaults(loaded);
    ASSERT_EQ(LoadKeyboardFileFrom(loaded, PathOf(File("mine.cfg"))), 0);
    for (int32_t i = 0; i < kKeyTableCount; ++i) {
        EXPECT_EQ(BindingInTable(loaded, mCopy[i].keyName), BindingInTable(mCopy, mCopy[i].keyName))
            << mCopy[i].keyName;
    }
    EXPECT_TRUE(gKeyFileWarnings.empty());
    // Only mCopy is freed by TearDown; this second copy has to be freed here.
    FreeKeyTableCopy(loaded);
}

TEST_F(KeyboardTest, ResettingATableGivesEveryKeyItsDefaultAndUnbindsTheOthers) {
    mCopy = CopyKeyTable();
    ASSERT_NE(mCopy, nullptr);
    // All rows start unbound, so the defaults counted below were put there by the reset.
    ClearKeyTable(mCopy);
    // Rows begin with the letters in order, so index 7 is "H". It gets a list first, because only
    // a bound row can show that the reset also unbinds.
    SetKeyRowList(mCopy[7], "Undo"); // "H" has no default
    ResetKeyTableToDefaults(mCopy);
    int32_t bound = 0;
    for (cKeyBinding* row = mCopy; row->keyName != nullptr; ++row) {
        const char* list = FindDefaultKeyBinding(row->keyName);
        EXPECT_EQ(BindingInTable(mCopy, row->keyName), list != nullptr ? list : "<unbound>") << row->keyName;
        bound += list != nullptr ? 1 : 0;
    }
    // Counting by rows also guards the names of the default pairs: a pair whose name matches no
    // row would not be counted.
    EXPECT_EQ(bound, 148);
    EXPECT_EQ(BindingInTable(mCopy, "Ctrl S"), "SaveProject");
    EXPECT_EQ(BindingInTable(mCopy, "H"), "<unbound>");
    // The running table is not touched.
    EXPECT_EQ(std::string(FindKeyBinding("ctrl s")->actionList), "SaveProject");
}

TEST_F(KeyboardTest, LoadingAFileUnbindsTheKeysItLacksAndReadsWindowsLineEnds) {
    mCopy = CopyKeyTable();
    ASSERT_NE(mCopy, nullptr);
    // One file covers several rules: a byte-order mark before the header, CR LF line ends,
    // lower-case key names, "NONE" in capitals, an empty value, and a key in another section. A
    // stray "\r" kept in a value would make "Copy" fail to compare.
    ASSERT_TRUE(WriteTestFile(File("short.cfg"),
                              "\xEF\xBB\xBF[Keyboard]\r\nctrl s=Copy\r\nequal=NONE\r\nh=Paste,Undo\r\n"
                              "braquet=\r\n[Other]\r\nu=Undo\r\n"));
    ASSERT_EQ(LoadKeyboardFileFrom(mCopy, PathOf(File("short.cfg"))), 0);
    EXPECT_EQ(BindingInTable(mCopy, "Ctrl S"), "Copy");
    EXPECT_EQ(BindingInTable(mCopy, "H"), "Paste,Undo");
    EXPECT_EQ(BindingInTable(mCopy, "="), "<unbound>");
    EXPECT_EQ(BindingInTable(mCopy, "["), "<unbound>");
    EXPECT_EQ(BindingInTable(mCopy, "U"), "<unbound>") << "another section's key is not the keyboard's";
    // The file does not mention this key, which was bound before the load: a load replaces the
    // whole set and does not merge.
    EXPECT_EQ(BindingInTable(mCopy, "Ctrl Z"), "<unbound>");

    // A file that is missing or has no keyboard section changes nothing.
    ASSERT_TRUE(WriteTestFile(File("plain.cfg"), "[Other]\nu=Undo\n"));
    // "Ctrl S" still has the list from the load above, which shows that the table is cleared only
    // after the section was found.
    for (const char* name : {"plain.cfg", "missing.cfg"}) {
        EXPECT_NE(LoadKeyboardFileFrom(mCopy, PathOf(File(name))), 0) << name;
        EXPECT_EQ(BindingInTable(mCopy, "Ctrl S"), "Copy") << name;
    }
    EXPECT_TRUE(gKeyFileWarnings.empty());
}

TEST_F(KeyboardTest, AnEntryTooLongForTheBufferIsRefusedByItsLineAndTheRestIsRead) {
    mCopy = CopyKeyTable();
    ASSERT_NE(mCopy, nullptr);
    // "Undo," 50 times and "Copy" make 254 bytes, which fit; one more byte does not.
    std::string fits;
    for (int i = 0; i < 50; ++i)
        fits += "Undo,";
    fits += "Copy";
    ASSERT_EQ(fits.size(), size_t(kKeyboardFileListMax));
    const std::string tooLong = fits + "X";
    ASSERT_TRUE(WriteTestFile(File("long.cfg"), "[Keyboard]\nA=" + tooLong + "\nB=Copy\n  c =" + fits +
                                                    "\n\nD=Paste\nE=" + tooLong + tooLong + "\nF=Undo\n"));
    ASSERT_EQ(LoadKeyboardFileFrom(mCopy, PathOf(File("long.cfg"))), 0);
    EXPECT_EQ(BindingInTable(mCopy, "A"), "<unbound>") << "never cut to its first 254 bytes";
    EXPECT_EQ(BindingInTable(mCopy, "B"), "Copy");
    EXPECT_EQ(BindingInTable(mCopy, "C"), "<unbound>") << "the key is \"c \", not \"c\"";
    EXPECT_EQ(BindingInTable(mCopy, "D"), "Paste");
    EXPECT_EQ(BindingInTable(mCopy, "E"), "<unbound>");
    EXPECT_EQ(BindingInTable(mCopy, "F"), "Undo");
    // Two entries are refused, yet the user sees one message that names both lines.
    ASSERT_EQ(gKeyFileWarnings.size(), 1u);
    EXPECT_NE(gKeyFileWarnings[0].find("long.cfg"), std::string::npos) << gKeyFileWarnings[0];
    EXPECT_NE(gKeyFileWarnings[0].find(" line 2, line 7."), std::string::npos) << gKeyFileWarnings[0];

    ASSERT_TRUE(WriteTestFile(File("fits.cfg"), "[Keyboard]\nA=" + fits + "\n"));
    // The warning of the previous load is still in the list and would fail the check below.
    gKeyFileWarnings.clear();
    ASSERT_EQ(LoadKeyboardFileFrom(mCopy, PathOf(File("fits.cfg"))), 0);
    EXPECT_EQ(BindingInTable(mCopy, "A"), fits);
    EXPECT_TRUE(gKeyFileWarnings.empty());
}

TEST_F(KeyboardTest, ARoomSectionStoresEveryKeyAndLoadingItChangesOnlyTheKeysItGives) {
    cConfigFile file;
    // A key without a default gets a list and a key with one loses it, so both directions differ
    // from the defaults in what is written.
    SetKeyBinding("H", "Undo,Copy");
    SetKeyBinding("U", nullptr);
    WriteKeyBindings(file, u"Room-1", u"Keyboard-");
    const struct {
        const char16_t* entry;
        const char* value;
    } written[] = {
        {u"Keyboard-H", "Undo,Copy"},        {u"Keyboard-U", "none"},
        {u"Keyboard-Ctrl S", "SaveProject"}, {u"Keyboard-equal", "DisplayAllLayer"},
        {u"Keyboard-braquet", "ZoomFlipX"},  {u"Keyboard-A", "ZoomShake"},
    };
    for (const auto& w : written)
        EXPECT_EQ(Narrow(file.GetString(u"Room-1", w.entry, u"<missing>")), w.value) << Narrow(cWString(w.entry));
    // The entry exists under its escaped name only.
    EXPECT_FALSE(file.HasKey(u"Room-1", u"Keyboard-="));

    // Loading sets the rows without telling the windows.
    int32_t notices = 0;
    // A real window is needed to see notices, as changes of a binding are announced to windows as
    // events.
    cAIRequester* window = CreateRequesterEx(90, 40, 0, 0, 0, cWString(u"T"), nullptr, 0, 0);
    ASSERT_NE(window, nullptr);
    // The callback captures nothing and reaches the counter through the window's user data.
    window->SetEventCallback([](cAIRequester* requester, uint32_t code, void*) -> int64_t {
        if (code == kKeyBindingChangedEvent)
            ++*static_cast<int32_t*>(cAIRequester::GetUserData(requester));
        return 0;
    });
    // Must come before the next SetKeyBinding, because the callback follows this pointer when a
    // binding changes.
    cAIRequester::SetUserData(window, &notices);
    // Drops the running lists, so those checked below come from the section or from the
    // SetKeyBinding that follows.
    FreeKeyBindings();
    file.SetString(u"Room-1", u"Keyboard-Ctrl S", u"NONE");
    // An empty value next to a live binding: reading must leave the "Copy" set below alone,
    // whereas the "NONE" above must unbind.
    file.SetString(u"Room-1", u"Keyboard-Ctrl Z", u"");
    SetKeyBinding("Ctrl Z", "Copy");
    // Reset after SetKeyBinding, whose own notice must not be counted against ReadKeyBindings.
    notices = 0;
    ReadKeyBindings(file, u"Room-1", u"Keyboard-");
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(BindingInTable(KeyTable, "H"), "Undo,Copy");
    EXPECT_EQ(BindingInTable(KeyTable, "U"), "<unbound>");
    EXPECT_EQ(BindingInTable(KeyTable, "="), "DisplayAllLayer");
    EXPECT_EQ(BindingInTable(KeyTable, "Ctrl S"), "<unbound>");
    EXPECT_EQ(BindingInTable(KeyTable, "Ctrl Z"), "Copy") << "an empty value keeps the key";
    // Another prefix or section holds nothing: every key stays.
    ReadKeyBindings(file, u"Room-2", u"Keyboard-");
    ReadKeyBindings(file, u"Room-1", u"Other-");
    EXPECT_EQ(BindingInTable(KeyTable, "H"), "Undo,Copy");
    // The window still points to the local counter, so it goes before the counter does.
    cAIRequester::Delete(window);
}

TEST_F(KeyboardTest, TheTextExportListsEveryCommandThenEveryShortcut) {
    // The middle item names no action: the export must join the other two labels as if it were not
    // there.
    SetKeyBinding("H", "Undo, Redo, Copy");
    ASSERT_EQ(ExportShortcutList(PathOf(File("list.txt"))), 0);
    const std::string text = ReadTestFile(File("list.txt"));
    ASSERT_GE(text.size(), 3u);
    // The first three bytes must not be a byte-order mark.
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::string> lines = Lines(text, "\r\n");
    const std::string dashes(38, '-');
    const size_t commands = 4;
    // Four lines stand before the commands: an empty one, dashes, the title and dashes. Six follow
    // them: two empty ones, dashes, the title, dashes and one more empty one.
    const size_t shortcuts = commands + kBuiltInActionCount + 6;
    // The one extra element is the empty piece after the last CR LF.
    ASSERT_EQ(lines.size(), shortcuts + kKeyTableCount + 1);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], dashes);
    EXPECT_EQ(lines[2], "All Available commands");
    EXPECT_EQ(lines[3], dashes);
    // A built-in action without a label must still take up a line, or the positions computed above
    // would shift.
    for (int32_t i = 0; i < kBuiltInActionCount; ++i) {
        const cWString* label = BuiltInActionTable[i].label;
        EXPECT_EQ(lines[commands + size_t(i)], label != nullptr ? Narrow(*label) : "") << i;
    }
    const std::vector<std::string> middle(lines.begin() + long(commands) + kBuiltInActionCount,
                                          lines.begin() + long(shortcuts));
    EXPECT_EQ(middle, (std::vector<std::string>{"", "", dashes, "Shortcuts", dashes, ""}));
    // Shortcut lines follow the key table, so the offset is the row index: 0 for "A", 7 for "H",
    // 90 for "Ctrl Shift S", whose name appears in the hooked language.
    EXPECT_EQ(lines[shortcuts], "\"A\" = " + Label("ZoomShake"));
    EXPECT_EQ(lines[shortcuts + 7], "\"H\" = " + Label("Undo") + " + " + Label("Copy"));
    EXPECT_EQ(lines[shortcuts + 8], "\"I\" = " + Label("UserAppendImageProject"));
    EXPECT_EQ(lines[shortcuts + 9], "\"J\" = none");
    EXPECT_EQ(lines[shortcuts + 90], "\"Strg Maj S\" = " + Label("SaveAsProject"));
    EXPECT_EQ(lines[shortcuts + kKeyTableCount - 1], "\"Strg Maj Bild runter\" = none");
    EXPECT_EQ(lines.back(), "");
    // The pound sign goes out as UTF-8.
    EXPECT_NE(text.find("\r\n\"\xC2\xA3\" = none\r\n"), std::string::npos);
    // A folder cannot be written.
    EXPECT_NE(ExportShortcutList(PathOf(mFolder.Path())), 0);
}

// Runs without the fixture, since GoogleTest does not allow TEST and TEST_F in one suite; it
// therefore builds and frees the action table itself.
TEST(UngroupedActions, OnlyLabelsWithoutAGroupAreListedWithTheirTextIds) {
    // The labels are taken once per run when the table is first built: give three of them texts first.
    SetLocalizedText(nullptr, 20280, "Undo", 0, cWString(u"Undo"));
    // The label with a group in front of " : " is the one that must be missing from the result.
    SetLocalizedText(nullptr, 20283, "Edit : Redo", 0, cWString(u"Edit : Redo"));
    SetLocalizedText(nullptr, 20015, "Right click", 0, cWString(u"Right click"));
    RebuildActionTable();
    cWStringList labels;
    // Old content in both outputs shows that the call replaces it: 2 labels are expected, not 3.
    labels.Append(cWString(u"stale"));
    std::vector<uint32_t> ids = {1};
    ListUngroupedActions(labels, ids);
    ASSERT_EQ(labels.Count(), 2);
    // The table in use is sorted by label.
    EXPECT_EQ(Narrow(labels[0]), "Right click");
    EXPECT_EQ(Narrow(labels[1]), "Undo");
    // The ids run parallel to the labels, so they follow the label order too.
    EXPECT_EQ(ids, (std::vector<uint32_t>{20015, 20280}));
    FreeActionTable();
}

// A keyboard file loaded through the file question is a keyboard set: every loaded plug-in hears its name (message
// 320); a load that fails or is cancelled tells them nothing.
TEST_F(KeyboardTest, LoadingAKeyboardFileTellsThePluginsTheSetsName) {
    const std::string install = File("install");
    // Gives the configuration manager a small installation inside the temporary folder, with its
    // default settings, a root folder and a plug-in folder.
    ASSERT_TRUE(WriteTestFile(install + "/Default Config/config.ini", "[Main]\n"));
    std::filesystem::create_directories(File("root"));
    std::filesystem::create_directories(install + "/plugins");
    cConfigManager::Get()->Initialise(PathOf(install), Wide(File("root")));
    cConfigManager::Get()->SetPluginsFolder(PathOf(install + "/plugins"));
    std::filesystem::copy_file(std::string(CORVANA_TEST_PLUGINS) + "/corvana_test_plugin_plain.so",
                               install + "/plugins/listener.so");
    const std::string log = File("calls.log");
    // Tells the test plug-in where to write the messages it receives; set before it is loaded.
    setenv("CORVANA_TEST_PLUGIN_LOG", log.c_str(), 1);
    ASSERT_EQ(LoadPlugin("listener.so", cWString()), 1);
    // Returns the lines logged since the last call and deletes the log, so each check sees only
    // its own messages. A log that does not exist gives no lines.
    auto takeLog = [&log] {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        in.close();
        std::filesystem::remove(log);
        return lines;
    };
    // Throws away what the plug-in logged while it was being loaded.
    takeLog();

    mCopy = CopyKeyTable();
    ASSERT_NE(mCopy, nullptr);
    ASSERT_EQ(SaveKeyboardFileTo(mCopy, PathOf(File("Night shift.cfg"))), 0);
    // Static because the question is a plain function pointer: its lambda cannot capture a local.
    // An empty answer plays a cancelled dialog.
    static std::string answer;
    SetKeyboardFileQuestion([](bool, const cWString&, const char16_t*, cWString& path) {
        path = Wide(answer);
        return !answer.empty();
    });
    answer = File("Night shift.cfg");
    EXPECT_TRUE(LoadKeyboardFile(mCopy));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"listener.so msg 320 [Night shift]"});
    // Here a file is chosen but cannot be read, so the load returns before anything is broadcast.
    answer = File("missing.cfg");
    EXPECT_FALSE(LoadKeyboardFile(mCopy));
    answer.clear();
    EXPECT_FALSE(LoadKeyboardFile(mCopy));
    // One check covers both the failed and the cancelled load, as the log was last emptied after
    // the successful one.
    EXPECT_TRUE(takeLog().empty());

    // The question is kept for the whole process, so it is taken back before later tests run.
    SetKeyboardFileQuestion(nullptr);
    UnloadAllPlugins();
    unsetenv("CORVANA_TEST_PLUGIN_LOG");
    cConfigManager::Destroy();
}

} // namespace
