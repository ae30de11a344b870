#pragma once
#include <cstdint>

class cLayer;
class cMask8Block;
class cMultiProject;
struct cPixelWindow;
class cRGBABlock;

// Composition of a clip's frame from its layers, and the way a change of the current clip reaches its views. The
// region update of the current clip and the preparation of the current frame are cMultiProject members
// (UpdateRegion, UpdateAll, ApplyFieldDisplay, RecomposeThroughStack, PrepareLayerBlending, FillBackground,
// ApplyBackground, ResendVideoOutput); the direct composition routines used by savers, thumbnails, playback and tools
// are the free functions below. A null clip argument means the current clip.
//
// User-interface thread, except PrepareLayerBlending (see frame_composition.cpp). The layer blends run on the
// worker pool.

// Flags of ComposeProjectFrame.
constexpr uint32_t kComposeWithBackground = 0x1;
constexpr uint32_t kComposeApplyStencil = 0x2;

// The clip's tiles are squares of this side, aligned on the clip's top left corner.
constexpr int32_t kCompositionTile = 64;

// One program-wide function that, when installed, receives UpdateAll's full-clip updates instead of the views (the
// effect-stack preview, the plug-in host and a video-output panel install it). Null removes it.
using tUpdateCallback = void (*)(int32_t x, int32_t y, int32_t width, int32_t height);
void SetUpdateCallback(tUpdateCallback callback);
tUpdateCallback GetUpdateCallback();

// The timeline's overlay of a clip (its notes over the canvas views), drawn after everything else at each redraw of
// the clip's overlays. The timeline's link installs it; null removes it.
using tTimelineOverlayHook = void (*)(cMultiProject* clip);
void SetTimelineOverlayHook(tTimelineOverlayHook hook);

// The current clip's stencil at a frame: the painted stencil (while the stencil display is on) and the layers with
// the stencil bit that lie in range at the frame (their hidden bit is not looked at).
bool HasStencilLayersAt(int32_t frame);
bool IsStencilActiveAt(int32_t frame);
bool IsStencilActive();
bool IsPaintedStencilActive();
// Builds the current clip's stencil mask for its current frame, rendering the stencil layers into the scratch image
// (of the clip's size). 0 when the mask cannot be made, else 1.
int32_t BuildStencilMask(cRGBABlock* scratch);
// A new stencil mask of the image's size for the current clip at the frame (the image is used as scratch), or null
// when there is no stencil or the mask cannot be made (then the user is warned). The caller deletes it.
cMask8Block* BuildStencilMaskForFrame(cRGBABlock& image, int32_t frame);
// After an edit of the current image: the stencil masks and the blending stack of the current frame. Returns 1.
int32_t PrepareCurrentFrame();
// While an image is set, the clip's display composes it in place of the current image (a flip shows a drawing off its
// pegs without touching the image being edited); null restores the current image. The image the display composes.
void SetDisplayedCurrentImage(const cRGBABlock* image);
const cRGBABlock* DisplayedCurrentImage();

// The clip's frame into an image of the clip's size: its background (kComposeWithBackground) or transparency, then
// the visible layers from the bottom up (only the current layer while all-layers display is off); an "Erase" layer
// lets the background show again. kComposeApplyStencil multiplies the result by the current clip's stencil. 1 when
// composed; 0 without a clip or for an image of another size.
int32_t ComposeProjectFrame(cRGBABlock& image, cMultiProject* clip, int32_t frame, uint32_t flags);
// The visible layers below (above) the given layer, flag 1 laying the background behind. 1 when composed; 0
// without a clip or for an image of another size.
int32_t ComposeLayersBelow(cRGBABlock& image, cMultiProject* clip, int32_t frame, cLayer* layer, uint32_t flags);
int32_t ComposeLayersAbove(cRGBABlock& image, cMultiProject* clip, int32_t frame, cLayer* layer, uint32_t flags);
// The frame scaled bilinearly into an image of any size, layer by layer with each layer's density and blending mode.
// 1 when composed; 0 without a clip or when the work image cannot be made.
int32_t ComposeFrameScaled(cRGBABlock& image, cMultiProject* clip, int32_t frame, uint32_t flags);
bool ComposeClipFrameScaled(cMultiProject* clip, int32_t frame, cRGBABlock& image, uint32_t flags);

// The view transform a playback frame may be drawn through; it is present when it differs from (0, 0, 0, 1).
struct cPlaybackTransform {
    double offsetX = 0.0;
    double offsetY = 0.0;
    double angle = 0.0;
    double scale = 1.0;
};
// A frame for playback, over the clip's background: light-table Sequence layers go through the transform when one is
// present; with all-layers display off the other layers show only through the clip's attenuation. 0 when the image
// has no pixels or the work image cannot be made, else 1.
int32_t ComposePlaybackFrame(cRGBABlock& image, cMultiProject* clip, int32_t frame, const cPlaybackTransform* transform,
                             bool keepTransform);

// The background kinds of ApplyBackgroundOfKind.
constexpr int32_t kBackgroundKindPlain = 1;
constexpr int32_t kBackgroundKindChecker = 2;
// Lays the background behind the image, or with flatten set makes the image opaque over it (pixels of alpha up to 3
// over a plain colour, up to 4 over the checkerboard, become transparent). Kinds other than plain and checkerboard
// lay nothing behind and flatten onto opaque black. Colours are 0xAARRGGBB. Returns 1.
int32_t ApplyBackgroundOfKind(cRGBABlock& image, int32_t kind, bool flatten, uint32_t color1, uint32_t color2);

// Images fitted to a size with the pixel aspect. CreateScaledImage makes the longer side `size`; CreateFittedImage
// fits the box. Zero-filled; null when the image cannot be allocated.
cRGBABlock* CreateScaledImage(int32_t width, int32_t height, double pixelAspect, int32_t size);
cRGBABlock* CreateFittedImage(int32_t width, int32_t height, double pixelAspect, int32_t boxWidth, int32_t boxHeight);
void FitSize(int32_t width, int32_t height, double pixelAspect, int32_t boxWidth, int32_t boxHeight,
             int32_t& fittedWidth, int32_t& fittedHeight);

// The clip's layer blending stack (document/layer_blending.h: the compositor that keeps per-layer caches and
// recomposes a rectangle from stored tiles in parallel). By default the hooks reach the clips' stacks; a clip without
// a stack yet (no rebuild so far) has its whole frame recomposed (with the current image standing in for the current
// layer's image). Installed hooks replace the stacks (tests).
namespace nLayerBlending {
class cLayerBlendingHooks {
public:
    virtual ~cLayerBlendingHooks() = default;
    virtual bool HasStack(const cMultiProject* clip) {
        (void)clip;
        return false;
    }
    // Creates the clip's stack when missing and rebuilds it for the clip's current frame; layers without stored
    // tiles are rendered into the work image (of the clip's size).
    virtual void Rebuild(cMultiProject* clip, cRGBABlock* workImage) {
        (void)clip;
        (void)workImage;
    }
    // Composes the rectangle into the destination, the current image standing in for the current layer's image;
    // returns when the parallel job is done.
    virtual void ComposeRect(cMultiProject* clip, cRGBABlock* destination, const cRGBABlock* currentImage, int32_t x,
                             int32_t y, int32_t width, int32_t height) {
        (void)clip;
        (void)destination;
        (void)currentImage;
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }
    // ComposeRect for the rectangle's pixels alone, the rest of their tiles left as they are; false when these hooks
    // compose only whole tiles (the caller takes ComposeRect then).
    virtual bool ComposeWindow(cMultiProject* /*clip*/, cRGBABlock* /*destination*/,
                               const cRGBABlock* /*currentImage*/, int32_t /*x*/, int32_t /*y*/, int32_t /*width*/,
                               int32_t /*height*/) {
        return false;
    }
    // ComposeWindow for each window in turn; false when these hooks compose only whole tiles.
    virtual bool ComposeWindows(cMultiProject* /*clip*/, cRGBABlock* /*destination*/,
                                const cRGBABlock* /*currentImage*/, const cPixelWindow* /*windows*/,
                                int32_t /*count*/) {
        return false;
    }
};
cLayerBlendingHooks& Hooks();
void InstallHooks(cLayerBlendingHooks* hooks);
} // namespace nLayerBlending

// Lets the image library's ApplyClipBackground find the current clip's background colours; called once at start-up.
void InstallClipBackgroundLookup();

// The clip's per-turn callbacks (the main loop and its idle list call them for every clip): the main-loop step runs a
// pending full update of the current clip and animates its stencil overlay; the idle step redraws the overlays when
// a redraw is pending and the clip has views.
void RunClipMainLoopStep(cMultiProject* clip);
void RunClipIdleStep(cMultiProject* clip);
