#pragma once
// The guideline actions: adding a grid or marks to the current clip, and switching the visibility, snapping,
// collapsed state and assist of its guidelines, globally and over every guideline. Without a current clip (or a clip
// without a list) each does nothing.

namespace nGuidelineActions {
void AddGrid();
void AddMarks();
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
