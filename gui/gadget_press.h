#pragma once
// Tracking of a press on a gadget until the button comes up (plain, press-and-hold, pop-up, auto-repeat, text
// field, depth and close gadgets), the horizontal value drag of drag gadgets, presses on a requester's frame
// (interactive resizing by edge or corner) and the edge snapping of title-bar drags.
#include <cstdint>

class cAIButton;
class cAIRequester;

// Press kinds.
inline constexpr int32_t kGadgetPressLeft = 1;
inline constexpr int32_t kGadgetPressRight = 2;

// Edges of an interactive resize; kResizeInProgress marks a step of the resize handler (0 ends the resize).
inline constexpr uint32_t kResizeInProgress = 0x1;
inline constexpr uint32_t kResizeLeft = 0x2;
inline constexpr uint32_t kResizeRight = 0x4;
inline constexpr uint32_t kResizeTop = 0x8;
inline constexpr uint32_t kResizeBottom = 0x10;

// Edges that snapped in a title-bar drag step.
inline constexpr int32_t kSnappedLeft = 0x1;
inline constexpr int32_t kSnappedTop = 0x2;
inline constexpr int32_t kSnappedRight = 0x4;
inline constexpr int32_t kSnappedBottom = 0x8;

// Tracks a press of the left (1) or right (2) button on a gadget, polling input itself until the press ends. The
// answer of the handler that ended the press, else 0.
int64_t HandleGadgetPress(cAIRequester* requester, cAIButton* gadget, int32_t kind);

// A value drag: applies a delta and answers the part of it that it did not apply.
using tAIValueDragStep = int32_t (*)(cAIRequester* requester, cAIButton* gadget, int32_t delta);
// Asked before each poll; true lets the drag poll without waiting.
using tAIValueDragPoll = bool (*)(cAIRequester* requester, cAIButton* gadget);
// Follows the horizontal pointer motion while the button that was down at the start stays down, turning it into
// deltas for the step function. 1 when the button was released, 0 when cancelled with Escape (the drag undone).
int32_t TrackValueDrag(cAIRequester* requester, cAIButton* gadget, tAIValueDragStep step, tAIValueDragPoll poll);

// A press on the frame outside any gadget (frame-relative pixels): 1 when it started a resize, else 0 after
// passing it to the input handler as a frame press.
int32_t DefaultFramePressHandler(cAIRequester* requester, int32_t x, int32_t y);

// The snapping switch ("Magnet" of section "Main", on by default): moved and resized requesters snap to the screen
// edges and to each other while it is on.
bool IsMagnetOn();
void SetMagnetOn(bool on);
// Sets the switch from the text of the setting: on when it begins with "on" in any case.
void SetMagnetSetting(const char16_t* text);

// The snapped value of a requester edge during a move or resize: x (with the requester's y and height on the other
// axis) or y (with its x and width). Screen edges attract within 4 pixels, requester edges within 5.
int32_t SnapRequesterX(const cAIRequester* moving, int32_t x, int32_t y, int32_t height);
int32_t SnapRequesterY(const cAIRequester* moving, int32_t x, int32_t y, int32_t width);
