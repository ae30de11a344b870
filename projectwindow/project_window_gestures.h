#pragma once
// The view gestures of a project window and the pointer events that drive them: presses, drags and releases on the
// canvas (with Alt, or with two contacts), on the rotation and pan handles, the zoom jog, the wheel with Ctrl, the
// pointer entering and leaving, the pixel query of the canvas and the pointer test during playback.
// User-interface thread only.
#include <cstdint>

class cProjectWindow;

// A touch with two contacts: the two contact points in screen pixels (the main window's client area).
struct cTwoContactTouch {
    double x[2] = {0.0, 0.0};
    double y[2] = {0.0, 0.0};
};

// The two-contact touch of the pointer event being handled, or null for a pointer. The toolkit's pointer records
// carry no contacts; an input source that reads touches sets the touch while its events are handled.
void SetCurrentTwoContactTouch(const cTwoContactTouch* touch);
const cTwoContactTouch* GetCurrentTwoContactTouch();

// The record of the pointer test during playback: the pointer in screen pixels with its modifier flags (1 Shift,
// 2 Ctrl, 4 Alt) and its touch (null for a pointer); result is set to 1 when playback lets the pointer through.
struct cPointerTestRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t modifiers = 0;
    const cTwoContactTouch* touch = nullptr;
    int32_t result = 0;
};

// The gesture side of the window's event callback. True when the event is one of these (the answer in *answer: 0
// passes a canvas press on to the current tool, 42 marks a wheel turn consumed); false leaves it to the window's
// other event handling.
bool HandleProjectWindowGestureEvent(cProjectWindow* window, uint32_t code, void* data, int64_t* answer);

// The pointer test during playback (data: a cPointerTestRecord): 1 when the pointer is over this window's canvas
// with Alt or two contacts, or over one of the controls that work while playing, else 0.
int32_t ProjectWindowPointerTest(cProjectWindow* window, intptr_t data);
