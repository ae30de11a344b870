// First bodies of the storyboard PDF's page routines; the routines fill in as they are built.
#include "storyboard/storyboard_pdf_export.h"

// Gives the page, text, picture and layout routines bodies that put nothing on the page and report
// fixed results. The layouts here all end in LayoutRowsFullFrame, which opens one page and returns
// 0. Results handed out through references are set to null, zero or a plain default, except the
// picture sizes, which stay as the caller had them.
void cStoryboard::cExportPDF::DrawCoverText() {}
// A constant height in points although nothing is drawn, so a caller that takes it off mTop still
// leaves the header's room free.
float cStoryboard::cExportPDF::DrawPageHeader() {
    return 29.76378f;
}
void cStoryboard::cExportPDF::DrawFooterText() {}
// A height of 0 lets the header height decide wherever the larger of the two is used.
float cStoryboard::cExportPDF::DrawPageNumber(const char*, int32_t, int32_t) {
    return 0;
}
void cStoryboard::cExportPDF::DrawTexts(cStoryboard::cDrawing*, float, float, float, float, bool, bool) {}
void cStoryboard::cExportPDF::DrawTextBox(float, float, float, float, const cWString&, const cWString&) {}
// Hands the text back without adding any line break, whatever box is given.
cWString cStoryboard::cExportPDF::WrapText(const cWString& text, float, float, float, float, void*, float) {
    return text;
}
cWString cStoryboard::cExportPDF::BreakWord(const cWString& word, int32_t, void*, float) {
    return word;
}
// Zero means that the band takes no height, so what is placed below it starts right under the
// cell's top.
float cStoryboard::cExportPDF::DrawInfoBand(const ClipEntry&, float, float, float, float) {
    return 0;
}
float cStoryboard::cExportPDF::DrawInfoStrip(const ClipEntry&, float, float, float, float) {
    return 0;
}
float cStoryboard::cExportPDF::DrawHiddenBand(const ClipEntry&, float, float, float, float) {
    return 0;
}
float cStoryboard::cExportPDF::DrawHiddenStrip(const ClipEntry&, float, float, float, float) {
    return 0;
}
// Width and height are not written, so a caller may read them only after a true result.
bool cStoryboard::cExportPDF::RenderFullFrameJpeg(const ClipEntry&, void*& image, float&, float&) {
    image = nullptr;
    return false;
}
bool cStoryboard::cExportPDF::RenderCameraViewJpeg(const ClipEntry&, void*& image, float&, float&) {
    image = nullptr;
    return false;
}
// Zero width tells the caller that no picture takes up room.
float cStoryboard::cExportPDF::DrawFullFrameImage(const ClipEntry&, float, float, float, float) {
    return 0;
}
float cStoryboard::cExportPDF::DrawCameraViewImage(const ClipEntry&, float, float, float, float) {
    return 0;
}
float cStoryboard::cExportPDF::DrawCameraPathImage(const ClipEntry&, float, float, float, float, int32_t) {
    return 0;
}
void cStoryboard::cExportPDF::DrawCellFullFrame(const ClipEntry&, float, float, float, float) {}
void cStoryboard::cExportPDF::DrawCellCameraView(const ClipEntry&, float, float, float, float) {}
// The other layouts in this group call this one, so a change here changes them all.
int32_t cStoryboard::cExportPDF::LayoutRowsFullFrame() {
    NewPage();
    return 0;
}
int32_t cStoryboard::cExportPDF::LayoutRowsVariable() {
    return LayoutRowsFullFrame();
}
int32_t cStoryboard::cExportPDF::LayoutRowsCameraPath() {
    return LayoutRowsFullFrame();
}
int32_t cStoryboard::cExportPDF::LayoutRowsCameraView() {
    return LayoutRowsFullFrame();
}
int32_t cStoryboard::cExportPDF::LayoutCellsFullFrame() {
    return LayoutRowsFullFrame();
}
int32_t cStoryboard::cExportPDF::LayoutCellsVariable() {
    return LayoutRowsFullFrame();
}
int32_t cStoryboard::cExportPDF::LayoutCellsCameraPath() {
    return LayoutRowsFullFrame();
}
int32_t cStoryboard::cExportPDF::LayoutCellsCameraView() {
    return LayoutRowsFullFrame();
}
// One unit of kind 0 for any clip; the span is never 0, so no clip is dropped, not even a hidden
// one.
void cStoryboard::cExportPDF::ChooseRowLayout(cStoryboard::cDrawing*, int32_t& span, int32_t& kind, float, float) {
    span = 1;
    kind = 0;
}
void cStoryboard::cExportPDF::ChooseCellLayout(cStoryboard::cDrawing*, int32_t& span, int32_t& kind, float, float) {
    span = 1;
    kind = 0;
}
// An empty box at the origin: width and height both come out as 0.
void cStoryboard::cExportPDF::FindSmallestCameraFrame(cStoryboard::cDrawing*, double& minX, double& minY,
                                                      double& maxX, double& maxY) {
    minX = minY = maxX = maxY = 0;
}
// The handle is cleared along with the false result, so no stale image can be drawn.
bool cStoryboard::cExportPDF::EmbedJpeg(const cRGBABlock&, void*& pdfImage) {
    pdfImage = nullptr;
    return false;
}
void cStoryboard::cExportPDF::ShowText(float, float, float, const cWString&) {}
float cStoryboard::cExportPDF::TextWidth(float, const cWString&) {
    return 0;
}
// No shift for any clip.
int32_t cStoryboard::cExportPDF::FrameOffset(cStoryboard::cDrawing*) const {
    return 0;
}
