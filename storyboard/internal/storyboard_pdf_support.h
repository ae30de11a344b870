#pragma once
// Shared pieces of the storyboard PDF export's source files: result codes, lengths and small helpers.
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "foundation/result_code.h"
#include "foundation/wide_string.h"

class cMultiProject;

namespace nStoryboardPdf {

constexpr int32_t kPdfResultPath = FourCC("path");
constexpr int32_t kPdfResultNew = FourCC("new ");
constexpr int32_t kPdfResultComp = FourCC("comp");
constexpr int32_t kPdfResultUue = FourCC("uue ");
constexpr int32_t kPdfResultSce = FourCC("sce ");
constexpr int32_t kPdfResultBadc = FourCC("badc");
constexpr int32_t kPdfResultSjmp = FourCC("sjmp");
constexpr int32_t kPdfResultWrit = FourCC("writ");

// Lengths in points.
constexpr float kPdfCm0025 = 0.70866144f;
constexpr float kPdfCm005 = 1.4173229f;
constexpr float kPdfCm01 = 2.8346457f;
constexpr float kPdfCm02 = 5.6692915f;
constexpr float kPdfCm03 = 8.503937f;
constexpr float kPdfCm05 = 14.173228f;
constexpr float kPdfCm1 = 28.346457f;
constexpr float kPdfCm105 = 29.76378f;
// 0.1 cm plus a 0.3 pt line.
constexpr float kPdfTextInset = 3.1346457f;

// Localised texts.
constexpr uint32_t kPdfTextShot = 9580106;
constexpr uint32_t kPdfTextClip = 9580105;
constexpr uint32_t kPdfTextDuration = 9580206;
constexpr uint32_t kPdfTextAction = 9580210;
constexpr uint32_t kPdfTextDialog = 9580211;
constexpr uint32_t kPdfTextNotes = 9580212;
constexpr uint32_t kPdfTextFrame = 9580214;

// A text as the document's font takes it: UTF-8 for an embedded font; for the built-in Helvetica, Windows-1252 bytes
// (its WinAnsi encoding), with '?' for a character that has no code there.
class cPdfText {
public:
    cPdfText(const cWString& text, bool utf8);
    const char* Data() const { return mBytes.c_str(); }
    int32_t Length() const { return int32_t(mBytes.size()); }

private:
    std::string mBytes;
};

// The clip content's bookmarks in stored order.
std::vector<int32_t> PdfMarkedFrames(const cMultiProject& content);

} // namespace nStoryboardPdf

namespace nStoryboardPdf {

// Font metrics at a size: ascent a(s) and descent d(s) (negative or zero) in points.
float PdfAscent(void* font, float size);
float PdfDescent(void* font, float size);

} // namespace nStoryboardPdf

struct cPoint2D;

namespace nStoryboardPdf {

// The clip's camera frame corners (top left, top right, bottom right, bottom left, in clip pixels) at a normalised
// time of the clip (0 its first frame, 1 its last): false without a content.
bool PdfCameraCornersAt(const cStoryboard::cDrawing* clip, double t, cPoint2D (&corners)[4]);
// The bounds of the camera frame over the whole clip (t from 0 to 1 in steps of 0.01); the camera's size at the
// origin without a content.
void PdfCameraPathBounds(const cStoryboard::cDrawing* clip, double& minX, double& minY, double& maxX, double& maxY);

} // namespace nStoryboardPdf
