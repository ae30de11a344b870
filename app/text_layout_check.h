#pragma once
// The window text check for developers: with CORVANA_TEXT_CHECK set at start, every gadget text that is drawn cut by
// its gadget's edge or over another gadget is named on the standard error, once per window and text:
//   text outside its gadget: "<window title>" "<text>"
// A child window is named by the first titled window it lies in.

// Installs the check when the variable is set; whether it did.
bool InstallTextLayoutCheckFromEnvironment();
