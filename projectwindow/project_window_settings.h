#pragma once
// The project windows' settings: the [Display] section of "config.ini" (defaults for the first window of a later run,
// the sub-pixel zoom ratio and the background mode) and the keys of the window layouts the main window saves and
// loads.
#include <cstdint>

#include "projectwindow/canvas_drawing.h"

class cProjectWindow;
struct cAILayoutEvent;

// The [Display] defaults of a window as the first opening of a run reads them. The rectangle is in interface units.
struct cDisplayDefaults {
    bool sizeMatches = false; // "DisplayW" and "DisplayH" name the clip's size: the fields below hold
    bool hideAllButtons = false;
    int32_t centre[2] = {0, 0};
    bool aspectDisplay = true;
    int32_t rect[4] = {0, 0, 0, 0};
    double zoom = 1;
    // Always read.
    int32_t maximised = 1;
    bool flipKeepPosition = true;
};

// Reads the defaults for a clip of the size, the values the record holds standing in for absent keys: true the first
// time in the run, false (nothing read) afterwards.
bool ReadDisplayDefaults(int32_t clipWidth, int32_t clipHeight, cDisplayDefaults& defaults);
// The next opening reads the defaults again (tests).
void ResetDisplayDefaultsRead();

// "AARatio": the sub-pixel zoom ratio of the canvas drawing (GetSubPixelZoomRatio), read without updating a clip.
void LoadSubPixelZoomRatio();

// Writes the [Display] keys at shut-down.
void SaveDisplayDefaults();

// The window layout events (140 save, 141 load): only for the active window of the current clip.
void SaveProjectWindowLayout(cProjectWindow* window, const cAILayoutEvent& layout);
void LoadProjectWindowLayout(cProjectWindow* window, const cAILayoutEvent& layout);
