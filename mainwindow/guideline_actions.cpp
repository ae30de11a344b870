#include "mainwindow/guideline_actions.h"

#include "document/multi_project.h"
#include "guidelines/guideline.h"
#include "guidelines/guidelines.h"

namespace nGuidelineActions {
namespace {

template <typename tOperation> void OnCurrentList(tOperation operation) {
    if (cGuidelines* list = GetCurrentGuidelines(); list != nullptr)
        operation(*list);
}

} // namespace

void AddGrid() {
    AddGuideline(GetCurrentProject(), kGuidelineGrid);
}

void AddMarks() {
    AddGuideline(GetCurrentProject(), kGuidelineMarks);
}

void RemoveAll() {
    OnCurrentList([](cGuidelines& list) { list.RemoveAll(kGuidelineAllKinds); });
}

void GlobalVisibleOn() {
    OnCurrentList([](cGuidelines& list) { list.SetGlobalVisible(true); });
}

void GlobalVisibleOff() {
    OnCurrentList([](cGuidelines& list) { list.SetGlobalVisible(false); });
}

void GlobalVisibleToggle() {
    OnCurrentList([](cGuidelines& list) { list.ToggleGlobalVisible(); });
}

void VisibleAll() {
    OnCurrentList([](cGuidelines& list) { list.VisibleAll(kGuidelineAllKinds); });
}

void InvisibleAll() {
    OnCurrentList([](cGuidelines& list) { list.InvisibleAll(kGuidelineAllKinds); });
}

void ToggleVisible() {
    OnCurrentList([](cGuidelines& list) { list.ToggleVisibleAll(kGuidelineAllKinds); });
}

void GlobalSnapOn() {
    OnCurrentList([](cGuidelines& list) { list.SetGlobalSnap(true); });
}

void GlobalSnapOff() {
    OnCurrentList([](cGuidelines& list) { list.SetGlobalSnap(false); });
}

void GlobalSnapToggle() {
    OnCurrentList([](cGuidelines& list) { list.ToggleGlobalSnap(); });
}

void SnapAll() {
    OnCurrentList([](cGuidelines& list) { list.SnapAll(kGuidelineAllKinds); });
}

void UnsnapAll() {
    OnCurrentList([](cGuidelines& list) { list.UnsnapAll(kGuidelineAllKinds); });
}

void ToggleSnap() {
    OnCurrentList([](cGuidelines& list) { list.ToggleSnapAll(kGuidelineAllKinds); });
}

void CollapseAll() {
    OnCurrentList([](cGuidelines& list) { list.CollapseAll(kGuidelineAllKinds); });
}

void UncollapseAll() {
    OnCurrentList([](cGuidelines& list) { list.UncollapseAll(kGuidelineAllKinds); });
}

void ToggleCollapse() {
    OnCurrentList([](cGuidelines& list) { list.ToggleCollapseAll(kGuidelineAllKinds); });
}

void AssistNext() {
    OnCurrentList([](cGuidelines& list) { list.AssistNext(kGuidelineAllKinds); });
}

void AssistPrevious() {
    OnCurrentList([](cGuidelines& list) { list.AssistPrevious(kGuidelineAllKinds); });
}

} // namespace nGuidelineActions
