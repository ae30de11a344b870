#pragma once
// The hidden diagnostics menu: developer functions chosen by a short selector text. It has no menu entry: the text
// comes from the "Magic Number" prompt (the action MagicNumber) or from the script command cv_magicnumber. Matching
// runs in two stages over the same text, each running the first function whose rule matches; a text that selects
// nothing does nothing.
//
// Stage 1 (exact texts unless said otherwise):
//   "1"  the disk block store's budget ("Cache size (MB)", -1 automatic)   "2"  the current clip's memory size
//   "3"  the custom brush's current image as C source (mainwindow/image_c_source.h), after "Really ?" and "Sure ?"
//   "4"  the vector-instruction switch ("Use MMX/SSE ?")                    "5"  the benchmark panel ("Bench")
//   "6"  links the repeated images of a sequence or scribbles layer and fits the layer to the clip
//   "7"  saves the current clip's drawing recording as a new clip   "8" "Start Recording ?" then "Display Mode ?"
//   "9"  "Save Record ?", then the recording is stopped and dropped   "11" the drawing recorder's panel
//   "10" marks in red the pixels of the current image that differ from the layer's previous frame
//   "11" the drawing recorder's panel
//   "12" the sub-pixel zoom ratio of the project windows                    "13" the peg-holes registration panel
//   "14" toggles the layer blending cache                                   "17" the undo history panel
//   "15" the fireworks demo   "22" the bouncing-lines demo   "33" the starfield demo (mainwindow/display_demos.h)
//   "16" the clock window                                                   "18" "Full Quality Preview ?"
//   "19" toggles the developer relief switch (drawing mode 0 paints as relief colour and dab mode 4 as random
//        build-up while it is on; off when the program starts)
//   "20" the worker count ("Processor", 0 the detected count)               "21" redraws every window
//   "23" to "32", "42", "45", "47" to "50": timings (mainwindow/diagnostic_timings.h)
//   "34" "Export Shortcuts": the shortcut list as a text file            "46" "Sound Play Length" (audio scrub)
//   "53" the character table drawn on the current image                  "55" reloads the registered sounds
//   "58" the toolkit's test window ("AITest")     "51" (or "keep all events" in any case) "Keep All Events ?"
//   "35" the worker spin switch   "36" clamps the current image's colours to their alpha   "37" "Enter Cmd"
//   "38" the developer test suite's launcher (mainwindow/developer_test_suite.h)
//   "39" / "41" toggle the disk block store's debug flags 1 / 2; "40" writes out every pending block
//   "44" asks the save question governed by "DontAskMeAgain_From1100To1102" again
//   "52" the network adapters, copied to the clipboard                     "54" toggles "UndoRenameLayerPatch"
//   "56" the disk block store's fill ratio                                   "61" the About window
//   "57" turns on the playback position trace: each frame shown by buffered playback carries the line "Position ...,
//        Read Frames ..., Resync ..." at its top left (nothing turns it off)
//   a text beginning with "cv_" (any case) runs as a script command and shows its answer ("Cmd result");
//   a text holding ".tlx" that names an existing file runs that script;
//   a text holding "capture fps" (a rate after it, or asked), "capture start", "capture reset", "capture stop" or
//   "capture render" drives the screen capture (mainwindow/screen_capture.h).
// Stage 2:
//   "67" ends the program; "docpanel" (or "docpnel") a new custom panel embedded in the current document; "69" the
//   Manhattan render test on the layers below the current one; anywhere in the text: "lib entry <name> <file>
//   [category ...]" adds a picture file to the document's library, "lib category [category ...] <name>" makes a
//   category there; "alpha spread" redistributes the current image's alpha,
//   "empty labels" lists the actions without a label, "five colours" reduces the current image to five colours.
#include "foundation/wide_string.h"

// Shows the one-line text request titled "Magic Number", pre-filled with the text entered last time; on OK the text
// is kept for the next prompt and run through RunMagicNumber. Cancel does nothing.
void AskMagicNumber();
// Runs the developer functions the text selects.
void RunMagicNumber(const cWString& text);

// The developer relief switch; the paint kernels read it through their relief switch query.
bool GetDeveloperReliefSwitch();

// Back to the start state: the switches off and the relief query removed, the prompt's first text (tests).
void ResetDiagnostics();
