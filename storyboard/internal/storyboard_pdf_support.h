#pragma once
// Shared pieces of the storyboard PDF export's source files: result codes, lengths and small helpers.
#include <cstdint>
#include <vector>

#include "foundation/result_code.h"

class cMultiProject;

namespace nStoryboardPdf {

constexpr int32_t kResultPath = FourCC("path");
constexpr int32_t kResultNew = FourCC("new ");
constexpr int32_t kResultComp = FourCC("comp");
constexpr int32_t kResultUue = FourCC("uue ");
constexpr int32_t kResultSce = FourCC("sce ");
constexpr int32_t kResultBadc = FourCC("badc");
constexpr int32_t kResultSjmp = FourCC("sjmp");
constexpr int32_t kResultWrit = FourCC("writ");

// Lengths in points.
constexpr float kCm0025 = 0.70866144f;
constexpr float kCm005 = 1.4173229f;
constexpr float kCm01 = 2.8346457f;
constexpr float kCm02 = 5.6692915f;
constexpr float kCm03 = 8.503937f;
constexpr float kCm05 = 14.173228f;
constexpr float kCm1 = 28.346457f;
constexpr float kCm105 = 29.76378f;
// 0.1 cm plus a 0.3 pt line.
constexpr float kTextInset = 3.1346457f;

// Localised texts.
constexpr uint32_t kTextShot = 9580106;
constexpr uint32_t kTextClip = 9580105;
constexpr uint32_t kTextDuration = 9580206;
constexpr uint32_t kTextAction = 9580210;
constexpr uint32_t kTextDialog = 9580211;
constexpr uint32_t kTextNotes = 9580212;
constexpr uint32_t kTextFrame = 9580214;

// The clip content's bookmarks in stored order.
std::vector<int32_t> MarkedFrames(const cMultiProject& content);

} // namespace nStoryboardPdf
