#pragma once
// The custom brush tool's options panel and its brush files. The panel opens in the tools panel's area when kind 5 is
// the current tool: a preview of the current frame, the stamp mode, the wet profile, the size, shift, smear, jitter,
// opacity and angle rows with their pressure curves, spacing, sub-pixel sampling, the WrapToScreen, Projection and Dry
// switches, the handle and animation modes, a frame selector with its "%d / %d" counter and the edit, optimize,
// replace and reset buttons. Its events edit the tool record directly. User-interface thread only.
#include <cstdint>

class cAIRequester;
class cPaintContext;
class cProfile;
class cRGBABlock;
class cTool;
struct cCustomBrushTool;

// Gadget ids of the panel.
inline constexpr int32_t kCbPanelPreview = 2;
inline constexpr int32_t kCbPanelEditButton = 63;
inline constexpr int32_t kCbPanelStampLabel = 59;
inline constexpr int32_t kCbPanelStampChoice = 60;
inline constexpr int32_t kCbPanelProfile = 58;
inline constexpr int32_t kCbPanelSizeLabel = 82;
inline constexpr int32_t kCbPanelSizeCurve = 83;
inline constexpr int32_t kCbPanelSizeField = 80;
inline constexpr int32_t kCbPanelSizeSlider = 81;
inline constexpr int32_t kCbPanelShiftLabel = 97;
inline constexpr int32_t kCbPanelShiftCurve = 98;
inline constexpr int32_t kCbPanelShiftField = 95;
inline constexpr int32_t kCbPanelShiftSlider = 96;
inline constexpr int32_t kCbPanelSmearLabel = 102;
inline constexpr int32_t kCbPanelSmearCurve = 103;
inline constexpr int32_t kCbPanelSmearField = 100;
inline constexpr int32_t kCbPanelSmearSlider = 101;
inline constexpr int32_t kCbPanelJitterLabel = 92;
inline constexpr int32_t kCbPanelJitterCurve = 93;
inline constexpr int32_t kCbPanelJitterField = 90;
inline constexpr int32_t kCbPanelJitterSlider = 91;
inline constexpr int32_t kCbPanelOpacityLabel = 37;
inline constexpr int32_t kCbPanelOpacityCurve = 38;
inline constexpr int32_t kCbPanelOpacityField = 35;
inline constexpr int32_t kCbPanelOpacitySlider = 36;
inline constexpr int32_t kCbPanelAngleLabel = 86;
inline constexpr int32_t kCbPanelAngleCurve = 87;
inline constexpr int32_t kCbPanelAngleField = 84;
inline constexpr int32_t kCbPanelAngleDial = 85;
inline constexpr int32_t kCbPanelStepLabel = 40;
inline constexpr int32_t kCbPanelStepToggle = 39;
inline constexpr int32_t kCbPanelStepField = 41;
inline constexpr int32_t kCbPanelStepSlider = 42;
inline constexpr int32_t kCbPanelSubPixelLabel = 68;
inline constexpr int32_t kCbPanelSubPixelChoice = 66;
inline constexpr int32_t kCbPanelWrapLabel = 73;
inline constexpr int32_t kCbPanelWrapToggle = 72;
inline constexpr int32_t kCbPanelProjectionLabel = 75;
inline constexpr int32_t kCbPanelProjectionToggle = 74;
inline constexpr int32_t kCbPanelDryLabel = 65;
inline constexpr int32_t kCbPanelDryToggle = 64;
inline constexpr int32_t kCbPanelHandleLabel = 51;
inline constexpr int32_t kCbPanelHandleChoice = 50;
inline constexpr int32_t kCbPanelAnimLabel = 47;
inline constexpr int32_t kCbPanelAnimChoice = 45;
inline constexpr int32_t kCbPanelFrameScroller = 48;
inline constexpr int32_t kCbPanelOptimizeButton = 67;
inline constexpr int32_t kCbPanelReplaceButton = 71;
inline constexpr int32_t kCbPanelResetButton = 70;
inline constexpr int32_t kCbPanelFrameCounter = 110;

// The tool area's height in interface units: 387, plus one row for the shift (stamp modes 0, 2, 3, 4, 6, 7) and one
// for the smear (stamp modes 6 and 7).
inline constexpr int32_t kCbPanelBaseHeight = 387;
inline constexpr int32_t kCbPanelRowHeight = 19;
int32_t CustomBrushPanelHeight(int32_t stampMode);
bool CustomBrushPanelHasShiftRow(int32_t stampMode);
bool CustomBrushPanelHasSmearRow(int32_t stampMode);

// Puts the panel's and the brush files' bodies into the tool's slots (BuildPanel, LoadFile, SaveFile); the tool's
// constructors call it.
void FillCustomBrushPanelSlots(cCustomBrushTool* tool);
// Opens the panel, or raises it when it is open; with rebuild an open panel is made again.
void OpenCustomBrushPanel(cCustomBrushTool* tool, bool rebuild);
// Shows every setting in the open panel; nothing without a panel.
void RefreshCustomBrushPanel(cCustomBrushTool* tool);
// The panel's handle choice shows the tool's Handle mode; nothing without a panel.
void ShowCustomBrushHandleChoice(cCustomBrushTool* tool);
// Deletes the open panel (the tool is being freed).
void ReleaseCustomBrushPanel(cCustomBrushTool* tool);

// The panel's event callback; its user data is the tool.
int64_t CustomBrushPanelEvent(cAIRequester* panel, uint32_t code, void* data);

// The labels of the choices: the handle (mode 0-5; other modes change nothing), the animation (the mode's name,
// preceded by "-" when inverted), the sub-pixel sampling (0-3) and the stamp mode of the tool.
void ShowHandleModeInPanel(cAIRequester* panel, int32_t mode);
void ShowAnimModeInPanel(cAIRequester* panel, int32_t mode, bool invert);
void SetSubPixelLabel(cAIRequester* panel, int32_t mode);
void SetStampLabel(cCustomBrushTool* tool);
// The angle field of the custom brush tool's open panel shows its Angle.
void ShowAngleInPanel();

// The preview of the frame in gadget 2, scaled to the gadget with the pixel aspect over a grey checkerboard; in the
// mask and smear stamp modes (1, 5, 6, 7) the brush shows white through its alpha. Nothing while a stroke runs. The
// frame scroller and the counter follow CurrentImage and the frame count.
void RefreshCustomBrushPreview(cCustomBrushTool* tool, const cRGBABlock* frame, double pixelAspect);
// The image the preview shows for a frame: width x height, the frame fitted with the pixel aspect and centred, the
// mask modes' white, composed over the checkerboard. Null when memory runs out. For the panel and its tests.
cRGBABlock* MakeCustomBrushPreviewImage(const cRGBABlock* frame, double pixelAspect, int32_t stampMode, int32_t width,
                                        int32_t height);
// The profile drawn into the gadget: scheme colour 10 with a vertical line of scheme colour 33 per column i up to the
// profile's value at 1 - i / (width - 1).
void DrawProfilePreview(cAIRequester* panel, cProfile* profile, int32_t gadget);
// Makes frame `frame` of the brush in use the current one (CurrentImage within the frame count) and shows it.
void ShowCustomBrushFrame(cCustomBrushTool* tool, int32_t frame);

// The brush files (the LoadFile and SaveFile slots of kind 5). SaveBrushFile with mode 1 writes a preset: the picture
// ".dip" and the settings ".ini" beside it (no path: a fresh name in the presets folder, which the tool deletes when it
// is freed with its files); other modes write the picture only. LoadBrushFile mode 1 reloads a preset's picture from
// the presets folder by ImageFileName, mode 2 loads a picture file as the source brush keeping the handle; 1 on
// success, 0 on failure (the file named to the user).
void CustomBrushSaveBrushFile(cTool* tool, const char* path, int32_t mode);
int32_t CustomBrushLoadBrushFile(cTool* tool, const char* text, int32_t mode);
// LoadBrushFile in the other modes imports the file into the current clip as footage (the import panel's brush
// import); the application installs it. Without it such a load answers 0.
using tCustomBrushImportHook = int32_t (*)(const char* path);
void SetCustomBrushImportHook(tCustomBrushImportHook hook);
