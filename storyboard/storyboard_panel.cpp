#include "storyboard/storyboard_panel.h"

#include "storyboard/storyboard_view.h"

namespace {
cPanelStoryboard gPanel;
int32_t gViewKind = 0;
} // namespace

cPanelStoryboard::~cPanelStoryboard() = default;

cPanelStoryboard* GetStoryboardPanel() { return &gPanel; }
void AttachStoryboardPanel(cPanelStoryboard* panel, cAIRequester* window) { panel->mWindow = window; }
int32_t RefreshStoryboardPanel(bool now) {
    if (!now)
        gPanel.mRefreshPending = true;
    return 0;
}
int32_t BuildStoryboardPanel(cPanelStoryboard* panel, cAIRequester* window) {
    (void)panel;
    (void)window;
    return 0;
}
void BuildStoryboardViewArea(cPanelStoryboard* panel, cAIRequester* window) {
    (void)panel;
    (void)window;
}
void BuildStoryboardToolbox(cPanelStoryboard* panel, cAIRequester* toolbox) {
    (void)panel;
    (void)toolbox;
}
void StoryboardPanelIdle(void* panel) { (void)panel; }
int64_t StoryboardPanelCallback(cAIRequester* window, uint32_t code, void* data) {
    (void)window;
    (void)code;
    (void)data;
    return 1;
}
int64_t StoryboardToolboxCallback(cAIRequester* window, uint32_t code, void* data) {
    (void)window;
    (void)code;
    (void)data;
    return 1;
}
int32_t GetStoryboardViewKind() { return gViewKind; }
void SetStoryboardViewKind(int32_t kind) { gViewKind = kind; }
cPanelStoryboardView* GetCurrentStoryboardView() {
    switch (GetStoryboardViewKind()) {
    case 0:
        return GetStoryboardThumbnailsView();
    case 1:
        return GetStoryboardRowView();
    case 2:
        return GetStoryboardColumnView();
    case 3:
        return GetStoryboardTimelineView();
    default:
        return nullptr;
    }
}
double GetStoryboardViewZoom() {
    cPanelStoryboardView* view = GetCurrentStoryboardView();
    return (view != nullptr ? view : GetStoryboardThumbnailsView())->GetZoom();
}
void SetStoryboardViewZoom(double zoom) {
    cPanelStoryboardView* view = GetCurrentStoryboardView();
    (view != nullptr ? view : GetStoryboardThumbnailsView())->SetZoom(zoom);
}
void BeginStoryboardViewZoom() {}
void EndStoryboardViewZoom() {}
void SetStoryboardPanelFrame(int32_t frame) { (void)frame; }
bool StoryboardPanelStepUp(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return false;
}
bool StoryboardPanelStepDown(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return false;
}
bool StoryboardPanelStepLeft(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return false;
}
bool StoryboardPanelStepRight(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return false;
}
