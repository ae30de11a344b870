#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

// The keyboard shortcuts: a fixed table of key names, each bound to a comma-separated list of action names that
// RunActionList runs. User-interface thread only; the table is not locked.

// One row of the key table.
struct cKeyBinding {
    const char* keyName; // constant Windows-1252 text, compared without regard to ASCII case
    char* actionList;    // heap text owned by the row, or null when the key is unbound
};

// A built-in binding: the key name of a row and the action list it gets at start.
struct cDefaultKeyBinding {
    const char* keyName;
    const char* actionList;
};

constexpr int32_t kKeyTableCount = 261;

// The rows in table order, then a row whose key name is null. All keys start unbound.
extern cKeyBinding KeyTable[kKeyTableCount + 1];
// The built-in bindings, ended by a null key name.
extern const cDefaultKeyBinding DefaultKeyBindings[];

// Key event codes and modifier bits as the toolkit's key routing passes them.
constexpr int32_t kKeyCodeCharacter = 0x10000;
constexpr int32_t kKeyCodeReleased = 0x20000;
constexpr uint32_t kKeyModifierShift = 0x02;
constexpr uint32_t kKeyModifierCtrl = 0x04;
constexpr uint32_t kKeyModifierAlt = 0x08;
constexpr uint32_t kKeyModifierCmd = 0x10;

// The key name of an event, such as "ctrl shift s", "keyup ctrl up" or "+" (a punctuation character is named alone,
// whatever modifiers are held).
cWString MakeKeyName(int32_t code, const cWString& keyText, uint32_t modifiers);

// The row named keyName (ASCII case ignored), or null.
cKeyBinding* FindKeyBinding(const char* keyName);
// What every window receives with event kKeyBindingChangedEvent when a binding changes, so that windows showing
// shortcut texts refresh them: {"", old list} when a list is taken off a key, {key name, new list} when one is put on.
struct cKeyBindingNotice {
    const char* keyName;
    const char* actionList;
};
constexpr uint32_t kKeyBindingChangedEvent = 2000;

// Binds the row named keyName to a private copy of actionList (null unbinds it); no such row, or a list equal to the
// row's (ASCII case ignored), nothing happens. Every window is told of the old list going and of the new one coming.
void SetKeyBinding(const char* keyName, const char* actionList);
// Binds every key that has a built-in binding to it.
void ApplyDefaultKeyBindings();
// Unbinds every key and frees its list.
void FreeKeyBindings();

// The entry of a key in the "Keyboard" section of a configuration: the key's name, but "equal" for "=" and "braquet"
// for "[", which the configuration text could not hold as a key.
cWString KeyConfigName(const char* keyName);
// Builds and sorts the action table in use, binds the keys to their built-in lists, then applies the "Keyboard"
// section of the current configuration: an empty or missing entry keeps the key's binding, "none" (any case)
// unbinds it, any other value becomes its list. Called once the main settings are loaded.
void InitActionTableAndKeys();
// Writes every key to the "Keyboard" section of the current configuration (its list, or "none" when unbound), then
// unbinds every key and frees the action table in use. Called when the main settings are saved at the end.
void SaveKeyboardSettings();

// The shortcut handler of the toolkit, for each key event that nothing else consumed: a release ends the right-click
// emulation; while a mouse button is held nothing runs; else the bound list of the event's row runs. A key with no
// row goes to the typed-text handler of every window; a row without list does nothing.
void HandleShortcutKey(int32_t code, const cWString& keyText, uint32_t modifiers, int32_t buttonHeld);
