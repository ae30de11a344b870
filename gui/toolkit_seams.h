#pragma once
// Calls from the toolkit's drawing core into toolkit parts that come later (the keyboard table, the background effect,
// edge-attached windows, docking bins, scrollers and menus). Each is installed by its part when that exists; a null
// member means the behaviour written beside it.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIButton;
class cAIReqBin;
class cAIRequester;
class cFilePath;
class cPenEvent;
class cRGBABlock;

struct cToolkitSeams {
    // --- keyboard table ---
    // The key names bound to an action, ready to draw (default: none).
    cWString (*getActionShortcuts)(const cWString& action) = nullptr;

    // --- edge-attached windows and the maximise mode ---
    void (*relayoutEdgeWindows)() = nullptr;
    void (*removeEdgeWindow)(cAIRequester* requester) = nullptr;
    // The screen less the edge-attached windows (default: the drawable area).
    bool (*getFreeMainArea)(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = nullptr;
    bool (*isMaximiseModeOn)() = nullptr;
    // The nesting count of the mode's messages (default: 0), and raising or lowering it.
    int32_t (*getModeMessageNesting)() = nullptr;
    void (*addModeMessageNesting)(int32_t delta) = nullptr;

    // The preference "PanelToFront": windows are kept above the project windows' ordinary level (default: off).
    bool (*isPanelToFront)() = nullptr;

    // --- docking bins ---
    void (*relayoutBin)(cAIReqBin* bin) = nullptr;
    void (*removeFromBin)(cAIRequester* requester) = nullptr;
    void (*showBin)(cAIReqBin* bin, bool slide) = nullptr;
    void (*markBinForLayout)(cAIReqBin* bin) = nullptr;
    // The bin with the identifier, or null (default: there are no bins).
    cAIReqBin* (*findBinById)(int32_t id) = nullptr;
    // A bin's identifier (default: 0).
    int32_t (*getBinId)(const cAIReqBin* bin) = nullptr;
    // Takes a requester in; the bin places and sizes it (default: nothing).
    void (*addToBin)(cAIReqBin* bin, cAIRequester* requester) = nullptr;

    // --- scrollers and menus ---

    // --- actions: the screen colour pick ---
    // Raises (+1) or lowers (-1) the count the display code reads while a colour pick runs (default: nothing).
    void (*addPickCount)(int32_t delta) = nullptr;

    // --- main-loop routing ---
    // Tells the current document's proxy-image builder to stop its running frame (default: nothing).
    void (*interruptProxyBuilder)() = nullptr;
    // Converts a main-window position into canvas coordinates of the current clip's views; false when no view
    // takes it (default: false, the canvas position stays).
    bool (*windowToCanvas)(double windowX, double windowY, double* canvasX, double* canvasY) = nullptr;
    // Lets the current clip's guidelines snap a sample's canvas position (default: nothing).
    void (*snapPenToGuidelines)(cPenEvent* pen) = nullptr;
    // Fills a sample's derived channels: speed, direction, direction strength, their third-position twins, fade
    // (default: nothing).
    void (*derivePenChannels)(cPenEvent* pen) = nullptr;
    // Builds the key name from the code and modifiers (2 Shift, 4 Control, 8 Alt) and runs the bound actions
    // (default: nothing).
    void (*handleShortcutKey)(int32_t keyCode, const cWString& text, uint32_t modifiers, int32_t buttonHeld) = nullptr;
    // Dropped files: an extension package is installed, a script run, an image asked for its information and
    // opened as a document (defaults: no package is installed and no file is an image, so both give the warning
    // beep; no script runs).
    bool (*installExtensionPackage)(const cFilePath& path) = nullptr;
    void (*runScriptFile)(const cFilePath& path) = nullptr;
    bool (*isReadableImage)(const cFilePath& path) = nullptr;
    void (*openDocument)(const cFilePath& path) = nullptr;
    // The current image's operations (defaults: nothing; the swap answers -1).
    void (*flipCurrentImage)(bool vertical) = nullptr;
    int32_t (*swapSpareImage)() = nullptr;
    void (*placeAcquiredImage)(cRGBABlock* image, int32_t index) = nullptr;
    // Makes a new custom brush from the image, which the brush then owns (default: the image is freed).
    void (*setCustomBrushFromImage)(cRGBABlock* image) = nullptr;
};

// The installed seams; members are replaced one by one by `SetToolkitSeams` (null members keep the old ones).
const cToolkitSeams& ToolkitSeams();
void SetToolkitSeams(const cToolkitSeams& seams);
// Back to no seams at all (tests).
void ResetToolkitSeams();
