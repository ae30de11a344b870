#pragma once
// Numbers several of the toolkit's sources share: the event codes they send or answer, the answer of a taken event,
// scheme colour numbers, key codes, the busy pointer shape, the warning sound and the texts of the usual buttons.
// Numbers only one source uses stay beside it.
#include <cstdint>

// Some event codes carry two names, each for what the event means to its sender.

constexpr uint32_t kEventOpen = 100;
constexpr uint32_t kEventDeleting = 101;
constexpr uint32_t kEventStringChanged = 106;
constexpr uint32_t kEventEdgeLayout = 111;
constexpr uint32_t kEventInnerReleased = 118;
constexpr uint32_t kEventDragFinished = 124;
constexpr uint32_t kEventOfferPress = 142;
constexpr uint32_t kEventGadgetDown = 200;
constexpr uint32_t kEventGadgetUp = 201;
constexpr uint32_t kEventPressOutside = 203;
constexpr uint32_t kEventPointerMoved = 208;
constexpr uint32_t kEventGadgetHeld = 209;
constexpr uint32_t kEventInnerPointer = 211;
constexpr uint32_t kEventValueStep = 212;
constexpr uint32_t kEventScrollMoved = 213;
constexpr uint32_t kEventScrollReleased = 214;
constexpr uint32_t kEventTypedKeys = 230;
// A pointer event: a wheel turn is one of them.
constexpr uint32_t kEventPointer = 260;
constexpr uint32_t kEventWheel = 260;

// The answer of a requester that took an event for itself.
constexpr int64_t kTaken = 42;

// Scheme colour numbers.
constexpr int32_t kGadgetBorder = 16;
constexpr int32_t kGadgetTextOutside = 18;
constexpr int32_t kGadgetAction = 25;
constexpr int32_t kGadgetDrag = 31;
constexpr int32_t kGadgetSeparatorDark = 41;
constexpr int32_t kGadgetSeparatorLight = 42;
constexpr int32_t kMenuShortcut = 43;

// Key codes of the navigation keys.
constexpr int32_t kKeyEnd = 0x23;
constexpr int32_t kKeyHome = 0x24;
constexpr int32_t kKeyLeft = 0x25;
constexpr int32_t kKeyRight = 0x27;
constexpr char16_t kEscape = 27;

// The pointer shape shown while the program is busy.
constexpr int32_t kWaitCursor = 2;
// The sound of a refused key or press.
constexpr int32_t kWarningSound = 0;

// Interface texts of the usual buttons.
constexpr uint32_t kTextOk = 1005;
constexpr uint32_t kTextCancel = 1006;
