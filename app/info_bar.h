#pragma once
// The program's info bar: what it reaches of the rooms, the file dialogs and the overwrite question, and the main
// window's info-bar hooks that send the notices of the lower layers to it.

// Installs the info bar's hooks (the pointer routing's notices among them) and, on a visible display, opens its window
// along the bottom of the main window. From then on the notices meant for the info bar are shown there; while it is not
// open (a headless run, or before and after its window) they are still written to standard error, one line each. Called
// once while the main settings load.
void OpenInfoBar();
