#include "storyboard/storyboard_pane.h"

cPanelStoryboardDrawing::cPanelStoryboardDrawing(cPanelStoryboardView* view, cStoryboard::cDrawing* drawing)
    : mView(view), mDrawing(drawing) {}

cPanelStoryboardDrawing::~cPanelStoryboardDrawing() = default;

void cPanelStoryboardDrawing::SetHighlight(bool on) { (void)on; }
void cPanelStoryboardDrawing::CreateWindow(const cIntRect& rect) { (void)rect; }
void cPanelStoryboardDrawing::RefreshThumbnail() { mThumbnailPending = 0; }
int64_t cPanelStoryboardDrawing::HandleEvent(cAIRequester* window, uint32_t code, void* event) {
    (void)window;
    (void)code;
    (void)event;
    return 0;
}
void cPanelStoryboardDrawing::BuildHeader(const cIntRect& rect) { (void)rect; }
void cPanelStoryboardDrawing::BuildTexts(const cIntRect& rect, bool horizontal) {
    (void)rect;
    (void)horizontal;
}
void cPanelStoryboardDrawing::BuildDialogBox(const cIntRect& rect) { (void)rect; }
void cPanelStoryboardDrawing::BuildActionBox(const cIntRect& rect) { (void)rect; }
void cPanelStoryboardDrawing::BuildNoteBox(const cIntRect& rect) { (void)rect; }
void cPanelStoryboardDrawing::BuildShotStartMarks(bool horizontal) { (void)horizontal; }
void cPanelStoryboardDrawing::BuildShotEndMarks(bool horizontal) { (void)horizontal; }
cWString cPanelStoryboardDrawing::GetPositionText(bool longForm) const {
    (void)longForm;
    return cWString();
}
cWString cPanelStoryboardDrawing::GetDurationText() const { return cWString(); }
int64_t cPanelStoryboardDrawing::PaneEventCallback(cAIRequester* window, uint32_t code, void* event) {
    (void)window;
    (void)code;
    (void)event;
    return 1;
}
void cPanelStoryboardDrawing::BuildContextMenu(cAIMenu& menu) { (void)menu; }
void cPanelStoryboardDrawing::RunContextMenuItem(int32_t id) { (void)id; }
void cPanelStoryboardDrawing::ShowContextMenu() {}
uint32_t cPanelStoryboardDrawing::PaneColor(const cStoryboard::cDrawing* drawing) {
    (void)drawing;
    return 0xFF000000u;
}
uint32_t cPanelStoryboardDrawing::ViewBackgroundColor() { return 0xFF000000u; }
cRGBABlock* cPanelStoryboardDrawing::MakeCornerImage(uint32_t paneColor, int32_t kind) {
    (void)paneColor;
    (void)kind;
    return nullptr;
}
void cPanelStoryboardDrawing::DimHiddenThumbnail(cRGBABlock& image) { (void)image; }
void cPanelStoryboardDrawing::LayoutStacked(bool withTexts) { (void)withTexts; }
void cPanelStoryboardDrawing::LayoutSideBySide() {}
int32_t cPanelStoryboardDrawing::ThumbnailWidthUnits() const { return mThumbnailWidth; }
int32_t cPanelStoryboardDrawing::ThumbnailHeightUnits() const { return mThumbnailHeight; }
void cPanelStoryboardDrawing::PlayPreviewFrame() {}
cRGBABlock* cPanelStoryboardDrawing::MakeThumbnailImage() { return nullptr; }
void cPanelStoryboardDrawing::ChooseColor(int32_t id) { (void)id; }
void cPanelStoryboardDrawing::PressTitle() {}
void cPanelStoryboardDrawing::ReleaseTitle(int32_t modifiers) { (void)modifiers; }
void cPanelStoryboardDrawing::ReleasePicture(int32_t modifiers) { (void)modifiers; }
void cPanelStoryboardDrawing::PressPicture(const cAIPointerEvent& event) { (void)event; }
void cPanelStoryboardDrawing::PressEmpty(const cAIPointerEvent& event) { (void)event; }
void cPanelStoryboardDrawing::ToggleHidden() {}
void cPanelStoryboardDrawing::UpdateBackground(uint32_t color) { (void)color; }

cPanelStoryboardDrawingColumn::cPanelStoryboardDrawingColumn(cPanelStoryboardView* view,
                                                             cStoryboard::cDrawing* drawing)
    : cPanelStoryboardDrawing(view, drawing) {}
cPanelStoryboardDrawingColumn::~cPanelStoryboardDrawingColumn() = default;
void cPanelStoryboardDrawingColumn::Layout() {}

cPanelStoryboardDrawingRow::cPanelStoryboardDrawingRow(cPanelStoryboardView* view, cStoryboard::cDrawing* drawing)
    : cPanelStoryboardDrawing(view, drawing) {}
cPanelStoryboardDrawingRow::~cPanelStoryboardDrawingRow() = default;
void cPanelStoryboardDrawingRow::Layout() {}

cPanelStoryboardDrawingThumbnail::cPanelStoryboardDrawingThumbnail(cPanelStoryboardView* view,
                                                                   cStoryboard::cDrawing* drawing)
    : cPanelStoryboardDrawing(view, drawing) {}
cPanelStoryboardDrawingThumbnail::~cPanelStoryboardDrawingThumbnail() = default;
void cPanelStoryboardDrawingThumbnail::Layout() {}
