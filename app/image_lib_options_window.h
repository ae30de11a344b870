#pragma once
#include <cstdint>

class cWStringList;
struct cImageLibOptionsWindow;

// The options window of the TIFF and SGI modules: a value field showing the current choice with its label on the
// left, and a centred button under a separator. Clicking the field pops up the choices with the current one marked;
// a choice is stored at once and relabels the field. The button, Return and Escape close the window.
void RunImageLibOptionsWindow(const cImageLibOptionsWindow& options);
// Makes the window the modules' options window.
void InstallImageLibOptionsWindow();

// How the field's choices are offered: the chosen position, or -1 for none. A popup menu at the pointer unless tests
// put a chooser of their own (null: the popup again).
using tImageLibOptionChooser = int32_t (*)(const cWStringList& names, int32_t marked);
void SetImageLibOptionChooser(tImageLibOptionChooser choose);
