#pragma once
// The custom brush tool, kind 5: a drawing tool that stamps a picture, the custom brush, along the stroke instead of a
// round dab. The picture is cut from the image, loaded from a brush file, made from an image elsewhere or edited in
// the brush edit panel, and may be an animation whose frames follow one another along the stroke.
//
// The tool holds two brush records (document/custom_brush.h), one reference each: the source brush as it was made or
// loaded, and the edited brush that the rebuild makes from it when a setting changes the picture (size, rotation,
// flip, outline, opacity map ...). The edited brush, when there is one, is the one drawn.
//
// This file is the record, its creation, copy, comparison and release, the slots of the kind that are not the
// stroke's, the panel's or the script's, the settings (SavePreset, LoadPreset, ResetDefaults) and the small entry
// points through which the rest of the program reaches the brush. User-interface thread only.
#include <cstdint>

#include "config/config_access.h"
#include "image/image_dab.h"
#include "tools/framework/tool.h"

class cAIRequester;
class cConnection;
class cCustomBrushImage;
class cOpacityMapping;
class cPaintContext;
class cProfile;
class cRGBABlock;
class cWString;

// Text ids: the tool's display name and the names of its six curves (the curve editor's titles).
inline constexpr uint32_t kCustomBrushNameText = 23351;
inline constexpr uint32_t kCustomBrushOpacityText = 23252;
inline constexpr uint32_t kCustomBrushSizeText = 23631;
inline constexpr uint32_t kCustomBrushAngleText = 23254;
inline constexpr uint32_t kCustomBrushJitterText = 23633;
inline constexpr uint32_t kCustomBrushShiftText = 23634;
inline constexpr uint32_t kCustomBrushSmearText = 23635;

// Stamp modes (key "Stamp"): 0 the brush's own colours through the image kernel; 2 and 4 a copy recoloured between
// the A-pen and B-pen colours by lightness, 3 a copy given the A-pen colour's hue; 1 and 5 mask stamps (the brush's
// alpha as coverage coloured by the drawing mode); 6 and 7 smear stamps.
inline constexpr int32_t kCustomBrushStampColour = 0;
inline constexpr int32_t kCustomBrushStampMask = 1;
inline constexpr int32_t kCustomBrushStampGradient = 2;
inline constexpr int32_t kCustomBrushStampHue = 3;
inline constexpr int32_t kCustomBrushStampGradient2 = 4;
inline constexpr int32_t kCustomBrushStampMask2 = 5;
inline constexpr int32_t kCustomBrushStampSmear = 6;
inline constexpr int32_t kCustomBrushStampSmear2 = 7;
inline constexpr int32_t kCustomBrushStampCount = 8;

// The ranges the settings are held to where they come from outside (a settings file, a script): the largest side
// the rebuild may be asked for (Width, Height), and the largest magnitude of Size, Jitter, StepVal, Angle and
// Rotation (also the largest Size IncreaseSize reaches).
inline constexpr int32_t kCustomBrushMaximumSide = 16384;
inline constexpr double kCustomBrushMaximumValue = 1000000.0;

// Handle modes (key "Handle").
inline constexpr int32_t kCustomBrushHandleCentre = 0;
inline constexpr int32_t kCustomBrushHandleTopLeft = 1;
inline constexpr int32_t kCustomBrushHandleTopRight = 2;
inline constexpr int32_t kCustomBrushHandleBottomLeft = 3;
inline constexpr int32_t kCustomBrushHandleBottomRight = 4;
inline constexpr int32_t kCustomBrushHandleFree = 5;

// Animation modes run 0 to 16 (the stroke's frame choice); 3 loops through the frames.
inline constexpr int32_t kCustomBrushAnimLoop = 3;
inline constexpr int32_t kCustomBrushAnimModeCount = 17;

// Temporary file modes: what happens to the brush image file of a preset written to a temporary place.
inline constexpr int32_t kCustomBrushTempNone = 0;
inline constexpr int32_t kCustomBrushTempToBrush = 1; // handed to the source brush, deleted with its last reference
inline constexpr int32_t kCustomBrushTempDelete = 2;  // deleted when the tool is freed

// Bit 0 of the Free flags: the tool's preset was written to a temporary place, whose files go with it.
inline constexpr int32_t kCustomBrushFreeFiles = 1;

// The panel gadgets IncreaseSize and DecreaseSize update ("%.02f"): the angle and the size fields.
inline constexpr int32_t kCustomBrushPanelAngleField = 84;
inline constexpr int32_t kCustomBrushPanelSizeField = 80;

// The settings section of the preset files (".ini" beside the ".dip" picture).
inline constexpr char16_t kCustomBrushPresetSection[] = u"CRV Tool";

// The record of kind 5, after the cTool header.
struct cCustomBrushParams {
    double Opacity = 100.0; // percent
    int32_t Width = 1;      // the size the edited brush is rebuilt to; also the base of the spacing
    int32_t Height = 1;
    double Angle = 0.0; // degrees added to every dab's rotation
    int32_t FlipX = 0;
    int32_t FlipY = 0;
    int32_t BorderWidth = 0;  // outline drawn round the brush in the rebuild, pixels
    uint32_t BorderColor = 0; // 0xAARRGGBB, alpha 255
    int32_t Stamp = kCustomBrushStampColour;
    int32_t Dry = 0;
    int32_t Anim = kCustomBrushAnimLoop;
    uint8_t AnimInvert = 0;
    int32_t Opaque = 0;    // the rebuild composes the brush over the B-pen colour
    double Size = 100.0;   // dab scale, percent
    double Rotation = 0.0; // degrees the rebuild turns the edited brush by
    int32_t SubPixel = 0;  // 0 nearest on whole pixels, 1 mip-map, 2 filtered mip-map, 3 automatic
    int32_t Handle = kCustomBrushHandleCentre;
    int32_t Optimize = 0; // the rebuild crops the edited brush to its content
    // The pressure curves, owned.
    cConnection* ConOpacity = nullptr;
    cConnection* ConSize = nullptr;
    cConnection* ConAngle = nullptr;
    cConnection* ConJitter = nullptr;
    cConnection* ConShift = nullptr;
    cConnection* ConSmear = nullptr;
    int32_t CenterX = 0; // the handle: the brush pixel that lands on the pen position
    int32_t CenterY = 0;
    double Jitter = 0.0; // percent
    // Inclusive bounds of the coverage the current stroke touched (cleared lazily).
    int32_t strokeBoxValid = 0;
    int32_t strokeX0 = 0, strokeY0 = 0, strokeX1 = 0, strokeY1 = 0;
    int32_t StepOn = 1;
    double StepVal = 12.5; // percent of the brush's larger side
    double Step = 0.125;   // pixels: StepOn ? max(Width, Height) x StepVal x 0.01 : 0
    double stepCounter = 0.0;
    cRGBABlock* shiftImage = nullptr;     // work image of the shift effect
    cRGBABlock* processedFrame = nullptr; // the current frame as it is stamped
    cAIRequester* panel = nullptr;        // the open tool panel
    int32_t OpacityMap_On = 0;
    cOpacityMapping* opacityMap = nullptr; // owned
    int32_t ResampleQuality = 1;       // the rebuild's scaling: 0 nearest, 1 bilinear, 2 filtered, 3 automatic
    tToolImageSpanKernel imageKernel = nullptr;
    int32_t tempFileMode = kCustomBrushTempNone;
    char* ImageFileName = nullptr; // owned: the brush file as a preset names it
    char* tempImagePath = nullptr; // owned: the brush image file the preset writer wrote
    uint8_t WrapToScreen = 0;
    uint8_t Projection = 0;
    cCustomBrushImage* sourceBrush = nullptr; // one reference
    cCustomBrushImage* editedBrush = nullptr; // one reference, or null
    int32_t pingPongDirection = 0;
    double feedbackTime = 0.0;
    int32_t compositeMode = 0;
    int32_t strokeActive = 0;
    uint8_t firstDab = 0;
    cRGBABlock* thumbnail = nullptr; // cached 32-pixel tool thumbnail
    int32_t CurrentImage = 0;
    int32_t processedFrameIndex = -1;
    double Shift = 0.0;
    double previousX = 0.0;
    double previousY = 0.0;
    cProfile* WetProfile = nullptr; // owned
    double Smear = 50.0;
    double smearRed = 0.0, smearGreen = 0.0, smearBlue = 0.0;
    int32_t OrigineX = 0; // where the brush was grabbed from
    int32_t OrigineY = 0;
};

struct cCustomBrushTool : cTool {
    cCustomBrushParams brush;
};

// The tool as a custom brush tool: null for null and for a tool of another kind.
cCustomBrushTool* AsCustomBrushTool(cTool* tool);
const cCustomBrushTool* AsCustomBrushTool(const cTool* tool);
// The custom brush tool: kind 5's current instance, created on first use; null when there is none.
cCustomBrushTool* GetCustomBrushTool();
// The brush drawn: the edited brush when there is one, else the source brush (either may be null).
cCustomBrushImage* GetCustomBrushInUse(const cCustomBrushTool* tool);

// --- the kind --------------------------------------------------------------------------------------------------------

// A new tool with the factory defaults and the kind-5 slots (no Clone until a brush is placed); null when memory runs
// out.
cTool* CreateCustomBrushTool();
// Registers the factory for kind 5 and points the program's custom brush (document/custom_brush.h) at the tool.
void RegisterCustomBrushTool();

// The slots of this file.
bool CustomBrushEquals(const cTool* a, const cTool* b);
void CustomBrushFree(cTool* tool, int32_t flags);
// The copy constructor: Clone once a brush has been placed. Null when memory runs out.
cTool* CustomBrushClone(const cTool* tool);
// A copy of the cached 32-pixel thumbnail (made on first use), owned by the caller; null without a brush picture.
cRGBABlock* CustomBrushThumbnail(cTool* tool);
// The frame count of the brush in use as "%d"; 1.
int32_t CustomBrushInfoText(cTool* tool, char* buffer, int32_t size);
// The edited brush when there is one (the source brush's frames unloaded), else the source brush.
void* CustomBrushGetBrushImage(cTool* tool);
// Index 0 (size) steps Size by 0.5 within 0 to 1000000, index 1 (angle) Angle by 0.5; the panel's field follows.
void CustomBrushIncreaseSize(cPaintContext* ctx, int32_t index);
void CustomBrushDecreaseSize(cPaintContext* ctx, int32_t index);

// --- settings --------------------------------------------------------------------------------------------------------

// Writes every setting into the section (null handle: the current set's "config.ini"). Returns 1.
int32_t CustomBrushSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section);
// Reads the settings back and derives what depends on them; false only when a named brush file gives the tool no
// source brush.
int32_t CustomBrushLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section);
// The factory state: every setting, curve, profile and the opacity map; the edited brush is dropped. Returns 1.
int32_t CustomBrushResetDefaults(cTool* tool);
// The tool's opacity map replaced by a fresh one named after the tool, which becomes the editor's current map (the
// settings' reset and the edit panel's reset); the second on the context's tool when it is the custom brush.
void ReplaceCustomBrushOpacityMap(cCustomBrushTool* tool);
void ResetCustomBrushOpacityMap(cPaintContext* ctx);
// What the reset asks of the main window at its end: the display-mode flags cleared. The application installs it;
// without it the flags stay.
void SetCustomBrushDisplayModeReset(void (*clearDisplayModeFlags)());

// --- entry points ----------------------------------------------------------------------------------------------------

// The brush of the context's current tool when it is a custom brush tool (edited, else source); null otherwise. No
// reference is added.
cCustomBrushImage* GetContextCustomBrush(cPaintContext* ctx);
// The same, but the custom brush tool answers when the current tool is of another kind; null without a brush.
cCustomBrushImage* FindCustomBrushImage(cPaintContext* ctx);
// The handle point of the custom brush tool; 0, 0 without one.
void GetCustomBrushHandle(double& x, double& y);
// Handle mode 5 at the point (truncated). With the panel open only the panel's handle choice follows and the answer is
// null; else the tool.
cTool* SetCustomBrushHandle(double x, double y);
// SetStampMode on a tool of kind 5; others are left alone.
void SetCustomBrushStamp(cTool* tool, int32_t mode);
// The size of the brush in use (else Width and Height) and the handle; the frame count of the brush in use (1 without
// a brush), 0 without a custom brush tool.
int32_t GetCustomBrushInfo(int32_t& width, int32_t& height, int32_t& x, int32_t& y);

// The edit panel's working values.
struct cCustomBrushEditParams {
    int32_t Width = 1;
    int32_t Height = 1;
    double Rotation = 0.0;
    int32_t BorderWidth = 0;
    uint32_t BorderColor = 0;
    int32_t Opaque = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t FlipX = 0;
    int32_t FlipY = 0;
    int32_t Optimize = 0;
    int32_t OpacityMap_On = 0;
    int32_t ResampleQuality = 1;
};
// Copies those values from the custom brush tool, which the caller made sure exists and holds a source brush; false
// when it does not.
bool GetCustomBrushEditParams(cCustomBrushEditParams& params);
// ResampleQuality of the context's tool when it is a custom brush tool.
void SetCustomBrushQuality(cPaintContext* ctx, int32_t value);
// A brush preset file pair: the settings of the ".ini" (section "CRV Tool", no picture by name) and the picture of
// the ".dip" beside it. The tool, or null when kind 5 cannot be selected.
cTool* CustomBrushFromPresetFile(const char* path);
// The tool takes over the caller's reference to the brush as its source brush, at grab place (x, y). keep set keeps
// the settings (only the cached pictures go); clear resets them. Returns 1 (0 for a null tool or brush).
int32_t ReplaceSourceBrush(cPaintContext* ctx, cCustomBrushImage* brush, int32_t keep, int32_t x, int32_t y);
int32_t ReplaceSourceBrush(cCustomBrushTool* tool, cCustomBrushImage* brush, int32_t keep, int32_t x, int32_t y);
// Stores the stamp mode and takes the drawing-mode lists and the image kernel it asks for, with the context notices
// around it; an open panel is rebuilt.
void SetStampMode(cCustomBrushTool* tool, int32_t mode);
// CenterX, CenterY from the Handle mode and the size of the brush in use; mode 5 starts the handle-move tool instead.
// Nothing without a brush.
void UpdateHandlePoint(cCustomBrushTool* tool);
// Step from StepOn, Width, Height and StepVal.
void UpdateStep(cCustomBrushTool* tool);
// Forgets the processed frame's index and unloads the frames of both brushes.
void UnloadCustomBrushFrames(cCustomBrushTool* tool);
// The localised name of animation mode 0-16; empty for other values.
cWString GetAnimModeName(int32_t mode);
// The drawing-mode lists of the image stamps (stamp modes other than 1 and 5): menu list and name list.
void GetCustomBrushModeLists(void*& menu, void*& names);
