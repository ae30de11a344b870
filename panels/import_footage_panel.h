#pragma once
// The import footage window's gadgets and the small rules of its fields, for the window itself, the program that
// installs its hook and the tests. The window and its entry points are declared with cPanelImportFootage in
// panels/import_footage.h. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cFilePath;
class cMultiProject;
class cPanelImportFootage;

// Whether someone can answer the window now. The program installs its own (a visible display); without one every
// opening imports at once with the stored choices, as a headless run must.
void SetImportFootageCanAsk(bool (*canAsk)());
bool ImportFootageCanAsk();

// The document opener's way in: a picture, an animation, a movie or a numbered sequence goes to the window for the
// clip (mode as for OpenImportFootage). False when an import run without the window failed.
bool OpenFootageImportPanel(const cFilePath& path, cMultiProject* clip, int32_t mode);

// Footage index i is shown as frame start + i in the display mode (plain number or time code) at the footage's rate;
// a typed text reads back the other way, held to the footage's frames (a text that is no number reads as frame 0 of
// the numbering, then held).
cWString ImportFootageFrameText(int32_t index, int32_t start, double rate, int32_t mode);
int32_t ImportFootageFrameIndex(const cWString& text, int32_t start, double rate, int32_t mode, int32_t frameCount);
// A typed or dragged angle as the window keeps it: truncated toward 0 to a multiple of 90, held to -180 .. 180.
int32_t ImportFootageQuarterAngle(int32_t degrees);
// The size the preview draws a frame of w x h (displayed) at inside an area: kept when it fits in both directions,
// else scaled down to fit keeping proportions.
void FitImportFootagePreview(double w, double h, int32_t areaWidth, int32_t areaHeight, int32_t& width,
                             int32_t& height);

// What an item chosen in one of the window's menus does, by the gadget the menu opens from: the format preset (its
// position in the preset list), the frame rate and the aspect (their positions in their menus), the field order, the
// alpha mode and the split level (their values). The window shows the result.
void ChooseImportFootageMenuItem(cPanelImportFootage& state, int32_t gadget, int32_t item);

// Gadgets of the window.
inline constexpr int32_t kImportFootageTargetInfo = 1;
inline constexpr int32_t kImportFootageOutputInfo = 2;
inline constexpr int32_t kImportFootageChoose = 4;
inline constexpr int32_t kImportFootagePath = 5;
inline constexpr int32_t kImportFootagePreload = 6;
inline constexpr int32_t kImportFootagePreset = 10;
inline constexpr int32_t kImportFootageName = 13;
inline constexpr int32_t kImportFootageWidth = 15;
inline constexpr int32_t kImportFootageHeight = 17;
inline constexpr int32_t kImportFootageRate = 19;
inline constexpr int32_t kImportFootageRateMenu = 20;
inline constexpr int32_t kImportFootageAspect = 22;
inline constexpr int32_t kImportFootageAspectMenu = 23;
inline constexpr int32_t kImportFootageAlpha = 25;
inline constexpr int32_t kImportFootageFieldOrder = 27;
inline constexpr int32_t kImportFootageRotation = 29;
inline constexpr int32_t kImportFootageRotationKnob = 30;
inline constexpr int32_t kImportFootageImport = 36;
inline constexpr int32_t kImportFootageCancel = 37;
inline constexpr int32_t kImportFootageTarget = 38;
inline constexpr int32_t kImportFootageStretchSize = 41;
inline constexpr int32_t kImportFootageCorrectAspect = 43;
inline constexpr int32_t kImportFootageStretchRate = 45;
inline constexpr int32_t kImportFootageInterpolate = 47;
inline constexpr int32_t kImportFootageSingleFrame = 49;
inline constexpr int32_t kImportFootageAudio = 51;
inline constexpr int32_t kImportFootageSplit = 53;
inline constexpr int32_t kImportFootagePreview = 55;
inline constexpr int32_t kImportFootageSetIn = 56;
inline constexpr int32_t kImportFootageSetOut = 57;
inline constexpr int32_t kImportFootageMarkIn = 58;
inline constexpr int32_t kImportFootageMarkOut = 59;
inline constexpr int32_t kImportFootageFrame = 60;
inline constexpr int32_t kImportFootageScroller = 61;
