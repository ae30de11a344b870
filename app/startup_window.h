#pragma once
// The window that shows the logo and one status line while the program starts.
#include "foundation/wide_string.h"

class cAIRequester;

// Where the start-up window is kept between opening and closing.
struct cStartupWindowHolder {
    cAIRequester* window = nullptr;
};

// Gadgets of the start-up window.
enum eStartupGadget : int32_t {
    kStartupLogoGadget = 1,
    kStartupStatusGadget = 2,
};

// Holds the progress window still (one more suspension, which the end of the start-up clears), loads the logo from
// the installation's "data" folder ("<language>.corvana_logo.jpg", else "corvana_logo.jpg", else the built-in logo)
// and creates a window without title bar of max(100, logo width + 12) by max(100, logo height + 28) interface units:
// the status line (gadget 2, inverted, empty) fills the bottom 17 units and the logo (gadget 1) the rest above it less
// 2 units. The window goes into the holder (null when it cannot be made).
void BuildStartupWindow(cStartupWindowHolder* holder);

// Creates the start-up window once; a second call does nothing.
void OpenStartupWindow();
// While the window is open: shows the text in the status line and takes one pending input event so that the window
// is redrawn. Does nothing when the window is closed.
void SetStartupMessage(const cWString& text);
// Deletes the window, when any, and forgets it.
void CloseStartupWindow();
// The open window, or null.
cAIRequester* GetStartupWindow();
