/*
 * Maps a key event to an edit command and runs it on the current input mode or, for paste, through
 * an installed hook. EditKeyOf decides from the code, the text's first character and the four
 * known modifier bits; RunEditKey adds the held-button test and makes the call. The one piece of
 * state is the paste hook.
 */
#include "gui/edit_keys.h"

#include "gui/input_modes.h"

namespace {

constexpr int32_t kKeyCharacter = 0x10000;
constexpr int32_t kKeyReleased = 0x20000;
constexpr int32_t kVirtualKeyDelete = 46;
constexpr uint32_t kModifierShift = 0x02;
constexpr uint32_t kModifierControl = 0x04;
constexpr uint32_t kModifierAlt = 0x08;
constexpr uint32_t kModifierCmd = 0x10;
constexpr uint32_t kModifiers = kModifierShift | kModifierControl | kModifierAlt | kModifierCmd;
constexpr char16_t kDelete = 127;

void (*gPaste)() = nullptr;

// The letter a Control key stands for: the control character Ctrl types (1 to 26), or the letter itself.
char16_t ControlLetter(char16_t c) {
    // Ctrl+C arrives as 3, and 3 + 96 is 99, 'c'; a capital 'C' is 67, and 67 + 32 gives the same.
    if (c >= 1 && c <= 26)
        return char16_t(c + 96);
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    return c;
}

} // namespace

eEditKey EditKeyOf(int32_t keyCode, const cWString& text, uint32_t modifiers) {
    // The empty test has to come first, since text[0] is read next.
    if ((keyCode & kKeyReleased) != 0 || text.IsEmpty())
        return eEditKey::kNone;
    const char16_t c = text[0];
    // Bits outside the four modifiers are dropped, so they cannot turn Ctrl+C into another key.
    const uint32_t held = modifiers & kModifiers;
    if (c == kDelete)
        return held == 0 && (keyCode == kVirtualKeyDelete || keyCode == kKeyCharacter) ? eEditKey::kDelete
                                                                                       : eEditKey::kNone;
    if (held != kModifierControl || keyCode != kKeyCharacter)
        return eEditKey::kNone;
    switch (ControlLetter(c)) {
    case u'c':
        return eEditKey::kCopy;
    case u'x':
        return eEditKey::kCut;
    case u'v':
        return eEditKey::kPaste;
    case u'a':
        return eEditKey::kSelectAll;
    default:
        return eEditKey::kNone;
    }
}

bool RunEditKey(int32_t keyCode, const cWString& text, uint32_t modifiers, int32_t buttonHeld) {
    const eEditKey key = EditKeyOf(keyCode, text, modifiers);
    if (key == eEditKey::kNone || buttonHeld != 0)
        return false;
    switch (key) {
    case eEditKey::kCopy:
        CopyInMode();
        break;
    case eEditKey::kCut:
        CutInMode();
        break;
    case eEditKey::kPaste:
        // Without a hook the key still counts as handled and the result is true.
        if (gPaste != nullptr)
            gPaste();
        break;
    case eEditKey::kSelectAll:
        SelectAllInMode();
        break;
    case eEditKey::kDelete:
        DeleteInMode();
        break;
    case eEditKey::kNone:
        break;
    }
    return true;
}

void SetEditPasteHook(void (*paste)()) {
    gPaste = paste;
}
