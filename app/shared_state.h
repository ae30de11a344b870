#pragma once
// Small program-wide values and short operations of the application core: the listeners told when the painting
// context changes, the scanner acquisition mode, the clip-view refresh after the preferences changed, the right-click
// emulation, the main loop's stop-after-each-move switch, the reset of a shape's on-canvas feedback, the copy of the
// current image into the spare image and the current clip's background. User-interface thread only.
//
// The temporary folder is read by `LoadTempFolder` (app/start_up.h); appending n copies of a record to an array is
// cValueArray::Append (foundation/value_array.h).
#include <cstdint>

#include "gui/modal_loop.h"

class cRGBABlock;

// A tool-context listener: {callback, data, calling stub}; the same record as the toolkit's callback lists.
using cToolContextListener = cCallbackFunctor;

// Appends a copy of the record (the same record may be added twice).
void AddToolContextListener(const cToolContextListener& listener);
// Removes the first entry with the same function whose data is null or the same.
void RemoveToolContextListener(const cToolContextListener& listener);
// Calls every entry in order; entries added meanwhile are called too. The tool framework calls it from
// ToolContextChanged.
void NotifyToolContextListeners();
int32_t CountToolContextListeners();

// The scanner acquisition mode, 0 to 3 (other values are held to that range).
int32_t GetAcquireMode();
void SetAcquireMode(int32_t mode);

// The clip-view refresh after the preferences changed: requested by the preferences panel, applied by the main loop
// (event 0x800000 to every view of every clip that carries that flag).
void RequestViewRefresh();
void ApplyViewRefresh();
bool IsViewRefreshRequested();

// The key-down flag of the input path, and its key-release step of the right-click emulation (state 2 becomes -1,
// state 1 becomes 0).
bool IsKeyDown();
void StepRightClickEmulation();

// The main loop's switch that stops taking events after each pen move (shapes that track the pen set it while a
// button is held).
void SetStopAfterEachMove(bool stop);
bool GetStopAfterEachMove();

// Ends the current shape's on-canvas feedback and removes the paint context's feedback rectangle; nothing without a
// current shape.
void CancelShapeFeedback();

// The action "CopyToSpare": copies the current image into the spare image, asking first when a spare image exists.
void CopyToSpare();
// The script commands' form: asks only with the flag set. Without a spare image one is made at the current clip's
// size; when it cannot be made the user is told (text 1420).
void SpareCopy(bool ask);

// Shows the image over the current clip's background (plain colour or checkerboard), or flattens it onto that
// background with `opaque`; without a background mode the image is left alone, or flattened onto opaque black. 1.
int32_t ApplyCurrentClipBackground(cRGBABlock& image, bool opaque);

// Back to the start state (tests).
void ResetSharedState();
