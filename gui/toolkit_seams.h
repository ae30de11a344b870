#pragma once
// Calls from the toolkit's drawing core into toolkit parts that come later (input state, text-field editing, the
// keyboard table, the background effect, edge-attached windows, docking bins, scrollers and menus). Each is
// installed by its part when that exists; a null member means the behaviour written beside it.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIButton;
class cAIReqBin;
class cAIRequester;
class cPenEvent;

struct cToolkitSeams {
    // --- input state ---
    // The pointer in main-window client pixels; false when unknown (default: false).
    bool (*getPointerPosition)(int32_t* x, int32_t* y) = nullptr;
    // The frame position of a popup of this frame size (default: the pointer, else the screen's top-left corner).
    void (*getPopupPosition)(int32_t width, int32_t height, int32_t* x, int32_t* y) = nullptr;
    // The held buttons (left 1, right 2), the modifiers (Shift 1, Control 2, Alt 4) and the current pen sample
    // (defaults: none, none, null).
    int32_t (*getPointerButtons)() = nullptr;
    int32_t (*getModifiers)() = nullptr;
    cPenEvent* (*getCurrentPen)() = nullptr;
    // One input poll: 1 left press, -1 left release, 2 right press, -2 right release, else 0 (default: 0).
    int32_t (*pollInput)(int32_t mode) = nullptr;
    // The requester whose own loop holds the pointer (default: none), and letting it go.
    cAIRequester* (*getGrabRequester)() = nullptr;
    void (*clearGrab)() = nullptr;

    // --- text-field editing ---
    // Ends the text entry in progress (default: nothing is being edited).
    void (*endTextEntry)() = nullptr;
    // Drops the entry of a text field of this requester without telling anyone (default: nothing).
    void (*dropTextEntry)(cAIRequester* requester) = nullptr;

    // --- keyboard table ---
    // The key names bound to an action, ready to draw (default: none).
    cWString (*getActionShortcuts)(const cWString& action) = nullptr;

    // --- background effect behind modal requesters ---
    // Saves the back buffer into the save buffer and renders the effect over the rectangle; true when it did
    // (default: false).
    bool (*applyBackgroundEffect)(cAIRequester* requester, int32_t x, int32_t y, int32_t width, int32_t height) = nullptr;
    void (*undoBackgroundEffect)(cAIRequester* requester) = nullptr;

    // --- edge-attached windows and the maximise mode ---
    void (*relayoutEdgeWindows)() = nullptr;
    void (*removeEdgeWindow)(cAIRequester* requester) = nullptr;
    // The screen less the edge-attached windows (default: the drawable area).
    bool (*getFreeMainArea)(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = nullptr;
    bool (*isMaximiseModeOn)() = nullptr;
    // The nesting count of the mode's messages (default: 0), and raising or lowering it.
    int32_t (*getModeMessageNesting)() = nullptr;
    void (*addModeMessageNesting)(int32_t delta) = nullptr;

    // --- docking bins ---
    void (*relayoutBin)(cAIReqBin* bin) = nullptr;
    void (*removeFromBin)(cAIRequester* requester) = nullptr;
    void (*showBin)(cAIReqBin* bin, bool slide) = nullptr;
    void (*markBinForLayout)(cAIReqBin* bin) = nullptr;

    // --- scrollers and menus ---
    // Refreshes a scroll gadget's colours, lays it out and draws it (default: the standard painter).
    void (*refreshScrollColors)(cAIRequester* requester, cAIButton* gadget) = nullptr;
    // Draws a menu-bar gadget (default: the standard painter).
    void (*drawMenuBar)(cAIRequester* requester, cAIButton* gadget) = nullptr;
};

// The installed seams; members are replaced one by one by `SetToolkitSeams` (null members keep the old ones).
const cToolkitSeams& ToolkitSeams();
void SetToolkitSeams(const cToolkitSeams& seams);
// Back to no seams at all (tests).
void ResetToolkitSeams();
