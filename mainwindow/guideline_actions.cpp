#include "mainwindow/guideline_actions.h"

#include "document/multi_project.h"
#include "guidelines/guideline.h"
#include "guidelines/guideline_image.h"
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
void (*gRunListener)() = nullptr;

void TellRunListener() {
    if (gRunListener != nullptr)
        gRunListener();
}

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
    if (!gPlacingPressed) {
        // The press itself moves the guideline first: its motion may have come with it.
        list->PendingPenMove(at);
        list->HighlightPending();
        if (pressed) {
            gPlacingPressed = true;
            list->PendingDragBegin(at);
        }
    } else if (pressed) {
        list->PendingDrag(at);
    } else {
        gPlacingPressed = false;
        list->PendingDragEnd(at);
    }
    if (list->GetPending()->IsPlaced()) {
        list->CommitPending();
        RedrawPlacing(*list);
        EndCallbackTool();
        return;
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
    TellRunListener();
}

// The editing run: moves without a button reach every guideline, a press picks the guideline under the pen (the
// last one whose handle is near) and the drag moves its handle; the second button ends the run.
bool gEditPressed = false;

void EditAction(cShape* shape, cPenEvent& event) {
    (void)shape;
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr || (event.buttons & 2u) != 0) {
        EndCallbackTool();
        return;
    }
    const cPoint2D at(event.x, event.y);
    const bool pressed = (event.buttons & 1u) != 0;
    if (!gEditPressed) {
        // The guideline under the pen is the highlighted one; a press starts dragging its handle.
        list->PenMoveAll(at);
        list->SetEdited(list->PickGuideline(at));
        if (pressed && list->GetEdited() != nullptr) {
            gEditPressed = true;
            list->EditedDragBegin(at);
        }
    } else if (pressed) {
        list->EditedDrag(at);
    } else {
        gEditPressed = false;
        list->EditedDragEnd(at);
        list->SetChanged(true);
    }
    list->SetRedrawRequested(true);
}

void EditEnd(cShape* shape) {
    (void)shape;
    gEditPressed = false;
    if (cGuidelines* list = GetCurrentGuidelines(); list != nullptr) {
        list->EndEditAll();
        list->SetRedrawRequested(true);
    }
    TellRunListener();
}

} // namespace

void AddKind(int32_t kind) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr)
        return;
    cGuideline* guideline = CreateGuideline(kind, list->GetProject());
    if (guideline == nullptr)
        return;
    if (guideline->IsPlaced()) {
        list->Insert(0, guideline);
        list->SetChanged(true);
        return;
    }
    // A picture is chosen before it is placed; a cancelled choice adds nothing.
    if (auto* image = dynamic_cast<cGuidelineImage*>(guideline); image != nullptr && !image->ChooseSource()) {
        delete guideline;
        return;
    }
    // A run going on gives way (an unfinished guideline of a placing run is dropped).
    if (GetCallbackToolData() != nullptr)
        EndCallbackTool();
    list->SetPending(guideline);
    list->HighlightPending();
    gPlacingPressed = false;
    if (!StartCallbackTool(PlacingAction, PlacingEnd))
        list->SetPending(nullptr);
    TellRunListener();
}

void ToggleEdit() {
    // Any run going on ends: pressing the button while placing drops an unfinished guideline.
    if (GetCallbackToolData() == EditAction || GetCallbackToolData() == PlacingAction) {
        EndCallbackTool();
        return;
    }
    if (GetCurrentGuidelines() == nullptr)
        return;
    gEditPressed = false;
    StartCallbackTool(EditAction, EditEnd);
    TellRunListener();
}

bool IsEditing() {
    return GetCallbackToolData() == EditAction;
}

bool IsPlacing() {
    return GetCallbackToolData() == PlacingAction;
}

void SetRunListener(void (*listener)()) {
    gRunListener = listener;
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
