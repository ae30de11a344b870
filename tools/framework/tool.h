#pragma once
// The tool record: every drawing tool (each brush, the fill, selection, camera and the other tools) is one `cTool`
// record made of a common header, a fixed row of operation slots and then the fields its kind adds. There is no class
// hierarchy and no table shared by a kind: each record carries its own slots, filled by its constructor, which first
// calls InitToolBase (header cleared, fresh identifier, default bodies) and then replaces the slots its kind
// implements. Optional slots stay null and every caller tests them; the other slots always hold at least a shared
// do-nothing body. Most stroke slots receive the paint context whose tool field holds the tool, not the tool itself.
//
// User-interface thread only, apart from the tool lock, which other threads take while they read the clip's images.
#include <cstdint>

#include "config/config_access.h"
#include "foundation/guid.h"

class cMask16Block;
class cPaintContext;
class cRGBABlock;
class cToolKind;
class cWString;
struct cPenEvent;
struct cShapePointList;

// Flags of the preview and stroke slots.
inline constexpr int32_t kToolDabFirst = 1; // Dab: the first dab of a stroke; PreviewDab: the first preview dab
inline constexpr int32_t kToolPreviewLast = 2;
// Direction bits of Nudge.
inline constexpr uint32_t kToolNudgeLeft = 1;
inline constexpr uint32_t kToolNudgeRight = 2;
inline constexpr uint32_t kToolNudgeUp = 4;
inline constexpr uint32_t kToolNudgeDown = 8;

class cTool {
public:
    // Header.
    cTool* prev;
    cTool* next;
    cToolKind* kind;
    char* presetPath; // owned heap copy, or null
    cGUID uid;
    cWString* displayName; // owned, or null
    void* modeList;
    void* modeList2;
    uint32_t drawingMode;
    int32_t usesGradient;

    // Operation slots, in their fixed order.
    bool (*Equals)(const cTool* tool, const cTool* other);
    void (*Free)(cTool* tool, int32_t flags);
    void (*BuildPanel)(cPaintContext* ctx);
    // The handle is one from OpenConfigFile; null means the current set's "config.ini".
    int32_t (*SavePreset)(cTool* tool, tConfigFileHandle file, const cWString& section);
    int32_t (*LoadPreset)(cTool* tool, tConfigFileHandle file, const cWString& section);
    int32_t (*LoadFile)(cTool* tool, const char* path, int32_t flags);
    // A null path is the tool's own default file.
    void (*SaveFile)(cTool* tool, const char* path, int32_t flags);
    int32_t (*ResetDefaults)(cTool* tool);
    void (*ParseScriptArgs)(cTool* tool, const cWString& arguments, cWString& answer);
    cTool* (*Clone)(const cTool* tool);
    void (*IncreaseParameter)(cPaintContext* ctx, int32_t index);
    void (*DecreaseParameter)(cPaintContext* ctx, int32_t index);
    int32_t (*AdjustInteractive)(cPaintContext* ctx, int32_t flags);
    cRGBABlock* (*GetIconImage)(cTool* tool);
    cMask16Block* (*GetDabMask)(cTool* tool);
    // Writes a NUL-terminated label of at most size bytes; non-zero when one was written.
    int32_t (*GetLabel)(cTool* tool, char* buffer, int32_t size);
    // The tool's brush image, owned by the tool.
    void* (*GetBrushSource)(cTool* tool);
    void (*CompositeRegion)(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height);
    void (*Hover)(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
    uint8_t hasLivePreview;
    void (*PreviewDab)(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
    void (*PreviewSegment)(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t flags);
    void (*PreviewCurve)(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& control, const cPenEvent& end,
                         int32_t flags);
    void (*BeginStroke)(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
    void (*ContinueStroke)(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
    void (*EndStroke)(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
    void (*ContextChanged)(cPaintContext* ctx, uint32_t reason);
    void (*Dab)(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
    void (*Segment)(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t first);
    void (*Curve)(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& control, const cPenEvent& end,
                  int32_t first);
    void (*RectangleOutline)(cPaintContext* ctx, const cPenEvent& corner, const cPenEvent& opposite);
    void (*EllipseOutline)(cPaintContext* ctx, double centreX, double centreY, double radiusX, double radiusY,
                           double angle, const cPenEvent& sample);
    void (*FillPolygon)(cPaintContext* ctx, cShapePointList* points, double x0, double y0, double x1, double y1,
                        int32_t flags);
    void (*Nudge)(cPaintContext* ctx, uint32_t directions, int32_t flags);

    // Resolves a mode argument of the tool's script arguments or of the mode script command against this tool's lists
    // and gives it to the current tool (tools/framework/drawing_modes.h): digits only are an index into the tool's
    // name list; other texts are compared without regard to case with the tool's names and then its labels (the long
    // lists' when the tool has none). A text that resolves to nothing changes nothing.
    void SetDrawingModeByName(const cWString& text);
};

// Clears the whole header (every field, slot and the live-preview byte), gives the tool a fresh identifier and puts
// the default bodies into the slots. Constructors call it first; a copy constructor too, so that a copy has its own
// identifier.
void InitToolBase(cTool* tool);

// A new display name copied from the text; the tool must have none yet. When the copy cannot be allocated the name
// stays null.
void SetToolDisplayName(cTool* tool, const cWString& text);
// The display name, or one shared empty text when the tool has none. Never null.
const cWString& GetToolDisplayName(const cTool* tool);
// Releases the display name and sets the field to null; tools call it from their Free.
void ReleaseToolDisplayName(cTool* tool);
// True when the tools differ in kind, in drawing mode or in the use of the gradient: the first step of every Equals.
bool ToolHeadersDiffer(const cTool* tool, const cTool* other);

// The tool lock: one process-wide recursive lock. Tools hold it while a transient preview is in the current image;
// whoever reads or writes the clip's images from elsewhere holds it too.
void LockTools();
void UnlockTools();

// The main settings "DisplayBrushDraw" and "DisplayBrushShape" (section "Main"). While the first is on, the default
// preview walk and the tools' Hover and PreviewDab draw no preview.
bool IsBrushDrawDisplayed();
bool IsBrushShapeDisplayed();

// The default bodies InitToolBase puts into the walking slots (tools/framework/stroke_walks.h): the rubber-band preview
// walk and subdivision, the segment walk at unit spacing, the curve subdivision and the rectangle and ellipse outlines.
void DefaultPreviewSegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t flags);
void DefaultPreviewCurve(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& control, const cPenEvent& end,
                         int32_t flags);
void DefaultSegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t first);
void DefaultCurve(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& control, const cPenEvent& end,
                  int32_t first);
void DefaultRectangleOutline(cPaintContext* ctx, const cPenEvent& corner, const cPenEvent& opposite);
void DefaultEllipseOutline(cPaintContext* ctx, double centreX, double centreY, double radiusX, double radiusY,
                           double angle, const cPenEvent& sample);
