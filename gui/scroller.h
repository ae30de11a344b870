#pragma once
// Scroll bars and sliders (gadget kind 15): the scroll record a gadget owns, the layout of its track and knob, its
// drawing and its press-and-drag loop.
#include <cstdint>

#include "gui/button.h"

class cAIRequester;

// Knob pressed, with the pointer in window coordinates; the answer is the owner's.
using tAIScrollPressCallback = int32_t (*)(cAIRequester* window, cAIButton* gadget, int64_t userData, int32_t x,
                                           int32_t y);
// After every change during a drag, and when the press ends.
using tAIScrollCallback = void (*)(cAIRequester* window, cAIButton* gadget, int64_t userData);
// Asked during a drag before each poll; non-zero asks for a poll that does not wait.
using tAIScrollIdleCallback = int32_t (*)(cAIRequester* window, cAIButton* gadget, int64_t userData);

// The record of events 213 (moving) and 214 (released).
struct cAIScrollEvent {
    int32_t gadget = 0;
    int32_t valueX = 0;
    int32_t valueY = 0;
    int32_t buttons = 0;
    int32_t modifiers = 0;
    int32_t unitsX = 0; // the values in interface units (divided by the scale, rounded down)
    int32_t unitsY = 0;
};

// The scroll record of one scroller or slider, owned by its gadget.
class cAIScroller {
public:
    // Style bits.
    static constexpr uint32_t kHorizontal = 1;
    static constexpr uint32_t kVertical = 2;
    static constexpr uint32_t kSlider = 4;

    explicit cAIScroller(cAIRequester* owner);

    int32_t trackX = 0;
    int32_t trackY = 0;
    int32_t trackWidth = 0;
    int32_t trackHeight = 0;
    int32_t totalX = 0;
    int32_t visibleX = 0;
    int32_t valueX = 0;
    int32_t totalY = 0;
    int32_t visibleY = 0;
    int32_t valueY = 0;
    uint32_t style = kHorizontal;
    cAIButton knob;
    bool dragging = false;
    bool isSlider = false;
    int64_t userData = 0;
    tAIScrollPressCallback onPress = nullptr;
    tAIScrollCallback onChange = nullptr;
    tAIScrollCallback onRelease = nullptr;
    tAIScrollIdleCallback onIdle = nullptr;
};
using cAIScrollState = cAIScroller;

// Creates a scroll gadget of the style (1 horizontal, 2 vertical, plus 4 for a slider) over the rectangle in window
// coordinates, lays out its track and knob and draws it. Null when the gadget cannot be made.
cAIButton* NewScrollGadget(cAIRequester* window, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t totalX, int32_t visibleX, int32_t valueX, int32_t totalY, int32_t visibleY,
                           int32_t valueY, tAIScrollPressCallback onPress, tAIScrollCallback onChange,
                           tAIScrollCallback onRelease, int64_t userData, uint32_t style);
// Sets all six values, or both positions, and lays the gadget out again.
void SetScrollValues(cAIRequester* window, cAIButton* gadget, int32_t totalX, int32_t visibleX, int32_t valueX,
                     int32_t totalY, int32_t visibleY, int32_t valueY);
void SetScrollPosition(cAIRequester* window, cAIButton* gadget, int32_t valueX, int32_t valueY);
// Reads the six values (each output may be null): 1, or 0 with zeros when the gadget has no scroll record.
int32_t GetScrollValues(cAIRequester* window, const cAIButton* gadget, int32_t* totalX, int32_t* visibleX,
                        int32_t* valueX, int32_t* totalY, int32_t* visibleY, int32_t* valueY);
// Takes the scheme's colours again (gadget: inverted default, knob: slider colour) and lays the gadget out.
void RefreshScrollColors(cAIRequester* window, cAIButton* gadget);
// Clamps the values, places the knob, sets the flags and the knob image and redraws the gadget.
void LayoutScrollGadget(cAIRequester* window, cAIButton* gadget, cAIScroller* record);

// The gadget's draw handler and press handler (installed by NewScrollGadget).
void DrawScrollGadget(cAIRequester* window, cAIButton* gadget);
int32_t PressScrollGadget(cAIRequester* window, cAIButton* gadget, int32_t kind, cAIRequester* target);
