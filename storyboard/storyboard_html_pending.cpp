// Parts of the HTML export pages that are not built yet: each answers as a page without that part would (no
// writers, empty texts, nothing drawn). They leave this file as they are built in their own files.
#include "storyboard/storyboard_html_export.h"

cPointerArray cStoryboard::cExportHTMLIndex::CreateStyleSheetWriters() {
    return cPointerArray();
}
cPointerArray cStoryboard::cExportHTMLIndex::CreateScriptWriters() {
    return cPointerArray();
}
cPointerArray cStoryboard::cExportHTMLSingle::CreateStyleSheetWriters() {
    return cPointerArray();
}
cPointerArray cStoryboard::cExportHTMLSingle::CreateScriptWriters() {
    return cPointerArray();
}

int32_t cStoryboard::cExportHTMLSingle::WritePage() {
    return cExportHTML::WritePage();
}
cWString cStoryboard::cExportHTMLSingle::MakeDefaultStyleName() const {
    return cWString();
}
void cStoryboard::cExportHTMLSingle::BuildDescription() {}
int32_t cStoryboard::cExportHTMLSingle::BuildHeader() {
    return 0;
}
int32_t cStoryboard::cExportHTMLSingle::BuildContent() {
    return 0;
}
int32_t cStoryboard::cExportHTMLSingle::BuildScene(cShot* /*shot*/) {
    return 0;
}
int32_t cStoryboard::cExportHTMLSingle::BuildClip(cDrawing* /*clip*/) {
    return 0;
}
int32_t cStoryboard::cExportHTMLSingle::BuildPreview(cDrawing* /*clip*/) {
    return 0;
}
cWString cStoryboard::cExportHTMLSingle::GetSceneClass(cShot* /*shot*/) const {
    return cWString();
}
cWString cStoryboard::cExportHTMLSingle::GetClipClass(cDrawing* /*clip*/) const {
    return cWString();
}
cWString cStoryboard::cExportHTMLSingle::GetClipInnerLayoutClass(cDrawing* /*clip*/) const {
    return cWString();
}

void cStoryboard::cExportHTMLSingle::FitRegion(int32_t x, int32_t y, int32_t width, int32_t height,
                                               double /*pixelAspectRatio*/, int32_t /*boxWidth*/, int32_t /*boxHeight*/,
                                               int32_t& outX, int32_t& outY, int32_t& outWidth,
                                               int32_t& outHeight) const {
    outX = x;
    outY = y;
    outWidth = width;
    outHeight = height;
}

void cStoryboard::cExportHTMLSingle::DrawClipFrame(cDrawing* /*clip*/, cRGBABlock* /*frame*/, int32_t /*x*/,
                                                   int32_t /*y*/, int32_t /*width*/, int32_t /*height*/,
                                                   double /*pixelAspectRatio*/, cRGBABlock* /*preview*/) const {}

void cStoryboard::cExportHTMLSingle::DrawCameraOverlay(cDrawing* /*clip*/, int32_t /*x*/, int32_t /*y*/,
                                                       int32_t /*width*/, int32_t /*height*/,
                                                       cRGBABlock* /*preview*/) const {}

int32_t cStoryboard::cExportHTMLSingle::WriteClipImages(cDrawing* /*clip*/, const cFilePath& /*path*/) {
    return 0;
}
