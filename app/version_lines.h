#pragma once
// The longer version lines (dialogs, the update check) and the optional splash image at the end of start-up.
#include "foundation/wide_string.h"

// The product name, " (", "11.0.8", the word-size text, ") " and localised text 2.
cWString GetProgramVersionText();
// `GetProgramVersionText`, a blank and the build date.
cWString GetProgramVersionLong();
// `GetProgramVersionLong`, a blank and the platform word ("Linux").
cWString GetProgramVersionWithPlatform();

// Shows "splash.jpg" or else "splash.dip" of the installation's "data" folder when one is there, with the buttons
// OK, "Corvana website" (opens the web site and shows the splash again) and Quit (requests quitting).
void ShowSplash();
