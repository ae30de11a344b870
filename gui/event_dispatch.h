#pragma once
// The default input handler of requesters (presses, releases and notifications turned into toolkit events), the
// pointer-hover tracking and the dragging of a requester by its title bar.
#include <cstdint>

class cAIRequester;

// Input kinds passed to a requester's input handler.
constexpr int32_t kAIInputLeftPress = 1;
constexpr int32_t kAIInputRightPress = 2;
constexpr int32_t kAIInputLeftRelease = -1;
constexpr int32_t kAIInputRightRelease = -2;
constexpr int32_t kAIInputNotification = 6;
constexpr int32_t kAIInputPointerMoved = 7;
constexpr int32_t kAIInputClipChanged = 12;
constexpr int32_t kAIInputPressAtPoint = 17;
constexpr int32_t kAIInputFramePress = 18;
constexpr int32_t kAIInputOffGadget = 19;

// Hover tracking on pointer motion with no button held: gadget enter and leave (206, 207) and the global move offer
// (208). With a requester, only it and its children are tested.
void TrackPointerHover(int32_t x, int32_t y, cAIRequester* requester);
// The requester under the pointer (frame-relative position): 131 to the one remembered before when it differs, 130
// to this one.
void SetPointerRequester(cAIRequester* requester, int32_t x, int32_t y);
// A title-bar style drag started by the owner's own gadget: 1 handled, 0 not valid or vanished.
int32_t BeginRequesterDrag(cAIRequester* requester);
// Moves the requester with the pointer until the left button is released; 0.
int32_t TrackRequesterDrag(cAIRequester* requester);
