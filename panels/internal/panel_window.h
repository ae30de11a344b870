#pragma once
// What the panels' windows share: the toolkit's window events they handle, the alignment codes of their texts, and
// the texts they show. User-interface thread only.
#include <cstdint>

#include "config/localisation.h"
#include "foundation/wide_string.h"

// The window was made, went away, was asked to close or had its bounds set.
inline constexpr uint32_t kEventCreated = 100;
inline constexpr uint32_t kEventDeleted = 101;
inline constexpr uint32_t kEventCloseAsked = 104;
inline constexpr uint32_t kEventBounds = 105;
// A text field changed while typing.
inline constexpr uint32_t kEventTextEdited = 106;
// The window was opened or closed.
inline constexpr uint32_t kEventOpened = 128;
inline constexpr uint32_t kEventClosed = 129;
// A gadget was pressed, released, held, stepped by a drag, or its slider moved or let go.
inline constexpr uint32_t kEventPressed = 200;
inline constexpr uint32_t kEventReleased = 201;
inline constexpr uint32_t kEventHeld = 209;
inline constexpr uint32_t kEventDragStep = 212;
inline constexpr uint32_t kEventSliderMoving = 213;
inline constexpr uint32_t kEventSliderReleased = 214;

// Text alignment in a gadget.
inline constexpr uint32_t kAlignLeft = 1;
inline constexpr uint32_t kAlignRight = 2;

// A text of the program's language.
inline const cWString& Text(uint32_t id) {
    return GetLocalizedText(id);
}

// A number as decimal text.
inline cWString Integer(int32_t value) {
    return cWString::Format(u"%d", value);
}
