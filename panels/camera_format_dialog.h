#pragma once
// The camera format dialog: a modal window that edits a copy of the current document's camera format (size,
// field order, frame rate, pixel aspect ratio, the 4:3 border, the safe area and its two margins) and writes it back
// when accepted. Opened by the camera tool's format button. User-interface thread only.
#include <cstdint>

class cAIRequester;
class cStoryboard;

// The record the dialog edits; the pixel aspect ratio in the document's stored form (the reciprocal of the ratio
// shown).
struct cCameraFormatRecord {
    cAIRequester* dialog = nullptr;
    uint8_t accepted = 0;
    int32_t width = 1;
    int32_t height = 1;
    int32_t fieldOrder = 0;
    double frameRate = 25.0;
    double pixelAspectRatio = 1.0;
    int32_t antialiasing = 1;
    uint8_t show43Border = 0;
    uint8_t safeArea = 0;
    double safeAreaBorderOut = 0.05;
    double safeAreaBorderIn = 0.1;
};

// Runs the dialog on the current document's camera format; true when it was accepted and written back (no undo
// step). Without a current document nothing opens.
bool RunCameraFormatDialog();
// The record of the dialog now open (or last open).
const cCameraFormatRecord& GetCameraFormatRecord();

// Whether width and height keep their proportions: on at start, kept between openings.
bool GetCameraKeepProportions();
void SetCameraKeepProportions(bool keep);

// Gadget ids.
inline constexpr int32_t kCameraFormatName = 300;
inline constexpr int32_t kCameraFormatKeep = 301;
inline constexpr int32_t kCameraFormatWidth = 302;
inline constexpr int32_t kCameraFormatWidthDrag = 303;
inline constexpr int32_t kCameraFormatHeight = 304;
inline constexpr int32_t kCameraFormatHeightDrag = 305;
inline constexpr int32_t kCameraFormatRate = 306;
inline constexpr int32_t kCameraFormatRateMenu = 307;
inline constexpr int32_t kCameraFormatAspect = 308;
inline constexpr int32_t kCameraFormatAspectMenu = 309;
inline constexpr int32_t kCameraFormatField = 310;
inline constexpr int32_t kCameraFormatBorder = 311;
inline constexpr int32_t kCameraFormatSafeArea = 312;
inline constexpr int32_t kCameraFormatOuter = 313;
inline constexpr int32_t kCameraFormatOuterDrag = 314;
inline constexpr int32_t kCameraFormatInner = 315;
inline constexpr int32_t kCameraFormatInnerDrag = 316;
inline constexpr int32_t kCameraFormatAccept = 317;
inline constexpr int32_t kCameraFormatCancel = 318;
inline constexpr int32_t kCameraFormatSeparator = 319;
// Labels: 330 onwards, one per row.
inline constexpr int32_t kCameraFormatFirstLabel = 330;
