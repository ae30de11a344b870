#pragma once
// The guideline actions: adding a grid, marks or a perspective guideline to the current clip, and switching the
// visibility, snapping, collapsed state and assist of its guidelines, globally and over every guideline. Without a
// current clip (or a clip without a list) each does nothing.

namespace nGuidelineActions {
void AddGrid();
void AddMarks();
// The perspective guidelines are placed on the canvas: the new guideline follows the pointer, the presses (or drags)
// of the first button fix its points or draw its construction lines, and once placed it goes to the top of the list;
// the second button drops it.
void AddVanishPoint1();
void AddVanishPoint2();
void AddVanishPoint3();
void AddVanishPoint1FromLines();
void AddVanishPoint2FromLines();
void AddVanishPoint3FromLines();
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
