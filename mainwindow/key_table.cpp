/*
 * Turns key events into runs of action lists. HandleShortcutKey names an event through
 * MakeKeyName, narrows the name to the table's code page, finds the row with FindKeyBinding and
 * hands its list to RunActionList. The lists are heap text owned by the rows of the global
 * KeyTable: SetKeyBinding replaces one and tells the windows, while loading saved lists and
 * freeing them write the rows directly and tell no one. At start the built-in bindings go in first
 * and the saved section is laid over them; at the end SaveKeyboardSettings writes the rows out
 * before it frees them.
 */
#include "mainwindow/key_table.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

#include "config/config_access.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"

// clang-format off
cKeyBinding KeyTable[kKeyTableCount + 1] = {
    {"A", nullptr}, {"B", nullptr}, {"C", nullptr}, {"D", nullptr}, {"E", nullptr}, {"F", nullptr}, {"G", nullptr},
    {"H", nullptr}, {"I", nullptr}, {"J", nullptr}, {"K", nullptr}, {"L", nullptr}, {"M", nullptr}, {"N", nullptr},
    {"O", nullptr}, {"P", nullptr}, {"Q", nullptr}, {"R", nullptr}, {"S", nullptr}, {"T", nullptr}, {"U", nullptr},
    {"V", nullptr}, {"W", nullptr}, {"X", nullptr}, {"Y", nullptr}, {"Z", nullptr}, {"Shift A", nullptr},
    {"Shift B", nullptr}, {"Shift C", nullptr}, {"Shift D", nullptr}, {"Shift E", nullptr}, {"Shift F", nullptr},
    {"Shift G", nullptr}, {"Shift H", nullptr}, {"Shift I", nullptr}, {"Shift J", nullptr}, {"Shift K", nullptr},
    {"Shift L", nullptr}, {"Shift M", nullptr}, {"Shift N", nullptr}, {"Shift O", nullptr}, {"Shift P", nullptr},
    {"Shift Q", nullptr}, {"Shift R", nullptr}, {"Shift S", nullptr}, {"Shift T", nullptr}, {"Shift U", nullptr},
    {"Shift V", nullptr}, {"Shift W", nullptr}, {"Shift X", nullptr}, {"Shift Y", nullptr}, {"Shift Z", nullptr},
    {"Ctrl A", nullptr}, {"Ctrl B", nullptr}, {"Ctrl C", nullptr}, {"Ctrl D", nullptr}, {"Ctrl E", nullptr},
    {"Ctrl F", nullptr}, {"Ctrl G", nullptr}, {"Ctrl J", nullptr}, {"Ctrl K", nullptr}, {"Ctrl L", nullptr},
    {"Ctrl N", nullptr}, {"Ctrl O", nullptr}, {"Ctrl P", nullptr}, {"Ctrl Q", nullptr}, {"Ctrl R", nullptr},
    {"Ctrl S", nullptr}, {"Ctrl T", nullptr}, {"Ctrl U", nullptr}, {"Ctrl V", nullptr}, {"Ctrl W", nullptr},
    {"Ctrl X", nullptr}, {"Ctrl Y", nullptr}, {"Ctrl Z", nullptr}, {"Ctrl Shift A", nullptr},
    {"Ctrl Shift B", nullptr}, {"Ctrl Shift C", nullptr}, {"Ctrl Shift D", nullptr}, {"Ctrl Shift E", nullptr},
    {"Ctrl Shift F", nullptr}, {"Ctrl Shift G", nullptr}, {"Ctrl Shift J", nullptr}, {"Ctrl Shift K", nullptr},
    {"Ctrl Shift L", nullptr}, {"Ctrl Shift N", nullptr}, {"Ctrl Shift O", nullptr}, {"Ctrl Shift P", nullptr},
    {"Ctrl Shift Q", nullptr}, {"Ctrl Shift R", nullptr}, {"Ctrl Shift S", nullptr}, {"Ctrl Shift T", nullptr},
    {"Ctrl Shift U", nullptr}, {"Ctrl Shift V", nullptr}, {"Ctrl Shift W", nullptr}, {"Ctrl Shift X", nullptr},
    {"Ctrl Shift Y", nullptr}, {"Ctrl Shift Z", nullptr}, {"0", nullptr}, {"1", nullptr}, {"2", nullptr},
    {"3", nullptr}, {"4", nullptr}, {"5", nullptr}, {"6", nullptr}, {"7", nullptr}, {"8", nullptr}, {"9", nullptr},
    {"Ctrl Pad 0", nullptr}, {"Ctrl Pad 1", nullptr}, {"Ctrl Pad 2", nullptr}, {"Ctrl Pad 3", nullptr},
    {"Ctrl Pad 4", nullptr}, {"Ctrl Pad 5", nullptr}, {"Ctrl Pad 6", nullptr}, {"Ctrl Pad 7", nullptr},
    {"Ctrl Pad 8", nullptr}, {"Ctrl Pad 9", nullptr}, {"/", nullptr}, {"*", nullptr}, {"-", nullptr},
    {"+", nullptr}, {",", nullptr}, {";", nullptr}, {":", nullptr}, {"!", nullptr}, {"<", nullptr}, {">", nullptr},
    {"&", nullptr}, {"~", nullptr}, {"\"", nullptr}, {"#", nullptr}, {"'", nullptr}, {"|", nullptr}, {"`", nullptr},
    {"_", nullptr}, {"\\", nullptr}, {"@", nullptr}, {"(", nullptr}, {")", nullptr}, {"[", nullptr}, {"]", nullptr},
    {"{", nullptr}, {"}", nullptr}, {"$", nullptr}, {"?", nullptr}, {"\xA3", nullptr}, {"%", nullptr},
    {"\xA7", nullptr}, {".", nullptr}, {"=", nullptr}, {"^", nullptr}, {"\xA8", nullptr}, {"\xB5", nullptr},
    {"\xA4", nullptr}, {"\xB2", nullptr}, {"F1", nullptr}, {"F2", nullptr}, {"F3", nullptr}, {"F4", nullptr},
    {"F5", nullptr}, {"F6", nullptr}, {"F7", nullptr}, {"F8", nullptr}, {"F9", nullptr}, {"F11", nullptr},
    {"F12", nullptr}, {"Ctrl F1", nullptr}, {"Ctrl F2", nullptr}, {"Ctrl F3", nullptr}, {"Ctrl F4", nullptr},
    {"Ctrl F5", nullptr}, {"Ctrl F6", nullptr}, {"Ctrl F7", nullptr}, {"Ctrl F8", nullptr}, {"Ctrl F9", nullptr},
    {"Ctrl F11", nullptr}, {"Ctrl F12", nullptr}, {"Shift F1", nullptr}, {"Shift F2", nullptr},
    {"Shift F3", nullptr}, {"Shift F4", nullptr}, {"Shift F5", nullptr}, {"Shift F6", nullptr},
    {"Shift F7", nullptr}, {"Shift F8", nullptr}, {"Shift F9", nullptr}, {"Shift F11", nullptr},
    {"Shift F12", nullptr}, {"Ctrl Shift F1", nullptr}, {"Ctrl Shift F2", nullptr}, {"Ctrl Shift F3", nullptr},
    {"Ctrl Shift F4", nullptr}, {"Ctrl Shift F5", nullptr}, {"Ctrl Shift F6", nullptr}, {"Ctrl Shift F7", nullptr},
    {"Ctrl Shift F8", nullptr}, {"Ctrl Shift F9", nullptr}, {"Ctrl Shift F11", nullptr},
    {"Ctrl Shift F12", nullptr}, {"Space", nullptr}, {"Shift Space", nullptr}, {"Ctrl Space", nullptr},
    {"Tab", nullptr}, {"Shift Tab", nullptr}, {"Ctrl Tab", nullptr}, {"Ctrl Shift Tab", nullptr},
    {"Enter", nullptr}, {"Shift Enter", nullptr}, {"Escape", nullptr}, {"Shift Escape", nullptr}, {"Home", nullptr},
    {"Shift Home", nullptr}, {"Ctrl Home", nullptr}, {"Ctrl Shift Home", nullptr}, {"End", nullptr},
    {"Ctrl End", nullptr}, {"Shift End", nullptr}, {"Ctrl Shift End", nullptr}, {"Del", nullptr},
    {"Shift Del", nullptr}, {"Ctrl Del", nullptr}, {"Ctrl Shift Del", nullptr}, {"Insert", nullptr},
    {"Shift Insert", nullptr}, {"Ctrl Insert", nullptr}, {"Ctrl Shift Insert", nullptr}, {"Backspace", nullptr},
    {"Shift Backspace", nullptr}, {"Wheel Up", nullptr}, {"Shift Wheel Up", nullptr}, {"Ctrl Wheel Up", nullptr},
    {"Ctrl Shift Wheel Up", nullptr}, {"Wheel Down", nullptr}, {"Shift Wheel Down", nullptr},
    {"Ctrl Wheel Down", nullptr}, {"Ctrl Shift Wheel Down", nullptr}, {"Up", nullptr}, {"Shift Up", nullptr},
    {"Ctrl Up", nullptr}, {"Ctrl Shift Up", nullptr}, {"Down", nullptr}, {"Shift Down", nullptr},
    {"Ctrl Down", nullptr}, {"Ctrl Shift Down", nullptr}, {"Left", nullptr}, {"Shift Left", nullptr},
    {"Ctrl Left", nullptr}, {"Ctrl Shift Left", nullptr}, {"Right", nullptr}, {"Shift Right", nullptr},
    {"Ctrl Right", nullptr}, {"Ctrl Shift Right", nullptr}, {"Page Up", nullptr}, {"Shift Page Up", nullptr},
    {"Ctrl Page Up", nullptr}, {"Ctrl Shift Page Up", nullptr}, {"Page Down", nullptr},
    {"Shift Page Down", nullptr}, {"Ctrl Page Down", nullptr}, {"Ctrl Shift Page Down", nullptr},
    {nullptr, nullptr},
};

// Names are matched to rows without regard to ASCII case, so "ctrl o" reaches the row "Ctrl O".
// SetKeyBinding silently drops a name that fits no row, so a new pair must spell its key as
// KeyTable does, with Ctrl before Shift. If a key stood here twice, the later pair would win. The
// null pair ends the walk in ApplyDefaultKeyBindings.
const cDefaultKeyBinding DefaultKeyBindings[] = {
    {"ctrl o", "LoadProject"},
    {"ctrl s", "SaveProject"},
    {"ctrl shift s", "SaveAsProject"},
    {"ctrl shift e", "SaveSequence"},
    {"F1", "Help"},
    {"F2", "Drawing Mode 1"},
    {"F3", "Drawing Mode 2"},
    {"F4", "Drawing Mode 3"},
    {"F5", "Drawing Mode 4"},
    {"shift F5", "DeleteImageProject"},
    {"F6", "Drawing Mode 5"},
    {"F7", "Drawing Mode 6"},
    {"F8", "Drawing Mode 7"},
    {"F9", "Drawing Mode 8"},
    {"Ctrl F11", "FullScreen"},
    {"F11", "ShowPage"},
    {"F12", "HideShowWindows"},
    {"ctrl F9", "Iconify"},
    {"up", "LayerUp"},
    {"shift up", "LayerUpSelection"},
    {"ctrl up", "LayerMoveUp"},
    {"down", "LayerDown"},
    {"shift down", "LayerDownSelection"},
    {"ctrl down", "LayerMoveDown"},
    {"ctrl shift down", "MoveColorCaseDown"},
    {"left", "LayerLeft"},
    {"shift left", "LayerLeftSelection"},
    {"ctrl left", "PrevInstance"},
    {"right", "LayerRight"},
    {"shift right", "LayerRightSelection"},
    {"ctrl right", "NextInstance"},
    {"home", "LayerFirstImage"},
    {"shift home", "ZoomRotateReset"},
    {"ctrl home", "FirstLayer"},
    {"end", "LayerLastImage"},
    {"ctrl end", "LastLayer"},
    {"Page Up", "LayerPrevKey"},
    {"Page Down", "LayerNextKey"},
    {"shift Page Down", "ZoomRotateSub15"},
    {"shift Page Up", "ZoomRotateAdd15"},
    {"Insert", "ZoomRotateReset"},
    {"a", "ZoomShake"},
    {"shift n", "NewProject"},
    {"shift w", "CloseProject"},
    {"shift b", "ToggleBackgroundMode"},
    {"ctrl c", "Copy"},
    {"ctrl v", "Paste"},
    {"ctrl x", "Cut"},
    {"ctrl a", "SelectAll"},
    {"del", "SelectDel"},
    {"shift del", "ShapeEraseLast"},
    {"shift Tab", "StoryboardDrawingPrev"},
    {"Tab", "StoryboardDrawingNext"},
    {"ctrl shift Tab", "PrevZoomWindows"},
    {"ctrl Tab", "NextZoomWindows"},
    {"Backspace", "Clear"},
    {"ctrl e", "PreviousTool"},
    {"shift a", "ToggleToolPanel"},
    {"e", "NextTool"},
    {"b", "ToggleCutBrush"},
    {"c", "RotateBrush"},
    {"shift d", "OpenSettingsPanel"},
    {"d", "ShapeFreeHandLine"},
    {"f", "ShapeFlood"},
    {"shift e", "PreviousUsedTool"},
    {"shift f", "GoImage"},
    {"ctrl f", "SearchEngine"},
    {"shift h", "DoubleBrush"},
    {"i", "UserAppendImageProject"},
    {"shift i", "UserInsertImageProject"},
    {"shift j", "CopyToSpare"},
    {"shift k", "Clear"},
    {"l", "ShapeLine"},
    {"shift l", "LoadProject"},
    {"ctrl l", "LayerTogglePelureMode"},
    {"ctrl k", "ConfigureKeyboard"},
    {"m", "OpenZoom"},
    {"n", "SwapABPen"},
    {"ctrl n", "ca31b5da-336f-5f4b-9b04-cd9003c43868"},
    {"shift o", "ChangeBrushHandle"},
    {"o", "OutlineBrush"},
    {"shift p", "ChangePanto"},
    {"p", "TogglePalettePanel"},
    {"ctrl p", "Print"},
    {"shift q", "Quit"},
    {"q", "ShapeSpline"},
    {"!", "TLNoteToggle"},
    {"Ctrl T", "Position"},
    {"ctrl r", "FilterReset"},
    {"shift c", "ChangeHealing"},
    {"shift r", "ShapeRectangleFill"},
    {"r", "ShapeRectangle"},
    {"shift s", "SaveProject"},
    {"s", "ShapeFreeHandDot"},
    {"t", "ToolText"},
    {"u", "Undo"},
    {"shift u", "MultiRedo"},
    {"shift v", "ShowPage"},
    {"x", "FlipBrushX"},
    {"shift x", "DoubleBrushX"},
    {"y", "FlipBrushY"},
    {"ctrl y", "FlipBrushY"},
    {"shift y", "MultiRedo"},
    {"z", "MetaResizeTool"},
    {"ctrl z", "Undo"},
    {"shift z", "RotBrush90"},
    {"|", "ToggleCoordinates"},
    {"=", "DisplayAllLayer"},
    {"+", "IncreaseToolsSize"},
    {"-", "DecreaseToolsSize"},
    {"*", "IncreaseToolsSize2"},
    {"/", "DecreaseToolsSize2"},
    {"[", "ZoomFlipX"},
    {"]", "ZoomFlipY"},
    {">", "ZoomIn"},
    {"<", "ZoomOut"},
    {";", "PicColor"},
    {":", "ResetTool"},
    {",", "LayerPickLayer"},
    {"0", "ToggleMixer"},
    {"8", "ScrollUp"},
    {"7", "ScrollUpLeft"},
    {"4", "ScrollLeft"},
    {"1", "ScrollDownLeft"},
    {"2", "ScrollDown"},
    {"3", "ScrollDownRight"},
    {"5", "ZoomCenter"},
    {"6", "ScrollRight"},
    {"9", "ScrollUpRight"},
    {"Ctrl D", "SelectClear"},
    {"Ctrl Shift End", "MagicNumber"},
    {"ctrl w", "CloseWindow"},
    {"space", "PlayPreviewCurrentFrame"},
    {"ctrl shift up", "BookmarkToggle"},
    {"ctrl shift left", "BookmarkPrev"},
    {"ctrl shift right", "BookmarkNext"},
    {"Ctrl Pad 2", "ToolDown"},
    {"Ctrl Pad 4", "ToolLeft"},
    {"Ctrl Pad 6", "ToolRight"},
    {"Ctrl Pad 8", "ToolUp"},
    {"Ctrl Pad 0", "ZoomOneOne"},
    {"Ctrl Pad 1", "Room1"},
    {"Ctrl Pad 3", "Room2"},
    {"Ctrl Pad 7", "Room3"},
    {"Ctrl Pad 9", "Room4"},
    {"Enter", "ShapeApply"},
    {"Escape", "ShapeAbort"},
    {"w", "f38b4697-9590-4308-b6f5-d616c609894f"},
    {nullptr, nullptr},
};
// clang-format on

namespace {

// The copy comes from malloc because the rows' lists are released with std::free. The text must
// not be null; the size counts the terminator, so "Undo" takes 5 bytes.
char* CopyCString(const char* text) {
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    std::memcpy(copy, text, size);
    return copy;
}

// The key name in the 8-bit code page of the key table: characters beyond it become '?', which names no row.
std::string ToKeyTableText(const cWString& name) {
    std::string text;
    // One character gives one byte, as in the table: U+00A3 becomes the byte A3, which is how the
    // pound sign's row is spelled.
    for (int32_t i = 0; i < name.Length(); ++i)
        text += name[i] < 256 ? char(name[i]) : '?';
    return text;
}

// The names of the keys without character, by their whole code (the release bit included).
const char16_t* VirtualKeyName(int32_t code) {
    // Delete (46) has no case here: it is named by its character 127 in MakeKeyName, so a 46
    // without text gets no key name.
    switch (code) {
    case 9:
        return u"tab";
    case 33:
        return u"Page Up";
    case 34:
        return u"Page Down";
    case 35:
        return u"end";
    case 36:
        return u"home";
    case 37:
        return u"left";
    case 38:
        return u"up";
    case 39:
        return u"right";
    case 40:
        return u"down";
    case 45:
        return u"insert";
    case 1260:
        return u"Middle button";
    case 3329:
        return u"Wheel Up";
    case 3330:
        return u"Wheel Down";
    default:
        return nullptr;
    }
}

} // namespace

// Builds the name in a fixed order: keyup, cmd, ctrl, shift, alt, then the key. The order is part
// of the lookup, since the table spells its rows "Ctrl Shift S" and "shift ctrl s" would match
// none. The key itself is sought first by code, then as a function key, then by the first
// character of its text. No row name holds "cmd", "alt" or "keyup", so a name that keeps one of
// these finds no row.
cWString MakeKeyName(int32_t code, const cWString& keyText, uint32_t modifiers) {
    cWString name;
    if ((code & kKeyCodeReleased) != 0)
        name += u"keyup ";
    if ((modifiers & kKeyModifierCmd) != 0)
        name += u"cmd ";
    if ((modifiers & kKeyModifierCtrl) != 0)
        name += u"ctrl ";
    if ((modifiers & kKeyModifierShift) != 0)
        name += u"shift ";
    if ((modifiers & kKeyModifierAlt) != 0)
        name += u"alt ";
    // The code goes before the text, so a Tab that also types a tab character is still named
    // "tab", and an arrow key needs no text at all.
    if (const char16_t* fixed = VirtualKeyName(code); fixed != nullptr) {
        name += fixed;
        return name;
    }
    // 112 to 123 are F1 to F12. The last digit is (code - 111) % 10, and from 121 on a 1 goes
    // before it: 120 gives F9, 121 gives F10, 123 gives F12. A release carries an extra high bit,
    // so it falls outside this range.
    if (code >= 112 && code <= 123) {
        name += u'F';
        if (code >= 121)
            name += u'1';
        name += char16_t(u'0' + (code - 111) % 10);
        return name;
    }
    // Without text only the number pad still gets a key name: 100 gives "Pad 4", which has a row
    // only with Ctrl. Any other code returns the bare prefixes, such as "shift ", or an empty name
    // when no modifier is held.
    if (keyText.IsEmpty()) {
        if (code >= 96 && code <= 105) {
            name += u"Pad ";
            name += char16_t(u'0' + code - 96);
        }
        return name;
    }
    // Only the first character counts; text after it does not change the name.
    const char16_t c = keyText[0];
    switch (c) {
    case 27:
        name += u"escape";
        break;
    case 13:
        name += u"enter";
        break;
    case 8:
        name += u"backspace";
        break;
    case 127:
        name += u"del";
        break;
    // Tab was already named by its code 9 above. A tab character that comes with another code adds
    // nothing, so only the prefixes remain.
    case 9:
        break;
    case 32:
        name += u"space";
        break;
    default:
        if (c <= 26)
            name += char16_t(c + 96);
        else if (std::iswalpha(wint_t(c)) != 0 || std::iswdigit(wint_t(c)) != 0)
            name += c;
        else {
            // The prefixes are thrown away because punctuation is often typed with a modifier:
            // Shift and "+" must give "+" to reach its row. This drops "keyup " too, so the name
            // alone does not tell a release of "+" from a press, and HandleShortcutKey tests the
            // release bit of the code instead.
            name = cWString();
            name += c;
        }
        break;
    }
    return name;
}

// Walks the table in order up to the null key name and returns the first match. The result points
// into the global table and is not the caller's to free. The row itself stays, but its list may be
// freed by the next change of the binding.
cKeyBinding* FindKeyBinding(const char* keyName) {
    for (cKeyBinding* row = KeyTable; row->keyName != nullptr; ++row)
        if (EqualsAsciiNoCase(row->keyName, keyName))
            return row;
    return nullptr;
}

// Takes the old list off and announces it, then puts a copy of the new one on and announces that.
// Changing "U" from "Undo" to "Redo" sends {"", "Undo"} and then {"U", "Redo"}.
void SetKeyBinding(const char* keyName, const char* actionList) {
    cKeyBinding* row = FindKeyBinding(keyName);
    if (row == nullptr)
        return;
    // The pointer test settles null against null, as the text test needs both lists. Returning
    // here also covers a caller that passes the row's own list, which would otherwise be freed
    // below before it is copied. As case is ignored, "UNDO" over "Undo" leaves the old spelling in
    // place.
    if (row->actionList == actionList ||
        (row->actionList != nullptr && actionList != nullptr && EqualsAsciiNoCase(row->actionList, actionList)))
        return;
    // The row is emptied before the windows are told, so a window that looks the key up while
    // handling the notice finds it unbound and not still holding the list that is going.
    char* old = row->actionList;
    row->actionList = nullptr;
    // An old list that is null or empty text is not announced.
    if (old != nullptr && old[0] != '\0') {
        cKeyBindingNotice notice{"", old};
        BroadcastEvent(kKeyBindingChangedEvent, &notice);
    }
    // The notice points at this text, so it can be freed only once the broadcast has returned. A
    // null list is fine for std::free.
    std::free(old);
    if (actionList != nullptr) {
        row->actionList = CopyCString(actionList);
        // The notice carries the row's own spelling, so binding "u" is reported as "U". Both
        // pointers belong to the row; a receiver that keeps the list past a later rebinding needs
        // its own copy.
        cKeyBindingNotice notice{row->keyName, row->actionList};
        BroadcastEvent(kKeyBindingChangedEvent, &notice);
    }
}

// Goes through SetKeyBinding, so the windows hear of each list that changes. Rows without a
// built-in binding are not cleared: a list put on "G" survives this call.
void ApplyDefaultKeyBindings() {
    for (const cDefaultKeyBinding* pair = DefaultKeyBindings; pair->keyName != nullptr; ++pair)
        if (pair->actionList != nullptr)
            SetKeyBinding(pair->keyName, pair->actionList);
}

// Sends no notices. Each list is set to null after it is freed, so the rows read as unbound and a
// second call frees nothing twice.
void FreeKeyBindings() {
    for (cKeyBinding* row = KeyTable; row->keyName != nullptr; ++row) {
        std::free(row->actionList);
        row->actionList = nullptr;
    }
}

// Looking at the first character is enough, as "=" and "[" each begin just one row's name. Loading
// and saving both go through here, so the spelling "braquet" must stay: with another one, entries
// saved under it would no longer be found.
cWString KeyConfigName(const char* keyName) {
    if (keyName[0] == '=')
        return cWString(u"equal");
    if (keyName[0] == '[')
        return cWString(u"braquet");
    // The key names are Windows-1252 text whose characters beyond ASCII lie where Latin-1 has them.
    cWString name;
    // The cast keeps the byte's value where char is signed: without it the byte A3 would widen to
    // U+FFA3 and the pound sign's entry would get another name.
    for (const char* c = keyName; *c != '\0'; ++c)
        name += char16_t(static_cast<unsigned char>(*c));
    return name;
}

// The order decides who wins: the saved section is read after the built-in lists are bound, so it
// overrides them key by key. Applied the other way round, the defaults would overwrite what the
// user saved.
void InitActionTableAndKeys() {
    RebuildActionTable();
    ApplyDefaultKeyBindings();
    // A value longer than the buffer keeps its first kConfigListSize - 1 characters.
    constexpr int32_t kConfigListSize = 4000;
    // One buffer serves every row. Its size stays at 4000 throughout, so the value is read through
    // c_str() up to its terminator and not as the whole string.
    std::string value(kConfigListSize, '\0');
    for (cKeyBinding* row = KeyTable; row->keyName != nullptr; ++row) {
        const int32_t length = GetConfigStringA(cWString(u"Keyboard"), KeyConfigName(row->keyName), value.data(),
                                                cWString(), kConfigListSize);
        // An entry that is missing or empty leaves the row as the defaults set it, so "u=" keeps
        // Undo on U.
        if (length <= 0)
            continue;
        // The saved list replaces the built-in one directly, without the notices of SetKeyBinding.
        // "none" has to be an explicit word: since an empty entry keeps the default, it is the
        // only way to leave a key with a built-in binding unbound.
        std::free(row->actionList);
        row->actionList = EqualsAsciiNoCase(value.c_str(), "none") ? nullptr : CopyCString(value.c_str());
    }
}

// Writes every row, even those that still hold their built-in list, so at the next start the saved
// entries decide and a changed default does not reach a key that was saved with a list or "none".
void SaveKeyboardSettings() {
    for (const cKeyBinding* row = KeyTable; row->keyName != nullptr; ++row)
        SetConfigString(cWString(u"Keyboard"), KeyConfigName(row->keyName),
                        row->actionList != nullptr ? MultiByteToWString(row->actionList, 0) : cWString(u"none"));
    // Must follow the loop, which reads the lists being freed here. From now on a key with a row
    // finds no list and runs nothing.
    FreeKeyBindings();
    FreeActionTable();
}

void HandleShortcutKey(int32_t code, const cWString& keyText, uint32_t modifiers, int32_t buttonHeld) {
    const cWString name = MakeKeyName(code, keyText, modifiers);
    // A key with neither a known code, a text nor a modifier ends here and is not offered to the
    // windows either; code 46 without text is such a case.
    if (name.IsEmpty())
        return;
    // A release runs nothing; the toolkit's key routing has already ended the right-click emulation for it.
    if ((code & kKeyCodeReleased) != 0 || buttonHeld != 0)
        return;
    // MakeKeyName writes "ctrl s" where the table has "Ctrl S"; the lookup ignores ASCII case. The
    // narrowed text is a temporary, which is fine because the result points into KeyTable and not
    // into the name.
    const cKeyBinding* row = FindKeyBinding(ToKeyTableText(name).c_str());
    if (row == nullptr)
        // A key the table has no row for (F10, punctuation with modifiers) goes to the windows' key callbacks.
        BroadcastTypedText(keyText, code, int32_t(modifiers));
    else if (row->actionList != nullptr)
        RunActionList(row->actionList);
}
