/*
 * Holds the rotation disk flags and the single view gesture that all project windows share. Flag
 * changes pass through one setter, which marks the windows for a recompose.
 */
#include "projectwindow/view_gesture.h"

#include "image/rgba_block.h"
#include "projectwindow/project_window.h"

namespace {

int32_t gDiskFlags = kRotationDiskShown;
cViewGesture gGesture;

void RequestRecomposeOfAllWindows() {
    for (int32_t i = 0; i < CountProjectWindows(); ++i)
        if (cProjectWindow* window = GetProjectWindowAt(i))
            window->mNeedsRecompose = true;
}

} // namespace

int32_t GetRotationDiskFlags() {
    return gDiskFlags;
}

void SetRotationDiskFlags(int32_t flags) {
    // XOR leaves the changed bits: going from 1 to 3 gives 2, the gesture bit, while 1 to 0 marks
    // no window.
    const bool gestureChanged = ((flags ^ gDiskFlags) & kRotationDiskGesture) != 0;
    gDiskFlags = flags;
    if (gestureChanged)
        RequestRecomposeOfAllWindows();
}

void SetRotationDiskGestureBit(bool on) {
    SetRotationDiskFlags(on ? (gDiskFlags | kRotationDiskGesture) : (gDiskFlags & ~kRotationDiskGesture));
}

void SetRotationDiskShownBit(bool on) {
    SetRotationDiskFlags(on ? (gDiskFlags | kRotationDiskShown) : (gDiskFlags & ~kRotationDiskShown));
}

cViewGesture& GetViewGesture() {
    return gGesture;
}

void ClearViewGesture() {
    // Freed before the reset overwrites the owning pointer; deleting null does nothing.
    delete gGesture.wrapCopy;
    gGesture = cViewGesture();
}

bool IsViewGestureActive() {
    return gGesture.active;
}
