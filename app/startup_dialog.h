#pragma once
// The start-up dialog: the first window of a start in the dialog start-up mode (or with Shift or Ctrl held). The
// user picks the configuration set the program runs with (with its configuration menu), sets the camera of the
// project the program starts with (by hand, from a page-size preset or a project template) or opens a recent
// project instead, then starts or quits. The values live for the whole run: a second opening starts from those the
// first left. User-interface thread only.
//
// The values are kept in section "Config" of the current set's "config.ini": "PageWidth", "PageHeight", "FrameRate",
// "Ratio" (the pixel aspect ratio as the user sees it, a pixel's width over its height), "Field", "FType" (0 start
// frame shown as a frame number, 1 as a time code), "StartFrame" and "Template".
#include <cstdint>

#include "foundation/wide_string.h"

class cAIMenu;
class cAIRequester;

// The dialog's values.
struct sStartupValues {
    int32_t width = 1920;
    int32_t height = 1080;
    double frameRate = 24.0;
    double ratio = 1.0;
    int32_t fieldOrder = 0;  // 0 none, 1 and 2 the two field orders
    int32_t displayMode = 0; // 0 frame numbers, 1 time code
    int32_t startFrame = 1;
};

// Shows the dialog and runs it modally. False when the user quit (or the colour scheme changed with the set and the
// program must start again) or the main window was asked to close meanwhile: the start then ends the program.
bool OpenStartupDialog();
// Selects the configuration set and loads the values from it; the open dialog shows them.
void LoadStartupSettings(const cWString& setName);
// Writes the values to the current set.
void SaveStartupSettings();

// The values as they stand, and the dialog's window while it is open (else null).
const sStartupValues& GetStartupValues();
cAIRequester* GetStartupDialogWindow();

// The start frame as entry 50 shows it (the frame number, or the time code at the frame rate), and an entry's text
// read back: a frame number is held to 0 ... (whole frames per second) x 86399, a time code is taken as it is.
cWString FormatStartFrame(int32_t frame, int32_t displayMode, double frameRate);
int32_t ParseStartFrame(const cWString& text, int32_t displayMode, double frameRate);

// The menu a field of the dialog opens when pressed (field order, start-frame display, ratio, frame rate, preset,
// template and recent projects), the entry of the current value ticked; current receives the entry the menu opens at.
// False when the field opens no menu: the template field without a templates folder, for one.
bool BuildStartupMenu(int32_t gadget, cAIMenu& menu, int32_t& current);
// Takes the identifier chosen in that menu (-1 when it was cancelled).
void TakeStartupMenuChoice(int32_t gadget, int32_t chosen);

// Takes the template of that file name in the templates folder as the one the new project starts from (empty: no
// template): the camera values the template's section "project" gives replace the dialog's, the others stay.
void ChooseStartupTemplate(const cWString& fileName);

// The name of the first page-size preset whose five values equal the dialog's, its '/' shown as blanks; text 1072
// when none does.
cWString GetPresetLabel();

// Gadgets tests drive.
inline constexpr int32_t kStartupStart = 5;
inline constexpr int32_t kStartupQuit = 6;
inline constexpr int32_t kStartupPreset = 20;
inline constexpr int32_t kStartupWidth = 40;
inline constexpr int32_t kStartupWidthDrag = 41;
inline constexpr int32_t kStartupHeight = 42;
inline constexpr int32_t kStartupHeightDrag = 43;
inline constexpr int32_t kStartupRatio = 44;
inline constexpr int32_t kStartupRatioMenu = 45;
inline constexpr int32_t kStartupFrameRate = 46;
inline constexpr int32_t kStartupFrameRateMenu = 47;
inline constexpr int32_t kStartupFieldOrder = 48;
inline constexpr int32_t kStartupStartFrame = 50;
inline constexpr int32_t kStartupDisplayModeMenu = 51;
inline constexpr int32_t kStartupConfigSet = 100;
inline constexpr int32_t kStartupNewSet = 101;
inline constexpr int32_t kStartupCopySet = 102;
inline constexpr int32_t kStartupDeleteSet = 103;
inline constexpr int32_t kStartupTemplate = 105;
inline constexpr int32_t kStartupRecent = 106;
