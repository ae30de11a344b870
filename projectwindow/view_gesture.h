#pragma once
// The program-wide state shared by the project windows' controls and view gestures: the rotation disk flags and the
// one view gesture that may run at a time across all windows. User-interface thread only.
#include <cstdint>

class cProjectWindow;
class cRGBABlock;

// Rotation disk flags: bit 0 is the user's setting (shown or not), bit 1 is set by a window for the duration of a
// view gesture; the clip's overlays draw the disk when both are set.
static constexpr int32_t kRotationDiskShown = 1;
static constexpr int32_t kRotationDiskGesture = 2;
int32_t GetRotationDiskFlags();
// Sets the flags; a change of the gesture bit asks every project window to recompose its overlay.
void SetRotationDiskFlags(int32_t flags);
// Sets or clears the gesture bit alone (recompose as above when it changes).
void SetRotationDiskGestureBit(bool on);
// Sets or clears the user's bit alone (the display option that shows the disk).
void SetRotationDiskShownBit(bool on);

// The one view gesture of the program. Points are canvas pixels unless named clip points (clip pixels).
struct cViewGesture {
    bool active = false;
    // The window and the gadget (canvas, rotation handle or pan handle) the gesture was started on.
    cProjectWindow* window = nullptr;
    int32_t gadget = 0;
    // Started by a touch with two contacts.
    bool twoContacts = false;
    // The rotation disk is shown and the pointer turns the view.
    bool rotating = false;
    // The two latches of a two-contact gesture: once set, the contacts turn (and scale) the view.
    bool rotationStarted = false;
    bool zoomStarted = false;
    // The press point and the button (1 left, 2 right, 3 middle).
    double pressX = 0.0;
    double pressY = 0.0;
    int32_t button = 0;
    // The view at the press.
    double startCentreX = 0.0;
    double startCentreY = 0.0;
    double startZoom = 1.0;
    double rotationOffset = 0.0;
    // The pivot the view turns about and the clip point under it.
    double pivotX = 0.0;
    double pivotY = 0.0;
    double pivotClipX = 0.0;
    double pivotClipY = 0.0;
    // The clip point under the press point.
    double pressClipX = 0.0;
    double pressClipY = 0.0;
    // The clip points under the two contacts of a two-contact touch at the press.
    double contactClip[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    // The last pointer position of a rotating drag.
    double lastX = 0.0;
    double lastY = 0.0;
    // The copy of the current image taken for a wrap preview (owned), or null.
    cRGBABlock* wrapCopy = nullptr;
};
cViewGesture& GetViewGesture();

// Ends any view gesture: the state is cleared (no gesture active, not rotating, latches cleared, no wrap copy).
void ClearViewGesture();
// A view gesture is running in some window.
bool IsViewGestureActive();
