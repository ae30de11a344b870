#pragma once
// Event codes that several of the main window's panels and dialogs answer. The sources name some codes for what
// the event means to them (101 is a window closing, deleted or destroyed). Codes only one source uses stay beside
// it.
#include <cstdint>

constexpr uint32_t kEventCreated = 100;
constexpr uint32_t kEventOpened = 100;
constexpr uint32_t kEventClosing = 101;
constexpr uint32_t kEventDeleted = 101;
constexpr uint32_t kEventDestroyed = 101;
constexpr uint32_t kEventCloseAsked = 104;
constexpr uint32_t kEventCloseBox = 104;
constexpr uint32_t kEventResized = 105;
constexpr uint32_t kEventTextEdited = 106;
constexpr uint32_t kEventClipChanged = 110;
constexpr uint32_t kEventRelayout = 123;
constexpr uint32_t kEventShown = 128;
constexpr uint32_t kEventClosed = 129;
constexpr uint32_t kEventMayClose = 129;
constexpr uint32_t kEventGadgetDown = 200;
constexpr uint32_t kEventPressed = 200;
constexpr uint32_t kEventGadgetUp = 201;
constexpr uint32_t kEventReleased = 201;
constexpr uint32_t kEventPointerMoved = 208;
constexpr uint32_t kEventInnerPointer = 211;
constexpr uint32_t kEventTick = 211;
constexpr uint32_t kEventKey = 230;
