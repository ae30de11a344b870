#include "storyboard/storyboard_view.h"

cPanelStoryboardView::~cPanelStoryboardView() = default;

bool cPanelStoryboardView::StepUp(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return SelectPreviousDrawing();
}
bool cPanelStoryboardView::StepDown(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return SelectNextDrawing();
}
bool cPanelStoryboardView::StepLeft(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return SelectPreviousDrawing();
}
bool cPanelStoryboardView::StepRight(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return SelectNextDrawing();
}

void cPanelStoryboardView::AttachStoryboardView(cPanelStoryboardView* view, cAIRequester* window,
                                                cStoryboard* document) {
    view->mWindow = window;
    view->mDocument = document;
}
void cPanelStoryboardView::TrackCurrentDrawing() {}
void cPanelStoryboardView::ResetTracking() {}
bool cPanelStoryboardView::SelectPreviousDrawing() { return true; }
bool cPanelStoryboardView::SelectNextDrawing() { return true; }
int64_t cPanelStoryboardView::ViewEventCallback(cAIRequester* window, uint32_t code, void* data) {
    (void)window;
    (void)code;
    (void)data;
    return 1;
}
void cPanelStoryboardView::ForgetWindow(cAIRequester* window) {
    if (window == mWindow)
        mWindow = nullptr;
}

namespace {
double gThumbnailsZoom = 0.5;
double gRowZoom = 0.5;
double gColumnZoom = 0.5;
} // namespace

void cPanelStoryboardViewSpatial::DragPane(cPanelStoryboardDrawing* pane, bool ctrlHeld, bool drop) {
    (void)pane;
    (void)ctrlHeld;
    (void)drop;
}
void cPanelStoryboardViewSpatial::SetZoom(double zoom) { mZoom = zoom < 0.2 ? 0.2 : (zoom > 1.0 ? 1.0 : zoom); }
double cPanelStoryboardViewSpatial::GetZoom() { return mZoom; }
void cPanelStoryboardViewSpatial::BeginPanDrag(const cPenEvent* pen) { (void)pen; }
void cPanelStoryboardViewSpatial::PanDrag(const cPenEvent* pen) { (void)pen; }
void cPanelStoryboardViewSpatial::ScrollWheel(const cPenEvent* pen, int32_t horizontalSteps, int32_t verticalSteps) {
    (void)pen;
    (void)horizontalSteps;
    ScrollTo(mOffset - verticalSteps * 50);
}
bool cPanelStoryboardViewSpatial::RevealDrawing(cStoryboard::cDrawing* clip, int32_t frame) {
    (void)clip;
    (void)frame;
    return false;
}
void cPanelStoryboardViewSpatial::Relayout() {}
int32_t cPanelStoryboardViewSpatial::HandleEvent(cAIRequester* window, uint32_t code, void* event) {
    (void)window;
    (void)code;
    (void)event;
    return 1;
}
void cPanelStoryboardViewSpatial::LayoutPanes(cStoryboard::cDrawing* reveal) { (void)reveal; }
void cPanelStoryboardViewSpatial::ScrollPanes(int32_t delta) { (void)delta; }
void cPanelStoryboardViewSpatial::ScrollTo(int32_t offset) { mOffset = offset; }
void cPanelStoryboardViewSpatial::SlidePanes(cAIRequester* dragged) { (void)dragged; }
cPanelStoryboardDrawing* cPanelStoryboardViewSpatial::MakePane(cStoryboard::cDrawing* clip) {
    (void)clip;
    return nullptr;
}
void cPanelStoryboardViewSpatial::AreaSize(int32_t* width, int32_t* height) const {
    *width = 0;
    *height = 0;
}
int32_t cPanelStoryboardViewSpatial::VisibleExtent() const { return 0; }
int32_t cPanelStoryboardViewSpatial::PlacePanes(cPlace* places, int32_t areaWidth, int32_t areaHeight) const {
    (void)places;
    (void)areaWidth;
    (void)areaHeight;
    return 0;
}

cPanelStoryboardViewThumbnails::cPanelStoryboardViewThumbnails() : cPanelStoryboardViewSpatial(0, gThumbnailsZoom) {}
cPanelStoryboardViewThumbnails::~cPanelStoryboardViewThumbnails() = default;
cPanelStoryboardViewRow::cPanelStoryboardViewRow() : cPanelStoryboardViewSpatial(1, gRowZoom) {}
cPanelStoryboardViewRow::~cPanelStoryboardViewRow() = default;
cPanelStoryboardViewColumn::cPanelStoryboardViewColumn() : cPanelStoryboardViewSpatial(2, gColumnZoom) {}
cPanelStoryboardViewColumn::~cPanelStoryboardViewColumn() = default;

cPanelStoryboardView* GetStoryboardThumbnailsView() {
    static cPanelStoryboardViewThumbnails view;
    return &view;
}
cPanelStoryboardView* GetStoryboardRowView() {
    static cPanelStoryboardViewRow view;
    return &view;
}
cPanelStoryboardView* GetStoryboardColumnView() {
    static cPanelStoryboardViewColumn view;
    return &view;
}
