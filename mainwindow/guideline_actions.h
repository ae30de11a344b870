#pragma once
// The guideline actions: adding a guideline of any kind to the current clip, editing the guidelines on the canvas,
// and switching the visibility, snapping, collapsed state and assist of its guidelines, globally and over every
// guideline. Without a current clip (or a clip without a list) each does nothing.
#include <cstdint>

namespace nGuidelineActions {
// A new guideline of the kind (0 to 15). Kinds complete at once (grid, field chart, animator field, safe area,
// marks) go to the top of the list; the others are placed on the canvas: the new guideline follows the pointer, the
// presses (or drags) of the first button fix its points, and once placed it goes to the top of the list; the second
// button drops it. An image guideline first asks for its picture; cancelling adds nothing.
void AddKind(int32_t kind);
// Starts the editing run on the canvas, or ends it while it runs: a press picks the guideline whose handle is under
// the pen and the drag moves that handle; the second button ends the run.
void ToggleEdit();
bool IsEditing();
bool IsPlacing();
// Told whenever a placing or editing run starts or ends (the guideline panel's edit button follows it).
void SetRunListener(void (*listener)());
void RemoveAll();
void GlobalVisibleOn();
void GlobalVisibleOff();
void GlobalVisibleToggle();
void VisibleAll();
void InvisibleAll();
void ToggleVisible();
void GlobalSnapOn();
void GlobalSnapOff();
void GlobalSnapToggle();
void SnapAll();
void UnsnapAll();
void ToggleSnap();
void CollapseAll();
void UncollapseAll();
void ToggleCollapse();
void AssistNext();
void AssistPrevious();
} // namespace nGuidelineActions
