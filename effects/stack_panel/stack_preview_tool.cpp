/*
 * Feeds the canvas's pointer, draw and idle calls to the split line and to the current on-canvas
 * context. These three calls first drop contexts whose filter left the stack, then follow the
 * panel's selected row, so what they use next fits the stack. The tool owns two slots: the current
 * context, and the filter's context waiting aside while an editor's is pushed over it. The preview
 * switch and the tool's leaving each trigger the other, and two flags, mInstalled and mLeaving,
 * stop that from going round. Split mode and position are read from the panel model each time, not
 * kept here.
 */
#include "effects/stack_panel/stack_preview_tool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/multi_project.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

cPreviewToolTarget gTarget;
cPreviewRenderHooks gRenderHooks;

// The panel's split mode (none without a panel).
int32_t SplitMode() {
    const cStackGUI* model = cStackGUI::Current();
    return model != nullptr ? model->SplitMode() : cStackGUI::kSplitNone;
}

// A range test, so it relies on the four line modes having consecutive values from
// kSplitOriginalLeft to kSplitOriginalAbove.
bool IsLineMode(int32_t mode) {
    return mode >= cStackGUI::kSplitOriginalLeft && mode <= cStackGUI::kSplitOriginalAbove;
}

bool IsVerticalLine(int32_t mode) {
    return mode == cStackGUI::kSplitOriginalLeft || mode == cStackGUI::kSplitOriginalRight;
}

// The split line's two ends in image coordinates.
void SplitLineEnds(int32_t mode, int32_t width, int32_t height, cPoint2D* a, cPoint2D* b) {
    // The position is a fraction of the image size, with the middle taken when there is no panel.
    // At SplitX 0.5 in a 100 x 50 image a vertical line runs from (50, 0) to (50, 50).
    const cStackGUI* model = cStackGUI::Current();
    if (IsVerticalLine(mode)) {
        const double x = (model != nullptr ? model->SplitX() : 0.5) * width;
        *a = cPoint2D{x, 0.0};
        *b = cPoint2D{x, double(height)};
    } else {
        const double y = (model != nullptr ? model->SplitY() : 0.5) * height;
        *a = cPoint2D{0.0, y};
        *b = cPoint2D{double(width), y};
    }
}

void RedrawClip() {
    if (cMultiProject* clip = GetCurrentProject())
        clip->SetRedrawPending();
}

// The preview is rendered again: by the panel's idle turn when there is a panel, else at once.
void RefreshStackPreview() {
    if (cStackPanel* panel = CurrentStackPanel()) {
        panel->RefreshPreview();
        return;
    }
    if (cStackGUI* model = cStackGUI::Current(); model != nullptr && model->IsPreviewOn())
        if (cMultiProject* clip = GetCurrentProject())
            clip->UpdateAll();
}

// A colour pick's context as the canvas sees it: pointer events go to the picker; taking it away cancels the pick.
// The picker belongs to the editor's pick, which deletes it when the pick ends.
class cPickerCanvasContext : public cMetaContext {
public:
    // The picker must not be null: its filter is read here. Passing that filter on lets
    // DropStaleContexts end the pick when the filter leaves the stack.
    explicit cPickerCanvasContext(cColorPickerMetaContext* picker) : cMetaContext(picker->Filter()), mPicker(picker) {
        SetCursorShape(picker->CursorShape());
    }

    void OnMouseEvent(cPenEvent& event, cHudContext& overlay) override {
        (void)overlay;
        // Other buttons are masked out. This call has to stay the last statement: a release can
        // end the pick, which pops and deletes this context before the call returns.
        mPicker->OnMouseEvent(int32_t(event.buttons & kMetaFirstButton), event.x, event.y);
    }
    void OnToolLeave() override { mPicker->OnToolLeave(); }
    void Replace() override { mPicker->Suspend(); }
    void Cancel() override { mPicker->Cancel(); }

    cColorPickerMetaContext* Picker() const { return mPicker; }

private:
    cColorPickerMetaContext* mPicker;
};

} // namespace

// ---- Split line -----------------------------------------------------------------------------------------------------

// ---- The tool -------------------------------------------------------------------------------------------------------

void SetPreviewToolTarget(const cPreviewToolTarget& target) {
    gTarget = target;
}

cStackPreviewTool& PreviewTool() {
    static cStackPreviewTool tool;
    return tool;
}

// A small state machine. The press decides who gets the whole gesture: the line if it was hovered,
// otherwise the context, even if the pointer later crosses the line. The context gets the event
// unless the line is hovered or dragged.
void cStackPreviewTool::SplitEvent(cPenEvent& event, cHudContext& overlay, int32_t width, int32_t height,
                                   bool* forward) {
    cStackGUI* model = cStackGUI::Current();
    const int32_t mode = SplitMode();
    const bool held = (event.buttons & kMetaFirstButton) != 0;
    const uint8_t hoverBefore = mHover;
    switch (mSplitState) {
    case kSplitIdle:
        // Hover is worked out only while no button is down, so a press uses the result of the last
        // move before it.
        if (!held) {
            mHover = 0;
            // Only outside the image: a press on the image always belongs to the manipulators.
            if (event.x <= 0.0 || event.y <= 0.0 || event.x >= width || event.y >= height) {
                cPoint2D a;
                cPoint2D b;
                SplitLineEnds(mode, width, height, &a, &b);
                const cPoint2D pointer{event.x, event.y};
                const cPoint2D da = overlay.ScreenDelta(pointer, a);
                const cPoint2D db = overlay.ScreenDelta(pointer, b);
                // Only the distance across the line counts. With the line at x = 50 and one screen
                // pixel per image pixel, a pointer at (55, -3) is 5 away and hovers; at (60, -3)
                // it is 10 away and does not.
                const double distance = IsVerticalLine(mode) ? std::min(std::fabs(da.x), std::fabs(db.x))
                                                             : std::min(std::fabs(da.y), std::fabs(db.y));
                mHover = distance < kSplitHoverPixels ? 1 : 0;
            }
        } else {
            mSplitState = mHover != 0 ? kSplitDragging : kSplitPressForHud;
        }
        break;
    case kSplitDragging:
        // Each event adds its own movement since the last one: from x = 43 to 68 in a width of 100
        // adds 0.25. Overshoot past an edge is not remembered, so the line moves again as soon as
        // the pointer turns back. The size tests prevent a division by zero.
        if (held) {
            // The panel clamps the position to 0..1.
            if (model != nullptr && IsVerticalLine(mode) && width > 0)
                model->SetSplitX(model->SplitX() + (event.x - mLastX) / width);
            else if (model != nullptr && !IsVerticalLine(mode) && height > 0)
                model->SetSplitY(model->SplitY() + (event.y - mLastY) / height);
            RefreshStackPreview();
        } else {
            // Hover stays set here, so this release is not forwarded: the context never saw the
            // press that belongs to it. The next move without a button works hover out afresh.
            mSplitState = kSplitIdle;
        }
        break;
    default:
        if (!held)
            mSplitState = kSplitIdle;
        break;
    }
    // The press that starts a drag is stored too, so the first drag step is measured from the
    // press point and the line does not jump.
    if (mSplitState != kSplitPressForHud) {
        mLastX = event.x;
        mLastY = event.y;
    }
    if (hoverBefore != mHover || mSplitState != kSplitIdle)
        RedrawClip();
    *forward = mSplitState != kSplitDragging && mHover == 0;
}

void cStackPreviewTool::DropStaleContexts() {
    cStackGUI* model = cStackGUI::Current();
    cFilterStack* stack = model != nullptr ? model->Stack() : nullptr;
    // A context without a filter counts as in the stack and stays. Filters are compared by address
    // and not read, as one that left may already be deleted. Without a stack, a context that has a
    // filter is stale.
    const auto inStack = [stack](const cMetaContext* context) {
        if (context == nullptr || context->Filter() == nullptr)
            return true;
        for (int32_t i = 0; stack != nullptr && i < stack->FilterCount(); ++i)
            if (stack->FilterAt(i) == context->Filter())
                return true;
        return false;
    };
    if (inStack(mContext) && inStack(mSetAside))
        return;
    // Only the filters that left are forgotten: the others are still told that their context goes.
    for (cMetaContext* context : {mContext, mSetAside})
        if (!inStack(context))
            context->ForgetFilter();
    // Both contexts go even if just one was stale. This also clears mHudFilter, so the
    // FollowSelectedRow that comes next can make a new context for the selected row.
    DeleteContexts();
}

void cStackPreviewTool::FollowSelectedRow() {
    const cStackGUI* model = cStackGUI::Current();
    const cStackPanel* panel = CurrentStackPanel();
    if (model == nullptr || !model->IsPreviewOn() || panel == nullptr)
        return;
    const cFilterGUI* row = panel->SelectedRow();
    cFilter* selected = row != nullptr ? row->Filter() : nullptr;
    // Compares with the filter asked last, not with the current context, so a filter that returned
    // no context is not asked again on every event.
    if (selected == mHudFilter)
        return;
    // Needed for the null case: SetContext takes the filter from the context, and leaves
    // mHudFilter alone when there is none.
    mHudFilter = selected;
    SetContext(selected != nullptr ? selected->CreateHudContext() : nullptr);
}

void cStackPreviewTool::PointerEvent(cPenEvent& event, cHudContext& overlay, int32_t width, int32_t height) {
    // Stale contexts must go first: following the row may detach the old context, which must not
    // reach a filter that is gone.
    DropStaleContexts();
    FollowSelectedRow();
    bool forward = true;
    if (IsLineMode(SplitMode())) {
        SplitEvent(event, overlay, width, height, &forward);
    } else {
        // A change to a mode without a line ends a running drag and clears the hover, which would
        // otherwise hold events back from the context.
        mSplitState = kSplitIdle;
        mHover = 0;
    }
    if (forward && mContext != nullptr) {
        // A handle dragged to another place changed the filter: the stack's history records it at its next turn.
        const int32_t before = MetaPointerState();
        // Read before the event is passed on: the event can end a pick and delete its context, and
        // mContext is then the filter's, which took no part in the gesture.
        const bool own = dynamic_cast<cMetaHudContext*>(mContext) != nullptr;
        mContext->OnMouseEvent(event, overlay);
        if (own && before == kMetaIdle && MetaPointerState() != kMetaIdle) {
            mPressX = event.x;
            // The gesture ends when the pointer state returns to idle. Pressed at x = 30 and
            // released at 40, the change is recorded; released at the press point, it is not.
            mPressY = event.y;
        } else if (own && (before == kMetaDragging || before == kMetaMovingSelection) &&
                   MetaPointerState() == kMetaIdle && (event.x != mPressX || event.y != mPressY)) {
            if (cStackGUI* model = cStackGUI::Current())
                model->Modified();
        }
    }
}

void cStackPreviewTool::Idle() {
    DropStaleContexts();
    FollowSelectedRow();
    if (mContext != nullptr)
        mContext->Idle();
}

void cStackPreviewTool::HideFeedback() {
    if (mContext != nullptr)
        mContext->HideFeedback();
}

void cStackPreviewTool::RefreshArea(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (cStackGUI* model = cStackGUI::Current(); model != nullptr && model->IsPreviewOn())
        RenderStackPreview(x, y, width, height);
    if (mContext != nullptr)
        mContext->RefreshArea(x, y, width, height);
}

void cStackPreviewTool::DrawFeedback(cHudContext& overlay, int32_t width, int32_t height) {
    DropStaleContexts();
    FollowSelectedRow();
    const int32_t mode = SplitMode();
    if (IsLineMode(mode)) {
        const cHudStyle style(mHover != 0 ? kSplitLineHoverColor : kSplitLineColor);
        cPoint2D a;
        cPoint2D b;
        SplitLineEnds(mode, width, height, &a, &b);
        // Handle kinds: 6 and 7 on a vertical line (modes 1, 2), 4 and 5 on a horizontal one (modes 3, 4).
        const int32_t kind = mode == cStackGUI::kSplitOriginalLeft    ? 6
                             : mode == cStackGUI::kSplitOriginalRight ? 7
                             : mode == cStackGUI::kSplitOriginalBelow ? 4
                                                                      : 5;
        overlay.DrawPointHandle(a, kind, style, mHover);
        overlay.DrawPointHandle(b, kind, style, mHover);
        // The line is drawn far past the image on both sides, since outside the image is where it
        // can be grabbed.
        constexpr double kFar = 100000.0;
        if (IsVerticalLine(mode))
            overlay.DrawLine(cPoint2D{a.x, -kFar}, cPoint2D{a.x, kFar}, style);
        else
            overlay.DrawLine(cPoint2D{-kFar, a.y}, cPoint2D{kFar, a.y}, style);
    }
    const cStackGUI* model = cStackGUI::Current();
    // Hiding the manipulators also hides the marks of a pushed context, as that is then the
    // current one.
    if (mContext != nullptr && (model == nullptr || !model->AreManipulatorsHidden()))
        mContext->Draw(overlay);
}

void cStackPreviewTool::LeaveTool() {
    mSplitState = kSplitIdle;
    mHover = 0;
    // Set while PreviewSwitched runs the remove hook. Going on would switch off a preview that is
    // already going off.
    if (mLeaving != 0) {
        // The preview switched off and is taking the tool away.
        return;
    }
    // Another tool was chosen: the preview goes off with the tool.
    mInstalled = 0;
    // Done before the preview goes off, so the context hears OnToolLeave; the later DeleteContexts
    // finds empty slots. With mInstalled already cleared, PreviewSwitched does not try to remove a
    // tool that is leaving by itself.
    DeleteContexts(true);
    if (cStackGUI* model = cStackGUI::Current())
        model->SetPreview(false);
    else
        PreviewSwitched(false);
}

void cStackPreviewTool::Activate() {
    if (mContext != nullptr)
        mContext->Activate();
}

void cStackPreviewTool::Suspend() {
    if (cStackGUI* model = cStackGUI::Current())
        model->Snapshot();
    if (mContext != nullptr)
        mContext->Suspend();
}

void cStackPreviewTool::Abort() {
    if (mContext != nullptr)
        mContext->Abort();
}

bool cStackPreviewTool::Apply() {
    if (mContext != nullptr)
        mContext->Apply();
    return true;
}

// Returns true without a panel as well, so the result does not tell whether anything was undone;
// Redo does the same.
bool cStackPreviewTool::Undo() {
    if (cStackGUI* model = cStackGUI::Current())
        model->Undo();
    return true;
}

bool cStackPreviewTool::Redo() {
    if (cStackGUI* model = cStackGUI::Current())
        model->Redo();
    return true;
}

int32_t cStackPreviewTool::ObjectCount() const {
    return mContext != nullptr ? mContext->ObjectCount() : 0;
}

// Takes ownership of the context; null leaves the filter slot empty.
void cStackPreviewTool::SetContext(cMetaContext* context) {
    if (context != nullptr)
        mHudFilter = context->Filter();
    if (HasPushedContext()) {
        // A pushed context stays on top; the filter's context waits under it.
        if (mSetAside != nullptr && mSetAside != context) {
            mSetAside->Detach(context);
            delete mSetAside;
        }
        mSetAside = context;
        // With nothing set aside, this flag is the one sign that the current context is a pushed
        // one.
        mPushedOnly = context == nullptr ? 1 : 0;
        RedrawClip();
        return;
    }
    if (mContext == context)
        return;
    cMetaContext* old = mContext;
    // The slot is changed before the old context is told, so a call back into the tool finds the
    // new one. The old one is detached and deleted before the new one is attached.
    mContext = context;
    if (old != nullptr) {
        old->Detach(context);
        delete old;
    }
    if (context != nullptr)
        context->Attach();
    RedrawClip();
}

// Takes ownership. The context must not be the one already pushed, which is deleted here.
void cStackPreviewTool::PushContext(cMetaContext* context) {
    if (context == nullptr)
        return;
    if (HasPushedContext()) {
        // One level: the pushed context gives way to the new one, the filter's context stays aside.
        std::unique_ptr<cMetaContext> replaced(mContext);
        // Set before Replace: if the replaced context tries to pop itself from there, PopContext
        // finds another one current and returns false.
        mContext = context;
        if (replaced) {
            replaced->Replace();
            replaced->Detach(context);
        }
    } else {
        // The filter's context is detached but kept alive; PopContext attaches it again.
        mSetAside = mContext;
        mPushedOnly = mSetAside == nullptr ? 1 : 0;
        if (mSetAside != nullptr)
            mSetAside->Detach(context);
        mContext = context;
    }
    context->Attach();
    RedrawClip();
}

bool cStackPreviewTool::PopContext(cMetaContext* context) {
    // The pointer is only compared, so popping a context that was replaced and deleted earlier
    // does nothing.
    if (context == nullptr || !HasPushedContext() || mContext != context)
        return false;
    // Holds the context until the function returns, so it is deleted after the filter's context
    // has been attached again.
    std::unique_ptr<cMetaContext> popped(mContext);
    mContext = mSetAside;
    mSetAside = nullptr;
    mPushedOnly = 0;
    popped->Detach(mContext);
    if (mContext != nullptr)
        mContext->Attach();
    RedrawClip();
    return true;
}

void cStackPreviewTool::DeleteContexts(bool toolLeaves) {
    // Taken out of the slots first: a context's goodbye may reach back here (a pick ending pops itself).
    std::unique_ptr<cMetaContext> current(mContext);
    std::unique_ptr<cMetaContext> aside(mSetAside);
    // Must be read before the slots are cleared, since the answer comes from them.
    const bool pushed = HasPushedContext();
    mContext = nullptr;
    mSetAside = nullptr;
    mPushedOnly = 0;
    mHudFilter = nullptr;
    if (current) {
        // OnToolLeave goes to the current context whether pushed or not; Cancel goes to a pushed
        // one only. Detach follows in each case.
        if (toolLeaves)
            current->OnToolLeave();
        else if (pushed)
            current->Cancel();
        current->Detach(nullptr);
    }
    // This context was already detached when the other was pushed over it, so its Detach has to
    // bear a second call.
    if (aside)
        aside->Detach(nullptr);
    RedrawClip();
}

void cStackPreviewTool::PreviewSwitched(bool on) {
    if (on) {
        // If activation fails, mInstalled stays 0 and the next switch on tries again; the
        // manipulators are followed either way.
        if (mInstalled == 0 && gTarget.activate != nullptr)
            mInstalled = gTarget.activate() ? 1 : 0;
        // The selected filter's manipulators come with the preview (the model shows the preview as on already).
        mHudFilter = nullptr;
        FollowSelectedRow();
        return;
    }
    DeleteContexts();
    mSplitState = kSplitIdle;
    mHover = 0;
    if (mInstalled != 0) {
        // Cleared before the hook runs, because removing the tool calls back into LeaveTool.
        mInstalled = 0;
        if (gTarget.remove != nullptr) {
            mLeaving = 1;
            gTarget.remove();
            mLeaving = 0;
        }
    }
}

// ---- The preview's render ------------------------------------------------------------------------------------------

void SetPreviewRenderHooks(const cPreviewRenderHooks& hooks) {
    gRenderHooks = hooks;
}

void LockForPreviewRender() {
    if (gRenderHooks.lock != nullptr)
        gRenderHooks.lock();
}

void UnlockAfterPreviewRender() {
    if (gRenderHooks.unlock != nullptr)
        gRenderHooks.unlock();
}

// Works on the result in place; without a hook the render stays as it is.
void FinishPreviewRender(const cRGBABlock& source, cRGBABlock& result) {
    if (gRenderHooks.finish != nullptr)
        gRenderHooks.finish(source, result);
}

// ---- Editors' way to the canvas -------------------------------------------------------------------------------------

bool PushCanvasContext(cMetaContext* context) {
    cStackGUI* model = cStackGUI::Current();
    // The context is gone after a false result, so the caller must not touch it again.
    if (model == nullptr) {
        delete context;
        return false;
    }
    // The preview goes on first, because switching it on sets up the selected filter's context,
    // which the pushed one is then laid over.
    model->SetPreview(true);
    PreviewTool().PushContext(context);
    return true;
}

void PopCanvasContext(cMetaContext* context) {
    PreviewTool().PopContext(context);
}

cPickerContextHost PreviewPickHost() {
    cPickerContextHost host;
    host.push = [](cColorPickerMetaContext* picker) {
        // The tool owns this wrapper, not the picker, so deleting the wrapper leaves the picker
        // alive.
        if (picker != nullptr)
            PushCanvasContext(new cPickerCanvasContext(picker));
    };
    host.pop = [](cColorPickerMetaContext* picker) {
        // The caller knows its picker, not the wrapper, so the wrapper is found through the
        // current context. If another context or another pick is current, nothing is popped.
        auto* current = dynamic_cast<cPickerCanvasContext*>(PreviewTool().Context());
        if (current != nullptr && current->Picker() == picker)
            PreviewTool().PopContext(current);
    };
    host.rerender = [] { RefreshStackPreview(); };
    return host;
}

void InstallPreviewCanvasHosts() {
    SetCanvasPickHost(PreviewPickHost());
}

// An empty host replaces the installed one, so its callbacks no longer lead to this tool.
void UninstallPreviewCanvasHosts() {
    SetCanvasPickHost({});
}

} // namespace nFilterStack
