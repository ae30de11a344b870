#pragma once
// The popup lists and editors the preferences panel opens: what each list holds and marks, and what a choice changes.
// Every list is a menu at the pointer; no choice (-1) changes nothing. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIMenu;
class cAIRequester;

// The label of a language name (the first piece of a localisation file's name): the localised language name of its
// first two letters, or the bracketed name when those are not letters or the name has no text.
cWString LanguageLabel(const cWString& name);

// What a value gadget of the panel shows for the current setting.
cWString PreferenceValueLabel(int32_t gadget);
// Fills the menu with the list the gadget opens, the current entry marked; false for a gadget without a list.
bool BuildPreferenceList(int32_t gadget, cAIMenu& menu);
// A choice from the list built last for the gadget; the panel's gadgets are shown again when a window is given.
void ApplyPreferenceChoice(cAIRequester* window, int32_t gadget, int32_t id);
// Builds the list, pops it up at the pointer and applies the choice; false for a gadget without a list.
bool RunPreferenceList(cAIRequester* window, int32_t gadget);

// The start-up template row's label: the template's name read from its file, or the "no template" text.
cWString StartupTemplateLabel();

// The colour pick: the swatch follows the screen under the pointer, a click takes the colour into the edited colour
// of the scheme, Escape or Space keep the colour it had.
void PickSchemeColor(cAIRequester* window);
// A scheme read from an ".ini" file the user chooses, or the current one written to one.
void LoadSchemeFile(cAIRequester* window);
void SaveSchemeFile();
// Reads the scheme values of the file's section "SysColors" into the current scheme, named after the file.
void LoadSchemeFromFile(const cWString& path);
// Writes the scheme to the file with the extension "ini" (its folder becomes "ColorPath"); false when not written.
bool SaveSchemeToFile(const cWString& path);

// The 14 x 14 swatch of a colour in the colour list: black top row and left column, white right column and bottom
// row. The caller owns it.
class cRGBABlock;
cRGBABlock* MakeSchemeSwatch(uint32_t color);
