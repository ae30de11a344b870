#include "mainwindow/guideline_actions.h"

#include "document/multi_project.h"
#include "guidelines/guideline.h"
#include "guidelines/guideline_kinds.h"
#include "guidelines/guidelines.h"
#include "shell/input_queue.h"
#include "tools/shapes/callback_tool.h"

namespace nGuidelineActions {
namespace {

template <typename tOperation> void OnCurrentList(tOperation operation) {
    if (cGuidelines* list = GetCurrentGuidelines(); list != nullptr)
        operation(*list);
}

// The placing run of a guideline placed on the canvas: the list's pending guideline follows the pointer (the pointer
// routing moves it), each press, drag and release of the first button goes to it, and once it is placed it goes to the
// top of the list and the run ends. The second button, or any other end of the run, drops an unfinished guideline.
bool gPlacingPressed = false;

void RedrawPlacing(cGuidelines& list) {
    list.SetRedrawRequested(true);
}

void PlacingAction(cShape* shape, cPenEvent& event) {
    (void)shape;
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr || list->GetPending() == nullptr) {
        EndCallbackTool();
        return;
    }
    if ((event.buttons & 2u) != 0) {
        EndCallbackTool();
        return;
    }
    const cPoint2D at(event.x, event.y);
    const bool pressed = (event.buttons & 1u) != 0;
    if (pressed && !gPlacingPressed) {
        gPlacingPressed = true;
        list->PendingDragBegin(at);
    } else if (pressed) {
        list->PendingDrag(at);
    } else if (gPlacingPressed) {
        gPlacingPressed = false;
        list->PendingDragEnd(at);
        if (list->GetPending()->IsPlaced()) {
            list->CommitPending();
            RedrawPlacing(*list);
            EndCallbackTool();
            return;
        }
    } else {
        list->PendingPenMove(at);
    }
    RedrawPlacing(*list);
}

void PlacingEnd(cShape* shape) {
    (void)shape;
    gPlacingPressed = false;
    if (cGuidelines* list = GetCurrentGuidelines(); list != nullptr && list->GetPending() != nullptr) {
        // Placed guidelines go to the list; an unfinished one is dropped.
        list->CommitPending();
        RedrawPlacing(*list);
    }
}

void PlaceGuideline(int32_t kind) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr)
        return;
    cGuideline* guideline = CreateGuideline(kind, list->GetProject());
    if (guideline == nullptr)
        return;
    list->SetPending(guideline);
    gPlacingPressed = false;
    if (!StartCallbackTool(PlacingAction, PlacingEnd))
        list->SetPending(nullptr);
}

} // namespace

void AddVanishPoint1() {
    PlaceGuideline(kGuidelineVanishPoint1);
}

void AddVanishPoint2() {
    PlaceGuideline(kGuidelineVanishPoint2);
}

void AddVanishPoint3() {
    PlaceGuideline(kGuidelineVanishPoint3);
}

void AddVanishPoint1FromLines() {
    PlaceGuideline(kGuidelineVanishPoint1FromLines);
}

void AddVanishPoint2FromLines() {
    PlaceGuideline(kGuidelineVanishPoint2FromLines);
}

void AddVanishPoint3FromLines() {
    PlaceGuideline(kGuidelineVanishPoint3FromLines);
}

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
