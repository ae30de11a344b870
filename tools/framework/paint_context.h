#pragma once
// The paint context: what a tool paints through. It binds the tool to the images of the current clip (the image
// being painted, its backup, the spare image, the coverage buffer, the paper and stencil masks), to the kernels of
// the drawing mode, to the pen colours, the gradient and the display options. The shapes pass it to every stroke slot
// of the tool; the painting kernels read it. It borrows everything it points to.
//
// There is one main paint context for the whole run; the current shape points to it while it is current. Anything
// that changes what painting depends on calls ToolContextChanged with a reason code, which flushes the pending output,
// binds the context again and tells the current tool. User-interface thread only.
#include <cstdint>

#include "image/tool_span.h"

class cHudContext;
class cMask8Block;
class cMask16Block;
class cMultiProject;
class cRGBABlock;
class cTool;
struct cPenEvent;
struct cRGBAPixel;

// Reasons of ToolContextChanged. A caller about to change something sends the reason plus kContextBefore first and
// the plain reason after the change; only the plain reason selects the reason-specific refreshes.
inline constexpr uint32_t kContextBefore = 65536;
inline constexpr uint32_t kContextGeneral = 0;
inline constexpr uint32_t kContextAPenColour = 1;
inline constexpr uint32_t kContextBPenColour = 2;
inline constexpr uint32_t kContextGradient = 3;
inline constexpr uint32_t kContextLayerOrFrame = 4;
inline constexpr uint32_t kContextSpareImage = 5;
inline constexpr uint32_t kContextPaper = 6;
inline constexpr uint32_t kContextClip = 7;
inline constexpr uint32_t kContextToolReplaced = 8;
inline constexpr uint32_t kContextToolReplaced2 = 9;
inline constexpr uint32_t kContextDrawingMode = 10;
inline constexpr uint32_t kContextStencil = 11;
inline constexpr uint32_t kContextDisplayMode = 12;
inline constexpr uint32_t kContextUndo = 13;
inline constexpr uint32_t kContextRedo = 14;
inline constexpr uint32_t kContextFieldDisplay = 15;
inline constexpr uint32_t kContextHealingSource = 16;
inline constexpr uint32_t kContextSmoothing = 17;

// Stroke option bits added by the context itself (the others are the display-mode flags).
inline constexpr uint32_t kStrokeOptionPreserveTransparency = 0x1;
inline constexpr uint32_t kStrokeOptionOddRows = 0x10;
inline constexpr uint32_t kStrokeOptionEvenRows = 0x20;

// The update flag of cMultiProject::UpdateRegion with which a feedback area is shown, and the marker's radius and
// codes.
inline constexpr uint32_t kUpdateFeedback = 2;
inline constexpr int32_t kMarkerRadius = 10;
inline constexpr int32_t kMarkerDraw = 9;
inline constexpr int32_t kMarkerErase = 8;

// The drawing modes that read the spare image, and the pantograph mode.
inline constexpr uint32_t kDrawingModeMerge = 1;
inline constexpr uint32_t kDrawingModeSpareMerge = 30;
inline constexpr uint32_t kDrawingModePantograph = 18;
inline constexpr uint32_t kDrawingModeHealing = 36;

class cPaintContext {
public:
    // Removes the feedback rectangle when shown, adds the area to the main dirty region and unites it with the dirty
    // rectangle: what a tool calls after painting an area.
    void AddDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Shows the dirty rectangle: the tool's coverage is composited, the stroke options applied, the area recomposed
    // through the clip and shown in its views, and the drawing recorder told. Nothing when nothing is pending.
    void FlushDirtyRect();
    // Adds the area to the main dirty region only (no screen update).
    void AddDirtyArea(int32_t x, int32_t y, int32_t width, int32_t height);
    // For a tool whose composite gives each pixel from its own coverage alone (and the stroke's fixed images): the
    // pixels of the row from x0 to x1 (inclusive) whose coverage may have changed since the last flush. Only the main
    // context keeps them; elsewhere nothing.
    void AddChangedSpan(int32_t row, int32_t x0, int32_t x1);
    // AddDirtyRect for an area whose every coverage change was given to AddChangedSpan. While all of a flush's
    // rectangles came this way, the flush composites the changed spans' blocks and shows their tiles only; the
    // pixels it leaves are those its composite would not have changed.
    void AddDirtyRectOfSpans(int32_t x, int32_t y, int32_t width, int32_t height);
    // Shows the area with the feedback flag (the views draw it from the current image, preview included); of a
    // feedback rectangle shown before, only the parts the new one leaves are recomposed.
    void SetFeedbackRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Recomposes a shown feedback rectangle, so that the views show the real image again.
    void ClearFeedbackRect();
    // Marks the context's clip for a redraw at the next refresh.
    void RequestRedraw();
    // The live preview of an ellipse outline through the tool's PreviewSegment, for the ellipse shapes; nothing
    // unless the tool has a live preview (tools/framework/stroke_walks.h).
    void PreviewEllipseOutline(double centreX, double centreY, double radiusX, double radiusY, double angle,
                               const cPenEvent& sample);

    // The span kernels' view of the context (images, masks, colours, field skip), for the kernels and the stroke
    // options.
    cToolSpanContext GetSpanContext() const;

    tToolSpanKernel blendKernel;
    tToolSpanKernel spanKernel;
    int32_t width, height;
    cRGBABlock* backupImage;
    cRGBABlock* currentImage;
    cRGBABlock* spareImage;
    cMask16Block* coverage;
    cMask8Block* paperMask;
    cMask8Block* stencilMask;
    double pixelAspect;
    const cRGBAPixel* aPenColour;
    const cRGBAPixel* bPenColour;
    uint8_t hasStrokeOptions;
    uint32_t strokeOptions;
    // 0 paints every row, 1 skips odd rows, 2 skips even rows; otherField is the complementary selector.
    uint32_t skipField;
    uint32_t otherField;
    cTool* tool;
    const uint32_t* gradientColours;
    const uint32_t* gradientValues;
    int32_t gradientType;
    uint32_t gradientOption;
    int32_t useCount;
    uint8_t feedbackShown;
    int32_t feedbackX, feedbackY, feedbackWidth, feedbackHeight;
    // The overlay shapes draw their feedback into: the clip after every binding.
    cHudContext* clipAlias;
    cMultiProject* clip;
    uint8_t dirtyPending;
    int32_t dirtyX, dirtyY, dirtyWidth, dirtyHeight;
    // Set while every rectangle of the pending dirty rectangle came with its changed spans.
    uint8_t dirtySpansOnly;
};

// The main paint context: zero at start, bound once a clip is current.
cPaintContext& GetMainPaintContext();

// The current clip's picture at the clip pixel as its views show it, without what a tool shows there for a moment
// (the brush preview of the main context): the display's pixel, composed afresh where the preview lies. Premultiplied.
// False outside the clip or when the picture there cannot be composed.
bool GetPicturePixel(int32_t x, int32_t y, cRGBAPixel& pixel);

// Binds the context to the current clip: size, the clip's working images, pen colours, gradient tables (while the
// tool paints with the gradient), default kernels, stencil mask and stroke options. Without a current clip the
// context is left as it is.
void BindPaintContext(cPaintContext* context);
// The context-change notice; the result carries no meaning.
int32_t ToolContextChanged(uint32_t reason);
// The image sampling tools take pixels from, by the healing source mode; not owned by the caller, kept until the next
// context change. Falls back to the backup image when a source image cannot be made.
cRGBABlock* GetHealingSourceImage(cPaintContext* context);
// Non-zero when the painting kernels must leave the row alone under the field skip.
int32_t SkipsRow(const cPaintContext* context, int32_t row);
