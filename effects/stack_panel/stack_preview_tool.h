#pragma once
// The canvas side of the effect-stack preview. While the preview is on, the canvas tool "fxstack" is the current
// paint target: its pointer events go first to the split line (the boundary between the unfiltered and the filtered
// part of the preview; dragged in split modes 1 to 4), otherwise to the current on-canvas context: the selected
// filter's own (cFilter::CreateHudContext), or a context an editor pushed over it for a moment (a colour pick, a
// point, a sequence source). Switching the preview off, or choosing another tool, removes the tool; the shape used
// before comes back. The tool record itself belongs to the tool framework, which the program connects here with
// SetPreviewToolTarget. User-interface thread only.
//
// How an editor asks for the canvas while the preview is on:
//   - make a cMetaContext (meta_context.h) whose OnMouseEvent takes the pointer and whose Draw shows its marks;
//   - PushCanvasContext(context): the preview goes on (the tool with it) and the context is current until it is
//     popped, replaced by a further push (its Replace, then it is deleted), or the tool leaves (its OnToolLeave);
//   - PopCanvasContext(context) when done: the filter's own context is current again; the context is deleted.
// The colour editors' canvas pick goes this way through the host PreviewPickHost (installed with
// InstallPreviewCanvasHosts).
#include <cstdint>

#include "effects/stack_panel/editor_color.h"
#include "effects/manipulators/meta_context.h"
#include "foundation/geometry.h"

class cHudContext;
class cRGBABlock;
struct cPenEvent;

namespace nFilterStack {

// ---- Split line -----------------------------------------------------------------------------------------------------

// The split modes and positions are the panel's (cStackGUI::SplitMode, SplitX, SplitY; the render's split is
// CopySplitOriginal of stack_panel.h).

// Split-line interaction states.
inline constexpr int32_t kSplitIdle = 0;
inline constexpr int32_t kSplitDragging = 1;
inline constexpr int32_t kSplitPressForHud = 2;
// The line is hovered when the pointer, outside the image, comes within this many screen pixels of its ends.
inline constexpr double kSplitHoverPixels = 8.0;
// Line colours (0xAARRGGBB).
inline constexpr uint32_t kSplitLineColor = 0xFFFF0000u;
inline constexpr uint32_t kSplitLineHoverColor = 0xFFFFFF00u;

// ---- The tool -------------------------------------------------------------------------------------------------------

// What the preview needs of the tool framework, installed by the program: making the "fxstack" record the paint
// target and taking it away again (its Deactivate then runs, which calls LeaveTool).
struct cPreviewToolTarget {
    bool (*activate)() = nullptr;
    void (*remove)() = nullptr;
};
void SetPreviewToolTarget(const cPreviewToolTarget& target);

// The preview's canvas tool: the split line, the on-canvas contexts and the hooks of the "fxstack" record, in the
// record's order.
class cStackPreviewTool {
public:
    // Hook 1: the split line first (modes 1 to 4), the context unless the line is hovered or dragged. The overlay
    // maps image to screen pixels (the clip); width and height are the image's.
    void PointerEvent(cPenEvent& event, cHudContext& overlay, int32_t width, int32_t height);
    // Hook 2: the selected row's manipulators followed.
    void Idle();
    // Hook 3.
    void HideFeedback();
    // Hook 4: the rectangle is rendered again.
    void RefreshArea(int32_t x, int32_t y, int32_t width, int32_t height);
    // Hook 5: the split line, then the context's marks unless the panel hides the manipulators.
    void DrawFeedback(cHudContext& overlay, int32_t width, int32_t height);
    // Hook 6: the tool leaves: the preview goes off.
    void LeaveTool();
    // Hook 7: the preview is rendered.
    void Activate();
    // Hook 8: a changed stack is recorded.
    void Suspend();
    // Hooks 10 to 13.
    void Abort();
    bool Apply();
    bool Undo();
    bool Redo();

    // The number of the current context's on-canvas objects (0 without one).
    int32_t ObjectCount() const;

    // The current context, owned: the selected filter's, or a pushed one over it.
    cMetaContext* Context() const { return mContext; }
    // Makes the context the filter context (the old one detached and deleted; a pushed one is cancelled first).
    void SetContext(cMetaContext* context);
    // Pushes an editor's context over the filter context (one level: a further push replaces the pushed one).
    void PushContext(cMetaContext* context);
    // Takes the pushed context away (deleting it) when it is the current one; false otherwise.
    bool PopContext(cMetaContext* context);
    bool HasPushedContext() const { return mSetAside != nullptr || mPushedOnly != 0; }
    // Every context goes (a pushed one cancelled): their filters are about to be deleted.
    void DropContexts() { DeleteContexts(); }

    int32_t SplitState() const { return mSplitState; }
    bool IsSplitHovered() const { return mHover != 0; }
    // Called by the preview switch: the tool is made the paint target (on) or removed (off).
    void PreviewSwitched(bool on);
    bool IsInstalled() const { return mInstalled != 0; }

private:
    void SplitEvent(cPenEvent& event, cHudContext& overlay, int32_t width, int32_t height, bool* forward);
    // The current context hears that the tool leaves (toolLeaves) or, when pushed, that it is cancelled.
    void DeleteContexts(bool toolLeaves = false);
    // Contexts whose filter left the stack are dropped.
    void DropStaleContexts();
    // While the preview is on, the filter context belongs to the panel's selected row: a newly selected filter's
    // context is made (cFilter::CreateHudContext).
    void FollowSelectedRow();

    cMetaContext* mContext = nullptr;  // current
    cMetaContext* mSetAside = nullptr; // the filter context while a pushed one is current
    cFilter* mHudFilter = nullptr;     // the filter whose context was asked for last
    uint8_t mPushedOnly = 0;           // a pushed context is current with no filter context set aside
    int32_t mSplitState = kSplitIdle;
    double mLastX = 0.0;
    double mLastY = 0.0;
    double mPressX = 0.0; // where the pointer pressed on the filter's context
    double mPressY = 0.0;
    uint8_t mHover = 0;
    uint8_t mInstalled = 0;
    uint8_t mLeaving = 0;
};

// The one preview tool of the program.
cStackPreviewTool& PreviewTool();

// ---- The preview's render ------------------------------------------------------------------------------------------

// What the preview's render needs of the tools, installed with the tool (empty slots do nothing): the tool lock
// held around the render, so that no tool paints into the images meanwhile; and what a paint stroke's end does to
// the image, done to the render against its unfiltered source (the layer's stroke options, the stencil's protected
// pixels).
struct cPreviewRenderHooks {
    void (*lock)() = nullptr;
    void (*unlock)() = nullptr;
    void (*finish)(const cRGBABlock& source, cRGBABlock& result) = nullptr;
};
void SetPreviewRenderHooks(const cPreviewRenderHooks& hooks);
void LockForPreviewRender();
void UnlockAfterPreviewRender();
void FinishPreviewRender(const cRGBABlock& source, cRGBABlock& result);

// ---- Editors' way to the canvas -------------------------------------------------------------------------------------

// Switches the preview on (the panel must exist) and makes the context current over the filter's own; the tool owns
// it from now on. False, the context deleted, when there is no panel.
bool PushCanvasContext(cMetaContext* context);
// Ends a pushed context (deleting it) when it is current.
void PopCanvasContext(cMetaContext* context);

// The colour editors' canvas pick host: push routes the canvas to the picker while the preview is on, pop ends it,
// rerender renders the preview again.
cPickerContextHost PreviewPickHost();
// Installs PreviewPickHost as the colour editors' host; the reverse removes it.
void InstallPreviewCanvasHosts();
void UninstallPreviewCanvasHosts();

} // namespace nFilterStack
