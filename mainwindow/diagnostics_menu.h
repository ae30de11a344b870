#pragma once
// The hidden diagnostics menu: developer functions chosen by a short selector text. The text comes from the "Magic
// Number" prompt (the action MagicNumber) or from a script. A text that selects no function does nothing.
//
// Selectors of the functions built so far:
//   "3"   writes the custom brush's current image as C source (mainwindow/image_c_source.h), after the questions
//         "Really ?" and "Sure ?"; "mode" " 8 " or " 32 " chooses alpha or true colour, and then " couleur " (with
//         "Alpha": alpha and palette, else the palette) or " BW " (alpha only); "RLE" asks for packing.
//   "12"  asks the sub-pixel zoom ratio of the project windows ("SubPixel Zoom Ratio", in percent) and sets it.
//   "19"  toggles the developer relief switch (drawing mode 0 paints as relief colour and dab mode 4 as random
//         build-up while it is on; off when the program starts).
//   "38"  opens the developer test suite's launcher window (mainwindow/developer_test_suite.h).
//   "57"  turns on the playback position trace: each frame shown by buffered playback carries the line "Position ...,
//         Read Frames ..., Resync ..." at its top left (off when the program starts; nothing turns it off).
#include "foundation/wide_string.h"

// Shows the one-line text request titled "Magic Number", pre-filled with the text entered last time; on OK the text
// is kept for the next prompt and run through RunDiagnosticFunction. Cancel does nothing.
void OpenDiagnosticsPrompt();
// Runs the developer function whose selector is the whole text (compared exactly, case and blanks included).
void RunDiagnosticFunction(const cWString& text);

// The developer relief switch; the paint kernels read it through their relief switch query.
bool GetDeveloperReliefSwitch();

// Back to the start state: the switches off and the relief query removed, the prompt's first text (tests).
void ResetDiagnostics();
