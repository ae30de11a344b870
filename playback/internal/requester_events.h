#pragma once
// The toolkit's window events that the playback windows and panels handle.
#include <cstdint>

// The window went away.
inline constexpr uint32_t kEventDeleted = 101;
// A text field changed while typing.
inline constexpr uint32_t kEventTextEdited = 106;
// A gadget was pressed, released over it, or released away from it.
inline constexpr uint32_t kEventPressed = 200;
inline constexpr uint32_t kEventReleased = 201;
inline constexpr uint32_t kEventReleasedAway = 202;
// A press outside the window.
inline constexpr uint32_t kEventPressOutside = 203;
// Asked of the window under a press during playback: 42 when it takes the press (playback goes on).
inline constexpr uint32_t kEventTakesPressDuringPlayback = 510;
// The pointer moved while a gadget was held.
inline constexpr uint32_t kEventHeldMove = 209;
// Nothing else to do: the window's idle step.
inline constexpr uint32_t kEventIdle = 211;
// Keys were typed into the window.
inline constexpr uint32_t kEventTypedKeys = 230;
