#pragma once
// The as-rigid-as-possible grid tools. The deformation tool (kind 1011) bends the current image, or a picture of the
// document's library, through a grid the user drags with the "Deformation" shape, previews the bent picture over the
// canvas and pastes it into the current image when the shape applies. The texturizer (kind 1012) carries the same grid settings; its registration runs
// with the "Registering Parameters" shape. Both keep the grid parameters and the display record of the grid tools and
// store them in their presets. User-interface thread only, apart from the tool lock their preview holds.
#include <cstdint>

#include "document/undo.h"
#include "foundation/guid.h"
#include "tools/framework/tool.h"
#include "tools/shapes/deformation_shape.h"

class cAIRequester;
class cLayer;
class cLibraryImageObject;
class cLibraryImages;
class cRGBABlock;

// The grid parameters every grid tool keeps, with their clamps.
struct cGridToolParams {
    double rigidity = 25;   // 1 to 100; the grid receives rigidity x sqrt(rigidity)
    int32_t squareSize = 16; // 4 to 100 pixels
    cDeformationView display;
};
inline constexpr int32_t kGridSquareSizeMin = 4;
inline constexpr int32_t kGridSquareSizeMax = 100;
inline constexpr double kGridRigidityMin = 1;
inline constexpr double kGridRigidityMax = 100;
inline constexpr double kGridScaleMin = 0.01;
inline constexpr double kGridScaleMax = 100;

int32_t ClampGridSquareSize(int32_t n);
double ClampGridRigidity(double r);
double ClampGridScale(double s);

// What the deformation tool bends: the current image, or a picture of the document's library laid at the top left of
// the clip and pasted over the current image.
inline constexpr int32_t kDeformSourceCurrentImage = 1;
inline constexpr int32_t kDeformSourceLibrary = 2;

struct cDeformationTool : cTool {
    nInkweave::cARAPGrid* grid = nullptr;
    cRGBABlock* warpedImage = nullptr; // the grid's destination, of the clip's size
    cAIRequester* panel = nullptr;
    cLibraryImageObject* libraryEntry = nullptr; // the library picture when it is the source; one reference held
    cGUID libraryAuid;                           // the last library picture used
    int32_t sourceKind = 0;                      // kDeformSourceCurrentImage or kDeformSourceLibrary
    cRGBABlock* sourceImage = nullptr;           // the undeformed picture
    bool imageChanged = false;
    cGUID imageAuid;
    int32_t frame = 0;
    cGridToolParams params;
};

class cMask8Block;

// The texturizer (kind 1012): maps the textures of a scribbles layer onto its drawings through a grid fitted with the
// "Registering Parameters" shape, from each texture's start frame forward and then backward.
struct cTexturizerTool : cTool {
    nInkweave::cARAPGrid* grid = nullptr;
    cAIRequester* panel = nullptr;
    cLayer* layer = nullptr;                 // the scribbles layer (not owned)
    cLayer* textureLayer = nullptr;          // the layer receiving the current texture (not owned)
    cRGBABlock* referenceShape = nullptr;    // the start frame's deformation-colour pixels; the grid's source
    cRGBABlock* deformedShape = nullptr;     // the grid's destination
    cRGBABlock* currentShape = nullptr;      // the current frame's deformation-colour pixels; the display's target
    cRGBABlock* currentImage = nullptr;      // the layer's image at the current frame
    cRGBABlock* textureRender = nullptr;     // the texture through the grid
    cRGBABlock* textureImage = nullptr;      // the current texture's picture
    cMask8Block* applicationMask = nullptr;  // 255 where the current frame has an application colour
    int32_t startFrame = 0;
    int32_t currentFrame = 0;
    bool singleImage = false;
    int32_t direction = 1; // 1 forward, 2 backward
    int32_t textureIndex = 0;
    bool applied = false;
    double contentOpacity = 0.5;
    cGridToolParams params;
};

// The texturizer's pass. StartTexturizer starts it on the current layer's first texture (the textures dialog): the
// drawings that hold a grid of the texture are rendered from it at once, and the pass waits on the first drawing
// without one. TexturizeImageAt opens a pass on one drawing of the current layer for the texture of that AUID: its
// stored grid comes back and the texture's layer is cleared there until the user applies. The apply step stores the
// fitted grid on the drawing, renders the texture through it into the texture's layer and goes on; Skip goes on
// without either. Each is one undo step. False when nothing is under way (or, for the starts, nothing waits).
bool StartTexturizer(cTexturizerTool* tool);
bool TexturizeImageAt(cTexturizerTool* tool, int32_t frame, const cGUID& texture);
bool TexturizerApplyStep(cTexturizerTool* tool);
bool TexturizerSkipStep(cTexturizerTool* tool);
// The drawing at the current frame prepared: false when it cannot be worked on.
bool TexturizerPrepare(cTexturizerTool* tool);
// The grid, images and pass state freed; the shape stops drawing.
void EndTexturizerPass(cTexturizerTool* tool);
// The end of the tool's use: the pass is cut (later steps do not link to it) and freed.
void EndTexturizerUse(cTexturizerTool* tool);
// The reset button: the grid undeformed and without pins, centred on the current drawing's shape.
void ResetTexturizerGrid(cTexturizerTool* tool);
// A new grid with the tool's square size and rigidity, keeping the old grid's scale.
void RebuildTexturizerGrid(cTexturizerTool* tool);
// The tool's preview, called by the registration shape: the texture through the grid over the canvas at the content
// opacity while the canvas shows the pass's drawing.
void TexturizerPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);

// One step of a texturizer pass, in the undo group of the step beside the records of the images and grid it changed:
// undo puts the pass back at the step's drawing with the grid as it was fitted, redo moves it on. The records of one
// pass are chained; the newest is the pass's last record.
class cTexturizerUndo : public cUndoInterface {
public:
    struct cPassState {
        cLayer* textureLayer = nullptr;
        int32_t startFrame = 0;
        int32_t currentFrame = 0;
        int32_t textureIndex = 0;
        bool singleImage = false;
        int32_t direction = 1;
    };
    // Pushed on the current history (WasPushed says whether it was) and linked after the last record.
    cTexturizerUndo(const cTexturizerTool* tool, const cPassState& before, nInkweave::cARAPData2* gridBefore,
                    bool firstStep);
    ~cTexturizerUndo() override;
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

    cTexturizerUndo* previous = nullptr;
    cTexturizerUndo* next = nullptr;
    cLayer* layer = nullptr;
    nInkweave::cARAPData2* gridBefore = nullptr; // one reference held
    cPassState before;
    nInkweave::cARAPData2* gridAfter = nullptr; // the next step's grid before; one reference held
    cPassState after;
    bool lastStep = false;
    bool firstStep = false;
};
// The newest record of the pass under way; null when none.
cTexturizerUndo* GetTexturizerLastRecord();

// The texturizer's panel in the tools panel; nothing while the tool has no grid. An open panel is raised (with force
// it is only filled again).
void BuildTexturizerPanel(cTexturizerTool* tool, bool force);
void ShowTexturizerPanel(cTexturizerTool* tool);
int64_t TexturizerPanelEvent(cAIRequester* panel, uint32_t code, void* data);

// Gadget ids of the texturizer's panel.
inline constexpr int32_t kTexPanelRegistration = 1;
inline constexpr int32_t kTexPanelRegistrationLabel = 2;
inline constexpr int32_t kTexPanelSquareSize = 3;
inline constexpr int32_t kTexPanelSquareSizeLabel = 4;
inline constexpr int32_t kTexPanelSquareSizeDrag = 5;
inline constexpr int32_t kTexPanelRigidity = 6;
inline constexpr int32_t kTexPanelRigidityLabel = 7;
inline constexpr int32_t kTexPanelRigidityDrag = 8;
inline constexpr int32_t kTexPanelScale = 9;
inline constexpr int32_t kTexPanelScaleLabel = 10;
inline constexpr int32_t kTexPanelScaleDrag = 11;
inline constexpr int32_t kTexPanelAutoScale = 12;
inline constexpr int32_t kTexPanelAutoScaleLabel = 13;
inline constexpr int32_t kTexPanelPinCount = 14;
inline constexpr int32_t kTexPanelClearPins = 15;
inline constexpr int32_t kTexPanelPinsLabel = 16;
inline constexpr int32_t kTexPanelContentOpacity = 17;
inline constexpr int32_t kTexPanelContentOpacityLabel = 18;
inline constexpr int32_t kTexPanelContentOpacityDrag = 19;
inline constexpr int32_t kTexPanelGridColour = 20;
inline constexpr int32_t kTexPanelGridLabel = 21;
inline constexpr int32_t kTexPanelGridOpacity = 22;
inline constexpr int32_t kTexPanelGridOpacityDrag = 23;
inline constexpr int32_t kTexPanelOutlines = 24;
inline constexpr int32_t kTexPanelOutlinesLabel = 25;
inline constexpr int32_t kTexPanelOutlinesColour = 26;
inline constexpr int32_t kTexPanelReset = 27;
inline constexpr int32_t kTexPanelSeparatorFrame = 28;
inline constexpr int32_t kTexPanelSeparatorRegistration = 29;
inline constexpr int32_t kTexPanelSeparatorGrid = 30;
inline constexpr int32_t kTexPanelSeparatorButtons = 31;
inline constexpr int32_t kTexPanelApply = 32;
inline constexpr int32_t kTexPanelSkip = 33;
inline constexpr int32_t kTexPanelFrame = 34;
inline constexpr int32_t kTexPanelFrameLabel = 35;
inline constexpr int32_t kTexPanelTexture = 36;
inline constexpr int32_t kTexPanelTextureLabel = 37;

// The auto-paint tool (kind 1010): carries the scribbles of one colour from a reference drawing of a scribbles layer
// onto its other drawings through a grid fitted with the "Registering Parameters" shape.
struct cAutoPaintTool : cTool {
    nInkweave::cARAPGrid* grid = nullptr;
    cAIRequester* panel = nullptr;
    cLayer* layer = nullptr;                   // the scribbles layer of the pass (not owned)
    cRGBABlock* referenceDrawing = nullptr;    // the grid's source image
    cRGBABlock* deformedDrawing = nullptr;     // the grid's destination image
    cRGBABlock* targetDrawing = nullptr;       // the line art of the current frame
    cRGBABlock* referenceScribbles = nullptr;  // the reference frame's scribbles of the pass colour
    cRGBABlock* preview = nullptr;
    int32_t currentFrame = 0;
    int32_t startFrame = 0;
    int32_t referenceFrame = 0;
    int32_t phase = 1; // 1 forward, 2 backward
    uint32_t colour = 0;
    double scribblesOpacity = 0.5;
    double contentOpacity = 0.5;
    cGridToolParams params;
};

struct cRGBAPixel;
class cHudContext;
// The image cut to the box of its non-zero pixels, drawn over the canvas where it lies at the opacity.
void DrawOpaqueOverCanvas(cHudContext* overlay, const cRGBABlock& image, double opacity);
// A scribbles image's pixel as the 32-bit colour value the named colours are compared by (alpha high, blue low).
uint32_t ScribblesPixelValue(const cRGBAPixel& p);

// The apply step's painting: the reference scribbles of the colour drawn through the grid (nearest point, whole
// image) replace the colour's old scribbles in the current image; its other colours stay. All images of one size.
void PaintScribblesThroughGrid(nInkweave::cARAPGrid* grid, const cRGBABlock* referenceScribbles,
                               const cRGBABlock* current, uint32_t colour, cRGBABlock* result);

class cMultiProject;
// The walk of a pass over the frames of a scribbles layer. A frame shows a new drawing when, for some source layer,
// it resolves and the frame before does not or shows a different drawing (another stored frame). The walk runs over
// the frames of the layer and its source layers: StepForward from current + 1 up to their largest last frame,
// StepBackward from current - 1 down to their smallest first frame; each stops on the first frame showing a new
// drawing (true, the tool's current frame moved there), else false.
bool AutoPaintShowsNewDrawing(const cMultiProject* clip, const cLayer* layer, int32_t frame);
// The frames the walk runs over: the smallest first and the largest last frame of the layer and its source layers.
void AutoPaintFrameRange(const cMultiProject* clip, const cLayer* layer, int32_t* first, int32_t* last);
bool AutoPaintStepForward(cAutoPaintTool* tool, const cMultiProject* clip);
bool AutoPaintStepBackward(cAutoPaintTool* tool, const cMultiProject* clip);

// Prepares the tool's current frame: false when its drawing already uses the pass colour. Otherwise the target
// drawing is the line art of the frame and, the first time, the grid is built over the reference scribbles of the
// colour; the grid's picture is then the reference frame's line art, drawn through it.
bool AutoPaintPrepare(cAutoPaintTool* tool);
// The next frame of the pass: forward, then (phase 2) backward from the start frame; when the forward walk ends, the
// layer's last drawing is held to the end of its source layers. False when the pass has run out.
bool AutoPaintNextFrame(cAutoPaintTool* tool, const cMultiProject* clip);
// A pass over the scribbles layer carrying the colour of the frame: the tool goes on to the first frame to paint.
// False (the tool at rest) when no frame needs painting.
bool StartAutoPaintPass(cAutoPaintTool* tool, const cMultiProject* clip, cLayer* layer, uint32_t colour,
                        int32_t frame);

// One step of an auto-paint pass, in the undo group of the step beside the image records that take its painting back:
// undo puts the pass back at the step's frame with the grid as it was, redo moves it on. The records of one pass are
// chained; the newest is the pass's last record.
class cAutoPaintUndo : public cUndoInterface {
public:
    struct cPassState {
        int32_t currentFrame = 0;
        int32_t startFrame = 0;
        int32_t referenceFrame = 0;
        int32_t phase = 1;
    };
    // Pushed on the current history (WasPushed says whether it was) and linked after the last record.
    cAutoPaintUndo(const cAutoPaintTool* tool, const cPassState& before, nInkweave::cARAPData2* gridBefore,
                   bool firstStep);
    ~cAutoPaintUndo() override;
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

    cAutoPaintUndo* previous = nullptr;
    cAutoPaintUndo* next = nullptr;
    cLayer* layer = nullptr;
    uint32_t colour = 0;
    nInkweave::cARAPData2* gridBefore = nullptr; // one reference held
    cPassState before;
    nInkweave::cARAPData2* gridAfter = nullptr; // the next step's grid before; one reference held
    cPassState after;
    bool lastStep = false;
    bool firstStep = false;
};
// The newest record of the pass under way; null when none.
cAutoPaintUndo* GetAutoPaintLastRecord();

// The steps of a pass on its current frame, each one undo step. Apply paints the reference scribbles of the colour
// through the grid into the frame; Skip leaves the frame as it is. Both go on to the next frame to paint, or end the
// pass (the main panel's shape comes back). False when the tool has no pass under way.
bool AutoPaintApplyStep(cAutoPaintTool* tool);
bool AutoPaintSkipStep(cAutoPaintTool* tool);
// The grid and drawings freed and the current frame prepared again: a new, undeformed grid with the tool's square size
// and rigidity.
void RebuildAutoPaintGrid(cAutoPaintTool* tool);
// The tool's preview, called by the registration shape: the reference scribbles of the colour and the reference line
// art, both through the grid, over the canvas at their opacities while the canvas shows the pass's drawing.
void AutoPaintPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
// The end of the tool's use: the pass is cut, grid and work images go, the shape stops drawing.
void EndAutoPaintPass(cAutoPaintTool* tool);

// The auto-paint tool's panel in the tools panel; nothing while the tool has no pass. An open panel is raised (with
// force it is only filled again).
void BuildAutoPaintPanel(cAutoPaintTool* tool, bool force);
void ShowAutoPaintPanel(cAutoPaintTool* tool);
int64_t AutoPaintPanelEvent(cAIRequester* panel, uint32_t code, void* data);

// Gadget ids of the auto-paint panel.
inline constexpr int32_t kAutoPaintRegistration = 1;
inline constexpr int32_t kAutoPaintRegistrationLabel = 2;
inline constexpr int32_t kAutoPaintSquareSize = 3;
inline constexpr int32_t kAutoPaintSquareSizeLabel = 4;
inline constexpr int32_t kAutoPaintSquareSizeDrag = 5;
inline constexpr int32_t kAutoPaintRigidity = 6;
inline constexpr int32_t kAutoPaintRigidityLabel = 7;
inline constexpr int32_t kAutoPaintRigidityDrag = 8;
inline constexpr int32_t kAutoPaintScale = 9;
inline constexpr int32_t kAutoPaintScaleLabel = 10;
inline constexpr int32_t kAutoPaintScaleDrag = 11;
inline constexpr int32_t kAutoPaintAutoScale = 12;
inline constexpr int32_t kAutoPaintAutoScaleLabel = 13;
inline constexpr int32_t kAutoPaintContentOpacity = 14;
inline constexpr int32_t kAutoPaintContentOpacityLabel = 15;
inline constexpr int32_t kAutoPaintContentOpacityDrag = 16;
inline constexpr int32_t kAutoPaintGridColour = 17;
inline constexpr int32_t kAutoPaintGridLabel = 18;
inline constexpr int32_t kAutoPaintGridOpacity = 19;
inline constexpr int32_t kAutoPaintGridOpacityDrag = 20;
inline constexpr int32_t kAutoPaintOutlines = 21;
inline constexpr int32_t kAutoPaintOutlinesLabel = 22;
inline constexpr int32_t kAutoPaintOutlinesColour = 23;
inline constexpr int32_t kAutoPaintScribblesOpacity = 24;
inline constexpr int32_t kAutoPaintScribblesOpacityLabel = 25;
inline constexpr int32_t kAutoPaintScribblesOpacityDrag = 26;
inline constexpr int32_t kAutoPaintSeparatorFrame = 27;
inline constexpr int32_t kAutoPaintSeparatorRegistration = 28;
inline constexpr int32_t kAutoPaintSeparatorGrid = 29;
inline constexpr int32_t kAutoPaintSeparatorButtons = 30;
inline constexpr int32_t kAutoPaintReset = 31;
inline constexpr int32_t kAutoPaintApply = 32;
inline constexpr int32_t kAutoPaintSkip = 33;
inline constexpr int32_t kAutoPaintFrameLabel = 34;
inline constexpr int32_t kAutoPaintFrame = 35;

cTool* CreateDeformationTool();
cTool* CreateTexturizerTool();
cTool* CreateAutoPaintTool();
cAutoPaintTool* AsAutoPaintTool(cTool* tool);
// The tool when it is of that kind, else null.
cDeformationTool* AsDeformationTool(cTool* tool);
cTexturizerTool* AsTexturizerTool(cTool* tool);
// Registers the factories of kinds 1010, 1011 and 1012.
void RegisterDeformationTools();

// The grid rebuilt from the context's current image: the clean copy becomes the picture, the work image the
// destination, the previous grid's scale kept.
void BuildDeformationFromCurrentImage(cDeformationTool* tool, cPaintContext* ctx);
// The grid rebuilt over a picture of the library (false, nothing changed, when the entry has no picture): the tool
// holds the entry, the picture lies at the top left of the clip-sized warped image, and the paste blends it over the
// current image.
bool BuildDeformationFromLibraryEntry(cDeformationTool* tool, cLibraryImageObject* entry, cPaintContext* ctx);
// The grid rebuilt from the tool's source: the library picture while the document's library still holds it, else the
// current image.
void RebuildDeformation(cDeformationTool* tool, cPaintContext* ctx);
// The source menu's items: the current image (1), or a picture of the document's library chosen in the image source
// chooser (2). False when nothing was chosen.
inline constexpr int32_t kDeformSourceItemCurrentImage = 1;
inline constexpr int32_t kDeformSourceItemLibrary = 2;
bool ChooseDeformationSource(cDeformationTool* tool, cPaintContext* ctx, int32_t item);

namespace nDeformationTool {
// The library picture chooser: true with the chosen entry's identifier (given the last one used, zero for none).
// Installed by the program; until then no picture is chosen.
using tChooseLibraryImage = bool (*)(cLibraryImages* library, cGUID& id);
void SetLibraryImageChooser(tChooseLibraryImage chooser);
} // namespace nDeformationTool

// The user rigidity into the tool and its grid (clamped), and the square size (clamped, grid rebuilt).
void SetDeformationRigidity(cDeformationTool* tool, double rigidity);
void SetDeformationSquareSize(cDeformationTool* tool, cPaintContext* ctx, int32_t size);

// The deformation tool's panel in the tools panel; nothing while the tool has no grid. An open panel is raised (with
// force it is only filled again).
void BuildDeformationPanel(cDeformationTool* tool, bool force);
// The open panel shows the tool's and the grid's values.
void ShowDeformationPanel(cDeformationTool* tool);
int64_t DeformationPanelEvent(cAIRequester* panel, uint32_t code, void* data);

// Gadget ids of the deformation panel, and the event of the pointer moving over it.
inline constexpr int32_t kDeformPanelRegistration = 1;
inline constexpr int32_t kDeformPanelRegistrationLabel = 2;
inline constexpr int32_t kDeformPanelSquareSize = 3;
inline constexpr int32_t kDeformPanelSquareSizeLabel = 4;
inline constexpr int32_t kDeformPanelSquareSizeDrag = 5;
inline constexpr int32_t kDeformPanelRigidity = 6;
inline constexpr int32_t kDeformPanelRigidityLabel = 7;
inline constexpr int32_t kDeformPanelRigidityDrag = 8;
inline constexpr int32_t kDeformPanelScale = 9;
inline constexpr int32_t kDeformPanelScaleLabel = 10;
inline constexpr int32_t kDeformPanelScaleDrag = 11;
inline constexpr int32_t kDeformPanelGridLabel = 13;
inline constexpr int32_t kDeformPanelGridOpacity = 14;
inline constexpr int32_t kDeformPanelGridOpacityDrag = 15;
inline constexpr int32_t kDeformPanelPinCount = 16;
inline constexpr int32_t kDeformPanelClearPins = 17;
inline constexpr int32_t kDeformPanelPinsLabel = 18;
inline constexpr int32_t kDeformPanelReset = 19;
inline constexpr int32_t kDeformPanelSeparatorRegistration = 21;
inline constexpr int32_t kDeformPanelSeparatorScale = 22;
inline constexpr int32_t kDeformPanelSeparatorButtons = 23;
inline constexpr int32_t kDeformPanelApply = 24;
inline constexpr int32_t kDeformPanelSource = 25;
inline constexpr uint32_t kEventPointerOver = 211;
