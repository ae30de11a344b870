#pragma once
// The toolkit events the filter rows and the parameter editors handle (codes as the requesters send them).
#include <cstdint>

namespace nFilterStack {

inline constexpr uint32_t kEditorEventTextEdited = 106; // a field's text is being edited (cStringChangeRecord)
inline constexpr uint32_t kEditorEventAreaPress = 160;  // a press in a row window outside any gadget
inline constexpr uint32_t kEditorEventPressed = 200;    // a press on a gadget (cAIPointerEvent)
inline constexpr uint32_t kEditorEventReleased = 201;   // a release on a gadget, or a field's text entered
inline constexpr uint32_t kEditorEventHeld = 209;       // the pointer moved while a press on a gadget is held
inline constexpr uint32_t kEditorEventDragStep = 212;   // a step of a jog gadget (cAIPointerEvent::value)

} // namespace nFilterStack
